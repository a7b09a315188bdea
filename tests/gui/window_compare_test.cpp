// Comparing the picture just spotted with an earlier version of it, from the
// main window, with the real pipeline on a small generated pair.
#include <filesystem>
#include <string>

#include <QPlainTextEdit>

#include "gui/compare_window.h"
#include "window_fixture.h"

namespace raze::gui {
namespace {

namespace fs = std::filesystem;

QPushButton* button_named(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

TEST_F(MainWindowTest, ComparesTheSpottedPictureWithAnEarlierVersion)
{
    test::TempDir dir;
    // OLD: two shots of 40 frames; NEW, the one spotted: OLD without frames
    // 10 to 19 of its first shot.
    const fs::path old_path = dir / "old.mov";
    const fs::path new_path = dir / "new.mov";
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=1.6", "-f", "lavfi", "-i",
                      "smptehdbars=s=320x180:r=25:d=1.6", "-filter_complex",
                      "[1]rotate=a=0.05*n[b];[0][b]concat=n=2:v=1:a=0,setpts=N/25/TB", "-c:v",
                      "libx264", "-crf", "18", old_path.string()});
    test::run_ffmpeg({"-i", old_path.string(), "-vf",
                      "select='not(between(n,10,19))',setpts=N/25/TB", "-c:v", "mpeg4", "-q:v", "3",
                      new_path.string()});
    set_video(QString::fromStdString(new_path.string()));
    out_edit()->setText(QString::fromStdString((dir / "new.aaf").string()));

    const QString compare_text = QString::fromUtf8("Compare with an earlier version…");
    QPushButton* compare = button_named(window.get(), compare_text);
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(compare->isVisible()) << "offered before a run";
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    ASSERT_TRUE(compare->isVisible());

    script->answers = {QString::fromStdString(old_path.string())};
    QTest::mouseClick(compare, Qt::LeftButton);
    auto* comparing = window->findChild<CompareWindow*>();
    ASSERT_NE(comparing, nullptr);
    EXPECT_TRUE(comparing->isVisible());
    QPushButton* save_edl = button_named(comparing, QString::fromUtf8("Save EDL…"));
    QPushButton* save_aaf = button_named(comparing, QString::fromUtf8("Save AAF…"));
    ASSERT_NE(save_edl, nullptr);
    ASSERT_NE(save_aaf, nullptr);
    ASSERT_TRUE(wait_until([&] { return save_edl->isEnabled(); }, 120000));

    // The change list as the command line prints it: the first 10 frames,
    // then the rest from OLD frame 20 on, and OLD's frames 10 to 19 dropped.
    const QString changes = comparing->findChild<QPlainTextEdit*>()->toPlainText();
    EXPECT_TRUE(changes.contains(QStringLiteral("from OLD 01:00:00:20 01:00:03:05")))
        << changes.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("OLD 01:00:00:10 01:00:00:20     10 frames")))
        << changes.toStdString();

    const QString edl = QString::fromStdString((dir / "changes.edl").string());
    const QString aaf = QString::fromStdString((dir / "changes.aaf").string());
    script->answers = {edl, aaf};
    QTest::mouseClick(save_edl, Qt::LeftButton);
    QTest::mouseClick(save_aaf, Qt::LeftButton);
    EXPECT_TRUE(fs::is_regular_file(edl.toStdString()));
    EXPECT_TRUE(fs::is_regular_file(aaf.toStdString()));
    EXPECT_EQ(script->calls.back().dir_or_text,
              QString::fromStdString((dir / "new_changes.aaf").string()));
    comparing->close();
}

}  // namespace
}  // namespace raze::gui

int main(int argc, char** argv)
{
    return raze::gui::window_test_main(argc, argv);
}
