/*
 * Builds the style sheet text for the whole interface once, while the program's globals are set
 * up. The template holds colour names between percent signs, the palette pairs each name with its
 * colour, and compose puts one into the other to give STYLE. Widgets meet their rules through
 * object names such as "primary" or "status", so a renamed one has to change on both sides. Rules
 * that test a property, such as invalid or dragOver, are matched when Qt polishes a widget, so
 * changing the property later takes a new polish to show.
 */
#include "gui/style.h"

#include <array>
#include <string_view>
#include <utility>

namespace raze::gui {
namespace {

// The sheet with "%NAME%" where a palette colour goes. One rule per line: Qt
// reads the breaks as blanks.
constexpr std::string_view SHEET = R"css(
QMainWindow, QWidget { background: %CANVAS%; color: %TEXT%; font-family: -apple-system, 'Helvetica Neue', Helvetica, sans-serif; font-size: 13px; }
QLabel, QCheckBox { background: transparent; }
QLabel#wordmark { color: %TEXT%; letter-spacing: 2px; }
QLabel#wordmark-accent { color: %RED%; letter-spacing: 2px; }
QLabel#subtitle { color: %MUTED%; font-size: 11px; }
QLabel#status { color: %MUTED%; }
QLabel#result-ok { color: %GREEN_OK%; }
QLabel#problem { color: %RED%; }
QFrame#card { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 10px; }
QLabel#cardtitle { color: %MUTED%; font-size: 11px; letter-spacing: 1.5px; font-weight: 600; }
QLineEdit, QSpinBox, QComboBox { background: %SURFACE_2%; border: 1px solid %BORDER%; border-radius: 6px; padding: 6px 8px; color: %TEXT%; selection-background-color: %RED%; min-height: 18px; }
QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: %RED%; }
QLineEdit[invalid="true"] { border-color: %RED%; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; background: transparent; }
QComboBox::down-arrow { image: url(:/gui/down_arrow.xpm); width: 10px; height: 5px; }
QComboBox QAbstractItemView { background: %SURFACE_2%; border: 1px solid %BORDER%; color: %TEXT%; selection-background-color: %RED%; outline: none; }
QScrollArea { border: none; background: transparent; }
QScrollBar:vertical { background: %CANVAS%; width: 10px; margin: 2px; border: none; }
QScrollBar::handle:vertical { background: %BORDER%; border-radius: 3px; min-height: 28px; }
QScrollBar::handle:vertical:hover { background: %MUTED%; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QPushButton#secondary { background: %SURFACE_2%; color: %TEXT%; border: 1px solid %BORDER%; border-radius: 6px; padding: 6px 14px; }
QPushButton#secondary:hover { border-color: %RED_DIM%; }
QPushButton#secondary:disabled { color: %MUTED%; }
QPushButton#primary { background: %RED%; color: white; border: none; border-radius: 8px; padding: 12px 20px; font-size: 14px; font-weight: 700; letter-spacing: 0.5px; }
QPushButton#primary:hover { background: %RED_HOVER%; }
QPushButton#primary:disabled { background: %SURFACE_2%; color: %MUTED%; }
QCheckBox { color: %TEXT%; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px; border: 1px solid %BORDER%; background: %SURFACE_2%; }
QCheckBox::indicator:checked { background: %RED%; border-color: %RED%; }
QProgressBar { background: %SURFACE_2%; border: 1px solid %BORDER%; border-radius: 6px; height: 10px; text-align: center; color: transparent; }
QProgressBar::chunk { background: %RED%; border-radius: 5px; }
QFrame#dropzone { background: %SURFACE%; border: 2px dashed %BORDER%; border-radius: 10px; }
QFrame#dropzone[dragOver="true"] { border-color: %RED%; }
QTableView { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 6px; selection-background-color: %RED_DIM%; selection-color: %TEXT%; outline: none; }
QHeaderView::section { background: %SURFACE%; color: %MUTED%; border: none; border-bottom: 1px solid %BORDER%; padding: 4px 6px; font-size: 11px; }
QTableView::indicator { width: 14px; height: 14px; border-radius: 3px; border: 1px solid %BORDER%; background: %SURFACE_2%; }
QTableView::indicator:checked { background: %RED%; border-color: %RED%; }
QSlider::groove:horizontal { height: 4px; background: %BORDER%; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %RED%; border-radius: 2px; }
QSlider::handle:horizontal { background: %TEXT%; width: 12px; margin: -5px 0; border-radius: 6px; }
QSlider::handle:horizontal:disabled { background: %MUTED%; }
)css";

// Names stand here without their percent signs. A name used in the sheet but absent here would
// stay in the text as it is, and Qt could not read it as a colour. A new row needs the array size
// raised with it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> PALETTE{{
    {"CANVAS", CANVAS},
    {"SURFACE", SURFACE},
    {"SURFACE_2", SURFACE_2},
    {"BORDER", BORDER},
    {"TEXT", TEXT},
    {"MUTED", MUTED},
    {"RED", RED},
    {"RED_HOVER", RED_HOVER},
    {"RED_DIM", RED_DIM},
    {"GREEN_OK", GREEN_OK},
}};

// Goes through the whole sheet once for each palette row, replacing every place where that name
// stands.
std::string compose()
{
    std::string sheet(SHEET);
    for (const auto& [name, colour] : PALETTE) {
        // The closing percent sign keeps a short name from matching the start of a longer one:
        // "%RED%" is not found in "%RED_HOVER%", nor "%SURFACE%" in "%SURFACE_2%". The order of
        // the palette rows therefore does not matter.
        const std::string token = "%" + std::string(name) + "%";
        // The search goes on from the place just filled, not from the start. In "color: %RED%;"
        // the token is found at 7, its five characters give way to the colour, and the next search
        // begins at 7 again. This ends because the token is gone from there; a colour that
        // contained its own token would keep the loop running.
        for (auto at = sheet.find(token); at != std::string::npos; at = sheet.find(token, at)) {
            sheet.replace(at, token.size(), colour);
        }
    }
    return sheet;
}

}  // namespace

// Filled at run time before main, unlike the constexpr template and palette. The initialiser of a
// global in another source file may run earlier and must not read it.
const std::string STYLE = compose();

}  // namespace raze::gui
