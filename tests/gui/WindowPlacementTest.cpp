// Where the frameless main window opens and goes: its whole title bar on a screen, within the
// screen's free area, on any screen and at any scale. The rules in a table, then the real window
// on the screen the test run gives it (1920 x 1080 at scale 1, and at scale 2 in a second run).
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "MainWindowFixture.h"
#include "mainwnd/BodyScrollArea.h"
#include "mainwnd/WindowOnScreen.h"
#include "mainwnd/WindowPlacement.h"
#include "mainwnd/WindowSizeFile.h"

namespace {

using Screen = WindowPlacement::Screen;
using Stored = WindowPlacement::Stored;

// Free areas as desktops leave them: a 40-pixel panel at the bottom.
const Screen kFullHd{QRect(0, 0, 1920, 1040), 1};
const Screen kFullHdAt2{QRect(0, 0, 960, 520), 2};
const Screen kLaptop{QRect(0, 0, 1366, 728), 1};
const Screen kRightOfFullHd{QRect(1920, 0, 1280, 1024), 1};
const QSize kLeast(1161, 688);
const QSize kNatural(1200, 770);

TEST(WindowPlacement, AtStartTheWindowIsWhollyOnAScreen) {
    const struct {
        const char* what;
        std::optional<Stored> stored;
        QList<Screen> screens;
        QRect expected;
    } cases[] = {
        {"first start: natural size, centred", std::nullopt, {kFullHd}, QRect(360, 135, 1200, 770)},
        {"first start at scale 2: as large as the screen",
         std::nullopt,
         {kFullHdAt2},
         QRect(0, 0, 960, 520)},
        {"small screen", std::nullopt, {kLaptop}, QRect(83, 0, 1200, 728)},
        {"as left",
         Stored{QSize(1300, 800), QPoint(100, 50), 1},
         {kFullHd},
         QRect(100, 50, 1300, 800)},
        {"as left, of an earlier version (no scale)",
         Stored{QSize(1300, 800), QPoint(100, 50), 0},
         {kFullHd},
         QRect(100, 50, 1300, 800)},
        {"no place stored (Wayland): centred",
         Stored{QSize(1300, 800), std::nullopt, 1},
         {kFullHd},
         QRect(310, 120, 1300, 800)},
        {"larger than the screen: clamped, moved in",
         Stored{QSize(5000, 5000), QPoint(-300, -200), 1},
         {kFullHd},
         QRect(0, 0, 1920, 1040)},
        {"partly below the screen: moved up",
         Stored{QSize(1300, 800), QPoint(500, 600), 1},
         {kFullHd},
         QRect(500, 240, 1300, 800)},
        {"smaller than the layout holds",
         Stored{QSize(300, 200), QPoint(10, 10), 1},
         {kFullHd},
         QRect(10, 10, 1161, 688)},
        {"on the second screen",
         Stored{QSize(1200, 800), QPoint(2000, 100), 1},
         {kFullHd, kRightOfFullHd},
         QRect(2000, 100, 1200, 800)},
        {"across both screens, wholly visible",
         Stored{QSize(1200, 800), QPoint(1500, 100), 1},
         {kFullHd, kRightOfFullHd},
         QRect(1500, 100, 1200, 800)},
        {"on a screen since unplugged: centred on the primary one",
         Stored{QSize(1200, 800), QPoint(2000, 100), 1},
         {kFullHd},
         QRect(360, 120, 1200, 800)},
        {"half on a screen since unplugged: moved onto the other",
         Stored{QSize(1200, 800), QPoint(1500, 100), 1},
         {kFullHd},
         QRect(720, 100, 1200, 800)},
        {"from the larger screen onto a laptop",
         Stored{QSize(1800, 1000), QPoint(60, 20), 1},
         {kLaptop},
         QRect(0, 0, 1366, 728)},
        // The next start at another scale opens at the natural size, not at a size of other pixels.
        {"stored at scale 2, started at 1",
         Stored{QSize(960, 520), QPoint(0, 0), 2},
         {kFullHd},
         QRect(360, 135, 1200, 770)},
        {"stored at scale 1, started at 2",
         Stored{QSize(1800, 1000), QPoint(60, 20), 1},
         {kFullHdAt2},
         QRect(0, 0, 960, 520)},
    };
    for (const auto& c : cases) {
        const QRect placed = WindowPlacement::AtStart(c.stored, c.screens, kLeast, kNatural);
        EXPECT_EQ(placed, c.expected) << c.what;
    }
}

TEST(WindowPlacement, AfterAScreenChangeTheTitleBarIsBroughtBack) {
    const int title = 72;
    const struct {
        const char* what;
        QRect now;
        QList<Screen> screens;
        QRect expected;
    } cases[] = {
        {"title bar on the screen: left alone",
         QRect(300, 400, 1200, 770),
         {kFullHd},
         QRect(300, 400, 1200, 770)},
        {"title bar across two screens: left alone",
         QRect(1500, 100, 1200, 800),
         {kFullHd, kRightOfFullHd},
         QRect(1500, 100, 1200, 800)},
        // As the window opened at scale 2 on 1920 x 1080 before: title bar, Menu and Close off screen.
        {"scale 2, window larger than the screen",
         QRect(-101, -76, 1161, 677),
         {kFullHdAt2},
         QRect(0, 0, 960, 520)},
        {"its screen unplugged",
         QRect(2000, 100, 1200, 800),
         {kFullHd},
         QRect(720, 100, 1200, 800)},
        {"title bar above the screen",
         QRect(300, -30, 1200, 770),
         {kFullHd},
         QRect(300, 0, 1200, 770)},
        {"title bar in the gap beside a shorter screen",
         QRect(1800, 1030, 1000, 600),
         {kFullHd, kRightOfFullHd},
         QRect(920, 440, 1000, 600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::Kept(c.now, title, c.screens), c.expected) << c.what;
}

// The real window on this run's screen.
class WindowOnScreenTest : public MainWindowTest {
protected:
    QRect Area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QRect GlobalRect(const char* name) {
        QWidget* w = Widget(name);
        return w ? QRect(w->mapToGlobal(QPoint()), w->size()) : QRect();
    }
    // The whole title bar (Menu and Close with it) and the window on the screen.
    void ExpectOnScreen(const char* when) {
        EXPECT_TRUE(Area().contains(window->geometry())) << when;
        for (const char* name : {"titlebar", "btn_more", "btn_close"})
            EXPECT_TRUE(Area().contains(GlobalRect(name))) << when << ": " << name;
    }
};

TEST_F(WindowOnScreenTest, OpensWhollyOnTheScreenAndStaysThereWhenScreensChange) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("window.xml").toStdString();
    fitPath = path;
    Start();
    const QSize natural = window->size();
    const auto measured = WindowSizeFile(path).LoadFit();
    ASSERT_TRUE(measured);
    const QSize fit(measured->width, measured->height);
    const double scale = window->devicePixelRatioF();
    // Placed as an unplugged screen, another scale and a larger screen left it.
    WindowSizeFile::Size far(fit.width() + 10, fit.height() + 10);
    far.position = WindowSizeFile::Point{5000, 3000};
    far.scale = scale;
    WindowSizeFile::Size otherScale(fit.width(), fit.height());
    otherScale.position = WindowSizeFile::Point{0, 0};
    otherScale.scale = scale * 2;
    const WindowSizeFile::Size huge(9000, 9000);
    for (const auto& stored : {far, otherScale, huge}) {
        ASSERT_TRUE(WindowSizeFile(path).Save(stored));
        window->RestorePlacement(path);
        QApplication::processEvents();
        ExpectOnScreen(std::to_string(stored.width).c_str());
    }
    // Of another scale: the natural size (within the screen), not the minimum.
    ASSERT_TRUE(WindowSizeFile(path).Save(otherScale));
    window->resize(natural);
    window->RestorePlacement(path);
    EXPECT_EQ(window->size(), natural.boundedTo(Area().size()));

    // What is stored is what the next start places again.
    window->resize(window->minimumSize());
    const QSize room = Area().size() - window->size();
    window->move(Area().topLeft() + QPoint(std::min(3, room.width()), std::min(4, room.height())));
    QApplication::processEvents();
    ASSERT_TRUE(window->SavePlacement(path));
    const QRect left = window->geometry();
    const auto saved = WindowSizeFile(path).Load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->scale, scale);
    window->move(Area().center());
    window->RestorePlacement(path);
    EXPECT_EQ(window->geometry(), left);

    // Dragged half off the screen, then the screen's free area changes: the title bar comes back.
    window->move(Area().topLeft() - QPoint(300, 200));
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    emit screen->availableGeometryChanged(screen->availableGeometry());
    QApplication::processEvents();
    ExpectOnScreen("after the screen changed");
    window->move(Area().topLeft() + QPoint(0, -100));
    emit window->windowHandle()->screenChanged(screen);
    QApplication::processEvents();
    ExpectOnScreen("after the window changed screens");

    // On a screen smaller than the layout needs, the window is as large as the screen and its body scrolls.
    const bool smaller = fit.width() > Area().width() || fit.height() > Area().height();
    EXPECT_EQ(window->findChild<BodyScrollArea*>() != nullptr, smaller);
    EXPECT_EQ(window->minimumSize(), fit.boundedTo(Area().size()));
}

// Held by the scroll area, the body's controls keep their place in the Tab order.
TEST_F(WindowOnScreenTest, TheScrollingBodyKeepsTheTabOrder) {
    Start();
    const auto order = [this] {
        QStringList names;
        for (QWidget* w = window->nextInFocusChain(); w && w != window.get();
             w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus) names << w->objectName();
        return names;
    };
    const QStringList before = order();
    if (!window->findChild<BodyScrollArea*>()) {
        ASSERT_TRUE(BodyScrollArea::Around(Widget("body")));
    }
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(before.contains("cmb_led_mode"));
}

}  // namespace
