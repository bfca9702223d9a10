// kbdctl against the emulated keyboard: the output promised to scripts (text and JSON) for every
// command, the exit statuses, bad input that sends nothing, and --dry-run's reports.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "KbdctlCommands.h"
#include "KbdctlFixture.h"
#include "ProtocolFakes.h"
#include "emulator/EmulatedKeyboardRack.h"
#include "platform/AppPaths.h"
#include "platform/SequenceLock.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/KeyAssignmentCodec.h"
#include "protocol/ProfileCommands.h"
#include "record/RecordFile.h"

namespace {

// A macro library with one entry, Reload: R pressed with delay 100, then released. Several tests
// write it to m.mcr and assign it from there.
constexpr char kReloadMacro[] = R"J(<?xml version="1.0" encoding="UTF-8"?>
<group>
	<items name="Reload">
		<item code="21" name="R" state="0" delay="100" />
		<item code="21" name="R" state="1" delay="0" />
	</items>
</group>
)J";

// Scanning resumes just past each inserted text, so a `to` that itself contains `from` is not
// replaced again. For example, Replace("DIR/m.mcr", "DIR", "/tmp/d") gives "/tmp/d/m.mcr". It is
// used both ways: DIR becomes the real folder in arguments, and the real folder becomes DIR again
// in output.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// One run in the session: the arguments without the --demo the loop adds, the exit status
// expected, and the exact standard output.
struct Step {
    std::vector<std::string> args;
    int status;
    std::string out;  // DIR stands for the test's folder
};

// One session, command after command, each on the keyboard and record the one before left.
TEST_F(KbdctlTest, EveryCommandsOutputInTextAndJson) {
    WriteTextFile(dir / "m.mcr", kReloadMacro);
    // The order matters, since each step sees the keyboard memory the previous one left. Profile 2
    // is set before the assigns, so they land there. Esc is cleared before the save, so after the
    // reset and the load Caps Lock comes back as remap slot 1, not slot 2.
    const std::vector<Step> steps = {
        {{"list"},
         0,
         "1a2c:9c01  emulated  emulator:/hidraw1  ok  "
         "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#emu1\n"},
        {{"--json", "list"},
         0,
         R"J({"command":"list","keyboards":[{"identity":"1a2c:9c01","serial":"emulated","path":"\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#emu1","node":"emulator:/hidraw1","access":"ok"}],"ok":true})J"
         "\n"},
        {{"profile"},
         0,
         "The active profile is not known: the keyboard cannot tell it, and kbdconf has not "
         "switched it. Set it "
         "with kbdctl profile N.\n"},
        {{"--json", "profile"},
         0,
         R"J({"command":"profile","profile":null,"ok":true})J"
         "\n"},
        {{"--json", "profile", "2"},
         0,
         R"J({"command":"profile","profile":2,"slots":[],"ok":true})J"
         "\n"},
        {{"assign", "esc", "key", "a"},
         0,
         "Esc now sends key A (profile 2).\nprofile 2\nremap  1  Esc  -> A\n"},
        {{"--json", "assign", "caps", "media", "mute"},
         0,
         R"J({"command":"assign","key":"Caps Lock","assignment":"media Mute","profile":2,"slots":[)J"
         R"J({"kind":"remap","slot":1,"code":41,"key":"Esc","does":{"type":"key","target":"A","targetCode":4}},)J"
         R"J({"kind":"remap","slot":2,"code":57,"key":"Caps Lock","does":{"type":"media","name":"Mute","targetCode":226}}],"ok":true})J"
         "\n"},
        {{"assign", "F1", "chord", "1"},
         0,
         "F1 now sends chord Copy (Ctrl+C) (profile 2).\nprofile 2\nmacro  1  F1  chord \"Copy "
         "(Ctrl+C)\"\n"
         "remap  1  Esc  -> A\nremap  2  Caps Lock  media key \"Mute\"\n"},
        {{"assign", "W", "macro", "reload", "--from", "DIR/m.mcr", "--repeat", "3"},
         0,
         "W now sends macro Reload (profile 2).\nprofile 2\nmacro  1  F1  chord \"Copy (Ctrl+C)\"\n"
         "macro  2  W  macro \"Reload\", 1 key press, repeated 3x\nremap  1  Esc  -> A\nremap  2  "
         "Caps Lock  media key \"Mute\"\n"},
        {{"--json", "slots"},
         0,
         R"J({"command":"slots","profile":2,"slots":[)J"
         R"J({"kind":"macro","slot":1,"code":58,"key":"F1","does":{"type":"chord","name":"Copy (Ctrl+C)","codes":[224,6]}},)J"
         R"J({"kind":"macro","slot":2,"code":26,"key":"W","does":{"type":"macro","name":"Reload","repeat":3,"events":2,"keyPresses":1}},)J"
         R"J({"kind":"remap","slot":1,"code":41,"key":"Esc","does":{"type":"key","target":"A","targetCode":4}},)J"
         R"J({"kind":"remap","slot":2,"code":57,"key":"Caps Lock","does":{"type":"media","name":"Mute","targetCode":226}}],"ok":true})J"
         "\n"},
        {{"clear", "esc"},
         0,
         "Esc has no assignment (profile 2).\nprofile 2\nmacro  1  F1  chord \"Copy (Ctrl+C)\"\n"
         "macro  2  W  macro \"Reload\", 1 key press, repeated 3x\nremap  2  Caps Lock  media key "
         "\"Mute\"\n"},
        {{"slots", "--profile", "1"}, 0, "profile 1\nno key owns a slot\n"},
        {{"light", "8", "--areas", "0,1,2,3,4,7", "--brightness", "2"},
         0,
         "mode 8 custom-zones: brightness 2, areas 0,1,2,3,4,7\n"},
        {{"--json", "light", "1", "--direction", "right", "--colour", "2"},
         0,
         R"J({"command":"light","mode":1,"name":"colour-wave","brightness":3,"speed":3,"direction":"right","colour":2,"colourName":"red","record":"02 02 03 03 00","ok":true})J"
         "\n"},
        {{"light"},
         0,
         "mode 0 rainbow-wave: --brightness --speed --direction\nmode 1 colour-wave: --brightness "
         "--speed --direction --colour\n"
         "mode 2 ripple: --brightness --speed --direction --colour\nmode 3 static: --brightness "
         "--colour\n"
         "mode 4 breathing: --brightness --speed --colour\nmode 5 spectrum-cycle: --brightness "
         "--speed\n"
         "mode 6 rainbow-flow: --brightness --speed --direction\nmode 7 starlight: --brightness\n"
         "mode 8 custom-zones: --brightness --areas\nmode 9 reactive: --brightness\n"
         "last sent: mode 1 colour-wave: brightness 3, speed 3, direction right, colour 2 red\n"},
        // Reading profile 1 switched back to profile 2.
        {{"profile"}, 0, "profile 2\n"},
        {{"save", "DIR/setup.xml"}, 0, "Saved the keyboard setup (3 slots) to DIR/setup.xml.\n"},
        {{"--json", "reset", "--yes"},
         0,
         R"J({"command":"reset","profile":1,"slots":[],"ok":true})J"
         "\n"},
        {{"--json", "load", "DIR/setup.xml"},
         0,
         R"J({"command":"load","notWritten":[],"written":3,"alreadyInPlace":0,"lightingInPlace":false,"unknownLeftOut":0,"ok":true})J"
         "\n"},
        {{"slots", "--profile", "2"},
         0,
         "profile 2\nmacro  1  F1  chord \"Copy (Ctrl+C)\"\nmacro  2  W  macro \"Reload\", 1 key "
         "press, repeated 3x\n"
         "remap  1  Caps Lock  media key \"Mute\"\n"},
        {{"udev-rule"},
         0,
         "# kbdconf: lets the user at the seat open the keyboard's hidraw nodes, to configure it\n"
         "# without root. The number sorts before 73-seat-late.rules, which applies the uaccess "
         "tag.\n"
         "# The HID device's name is bus:vendor:product.instance (bus 0003: USB); unlike the USB\n"
         "# attributes it is there however the keyboard is attached.\n"
         "SUBSYSTEM==\"hidraw\", KERNELS==\"0003:1A2C:9C01.*\", TAG+=\"uaccess\"\n"},
    };
    // Every step is prefixed with --demo, so it runs against the emulated keyboard whose memory
    // persists between runs.
    for (const Step& step : steps) {
        std::vector<std::string> args = {"--demo"};
        for (const std::string& a : step.args) args.push_back(Replace(a, "DIR", dir.path()));
        const KbdctlResult r = Run(args);
        std::string joined;
        // The arguments are joined only to label a failing expectation with the step that produced
        // it.
        for (const std::string& a : step.args) joined += a + " ";
        EXPECT_EQ(r.status, step.status) << joined << r.err;
        // The test folder in the output is turned back into DIR, so the expected text does not
        // depend on where mkdtemp-style folders land.
        EXPECT_EQ(Replace(r.out, dir.path(), "DIR"), step.out) << joined;
    }
    // What the record said came from the keyboard itself: the slots really are there.
    const KeyboardFirmware k = Keyboard();
    // activeProfile() counts from zero, so 1 here is profile 2, which the load left active.
    EXPECT_EQ(k.activeProfile(), 1);
    // macros[1] is the second macro slot of profile 2. Its owner 0x1A is the code 26 that the JSON
    // slots step reports for W.
    EXPECT_EQ(k.profile(1).macros[1].owner, 0x1A);
    EXPECT_EQ(k.profile(1).macros[1].image[3], 3);     // repeated three times
    EXPECT_EQ(k.profile(1).macros[1].image[4], 0x15);  // R pressed …
    EXPECT_EQ(k.profile(1).macros[1].image[5], 0x0A);  // … for 100 ms
    // The raw mode-8 record written by the "light 8 --areas … --brightness 2" step, compared byte
    // for byte.
    EXPECT_EQ(k.lighting(8), (LightingRecord{{0xF0, 0x12, 0x36, 0x02, 0x00}}));
}

