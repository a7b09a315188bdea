/*
 * Assembles the main window's header, drop zone and cards out of Qt widgets and hands back
 * pointers to the parts that are used later. A card starts as a frame to which dress_as_card gives
 * a vertical layout and a title; its builder then appends rows through card_layout, so the order
 * of the calls is the order on screen. Widgets are made without a parent and get the frame as
 * theirs once their row joins its layout. The returned structs therefore own nothing: the pointers
 * are valid as long as the frame lives, and the frame itself still needs a parent from the caller.
 */
#include "gui/window_cards.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/config.h"
#include "gui/qt_text.h"
#include "gui/style.h"
#include "gui/wheel_focus.h"

namespace raze::gui {
namespace {

QLabel* label(const QString& text, const char* object_name)
{
    auto* made = new QLabel(text);
    made->setObjectName(QLatin1String(object_name));
    return made;
}

// A titled card; the caller adds its content to the returned frame's layout.
QFrame* make_card(const QString& title)
{
    auto* frame = new QFrame;
    dress_as_card(frame, title);
    return frame;
}

// addLayout(), unlike addItem(), parents the nested layout's widgets to the card.
QVBoxLayout* card_layout(QFrame* card)
{
    // The cast is unchecked. It holds because make_card passes its frames through dress_as_card,
    // which installs a QVBoxLayout; a frame with another kind of layout must not come here.
    return static_cast<QVBoxLayout*>(card->layout());
}

}  // namespace

void dress_as_card(QFrame* frame, const QString& title)
{
    frame->setObjectName(QStringLiteral("card"));
    // Passing the frame to the constructor installs the layout on it. Qt allows one layout per
    // widget, so the frame must not have one yet.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);
    layout->addWidget(label(title, "cardtitle"));
}

QPushButton* secondary_button(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("secondary"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString colour_sheet(const char* colour)
{
    // TEXT, for example, gives "color: #F2F5F5;".
    return QStringLiteral("color: ") + QLatin1String(colour) + QStringLiteral(";");
}

QLayout* make_header()
{
    // The trailing blank is the gap between the two words, since the row that holds them has no
    // spacing of its own.
    auto* wordmark = label(QStringLiteral("RAZE "), "wordmark");
    auto* accent = label(QStringLiteral("DUDODOV"), "wordmark-accent");
    QFont font;
    font.setPointSize(20);
    font.setBold(true);
    wordmark->setFont(font);
    accent->setFont(font);
    auto* wordmark_row = new QHBoxLayout;
    wordmark_row->setSpacing(0);
    wordmark_row->addWidget(wordmark);
    wordmark_row->addWidget(accent);
    // The stretch takes the spare width, which keeps the two labels together at the left.
    wordmark_row->addStretch();

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addLayout(wordmark_row);
    titles->addWidget(
        label(QStringLiteral("Edit-point guide tracks for Pro Tools · ") + qstr(base::COMPANY_NAME),
              "subtitle"));
    // The layout has no parent yet, and neither have its labels: they get one when the caller
    // installs it on a widget or adds it to a layout that is installed.
    return titles;
}

DropZone make_drop_zone()
{
    DropZone zone{};
    zone.frame = new QFrame;
    zone.frame->setObjectName(QStringLiteral("dropzone"));
    auto* layout = new QVBoxLayout(zone.frame);
    layout->setContentsMargins(18, 12, 18, 12);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // This stretch and the one after the button share the spare width equally, which centres the
    // prompt and the button as a group.
    row->addStretch();
    zone.prompt = new QLabel(QStringLiteral("Drop a video here, or"));
    zone.prompt->setAlignment(Qt::AlignCenter);
    row->addWidget(zone.prompt);
    zone.browse = secondary_button(QStringLiteral("Browse…"));
    row->addWidget(zone.browse);
    row->addStretch();
    layout->addLayout(row);

    zone.file_name = new QLabel;
    zone.file_name->setAccessibleName(QStringLiteral("Video file"));
    zone.file_name->setAlignment(Qt::AlignCenter);
    zone.file_name->setWordWrap(true);
    // The label has no object name for the application sheet to match, so its colour is set here.
    zone.file_name->setStyleSheet(colour_sheet(TEXT));
    layout->addWidget(zone.file_name);
    return zone;
}

OverlapCard make_overlap_card()
{
    OverlapCard card{};
    card.frame = make_card(QStringLiteral("OVERLAP SIZES  ·  each adds an A / B track pair"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    // The zero box stands alone in column 0, centred over two rows; the other sizes fill columns 1
    // to 3, three to a row. So 1 goes to row 0, column 1, 3 to row 0, column 3, and 4 to row 1,
    // column 1. A size above 6 would start a third row, below the span of the zero box.
    for (int n : base::OVERLAP_CHOICES) {
        auto* box = new QCheckBox(qstr(base::overlap_label(n)));
        box->setChecked(std::ranges::find(base::DEFAULT_OVERLAPS, n) !=
                        base::DEFAULT_OVERLAPS.end());
        if (n == 0) {
            grid->addWidget(box, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            grid->addWidget(box, (n - 1) / 3, (n - 1) % 3 + 1);
        }
        // The size is kept with its box, so a reader of the card need not work it out from the
        // label or the position.
        card.checks.emplace_back(n, box);
    }
    // Column 4 holds no box; it takes the spare width so that the columns before it stay close
    // together.
    grid->setColumnStretch(4, 1);
    card_layout(card.frame)->addLayout(grid);

    auto* hint =
        label(QStringLiteral("Overlap is centred on each hard cut — adjacent A/B clips share N "
                             "frames of handle. Pick any combination.\n"
                             "0 frames adds no handle: clips meet exactly at each edit point."),
              "status");
    hint->setWordWrap(true);
    card_layout(card.frame)->addWidget(hint);
    return card;
}

MetadataCard make_metadata_card()
{
    MetadataCard card{};
    card.frame = make_card(QStringLiteral("METADATA  ·  auto-detected from the file"));

    // The card lies in a window that scrolls, and a plain combo box would change the rate when the
    // wheel passes over it.
    card.fps = new WheelWhenFocused<QComboBox>;
    card.fps->setAccessibleName(QStringLiteral("Frame rate"));
    // "Auto" is item 0, so the rate at position i of FPS_RATES is item i + 1; code that turns an
    // index into a rate has to allow for that shift.
    card.fps->addItem(QStringLiteral("Auto"));
    for (const auto& [rate_label, rate] : base::FPS_RATES) {
        card.fps->addItem(qstr(rate_label));
    }
    card.drop_frame = new QCheckBox(QStringLiteral("Drop-frame"));
    auto* rate_row = new QHBoxLayout;
    rate_row->setSpacing(14);
    // The stretch factor of 1 gives the spare width to the combo box, while the check box keeps
    // its natural size.
    rate_row->addWidget(card.fps, 1);
    rate_row->addWidget(card.drop_frame);

    card.start_tc = new QLineEdit(QStringLiteral("01:00:00:00"));
    card.start_tc->setAccessibleName(QStringLiteral("Start TC"));
    card.timecode_track = new QCheckBox(QStringLiteral("Start at picture timecode"));
    card.timecode_track->setToolTip(
        QStringLiteral("Adds a timecode track, so that Pro Tools places the guides at the "
                       "picture's start timecode."));
    card.timecode_track->setChecked(true);
    auto* tc_row = new QHBoxLayout;
    tc_row->setSpacing(14);
    tc_row->addWidget(card.start_tc, 1);
    tc_row->addWidget(card.timecode_track);

    // Under the field; hidden, it takes no room.
    card.start_tc_problem = label(QString(), "problem");
    card.start_tc_problem->setAccessibleName(QStringLiteral("Start TC problem"));
    card.start_tc_problem->setWordWrap(true);
    // An explicit hide() also holds when the window is shown later; without it the empty label
    // would appear together with its parent.
    card.start_tc_problem->hide();

    // Labels right-aligned and centred on their fields.
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    // Adding the field's layout to the grid is also what hands its widgets on to the card, once
    // the grid itself is added at the end.
    const auto add_row = [form](int row, const QString& text, QLayout* field) {
        auto* caption = new QLabel(text);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(caption, row, 0);
        form->addLayout(field, row, 1);
    };
    add_row(0, QStringLiteral("Frame rate:"), rate_row);
    add_row(1, QStringLiteral("Start TC:"), tc_row);
    // Column 1 lines the message up with the start timecode field above it; column 0 stays empty,
    // as the message has no caption.
    form->addWidget(card.start_tc_problem, 2, 1);
    card_layout(card.frame)->addLayout(form);
    return card;
}

OutputCard make_output_card()
{
    OutputCard card{};
    card.frame = make_card(QStringLiteral("OUTPUT"));
    card.path = new QLineEdit;
    card.path->setAccessibleName(QStringLiteral("Output AAF path"));
    // The placeholder shows while the field is empty and is not part of its text, so text() stays
    // empty until a path is set.
    card.path->setPlaceholderText(
        QStringLiteral("AAF path — auto-named from the video once selected"));
    card.save_as = secondary_button(QStringLiteral("Save As…"));
    auto* row = new QHBoxLayout;
    row->addWidget(card.path);
    row->addWidget(card.save_as);
    card_layout(card.frame)->addLayout(row);

    // Starts empty; the text depends on choices made in other cards, so it has to be filled in
    // from outside.
    card.tracks_preview = label(QString(), "status");
    card.tracks_preview->setAccessibleName(QStringLiteral("Tracks to write"));
    card.tracks_preview->setWordWrap(true);
    card_layout(card.frame)->addWidget(card.tracks_preview);

    card.write_edl = new QCheckBox(QStringLiteral("Also write an EDL"));
    card.write_edl->setToolTip(QStringLiteral("A CMX 3600 edit decision list beside the AAF"));
    card.write_markers = new QCheckBox(QStringLiteral("Also write markers"));
    card.write_markers->setToolTip(
        QStringLiteral("A MIDI file with a marker at every edit, for Pro Tools' memory locations"));
    auto* exports = new QHBoxLayout;
    exports->addWidget(card.write_edl);
    exports->addWidget(card.write_markers);
    exports->addStretch();
    card_layout(card.frame)->addLayout(exports);
    return card;
}

}  // namespace raze::gui
