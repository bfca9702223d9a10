// The main window on small and scaled screens: it can be made small enough for a 1366 x 768
// laptop with a taskbar, keeps its size whatever the LED mode, and comes back at the size the
// user left it.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>

#include "MainWindowFixture.h"
#include "mainwnd/WindowSizeFile.h"
#include "protocol/LightingCommands.h"
#include "protocol/LightingRecord.h"

namespace {

// The names of the window's Tab stops in order, hidden ones included.
QStringList TabOrder(QWidget* window) {
    QStringList names;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) names << w->objectName();
    return names;
}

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
            EXPECT_LE(card->mapTo(window.get(), QPoint(0, card->height())).y(),
                      footer->mapTo(window.get(), QPoint()).y())
                << "LED mode " << mode;
        }
    }
    // At the minimum the picture is drawn smaller than its natural size.
    CoordButtonImage* picture = window->keyboardImage();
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
    ASSERT_TRUE(window->SavePlacement(path));
    // Sizes as saved, larger than the screen and smaller than the window can be.
    for (const QSize stored : {least + QSize(40, 30), QSize(5000, 5000), QSize(100, 100)}) {
        ASSERT_TRUE(WindowSizeFile(path).Save({stored.width(), stored.height()}));
        window->resize(least + QSize(7, 7));
        window->RestorePlacement(path);
        EXPECT_EQ(window->size(), stored.boundedTo(screen).expandedTo(least)) << stored.width();
    }
    EXPECT_EQ(WindowSizeFile(path).Load()->width, 100);
}

// A start after an earlier one is drawn at the fit that start measured, before the colour rows
// and zones of the lighting panel exist; they follow the first paint and nothing moves.
TEST_F(MainWindowTest, ARememberedFitDrawsTheWindowFirstAndTheColoursFollow) {
    QTemporaryDir dir;
    fitPath = dir.filePath("window.xml").toStdString();
    Start();  // nothing remembered: measured before the first paint and kept at once
    const QStringList tabOrder = TabOrder(window.get());
    ASSERT_TRUE(tabOrder.contains("bar_color1"));
    EXPECT_EQ(tabOrder.last(), "logo_link");  // the footer's link last, after the lighting
    const QSize least = window->minimumSize();
    const int lighting = Widget("lighting_card")->minimumHeight();
    const auto kept = WindowSizeFile(fitPath).LoadFit();
    ASSERT_TRUE(kept);
    EXPECT_EQ(QSize(kept->width, kept->height), least);
    EXPECT_EQ(kept->lighting, lighting);
    EXPECT_EQ(kept->language, "en");

    Build();
    EXPECT_FALSE(window->lighting().colorPanel());  // not made before the first paint
    EXPECT_EQ(window->minimumSize(), least);
    EXPECT_EQ(Widget("lighting_card")->minimumHeight(), lighting);
    window->show();
    QApplication::processEvents();
    Settle();
    ASSERT_TRUE(window->lighting().colorPanel());
    EXPECT_FALSE(window->lighting().colorPanel()->isVisible());  // mode 0 shows no colour row
    EXPECT_EQ(TabOrder(window.get()), tabOrder);  // the colours in their place, not last
    EXPECT_EQ(window->minimumSize(), least);
    EXPECT_EQ(Widget("lighting_card")->minimumHeight(), lighting);
    for (int mode = 0; mode < 10; ++mode) {
        const QSize size = window->size();
        Pick("cmb_led_mode", mode);
        QApplication::processEvents();
        EXPECT_EQ(window->size(), size) << "LED mode " << mode;
    }
    Pick("cmb_led_mode", 8);
    EXPECT_TRUE(window->lighting().userAreaPanel()->isVisible());
}

// A fit of other fonts or layouts is corrected after the first paint and kept; one of another
// version or language is not used at all.
TEST_F(MainWindowTest, AStaleFitIsMeasuredAgainAndKept) {
    QTemporaryDir dir;
    fitPath = dir.filePath("window.xml").toStdString();
    Start();
    const WindowSizeFile::Fit measured = *WindowSizeFile(fitPath).LoadFit();

    WindowSizeFile::Fit stale = measured;
    stale.width -= 200;
    stale.lighting = 40;
    ASSERT_TRUE(WindowSizeFile(fitPath).Save({900, 600}, stale));
    Start();
    EXPECT_EQ(window->minimumSize(), QSize(measured.width, measured.height));
    EXPECT_EQ(Widget("lighting_card")->minimumHeight(), measured.lighting);
    EXPECT_EQ(*WindowSizeFile(fitPath).LoadFit(), measured);
    EXPECT_EQ(WindowSizeFile(fitPath).Load()->width, 900);  // the user's size stays

    for (const auto& [language, version] : {std::pair{"cn", "1.0.0"}, std::pair{"en", "0.9"}}) {
        WindowSizeFile::Fit other = stale;
        other.language = language;
        other.version = version;
        ASSERT_TRUE(WindowSizeFile(fitPath).Save({900, 600}, other));
        Build();
        EXPECT_TRUE(window->lighting().colorPanel())
            << language << " " << version;  // made and measured at once
        EXPECT_EQ(window->minimumSize(), QSize(measured.width, measured.height));
    }
}