TEST_F(KbdctlTest, MessagesFollowTheLanguageOfConfigXmlOrTheRememberedOne) {
    // An explicit language in the environment decides the messages, whatever config.xml says.
    env.language = "cn";
    KbdctlResult r = Run({"--demo", "assign", "nokey", "key", "a"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "kbdctl: 未知按键“nokey”；最接近的名称：Home, E, Y（kbdctl keys 列出全部）。\n");
    // With no language in the environment, the one in config.xml applies, so config.xml is
    // rewritten to cn.
    env.language = "";
    WriteTextFile(dir / "config.xml",
                  Replace(ReadTextFile(dir / "config.xml"), "language=\"en\"", "language=\"cn\""));
    EXPECT_EQ(
        Run({"--demo", "reset"}).err,
        "kbdctl: 恢复出厂设置会清除三个配置的所有按键和灯光。确认请运行 kbdctl reset --yes。\n");
    // An explicit en again overrides the cn now stored in config.xml.
    env.language = "en";
    EXPECT_EQ(Run({"--demo", "clear", "nokey"}).err,
              "kbdctl: Unknown key \"nokey\"; the nearest names: Home, E, Y (kbdctl keys lists "
              "them all).\n");
}

// Bad input is refused before anything reaches the keyboard: not one report in its log.
TEST_F(KbdctlTest, BadInputSendsNothing) {
    WriteTextFile(dir / "m.mcr", kReloadMacro);
    // An unclosed document: reading it fails, which the cases expect as status 6 rather than 2.
    WriteTextFile(dir / "broken.mcr", "<group><items name=\"x\">");
    std::string big = "<group><items name=\"Long\">";
    // 83 press events in one entry, a macro the assign command refuses with status 2.
    for (int i = 0; i < 83; ++i) big += "<item code=\"4\" state=\"0\" delay=\"10\"/>";
    WriteTextFile(dir / "long.mcr", big + "</items></group>");
    // An old library with the name twice: neither is picked without a word.
    WriteTextFile(dir / "twice.mcr",
                  "<group><items name=\"Hello\"><item code=\"4\"/></items>"
                  "<items name=\"hello\"><item code=\"5\"/></items></group>");
    // One refused command: its arguments before --demo is added, and the exit status expected.
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 is used for wrong words, numbers out of range and missing confirmation; status 6 is
    // used for files that are missing or cannot be parsed, including a macro library given to load
    // as a setup file.
    const std::vector<Case> cases = {
        {{"assign", "nokey", "key", "a"}, 2},
        {{"assign", "esc", "key", "nokey"}, 2},
        {{"assign", "esc", "key", "256"}, 2},
        {{"assign", "esc", "keys", "a"}, 2},
        {{"assign", "esc", "media", "nothing"}, 2},
        {{"assign", "esc", "media", "8"}, 2},
        {{"assign", "esc", "chord", "0"}, 2},
        {{"assign", "esc", "macro", "Reload", "--from", "DIR/m.mcr", "--repeat", "0"}, 2},
        {{"assign", "esc", "macro", "Reload", "--from", "DIR/m.mcr", "--repeat", "256"}, 2},
        {{"assign", "esc", "macro", "Other", "--from", "DIR/m.mcr"}, 2},
        {{"assign", "esc", "macro", "Long", "--from", "DIR/long.mcr"}, 2},
        {{"assign", "esc", "macro", "HELLO", "--from", "DIR/twice.mcr"}, 2},
        {{"assign", "esc", "macro", "Reload", "--from", "DIR/missing.mcr"}, 6},
        {{"assign", "esc", "macro", "x", "--from", "DIR/broken.mcr"}, 6},
        {{"assign", "esc", "key", "a", "--repeat", "2"}, 2},
        {{"assign", "esc", "key"}, 2},
        {{"assign", "esc", "key", "a", "--profile", "4"}, 2},
        {{"clear", "nokey"}, 2},
        {{"profile", "0"}, 2},
        {{"profile", "x"}, 2},
        {{"slots", "--profile", "9"}, 2},
        {{"light", "10"}, 2},
        {{"light", "3", "--speed", "1"}, 2},
        {{"light", "1", "--brightness", "4"}, 2},
        {{"light", "1", "--direction", "up"}, 2},
        {{"light", "1", "--areas", "1,2,3,4,5,6"}, 2},
        {{"light", "8", "--areas", "1,2,3"}, 2},
        {{"light", "8", "--areas", "1,2,3,4,5,9"}, 2},
        {{"light", "--speed", "1"}, 2},
        {{"reset"}, 2},
        {{"load", "DIR/missing.xml"}, 6},
        {{"load", "DIR/m.mcr"}, 6},
        {{"frobnicate"}, 2},
        {{"--bogus", "slots"}, 2},
        {{"--profile"}, 2},
        {{}, 2},
    };
    // Each case runs alone on the same emulated keyboard; a case that did send something would
    // show in the log checked below.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--demo"};
        std::string joined;
        for (const std::string& a : c.args) {
            args.push_back(Replace(a, "DIR", dir.path()));
            joined += a + " ";
        }
        const KbdctlResult r = Run(args);
        EXPECT_EQ(r.status, c.status) << joined << r.err;
        // Standard output stays empty for a refusal in text mode.
        EXPECT_EQ(r.out, "") << joined;
        // One clear line on standard error (the usage may follow a line that says what was wrong).
        EXPECT_TRUE(r.err.starts_with("kbdctl: ")) << joined << r.err;
        // An empty report log is the proof that nothing reached the keyboard.
        EXPECT_EQ(Log(), "") << joined;
    }
    // With --json the failure is a document too.
    const KbdctlResult r = Run({"--demo", "--json", "assign", "nokey", "key", "a"});
    // With --json the error goes to standard output as an object with ok false and the same status
    // and message.
    EXPECT_EQ(
        r.out,
        R"J({"command":"assign","ok":false,"status":2,"error":"Unknown key \"nokey\"; the nearest names: Home, E, Y (kbdctl keys lists them all)."})J"
        "\n");
}

