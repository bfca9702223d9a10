// The window, a dialog and a menu on a real Wayland compositor (scripts/test.d/wayland.sh runs
// these under a headless weston with KBDCONF_WAYLAND_TEST=1). Elsewhere they are skipped.
#include <QMenu>
#include <QWindow>

#include "AssignmentFlowFixture.h"

namespace {

class OnWaylandTest : public AssignmentFlowTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("KBDCONF_WAYLAND_TEST"))
            GTEST_SKIP() << "run by the Wayland stage only";
        // Qt must not have fallen back to another platform (XWayland, offscreen).
        ASSERT_TRUE(QGuiApplication::platformName().startsWith("wayland"))
            << QGuiApplication::platformName().toStdString();
        AssignmentFlowTest::SetUp();
    }
};

TEST_F(OnWaylandTest, TheWindowADialogAndAMenuOpenOnTheCompositor) {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle()));
    // Within the screen the compositor gave it (Wayland tells no position, only the size).
    EXPECT_TRUE(window->screen()->availableGeometry().size().expandedTo(window->size()) ==
                window->screen()->availableGeometry().size());

    // The menu is a popup of the window, opened below its button.
    window->ShowMoreMenu();
    QMenu* menu = window->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu->windowHandle()));
    EXPECT_EQ(menu->windowHandle()->transientParent(), window->windowHandle());
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();

    // The assignment dialog is a child window of the main window, shown and drawn.
    bool exposed = false;
    ClickKey(0x1A /* W */, [&](MacroRecordDlg& dlg) {
        exposed = QTest::qWaitForWindowExposed(dlg.windowHandle());
        EXPECT_EQ(dlg.windowHandle()->transientParent(), window->windowHandle());
        static_cast<QDialog&>(dlg).reject();
    });
    EXPECT_TRUE(exposed);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