// Before the colour rows exist, a lighting change sends the record the full panel would: the
// colour the hidden row carries is written back unchanged, not as "no colour".
TEST_F(MainWindowTest, LightingSentBeforeTheColoursExistKeepsTheirValues) {
    QTemporaryDir dir;
    fitPath = dir.filePath("window.xml").toStdString();
    Start();
    Build();
    window->StartKeyboard();  // opened and read back, never painted: the colours wait
    Settle();
    ASSERT_FALSE(window->lighting().colorPanel());
    const LightingRecord before = window->state().lightingModes_[0];
    ASSERT_NE(before[0] & 7, 0);
    Widget<QSlider>("bar_brightness", "sliderbar")
        ->triggerAction(QAbstractSlider::SliderSingleStepSub);
    Settle();
    const LightingRecord after = window->state().lightingModes_[0];
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], before[3] - 1);
    EXPECT_FALSE(Sets().empty());

    // A mode with a colour row: made at once and shown by the window itself, before the
    // keyboard has answered.
    window->ledModeCombo()->setCurrentIndex(1);
    window->UpdateLightingView(kRecordToControls);
    ASSERT_TRUE(window->lighting().colorPanel());
    EXPECT_TRUE(window->lighting().colorPanel()->isVisibleTo(window.get()));
    Settle();
    EXPECT_TRUE(window->lighting().colorPanel()->isVisibleTo(window.get()));
    const int shown = (window->state().lightingModes_[1][0] & 7) - 1;
    EXPECT_TRUE(
        Widget<QAbstractButton>(("bar_color" + std::to_string(shown + 1)).c_str())->isChecked());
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

// Like the program's other files (tests/core/DataSafetyTest.cpp): a link at its name is replaced,
// and what it led to stays as it was.
TEST(WindowSizeFile, ALinkAtItsNameIsReplacedNeverFollowed) {
    QTemporaryDir dir, elsewhere;
    WriteFile(elsewhere.path(), "victim", "keep me");
    const std::string path = dir.filePath("window.xml").toStdString();
    ASSERT_EQ(symlink(elsewhere.filePath("victim").toStdString().c_str(), path.c_str()), 0);
    ASSERT_TRUE(WindowSizeFile(path).Save({1200, 700}));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isSymLink());
    EXPECT_EQ(WindowSizeFile(path).Load()->width, 1200);
    QFile victim(elsewhere.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "keep me");
}

// The place and scale beside the size: kept as written; anything else is dropped, not the size.
TEST(WindowSizeFile, KeepsThePlaceAndScaleItCouldHaveWritten) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("window.xml").toStdString();
    WindowSizeFile::Size left(1200, 700);
    left.position = WindowSizeFile::Point{-1920, 35};
    left.scale = 1.25;
    ASSERT_TRUE(WindowSizeFile(path).Save(left));
    const auto back = WindowSizeFile(path).Load();
    ASSERT_TRUE(back && back->position);
    EXPECT_EQ(back->position->x, -1920);
    EXPECT_EQ(back->position->y, 35);
    EXPECT_EQ(back->scale, 1.25);

    const struct {
        const char* attributes;
        bool position;
        double scale;
    } cases[] = {
        {"x='10' y='20' scale='2'", true, 2},      {"x='10'", false, 0},
        {"x='10px' y='20' scale='two'", false, 0}, {"x='99999999' y='0' scale='0'", false, 0},
        {"x='' y='0' scale='-1'", false, 0},       {"x='0' y='0' scale='1e9'", true, 0},
    };
    for (const auto& c : cases) {
        WriteFile(dir.path(), "window.xml",
                  QString("<window width='1100' height='690' %1/>").arg(c.attributes).toUtf8());
        const auto size = WindowSizeFile(path).Load();
        ASSERT_TRUE(size) << c.attributes;
        EXPECT_EQ(size->width, 1100) << c.attributes;
        EXPECT_EQ(size->position.has_value(), c.position) << c.attributes;
        EXPECT_EQ(size->scale, c.scale) << c.attributes;
    }
}

TEST(WindowSizeFile, KeepsOnlyFitsItCouldHaveWritten) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("window.xml").toStdString();
    const WindowSizeFile::Fit fit{"cn", "1.0.0", 1161, 688, 215};
    ASSERT_TRUE(WindowSizeFile(path).Save({1200, 700}, fit));
    EXPECT_EQ(*WindowSizeFile(path).LoadFit(), fit);
    EXPECT_EQ(WindowSizeFile(path).Load()->width, 1200);
    // A new fit keeps the stored size; without one the given size is stored.
    ASSERT_TRUE(WindowSizeFile(path).SaveFit({"en", "1.0.0", 1000, 600, 200}, {5, 5}));
    EXPECT_EQ(WindowSizeFile(path).Load()->width, 1200);
    EXPECT_EQ(WindowSizeFile(path).LoadFit()->language, "en");
    const std::string fresh = dir.filePath("fresh.xml").toStdString();
    ASSERT_TRUE(WindowSizeFile(fresh).SaveFit(fit, {1161, 770}));
    EXPECT_EQ(WindowSizeFile(fresh).Load()->height, 770);

    const char* bad[] = {
        "<fit version='1.0.0' width='1161' height='688' lighting='215'/>",
        "<fit language='' version='1.0.0' width='1161' height='688' lighting='215'/>",
        "<fit language='c&quot;n' version='1.0.0' width='1161' height='688' lighting='215'/>",
        "<fit language='cn' version='1.0.0' width='0' height='688' lighting='215'/>",
        "<fit language='cn' version='1.0.0' width='1161' height='99999' lighting='215'/>",
        "<fit language='cn' version='1.0.0' width='1161' height='688' lighting='-1'/>",
        "<fit language='cn' version='1.0.0' width='x' height='688' lighting='215'/>",
    };
    for (const char* node : bad) {
        WriteFile(dir.path(), "window.xml",
                  QString("<window width='1100' height='690'>%1</window>").arg(node).toUtf8());
        EXPECT_FALSE(WindowSizeFile(path).LoadFit()) << node;
        EXPECT_TRUE(WindowSizeFile(path).Load()) << node;  // the size is still good
    }
}

}  // namespace