// A full slot table is found by the read-back; the write itself is never sent.
TEST_F(KbdctlTest, AFullSlotTableIsRefusedWithoutAWrite) {
    // Keys 0x04 through 0x0F are each remapped to z, twelve assignments that leave profile 1 with
    // no free slot.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(Run({"--demo", "assign", std::to_string(0x04 + i), "key", "z"}).status, 0);
    // TakeSets drops the sets recorded so far, so the next check sees only the refused command's
    // reports.
    TakeSets();
    KbdctlResult r = Run({"--demo", "assign", "esc", "key", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kbdctl: No free slot in profile 1: clear a key first.\n");
    // Only the profile switch and the read-back request were sent; no report that writes a slot
    // follows them.
    EXPECT_EQ(TakeSets(), (std::vector<std::string>{"set 07 FC 01 00 00 00 00 00",
                                                    "set 07 FB 01 00 00 00 00 00"}));

    // A setup file whose slot finds no room: the summary names it, and the status says so.
    WriteTextFile(dir / "setup.xml", R"J(<?xml version="1.0" encoding="UTF-8"?>
<kbdsetup version="1">
	<keyboard vid="6700" pid="39937" serial="" profile="1">
		<profile number="1">
			<slot table="remap" number="1" key="41" kind="key" target="4" seq="1" />
		</profile>
	</keyboard>
</kbdsetup>
)J");
    // load carries on past the slot that found no room and reports it in notWritten, and that one
    // unwritten slot makes the status 1.
    r = Run({"--demo", "--json", "load", dir / "setup.xml"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find(R"J("notWritten":[{"profile":1,"key":"Esc","reason":"no free slot"}])J"),
              std::string::npos)
        << r.out;
}

// A fixture that is KbdctlTest under another name, grouping the exit-status checks.
class ExitStatus : public KbdctlTest {};

TEST_F(ExitStatus, EachFailureHasItsStatus) {
    // 0: done. 3: no keyboard (the real backend finds nothing here).
    EXPECT_EQ(Run({"--demo", "slots"}).status, 0);
    // realKeyboard builds the backend for runs without --demo. Here it is an emulator that has
    // been unplugged, so the search finds no keyboard.
    realKeyboard = [] {
        auto k = std::make_unique<EmulatedKeyboard>(EmulatorLog());
        k->Unplug();
        return k;
    };
    KbdctlResult r = Run({"slots"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "kbdctl: No keyboard found (USB 1a2c:9c01). Plug it in, or use --demo for the "
              "emulated keyboard.\n");
    // list needs a keyboard too, and fails with the same status 3.
    EXPECT_EQ(Run({"list"}).status, 3);

    // 4: the node may not be opened; the message says how to get the rule.
    class Refusing : public EmulatedKeyboard {
    public:
        // An emulated keyboard whose node can be found but not opened.
        Refusing() : EmulatedKeyboard(EmulatorLog()) {}
        // A null handle together with EACCES from LastOpenErrno is what turns the failure into
        // status 4 and the udev hint, rather than a general failure.
        std::unique_ptr<HidHandle> OpenPath(const std::string&) override { return nullptr; }
        int LastOpenErrno() const override { return EACCES; }
    };
    realKeyboard = [] { return std::make_unique<Refusing>(); };
    r = Run({"assign", "esc", "key", "a"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("kbdctl udev-rule | sudo tee /etc/udev/rules.d/70-kbdconf.rules"),
              std::string::npos)
        << r.err;
    // list does not open the node for use, so it still succeeds and reports the access problem per
    // keyboard.
    r = Run({"--json", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(R"J("access":"no permission")J"), std::string::npos) << r.out;

    // 1: the keyboard did not take it — its read-back disagrees with the write.
    realKeyboard = [this] {
        // The memory file in the test folder keeps the emulated keyboard's state across the
        // separate Runs.
        auto k = std::make_unique<EmulatedKeyboard>(EmulatorLog(), dir / "keyboard-memory");
        // Reads come back as zeros, so the read-back after the write shows Esc owning nothing, and
        // the command fails with status 1.
        k->SetGetsAnswerZeros(true);
        return k;
    };
    r = Run({"assign", "esc", "key", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kbdctl: The keyboard did not take it: Esc owns no slot after the write.\n");
    // … or a report was refused on the way.
    realKeyboard = [this] {
        auto k = std::make_unique<EmulatedKeyboard>(EmulatorLog(), dir / "keyboard-memory");
        // The lighting command's reports are refused twice, and the command ends with status 1.
        k->RefuseNextSets(2);
        return k;
    };
    EXPECT_EQ(Run({"light", "2"}).status, 1);
    // … or the read-back a slot is chosen from went unanswered: nothing is written, and the
    // message says why rather than that no slot is free.
    realKeyboard = [this] {
        auto k = std::make_unique<EmulatedKeyboard>(EmulatorLog(), dir / "keyboard-memory");
        // 1000 failures are more than the command will try, so every read fails, including the
        // read that a free slot is chosen from.
        k->FailNextGets(1000);
        return k;
    };
    r = Run({"assign", "esc", "key", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kbdctl: The keyboard did not answer when its assignments were read, so nothing was "
              "written. "
              "Check the connection and try again.\n");

    // 5: another sequence holds the keyboard past the bound; nothing is sent.
    realKeyboard = nullptr;
    // Clears earlier sets before the busy case, whose log must stay empty.
    TakeSets();
    {
        // The same HidSequence lock file that a kbdctl run here waits on, as its status 5 shows.
        SequenceLock other(dir / "HidSequence");
        // A bound of 0 ms: take the lock now or fail, never wait.
        ASSERT_TRUE(other.Acquire(std::chrono::milliseconds(0)));
        r = Run({"--demo", "assign", "esc", "key", "a"});
        EXPECT_EQ(r.status, 5);
        // The holder is named as it wrote itself into the lock file: here, this very test program.
        EXPECT_EQ(r.err, "kbdctl: The keyboard is busy: core_tests (process " +
                             std::to_string(getpid()) +
                             ") is talking to it. Try again when it has finished.\n");
        // Being busy is detected before any report, so the keyboard log stays empty.
        EXPECT_EQ(Log(), "");
    }
    // … or another program holds the gate "HidDevice" past its wait.
    const int gate = open((dir / "HidDevice").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(gate, LOCK_EX), 0);
    EXPECT_EQ(Run({"--demo", "slots"}).status, 5);
    close(gate);

    // 6: a file that cannot be written.
    r = Run({"--demo", "save", dir / "no/such/folder/setup.xml"});
    // The folder does not exist, so writing the setup file fails with status 6.
    EXPECT_EQ(r.status, 6);
    // 2: usage.
    EXPECT_EQ(Run({"--demo", "assign"}).status, 2);
}

// --dry-run prints exactly the reports the protocol functions send for the same command (a
// keyboard with every slot free), and sends nothing.
TEST_F(KbdctlTest, DryRunPrintsTheProtocolsReports) {
    using namespace protocol_fakes;
    // Drives the protocol functions directly against fakes that record into one transcript,
    // switching to `profile` and applying `fill`'s image to the one key. It keeps only the "set "
    // lines, each ending in a newline as kbdctl --dry-run prints them.
    auto protocolSets = [](uint8_t key, int profile,
                           const std::function<void(KeyAssignment&)>& fill) {
        Transcript t;
        RecordingBackend backend(t);
        OpenGate gate;
        RecordingPacer pacer(t);
        std::ostringstream diag;
        HidDevice device(backend, gate, diag);
        device.Open(DeviceIdentity{0x1A2C, 0x9C01, -1, 3});
        KeyboardState state;
        FakePicture picture(t);
        FakePrompt prompt(t);
        FakeCombo profileCombo, ledCombo;
        FakeLighting lighting;
        ProtocolContext ctx{device, pacer,        state,    picture,
                            prompt, profileCombo, ledCombo, lighting};
        // The state and the profile selection count from zero, so profile 2 becomes index 1 in
        // both before SwitchProfile reads them.
        state.profileIndex_ = profile - 1;
        profileCombo.selection = profile - 1;
        SwitchProfile(ctx);
        KeyAssignment image;
        fill(image);
        const uint8_t keys[] = {key};
        // The result assumes a keyboard with every slot free, which matches what --dry-run
        // reports.
        ApplyAssignment(ctx, image, keys);
        std::string sets;
        for (const std::string& line : t)
            if (line.starts_with("set ")) sets += line + "\n";
        return sets;
    };

    // Assigning the single key A to the key with code 41 in profile 2.
    KbdctlResult r = Run({"--dry-run", "--profile", "2", "assign", "41", "key", "a"});
    // Code 41 is 0x29, and A is 0x04, the values passed to FillSingleKeyPage for the protocol
    // side.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              protocolSets(0x29, 2, [](KeyAssignment& i) { FillSingleKeyPage(i, 0x29, 0x04); }));
    // Besides matching the protocol, one known report is pinned, so a change on both sides at once
    // is still caught.
    EXPECT_NE(r.out.find("set 07 FA 02 01 29 01 04 01\n"), std::string::npos) << r.out;

    // The macro of two events (A pressed for 100 ms, released) on F1 (0x3A), profile 1.
    WriteTextFile(dir / "a.mcr",
                  R"J(<group><items name="A"><item code="4" state="0" delay="100"/>)J"
                  R"J(<item code="4" state="1" delay="0"/></items></group>)J");
    // F1 has code 0x3A, and with no --profile the assignment goes to profile 1.
    r = Run({"--dry-run", "assign", "F1", "macro", "A", "--from", dir / "a.mcr"});
    EXPECT_EQ(r.status, 0);
    // The macro's two events as text, exactly as they appear in a.mcr, so both paths parse the
    // same values.
    const std::vector<MacroStepText> steps = {{"4", "0", "100"}, {"4", "1", "0"}};
    EXPECT_EQ(r.out, protocolSets(0x3A, 1, [&](KeyAssignment& i) {
                  FillMacroPage(i, 0x3A, 1, std::span<const MacroStepText>(steps));
              }));
    EXPECT_NE(r.out.find("set 07 F1 01 01 3A 01 04 0A\nset 07 00 04 81 00 00 00 00\n"),
              std::string::npos)
        << r.out;

    // The JSON form carries the same reports; the reset's start values.
    r = Run({"--dry-run", "--json", "reset", "--yes"});
    // A reset under --dry-run lists its reports in JSON and marks the document dryRun.
    EXPECT_EQ(r.out, R"J({"command":"reset","dryRun":true,"profile":1,"slots":[],"reports":[)J"
                     R"J("07 F0 AA 00 00 00 00 00","07 FB 01 00 00 00 00 00"],"ok":true})J"
                     "\n");
    r = Run({"--dry-run", "light", "1", "--colour", "0"});
    // With only --colour given, the record uses the start values for the other settings.
    EXPECT_EQ(r.out, "set 07 F7 01 00 01 03 03 00\n");
    // Nothing reached the keyboard, and no record file was written by any dry run.
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(FileExists(dir / "record.xml"));
}

// Two kbdctl processes writing at once: the sequence lock keeps their reports apart, and both
// slots arrive whole.
TEST_F(KbdctlTest, TwoProcessesAtOnceNeverInterleave) {
    WriteTextFile(dir / "m.mcr", kReloadMacro);
    // Without the test pacer the runs take real time, so the two children really overlap.
    env.pacer = nullptr;  // the real pauses, so that the two runs overlap
    // A bound of ten seconds lets the second run wait for the first one's sequence instead of
    // failing with status 5.
    env.sequenceBound = std::chrono::milliseconds(10000);
    auto child = [&](const char* key) {
        // The child runs kbdctl in process with output sent to local streams, so it does not write
        // into the test's own output.
        const pid_t pid = fork();
        if (pid == 0) {
            std::ostringstream out, err;
            env.out = &out;
            env.err = &err;
            // _exit ends the child without running atexit handlers or static destructors, so the
            // test framework's exit work runs only in the parent.
            _exit(RunKbdctl({"--demo", "assign", key, "macro", "Reload", "--from", dir / "m.mcr"},
                            env));
        }
        return pid;
    };
    // Both children are started before either is awaited, which is what lets them compete for the
    // keyboard.
    const pid_t a = child("q"), b = child("e");
    int sa = 0, sb = 0;
    waitpid(a, &sa, 0);
    waitpid(b, &sb, 0);
    EXPECT_EQ(WEXITSTATUS(sa), 0);
    EXPECT_EQ(WEXITSTATUS(sb), 0);

    // profile(0) is profile 1, where both assigns went.
    const KeyboardFirmware k = Keyboard();
    std::vector<uint8_t> owners;
    for (const auto& slot : k.profile(0).macros)
        if (slot.owner) {
            owners.push_back(slot.owner);
            // Bytes 4 and 6 hold R in each macro image; finding R at both places in each slot
            // means neither write was cut short by the other.
            EXPECT_EQ(slot.image[4], 0x15);  // the whole image arrived
            EXPECT_EQ(slot.image[6], 0x15);
        }
    // The two children may finish in either order, so the owners are sorted before comparing.
    std::sort(owners.begin(), owners.end());
    EXPECT_EQ(owners, (std::vector<uint8_t>{0x08, 0x14}));  // E and Q

    // Each process's sequence is whole in the log: switch, read-back, 28 reports, read-back.
    std::istringstream log(Log());
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    // 39 lines per run: 1 switch, 5 lines of read-back, 28 writes, and 5 lines of read-back.
    const size_t perRun = 1 + 5 + 28 + 5;
    ASSERT_EQ(lines.size(), 2 * perRun);
    for (size_t run = 0; run < 2; ++run) {
        const size_t at = run * perRun;
        // Each run starts at a multiple of 39. If the runs had interleaved, these fixed offsets
        // would land on the other run's reports.
        EXPECT_EQ(lines[at], "set 07 FC 01 00 00 00 00 00");
        EXPECT_EQ(lines[at + 1], "set 07 FB 01 00 00 00 00 00");
        // The first of the 28 writes is the header report; the 27 that follow carry the image.
        EXPECT_TRUE(lines[at + 6].starts_with("set 07 F1 01 ")) << lines[at + 6];
        for (size_t i = 1; i < 28; ++i)
            EXPECT_TRUE(lines[at + 6 + i].starts_with("set 07 00 ")) << lines[at + 6 + i];
        // Offset 34 is 6 + 28, the start of the closing read-back.
        EXPECT_EQ(lines[at + 34], "set 07 FB 01 00 00 00 00 00");
    }
}

}  // namespace

namespace {

// The emulated keyboard with its memory, which stops answering after `sets` more sets: unplugged
// in the middle of a command.
class DyingKeyboard : public EmulatedKeyboard {
public:
    // The counter is held by a shared_ptr handed to every handle, so the budget of sets covers all
    // the handles the command opens, not each handle separately.
    DyingKeyboard(const std::string& memory, int sets)
        : EmulatedKeyboard(EmulatorLog(), memory), setsLeft_(std::make_shared<int>(sets)) {}
    // Only a handle the emulator actually opened is wrapped; a failed open stays null.
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override {
        std::unique_ptr<HidHandle> inner = EmulatedKeyboard::OpenPath(openPath);
        return inner ? std::make_unique<Handle>(std::move(inner), setsLeft_) : nullptr;
    }

private:
    // Forwards to the emulator's handle while the shared budget lasts.
    class Handle : public HidHandle {
    public:
        Handle(std::unique_ptr<HidHandle> inner, std::shared_ptr<int> left)
            : inner_(std::move(inner)), left_(left) {}
        int SendFeatureReport(const uint8_t* data, size_t length) override {
            // The counter is decremented after the check. With 2, the first two sends pass (2 to
            // 1, 1 to 0); the third finds 0, returns -1 and leaves -1.
            return (*left_)-- > 0 ? inner_->SendFeatureReport(data, length) : -1;
        }
        int GetFeatureReport(uint8_t* data, size_t length) override {
            // A get still works while the counter is 0, so the read after the second send is
            // answered. Once a send has failed, the counter is -1 and every get fails as well.
            return *left_ >= 0 ? inner_->GetFeatureReport(data, length) : -1;
        }
        uint32_t DiagnosticValue() const override { return inner_->DiagnosticValue(); }

    private:
        std::unique_ptr<HidHandle> inner_;
        std::shared_ptr<int> left_;
    };
    std::shared_ptr<int> setsLeft_;
};

}  // namespace

// The edges a first-time user and a script meet: keys the keyboard lacks, usage errors (also as
// JSON), extra words, arguments shown escaped, failures that say why, a record that cannot be
// saved, reads that leave the active profile, the demo keyboard's memory, and names with
// suggestions for keys, modes and colours.
TEST_F(KbdctlTest, EdgesOfTheCommandLine) {
    // The current path layout is kept so that the row that overrides the state folder can put it
    // back.
    const AppPathsLayout layout = DecideAppPaths(CurrentAppPathsInput());
    // Kept so that the rows which block the record path can restore it afterwards.
    const std::string recordPath = env.recordPath;
    // Two sets are allowed, then the keyboard goes silent, which is enough for a profile switch
    // and a read, but not for the switch back.
    std::function<std::unique_ptr<HidBackend>()> dying = [this] {
        return std::make_unique<DyingKeyboard>(dir / "keyboard-memory", 2);
    };
    // One edge case: a label for SCOPED_TRACE, arguments, status, optional exact output, texts the
    // output or error must contain, whether no sets may be sent, and hooks run before and after.
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::optional<std::string> out;  // exactly, when given (DIR stands for the test's folder)
        // An empty string is always found at position 0, so leaving these empty asserts nothing.
        std::string outHas{}, errHas{};  // contained
        bool sendsNothing = false;
        // The hooks change env, realKeyboard or the files, and a change stays in force for the
        // following rows until an after hook undoes it.
        std::function<void()> before = nullptr, after = nullptr;
    };
    // Rows run in order on one keyboard. The record path blocked by one row stays blocked through
    // the profile, light and reset rows, until the reset row's after hook restores it.
    const std::vector<Row> rows = {
        {"a key number no key has",
         {"--demo", "assign", "232", "key", "a"},
         2,
         "",
         "",
         "kbdctl: The keyboard has no key numbered 232 (kbdctl keys lists its keys).\n",
         true},
        {"… also as the key to clear",
         {"--demo", "clear", "255"},
         2,
         "",
         "",
         "no key numbered 255",
         true},
        {"… and as the target",
         {"--demo", "assign", "esc", "key", "0xE8"},
         2,
         "",
         "",
         "no key numbered 0xE8",
         true},
        {"an unknown option: one line, no usage",
         {"--demo", "--bogus", "slots"},
         2,
         "",
         "",
         "kbdctl: Unknown option \"--bogus\". See kbdctl --help.\n",
         true},
        {"… as JSON",
         {"--demo", "--json", "--bogus", "slots"},
         2,
         R"J({"command":"slots","ok":false,"status":2,"error":"Unknown option \"--bogus\". See kbdctl --help."})J"
         "\n",
         "",
         "",
         true},
        {"a missing value as JSON",
         {"--json", "slots", "--profile"},
         2,
         R"J({"command":"slots","ok":false,"status":2,"error":"The option --profile needs a value. See kbdctl --help."})J"
         "\n"},
        {"no command as JSON",
         {"--json"},
         2,
         R"J({"command":null,"ok":false,"status":2,"error":"No command given. See kbdctl --help."})J"
         "\n"},
        {"an unknown command names the nearest",
         {"--json", "slot"},
         2,
         std::nullopt,
         R"J({"command":"slot","ok":false,"status":2,"error":"Unknown command \"slot\"; the nearest: slots, )J",
         "kbdctl: Unknown command \"slot\"; the nearest: slots, "},
        {"an extra word is named",
         {"--demo", "profile", "2", "3"},
         2,
         "",
         "",
         "kbdctl: The extra word \"3\" is not expected.\n",
         true},
        {"… after a whole assignment",
         {"--demo", "assign", "esc", "key", "a", "b"},
         2,
         "",
         "",
         "The extra word \"b\" is not expected.",
         true},
        {"a newline is shown, not printed",
         {"--demo", "assign", "a\nb", "key", "a"},
         2,
         "",
         "",
         "kbdctl: Unknown key \"a\\nb\"; the nearest names: ",
         true},
        {"an escape code is shown, not sent",
         {"--demo", "light", "1", "--direction", "\x1b[31mred"},
         2,
         "",
         "",
         "not \"\\x1b[31mred\".",
         true},
        {"a 100 kB argument is cut",
         {"--demo", "clear", std::string(100000, 'x')},
         2,
         "",
         "",
         "Unknown key \"" + std::string(79, 'x') + "\xE2\x80\xA6\"",
         true},
        {"a failed save says why",
         {"--demo", "save", "DIR/no/such/setup.xml"},
         6,
         "",
         "",
         "kbdctl: The setup file DIR/no/such/setup.xml could not be written: the folder or file "
         "does not exist.\n"},
        {"… and a failed read",
         {"--demo", "assign", "esc", "macro", "x", "--from", "DIR/none.mcr"},
         6,
         "",
         "",
         "The macro file DIR/none.mcr cannot be read: the folder or file does not exist.",
         true},
        {"a record that cannot be saved stops a write before it is sent",
         {"--demo", "assign", "esc", "key", "a"},
         6,
         "",
         "",
         "kbdctl: The keyboard record DIR/blocked/record.xml cannot be saved: a part of the path "
         "is not a folder. "
         "Nothing was sent to the keyboard.\n",
         true,
         [&] {
             // A plain file named blocked makes blocked/record.xml impossible to create, since
             // part of the path is not a folder.
             WriteTextFile(dir / "blocked", "");
             env.recordPath = dir / "blocked/record.xml";
         }},
        {"… a profile switch", {"--demo", "profile", "2"}, 6, "", "", "cannot be saved", true},
        {"… the lighting", {"--demo", "light", "2"}, 6, "", "", "cannot be saved", true},
        {"… a reset",
         {"--demo", "reset", "--yes"},
         6,
         "",
         "",
         "cannot be saved",
         true,
         nullptr,
         [&] { env.recordPath = recordPath; }},
        {"a read of another profile switches back",
         {"--demo", "slots", "--profile", "2"},
         0,
         "profile 2\nno key owns a slot\n",
         "",
         "",
         false,
         [&] {
             // Profile 1 is set first, so the active profile is known and can be switched back to.
             Run({"--demo", "profile", "1"});
         },
         [&] {
             // Zero-based 0: the keyboard is back on profile 1 after reading profile 2.
             EXPECT_EQ(Keyboard().activeProfile(), 0);
             // The record says so too.
             EXPECT_EQ(Run({"--demo", "profile"}).out, "profile 1\n");
         }},
        {"… and says so where the active profile is not known",
         {"--demo", "slots", "--profile", "3"},
         0,
         "profile 3\nno key owns a slot\n",
         "",
         "kbdctl: The keyboard stays on profile 3: which profile was active before is not known "
         "(the keyboard "
         "cannot tell it).\n",
         false,
         [&] { std::filesystem::remove(recordPath); },
         [&] { EXPECT_EQ(Keyboard().activeProfile(), 2); }},
        {"… and where it could not switch back",
         {"slots", "--profile", "2"},
         1,
         "",
         "",
         "kbdctl: The active profile changed to 2: switching back to profile 1 failed.\n",
         false,
         [&] {
             // A healthy emulator on the shared memory file sets profile 1, so the next run knows
             // where it should return.
             realKeyboard = [this] {
                 return std::make_unique<EmulatedKeyboard>(EmulatorLog(), dir / "keyboard-memory");
             };
             ASSERT_EQ(Run({"profile", "1"}).status, 0);
             // The row's own run then gets the keyboard that dies after two sets, so the switch
             // back fails.
             realKeyboard = dying;
         },
         [&] {
             realKeyboard = nullptr;
             // Zero-based 1: the keyboard was left on profile 2, as the error says.
             EXPECT_EQ(Keyboard().activeProfile(), 1);
         }},
        {"the demo keyboard remembers without a variable",
         {"--demo", "slots"},
         0,
         "profile 1\nremap  1  Q  -> W\n",
         "",
         "",
         false,
         [&] {
             // Without the memory variable, the demo keyboard's memory goes into the state folder
             // of the path layout, pointed here into the test folder.
             unsetenv(EmulatorMemory::kEnvironmentVariable);
             AppPathsLayout own = layout;
             own.state = dir / "state";
             app_paths_testing::Override(own);
             ASSERT_EQ(Run({"--demo", "assign", "q", "key", "w", "--profile", "1"}).status, 0);
         },
         [&] {
             // The file in the state folder is where the assignment was remembered between runs.
             EXPECT_TRUE(FileExists(dir / "state/emulated-keyboard.state"));
             EXPECT_EQ(Run({"--demo", "reset", "--yes"}).status, 0);
             EXPECT_EQ(Run({"--demo", "slots"}).out, "profile 1\nno key owns a slot\n");
             // The layout and the variable are restored, so later tests use the memory file in the
             // test folder again.
             app_paths_testing::Override(layout);
             setenv(EmulatorMemory::kEnvironmentVariable, (dir / "keyboard-memory").c_str(), 1);
         }},
        {"modes and colours by name",
         {"--demo", "--json", "light", "static", "--colour", "blue"},
         0,
         R"J({"command":"light","mode":3,"name":"static","brightness":3,"colour":4,"colourName":"blue","record":"04 01 03 03 00","ok":true})J"
         "\n",
         "",
         "",
         false,
         nullptr,
         [&] {
             // The stored record for mode 3 matches the "04 01 03 03 00" the JSON reported.
             EXPECT_EQ(Keyboard().lighting(3), (LightingRecord{{4, 1, 3, 3, 0}}));
         }},
        {"… area colours too",
         {"--demo", "light", "custom-zones", "--areas", "off,red,green,blue,yellow,white"},
         0,
         "mode 8 custom-zones: brightness 3, areas 0,1,2,3,4,7\n"},
        {"an unknown mode names the nearest",
         {"--demo", "light", "statc"},
         2,
         "",
         "",
         "kbdctl: Unknown LED mode \"statc\"; the nearest names: static, ",
         true},
        {"… an unknown colour",
         {"--demo", "light", "3", "--colour", "bleu"},
         2,
         "",
         "",
         "kbdctl: Unknown colour \"bleu\"; the nearest names: blue, ",
         true},
        {"… an unknown key",
         {"--demo", "assign", "capslok", "key", "a"},
         2,
         "",
         "",
         "kbdctl: Unknown key \"capslok\"; the nearest names: Caps Lock, ",
         true},
        {"the key names", {"keys"}, 0, std::nullopt, "Esc  41\n"},
        {"the modes with names and settings",
         {"modes"},
         0,
         std::nullopt,
         "mode 9 reactive: --brightness\n--colour: 0 white, 1 cycle, 2 red, 3 green, 4 blue, 5 "
         "yellow, 6 magenta, "
         "7 cyan\n--areas: 0 off, 1 red, "},
    };
    for (const Row& row : rows) {
        // Every failure inside the loop is labelled with the row's description.
        SCOPED_TRACE(row.what);
        // The before hook runs ahead of TakeSets, so sets it causes are not counted against the
        // row.
        if (row.before) row.before();
        TakeSets();
        std::vector<std::string> args;
        for (const std::string& a : row.args) args.push_back(Replace(a, "DIR", dir.path()));
        const KbdctlResult r = Run(args);
        // The real folder is shown as DIR in both streams, so the rows can name paths without
        // knowing the folder.
        const std::string out = Replace(r.out, dir.path(), "DIR");
        const std::string err = Replace(r.err, dir.path(), "DIR");
        EXPECT_EQ(r.status, row.status) << err;
        // Output is compared exactly only when the row gives it; otherwise only outHas applies.
        if (row.out) {
            EXPECT_EQ(out, *row.out);
        }
        EXPECT_NE(out.find(row.outHas), std::string::npos) << out;
        EXPECT_NE(err.find(row.errHas), std::string::npos) << err;
        // Every message is one short line without control characters.
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_LT(err.size(), 400u);
        // Bytes below 0x20 other than the newline are counted. The c >= 0 test keeps bytes of
        // multibyte characters, such as the cut marker, out of the count where char is signed.
        EXPECT_EQ(std::count_if(err.begin(), err.end(),
                                [](char c) { return c >= 0 && c < 0x20 && c != '\n'; }),
                  0);
        // Sets are taken after the before hook, so only the row's own run can make this list
        // non-empty.
        if (row.sendsNothing) {
            EXPECT_EQ(TakeSets(), std::vector<std::string>{});
        }
        if (row.after) row.after();
    }
}

// A failure's reason in the user's language, from the phrases kbdctl shares with the window.
// The help and the dispatch read one table: every command is in the help under its own name,
// once, and a word that is none of them is refused with the nearest of them.
TEST_F(KbdctlTest, TheHelpListsEveryCommand) {
    // The help text is searched for each command's usage line.
    const KbdctlResult help = Run({"--help"});
    ASSERT_EQ(help.status, 0);
    std::set<std::string_view> names;
    for (const KbdctlCommand& c : KbdctlCommands()) {
        SCOPED_TRACE(std::string(c.name));
        // insert's second member is false for a name that is already in the set, so a duplicate
        // name in the table fails here.
        EXPECT_TRUE(names.insert(c.name).second) << "named twice";
        EXPECT_NE(help.out.find(c.usage), std::string::npos);
        // The usage must show the command's own name as a separate word between spaces.
        EXPECT_NE(c.usage.find(" " + std::string(c.name) + " "), std::string::npos);
        // Lookup by name has to return that very table entry, which the address comparison checks.
        EXPECT_EQ(FindKbdctlCommand(c.name), &c);
    }
    EXPECT_TRUE(help.out.starts_with("Usage: kbdctl [OPTIONS] COMMAND [ARGS]\nCommands:\n  list "));
    EXPECT_NE(help.out.find("\nOptions:\n"), std::string::npos);
    // "udev" is only a prefix of udev-rule and is refused, with udev-rule named first as the
    // nearest command.
    const KbdctlResult unknown = Run({"--dry-run", "udev"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(
        unknown.err.starts_with("kbdctl: Unknown command \"udev\"; the nearest: udev-rule, "))
        << unknown.err;
}

TEST_F(KbdctlTest, ReasonsAreTranslated) {
    // The language setting translates the reason inside a file error as well as the sentence
    // around it.
    env.language = "cn";
    const KbdctlResult r = Run({"--demo", "save", dir / "no/such/setup.xml"});
    EXPECT_EQ(r.status, 6);
    EXPECT_NE(r.err.find("文件夹或文件不存在"), std::string::npos) << r.err;
}

// Two keyboards of one model, told apart by their serial numbers: each keeps its own record,
// --device chooses one, and without it kbdctl names both and does nothing.
class TwoKeyboards : public KbdctlTest {
protected:
    // Unit 1 has the serial KB-A, unit 2 the one given; each its own memory and report log.
    void PlugTwo(const std::string& secondSerial) {
        // Both units live in one rack backend, and each gets its own log file and memory file.
        realKeyboard = [this, secondSerial]() -> std::unique_ptr<HidBackend> {
            auto rack = std::make_unique<EmulatedKeyboardRack>();
            const std::string serials[] = {"KB-A", secondSerial};
            for (int unit = 1; unit <= 2; ++unit) {
                auto k = std::make_unique<EmulatedKeyboard>(EmulatorLog(UnitFile("log", unit)),
                                                            UnitFile("memory", unit));
                k->SetSerial(serials[unit - 1]);
                rack->Add(std::move(k));
            }
            return rack;
        };
    }
    // Builds file names in the test folder such as log1 and memory2.
    std::string UnitFile(const char* what, int unit) { return dir / (what + std::to_string(unit)); }
    KeyboardFirmware Unit(int unit) {
        // A fresh emulator on the unit's memory file reads back what earlier runs stored there.
        return EmulatedKeyboard{EmulatorLog(), UnitFile("memory", unit)}.firmware();
    }
    const KeyboardRecord* RecordOf(const std::string& serial) {
        // record.xml is reopened and loaded again on each call, so the result reflects the latest
        // run. The pointer stays valid only until the next call replaces file_.
        file_.emplace(dir / "record.xml");
        file_->Load();
        return file_->Find({0x1A2C, 0x9C01, serial});
    }
    std::optional<RecordFile> file_;
};

TEST_F(TwoKeyboards, EachKeepsItsRecordAndDeviceChoosesOne) {
    PlugTwo("KB-B");
    KbdctlResult r = Run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1a2c:9c01  KB-A  unit1:emulator:/hidraw1  ok  "
              "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#emu1@unit1\n"
              "1a2c:9c01  KB-B  unit2:emulator:/hidraw1  ok  "
              "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#emu1@unit2\n");
    EXPECT_NE(Run({"--json", "list"}).out.find(R"J("identity":"1a2c:9c01","serial":"KB-B")J"),
              std::string::npos);

    // Several keyboards and no choice: a usage error that names them; nothing is sent.
    r = Run({"profile", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(
        r.err,
        "kbdctl: 2 keyboards are connected: serial KB-A (unit1:emulator:/hidraw1), serial KB-B "
        "(unit2:emulator:/hidraw1). Choose one with --device SERIAL|PATH.\n");
    // Both logs are empty, so neither unit received anything.
    EXPECT_EQ(ReadTextFile(UnitFile("log", 1)) + ReadTextFile(UnitFile("log", 2)), "");
    r = Run({"--device", "KB-C", "profile", "2"});
    // A serial that no connected keyboard has gives status 3, the no-keyboard status.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "kbdctl: No keyboard with the serial number or path \"KB-C\" is connected; kbdctl "
              "list shows "
              "those that are.\n");

    // By serial and by node; each keyboard's record is its own, and only it is written.
    EXPECT_EQ(Run({"--device", "KB-B", "profile", "2"}).status, 0);
    // A node path also selects a keyboard, in the --device=VALUE form.
    EXPECT_EQ(Run({"--device=unit1:emulator:/hidraw1", "profile", "3"}).status, 0);
    // Zero-based values: unit 1 is on profile 3 and unit 2 on profile 2, each as its own --device
    // command set it.
    EXPECT_EQ(Unit(1).activeProfile(), 2);
    EXPECT_EQ(Unit(2).activeProfile(), 1);
    // Both calls are only tested for null here; the pointer from the first does not survive the
    // second.
    ASSERT_TRUE(RecordOf("KB-A") && RecordOf("KB-B"));
    EXPECT_EQ(RecordOf("KB-A")->activeProfile, 2);
    EXPECT_EQ(RecordOf("KB-B")->activeProfile, 1);
    // No record is kept under an empty serial, so each keyboard's record is found by its own
    // serial.
    EXPECT_EQ(RecordOf(""), nullptr);
    EXPECT_EQ(Run({"--device", "KB-B", "profile"}).out, "profile 2\n");
    EXPECT_EQ(Run({"--device", "KB-A", "profile"}).out, "profile 3\n");
    EXPECT_EQ(Run({"--device", "KB-B", "assign", "esc", "key", "a"}).status, 0);
    // Unit 2 is on profile 2, so Esc took remap slot 1 there. Unit 1 has nothing in either
    // profile.
    EXPECT_NE(Unit(2).profile(1).remaps[0].owner, 0);
    EXPECT_EQ(Unit(1).profile(1).remaps[0].owner, 0);
    EXPECT_EQ(Unit(1).profile(2).remaps[0].owner, 0);
}

// Cheap firmware gives every unit one serial number: one keyboard, one record, said with --verbose.
TEST_F(TwoKeyboards, OneSerialOnTwoDevicesIsOneKeyboard) {
    PlugTwo("KB-A");
    // Both units report KB-A; the note about this appears on standard error only with --verbose.
    KbdctlResult r = Run({"--verbose", "profile", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("kbdctl: 2 keyboards report the serial number KB-A: they are treated as "
                         "one keyboard, with "
                         "one record.\n"),
              std::string::npos)
        << r.err;
    // Without --verbose nothing is written to standard error.
    EXPECT_EQ(Run({"profile", "2"}).err, "");
    ASSERT_TRUE(RecordOf("KB-A"));
    // One record under KB-A, with profile 2 stored as the zero-based 1.
    EXPECT_EQ(RecordOf("KB-A")->activeProfile, 1);
}
