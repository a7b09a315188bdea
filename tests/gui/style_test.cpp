#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <set>
#include <string>

#include "gui/style.h"

namespace raze::gui {
namespace {

TEST(Style, SheetIsTheTwentyThreeRulesInOrder)
{
    const std::string expected = R"css(
QMainWindow, QWidget { background: #0B0D0E; color: #F2F5F5; font-family: -apple-system, 'Helvetica Neue', Helvetica, sans-serif; font-size: 13px; }
QLabel#wordmark { color: #F2F5F5; letter-spacing: 2px; }
QLabel#wordmark-accent { color: #E03A3A; letter-spacing: 2px; }
QLabel#subtitle { color: #8FA0A0; font-size: 11px; }
QLabel#status { color: #8FA0A0; }
QLabel#result-ok { color: #5FBF7F; }
QFrame#card { background: #141718; border: 1px solid #2A2F30; border-radius: 10px; }
QLabel#cardtitle { color: #8FA0A0; font-size: 11px; letter-spacing: 1.5px; font-weight: 600; }
QLineEdit, QSpinBox, QComboBox { background: #1B1F20; border: 1px solid #2A2F30; border-radius: 6px; padding: 6px 8px; color: #F2F5F5; selection-background-color: #E03A3A; min-height: 18px; }
QScrollArea { border: none; background: transparent; }
QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: #E03A3A; }
QPushButton#secondary { background: #1B1F20; color: #F2F5F5; border: 1px solid #2A2F30; border-radius: 6px; padding: 6px 14px; }
QPushButton#secondary:hover { border-color: #7A1F1F; }
QPushButton#primary { background: #E03A3A; color: white; border: none; border-radius: 8px; padding: 12px 20px; font-size: 14px; font-weight: 700; letter-spacing: 0.5px; }
QPushButton#primary:hover { background: #F04B4B; }
QPushButton#primary:disabled { background: #1B1F20; color: #8FA0A0; }
QCheckBox { color: #F2F5F5; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px; border: 1px solid #2A2F30; background: #1B1F20; }
QCheckBox::indicator:checked { background: #E03A3A; border-color: #E03A3A; }
QProgressBar { background: #1B1F20; border: 1px solid #2A2F30; border-radius: 6px; height: 10px; text-align: center; color: transparent; }
QProgressBar::chunk { background: #E03A3A; border-radius: 5px; }
QFrame#dropzone { background: #141718; border: 2px dashed #2A2F30; border-radius: 10px; }
QFrame#dropzone[dragOver="true"] { border-color: #E03A3A; }
)css";
    EXPECT_EQ(STYLE, expected);
}

std::string hex(const QColor& colour)
{
    return colour.name().toUpper().toStdString();
}

// The colours drawn in `area` of `image`.
std::set<std::string> colours(const QImage& image, const QRect& area)
{
    std::set<std::string> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            found.insert(hex(image.pixel(x, y)));
        }
    }
    return found;
}

// The colours of the top border, clear of the rounded corners.
std::set<std::string> top_edge_colours(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return colours(image, QRect(20, 0, image.width() - 40, 2));
}

// What the main window does after each change of the property.
void set_drag_over(QFrame& dropzone, const char* value)
{
    dropzone.setProperty("dragOver", value);
    dropzone.style()->unpolish(&dropzone);
    dropzone.style()->polish(&dropzone);
}

TEST(Style, ResolvesOnRealWidgets)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test_style";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    app.setStyleSheet(QString::fromStdString(STYLE));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* dropzone = new QFrame;
    dropzone->setObjectName("dropzone");
    dropzone->setFixedSize(240, 80);
    auto* primary = new QPushButton("Spot & Export AAF");
    primary->setObjectName("primary");
    primary->setEnabled(false);
    layout->addWidget(dropzone);
    layout->addWidget(primary);
    window.show();

    // Unset before the first drag, "true" during one, "false" after it.
    EXPECT_TRUE(top_edge_colours(*dropzone).contains(BORDER));
    set_drag_over(*dropzone, "true");
    auto during = top_edge_colours(*dropzone);
    EXPECT_TRUE(during.contains(RED));
    EXPECT_FALSE(during.contains(BORDER));
    set_drag_over(*dropzone, "false");
    auto after = top_edge_colours(*dropzone);
    EXPECT_TRUE(after.contains(BORDER));
    EXPECT_FALSE(after.contains(RED));

    const QImage button = primary->grab().toImage();
    EXPECT_EQ(hex(button.pixel(6, button.height() / 2)), SURFACE_2);
    EXPECT_EQ(hex(primary->palette().color(QPalette::Disabled, QPalette::ButtonText)), MUTED);
    EXPECT_TRUE(colours(button, button.rect()).contains(MUTED));  // the drawn text
    primary->setEnabled(true);
    const QImage enabled = primary->grab().toImage();
    EXPECT_EQ(hex(enabled.pixel(6, enabled.height() / 2)), RED);
}

}  // namespace
}  // namespace raze::gui
