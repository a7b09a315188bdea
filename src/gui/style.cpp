#include "gui/style.h"

namespace raze::gui {

// One rule per line: Qt reads the breaks as blanks, so the sheet keeps no
// continuation lines.
const std::string STYLE =
    std::string("\n") + "QMainWindow, QWidget { background: " + CANVAS + "; color: " + TEXT +
    "; font-family: -apple-system, 'Helvetica Neue', Helvetica, sans-serif; font-size: 13px; }\n"
    "QLabel#wordmark { color: " +
    TEXT +
    "; letter-spacing: 2px; }\n"
    "QLabel#wordmark-accent { color: " +
    RED +
    "; letter-spacing: 2px; }\n"
    "QLabel#subtitle { color: " +
    MUTED +
    "; font-size: 11px; }\n"
    "QLabel#status { color: " +
    MUTED +
    "; }\n"
    "QLabel#result-ok { color: " +
    GREEN_OK +
    "; }\n"
    "QFrame#card { background: " +
    SURFACE + "; border: 1px solid " + BORDER +
    "; border-radius: 10px; }\n"
    "QLabel#cardtitle { color: " +
    MUTED +
    "; font-size: 11px; letter-spacing: 1.5px; font-weight: 600; }\n"
    "QLineEdit, QSpinBox, QComboBox { background: " +
    SURFACE_2 + "; border: 1px solid " + BORDER +
    "; border-radius: 6px; padding: 6px 8px; color: " + TEXT +
    "; selection-background-color: " + RED +
    "; min-height: 18px; }\n"
    "QScrollArea { border: none; background: transparent; }\n"
    "QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: " +
    RED +
    "; }\n"
    "QPushButton#secondary { background: " +
    SURFACE_2 + "; color: " + TEXT + "; border: 1px solid " + BORDER +
    "; border-radius: 6px; padding: 6px 14px; }\n"
    "QPushButton#secondary:hover { border-color: " +
    RED_DIM +
    "; }\n"
    "QPushButton#primary { background: " +
    RED +
    "; color: white; border: none; border-radius: 8px; padding: 12px 20px; font-size: 14px;"
    " font-weight: 700; letter-spacing: 0.5px; }\n"
    "QPushButton#primary:hover { background: " +
    RED_HOVER +
    "; }\n"
    "QPushButton#primary:disabled { background: " +
    SURFACE_2 + "; color: " + MUTED +
    "; }\n"
    "QCheckBox { color: " +
    TEXT +
    "; spacing: 8px; }\n"
    "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px; border: 1px solid " +
    BORDER + "; background: " + SURFACE_2 +
    "; }\n"
    "QCheckBox::indicator:checked { background: " +
    RED + "; border-color: " + RED +
    "; }\n"
    "QProgressBar { background: " +
    SURFACE_2 + "; border: 1px solid " + BORDER +
    "; border-radius: 6px; height: 10px; text-align: center; color: transparent; }\n"
    "QProgressBar::chunk { background: " +
    RED +
    "; border-radius: 5px; }\n"
    "QFrame#dropzone { background: " +
    SURFACE + "; border: 2px dashed " + BORDER +
    "; border-radius: 10px; }\n"
    "QFrame#dropzone[dragOver=\"true\"] { border-color: " +
    RED + "; }\n";

}  // namespace raze::gui
