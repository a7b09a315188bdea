#pragma once

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QString;

// The parts of the main window, built with their texts, object names for the
// style sheet and accessible names; the window connects them.
namespace raze::gui {

// Gives `frame` the card look, a vertical layout and the title as its first
// item; the caller adds the content to the frame's layout.
void dress_as_card(QFrame* frame, const QString& title);

// A button of the "secondary" look, with the pointing-hand cursor.
QPushButton* secondary_button(const QString& text);

// A widget's own sheet that sets its text colour, a palette value; it outranks
// the application sheet's rule for the widget's name.
QString colour_sheet(const char* colour);

// The wordmark and the subtitle.
QLayout* make_header();

struct DropZone {
    QFrame* frame;
    QLabel* prompt;
    QPushButton* browse;
    QLabel* file_name;
};
DropZone make_drop_zone();

struct OverlapCard {
    QFrame* frame;
    std::vector<std::pair<int, QCheckBox*>> checks;  // in the order of OVERLAP_CHOICES
};
OverlapCard make_overlap_card();

struct MetadataCard {
    QFrame* frame;
    QComboBox* fps;  // "Auto", then the rate labels
    QCheckBox* drop_frame;
    QLineEdit* start_tc;
    QLabel* start_tc_problem;  // hidden while the start timecode is valid
    QCheckBox* timecode_track;
};
MetadataCard make_metadata_card();

struct OutputCard {
    QFrame* frame;
    QLineEdit* path;
    QPushButton* save_as;
    QLabel* tracks_preview;
    QCheckBox* write_edl;      // NAME.edl beside the AAF
    QCheckBox* write_markers;  // NAME_markers.mid beside the AAF
};
OutputCard make_output_card();

}  // namespace raze::gui
