#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <set>
#include <string>

#include "gui/style.h"

namespace raze::gui {
namespace {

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

std::vector<QString> warnings;

void record(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && message.contains("stylesheet", Qt::CaseInsensitive)) {
        warnings.push_back(message);
    }
}

// One application for the whole run, styled with the sheet; Qt's complaints
// about the sheet are kept in `warnings`.
void styled_application()
{
    static int argc = 1;
    static char name[] = "test_style";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(record);
        auto* made = new QApplication(argc, argv);
        made->setStyleSheet(QString::fromStdString(STYLE));
        return made;
    }();
    (void)app;
}

// Every kind of widget the window uses, on a card, drawn once.
TEST(Style, SheetParsesForEveryWidgetKind)
{
    styled_application();
    EXPECT_EQ(STYLE.find('%'), std::string::npos) << "a palette name the sheet does not know";
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new QFrame;
    card->setObjectName("card");
    auto* inside = new QVBoxLayout(card);
    inside->addWidget(new QLabel("Caption"));
    inside->addWidget(new QCheckBox("Box"));
    inside->addWidget(new QComboBox);
    inside->addWidget(new QLineEdit("text"));
    inside->addWidget(new QProgressBar);
    auto* secondary = new QPushButton("Browse");
    secondary->setObjectName("secondary");
    inside->addWidget(secondary);
    auto* scroll = new QScrollArea;
    scroll->setWidget(card);
    layout->addWidget(scroll);
    window.show();
    window.grab();
    EXPECT_TRUE(warnings.empty()) << warnings.front().toStdString();
}

// Labels and check boxes inside a card are drawn on the card's colour, not as
// dark bars of the window's.
TEST(Style, CardContentSitsOnTheCard)
{
    styled_application();
    QFrame card;
    card.setObjectName("card");
    auto* layout = new QVBoxLayout(&card);
    auto* label = new QLabel("Caption");
    auto* box = new QCheckBox("Box");
    auto* hint = new QLabel("Hint");
    hint->setObjectName("status");
    for (QWidget* widget : std::initializer_list<QWidget*>{label, box, hint}) {
        widget->setFixedWidth(240);
        layout->addWidget(widget);
    }
    card.show();
    const QImage image = card.grab().toImage();
    for (QWidget* widget : std::initializer_list<QWidget*>{label, box, hint}) {
        // Right of the text, inside the widget.
        const QPoint blank = widget->geometry().topLeft() + QPoint(220, widget->height() / 2);
        EXPECT_EQ(hex(image.pixel(blank)), SURFACE) << widget->metaObject()->className();
    }
}

// The combo box's arrow sits on the field's own colour, without a native
// button around it.
TEST(Style, ComboArrowIsDrawnOnTheField)
{
    styled_application();
    QComboBox combo;
    combo.addItem("25");
    combo.setFixedWidth(200);
    combo.show();
    const QImage image = combo.grab().toImage();
    const QRect arrow_area(image.width() - 24, 4, 20, image.height() - 8);
    const auto found = colours(image, arrow_area);
    EXPECT_TRUE(found.contains(MUTED)) << "no arrow";
    for (const auto& colour : found) {
        EXPECT_TRUE(colour == SURFACE_2 || colour == MUTED) << colour;
    }
}

TEST(Style, RefusedFieldAndScrollBarColours)
{
    styled_application();
    QLineEdit field("banana");
    field.setFixedWidth(200);
    field.show();
    EXPECT_TRUE(top_edge_colours(field).contains(BORDER));
    field.setProperty("invalid", "true");
    field.style()->unpolish(&field);
    field.style()->polish(&field);
    EXPECT_TRUE(top_edge_colours(field).contains(RED));

    QScrollArea area;
    auto* tall = new QWidget;
    tall->setFixedSize(100, 2000);
    area.setWidget(tall);
    area.setFixedSize(200, 200);
    area.show();
    const QImage bar = area.verticalScrollBar()->grab().toImage();
    const int middle = bar.width() / 2;
    EXPECT_EQ(hex(bar.pixel(middle, bar.height() / 20)), BORDER);  // the handle, at the top
    EXPECT_EQ(hex(bar.pixel(middle, bar.height() - 4)), CANVAS);   // the groove
}

TEST(Style, DropZoneAndActionButtonOnPixels)
{
    styled_application();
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
