// The running window hears of kbdctl's changes on its single-instance socket and reads the
// keyboard back on the profile kbdctl left active, selected again.
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <future>

#include "MainWindowFixture.h"
#include "WindowNotice.h"
#include "app/Application.h"
#include "desktop/InstanceServer.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "record/RecordFile.h"

namespace {

class KbdctlNotice : public MainWindowTest {};

TEST_F(KbdctlNotice, AChangeMadeElsewhereIsReadBackOnTheProfileLeftActive) {
    QTemporaryDir files;
    recordPath = files.filePath("record.xml").toStdString();
    Start();
    QTemporaryDir runtime;
    const QString path = InstanceServer::SocketPath(runtime.path(), "kbdconf-test");
    InstanceServer server;
    ASSERT_TRUE(server.Listen(path));
    FollowKeyboardChangesElsewhere(server, *window);
    QSignalSpy changed(&server, &InstanceServer::keyboardChanged);

    // What kbdctl did in another process: profile 2 active, Esc remapped there.
    keyboard.firmware().profile(1).remaps[0] = {0x29, 0x04};
    uint8_t select[8] = {7, 0xFC, 2};
    keyboard.OpenPath(EmulatedKeyboard::kCommandNode)->SendFeatureReport(select, 8);
    log.clear();

    auto sent =
        std::async(std::launch::async, [&] { return NotifyWindowOfChange(path.toStdString(), 2); });
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_TRUE(sent.get());
    Settle();
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(window->state().profileIndex_, 1);
    EXPECT_EQ(Widget<QComboBox>("cmb_profile", "combobox")->currentIndex(), 1);
    EXPECT_EQ(window->state().remapKeyCodes_[0], 0x29);
    // The profile kbdctl left active, selected again, and read: nothing of the window's own.
    EXPECT_EQ(log, Join({{"set 07 FC 02 00 00 00 00 00", "sleep 50"}, ReadBackLines()}));

    // kbdctl changed the lighting: the window shows the mode and values it left, sends nothing for
    // them, and the next touch of a control starts from them.
    RecordFile file(recordPath);
    file.Load();
    KeyboardRecord& r = file.For(window->record().keeper().id());
    r.ledMode = 4;
    r.lighting[4] = LightingRecord{{0x00, 0x00, 0x01, 0x02, 0x00}};
    ASSERT_TRUE(file.Save());
    log.clear();
    changed.clear();
    auto again =
        std::async(std::launch::async, [&] { return NotifyWindowOfChange(path.toStdString(), 2); });
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_TRUE(again.get());
    Settle();
    EXPECT_EQ(Widget<QComboBox>("cmb_led_mode", "combobox")->currentIndex(), 4);
    EXPECT_EQ(window->state().lightingModes_[4], r.lighting[4]);
    EXPECT_EQ(window->lighting().speedSlider()->value(), 1);
    EXPECT_EQ(window->lighting().brightnessSlider()->value(), 2);
    EXPECT_EQ(Sets(),
              (std::vector<std::string>{"07 FC 02 00 00 00 00 00", "07 FB 01 00 00 00 00 00"}));

    // A line that is not ours changes nothing; nobody listening is not an error for kbdctl.
    EXPECT_TRUE(InstanceServer::AskToRaise(path));
    EXPECT_FALSE(NotifyWindowOfChange((runtime.path() + "/nobody.socket").toStdString(), 1));
}

}  // namespace
