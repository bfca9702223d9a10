// The main window on small and scaled screens: it can be made small enough for a 1366 x 768
// laptop with a taskbar, keeps its size whatever the LED mode, and comes back at the size the
// user left it.
#include <QScreen>

#include "MainWindowFixture.h"
#include "mainwnd/WindowSizeFile.h"

namespace {

TEST_F(MainWindowTest, TheMinimumFitsALaptopAndModesNeverResize) {
    Start();
    const QSize least = window->minimumSize();
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 700);
    EXPECT_GT(window->maximumSize().height(), least.height());  // resizable

    for (const QSize size : {window->size(), least}) {
        window->resize(size);
        QApplication::processEvents();
        for (int mode = 0; mode < 10; ++mode) {
            Pick("cmb_led_mode", mode);
            QApplication::processEvents();
            EXPECT_EQ(window->size(), size) << "LED mode " << mode;
            // Everything stays inside: the lighting card ends above the footer.
            QWidget* card = Widget("lighting_card");
            QWidget* footer = Widget("footer");
            EXPECT_LE(card->mapTo(window.get(), QPoint(0, card->height())).y(), footer->mapTo(window.get(), QPoint()).y())
                << "LED mode " << mode;
        }
    }
    // At the minimum the picture is drawn smaller than its natural size.
    CoordButtonImage* picture = window->m_keyboardImage;
    EXPECT_LT(picture->PictureTransform().m11(), 1.0);
    EXPECT_LT(picture->height(), picture->sizeHint().height());
}

TEST_F(MainWindowTest, TheSizeIsRememberedWithinTheScreen) {
    Start();
    QTemporaryDir dir;
    const std::string path = dir.filePath("window.xml").toStdString();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize least = window->minimumSize();
    window->resize(least + QSize(40, 30));
    ASSERT_TRUE(window->SaveSize(path));
    // Sizes as saved, larger than the screen and smaller than the window can be.
    for (const QSize stored : {least + QSize(40, 30), QSize(5000, 5000), QSize(100, 100)}) {
        ASSERT_TRUE(WindowSizeFile(path).Save({stored.width(), stored.height()}));
        window->resize(least + QSize(7, 7));
        window->RestoreSize(path);
        EXPECT_EQ(window->size(), stored.boundedTo(screen).expandedTo(least)) << stored.width();
    }
    EXPECT_EQ(WindowSizeFile(path).Load()->width, 100);
}

TEST(WindowSizeFile, KeepsOnlySizesItCouldHaveWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("window.xml");
    const struct {
        const char* text;
        bool usable;
    } cases[] = {
        {"<window width=\"1100\" height=\"690\"/>", true},
        {"<window width=\"0\" height=\"690\"/>", false},
        {"<window width=\"-5\" height=\"690\"/>", false},
        {"<window width=\"99999\" height=\"690\"/>", false},
        {"<window width=\"1100\"/>", false},
        {"<window width=\"x\" height=\"y\"/>", false},
        {"<other width=\"1100\" height=\"690\"/>", false},
        {"not xml", false},
    };
    for (const auto& c : cases) {
        WriteFile(dir.path(), "window.xml", c.text);
        const auto size = WindowSizeFile(path.toStdString()).Load();
        EXPECT_EQ(size.has_value(), c.usable) << c.text;
        if (size) {
            EXPECT_EQ(size->width, 1100);
            EXPECT_EQ(size->height, 690);
        }
    }
    EXPECT_FALSE(WindowSizeFile(dir.filePath("missing.xml").toStdString()).Load());
}

}  // namespace
