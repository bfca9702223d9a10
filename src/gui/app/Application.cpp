#include "app/Application.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "app/FirstPaintWatcher.h"
#include "app/ProgramClasses.h"
#include "config/AppConfig.h"
#include "config/RememberedLanguage.h"
#include "desktop/InstanceServer.h"
#include "device/DeviceDiagnostics.h"
#include "device/UdevRule.h"
#include "device/hidapi/HidapiBackend.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLibrary.h"
#include "mainwnd/CMainDlg.h"
#include "mainwnd/IFlowWindow.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "mainwnd/WindowSizeFile.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationFolder.h"
#include "platform/AtomicFile.h"
#include "platform/BackgroundThread.h"
#include "platform/InstanceLock.h"
#include "platform/linux/FlockDeviceGate.h"
#include "platform/linux/UdevDeviceWatcher.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ThreadPacer.h"
#include "record/KeyboardId.h"
#include "record/RecordFile.h"
#include "toolkit/RecentFolders.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiResources.h"

namespace {

// What --help says after the options QCommandLineParser lists.
constexpr char kFilesHelp[] =
    "Files (installed; a build tree keeps them beside the program):\n"
    "  $XDG_CONFIG_HOME/kbdconf/  config.xml (your own, else the shipped one), store.xml, "
    "language,\n"
    "                             window.xml\n"
    "  $XDG_DATA_HOME/kbdconf/    macro.xml\n"
    "  $XDG_STATE_HOME/kbdconf/   record.xml, setup-before-reset.xml, emulated-keyboard.state\n"
    "                             (--demo's memory, or the file KBDCONF_EMULATOR_STATE names)\n"
    "  $XDG_RUNTIME_DIR/          the locks HidSequence and HidDevice, and the single-instance "
    "lock\n"
    "See kbdconf(1).\n";

// The program's options, in the order --help lists them.
QList<QCommandLineOption> StartOptionList() {
    QCommandLineOption exitAfterFirstPaint(QStringLiteral("exit-after-first-paint"),
                                           QStringLiteral("quit once the window is on screen"));
    exitAfterFirstPaint.setFlags(QCommandLineOption::HiddenFromHelp);  // the start-up benchmark's
    return {
        {QStringLiteral("demo"),
         QStringLiteral("use the emulated keyboard instead of the real one; it keeps its "
                        "memory between runs, shared with kbdctl --demo")},
        {QStringLiteral("lang"),
         QStringLiteral("start in this language instead of the remembered one"),
         QStringLiteral("cn|en")},
        {QStringLiteral("led-mode"), QStringLiteral("choose LED mode N (0-9) at start"),
         QStringLiteral("N")},
        {QStringLiteral("screenshot"),
         QStringLiteral("write a picture of the main window to FILE (PNG) and quit; "
                        "with --demo the emulated keyboard starts with a few keys "
                        "assigned"),
         QStringLiteral("FILE")},
        {QStringLiteral("udev-rule"),
         QStringLiteral("print the udev rule that lets the user at the seat open the keyboard")},
        {QStringLiteral("verbose"),
         QStringLiteral("write the device layer's diagnostic lines to standard error")},
        {QStringLiteral("version"), QStringLiteral("print the version")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("print this summary")},
        exitAfterFirstPaint,
    };
}

// An argument the program takes: a flag as --name (or -h), an option with a value only as
// --name=value, so that a bare "--screenshot --demo" never takes --demo for the file. Anything
// else ("-help", "-hx", a stray word) is an unknown argument.
bool IsStartOption(const QString& argument) {
    for (const QCommandLineOption& option : StartOptionList())
        for (const QString& name : option.names()) {
            const QString dashed =
                (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            if (option.valueName().isEmpty() ? argument == dashed
                                             : argument.startsWith(dashed + '='))
                return true;
        }
    return false;
}

QString StartOptionsHelp() {
    QCommandLineParser parser;
    parser.addOptions(StartOptionList());
    // Without an application object the parser names no program.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("kbdconf"));
    // Values are taken only after '=' (the columns stay aligned: one character for another).
    for (const QCommandLineOption& option : StartOptionList())
        if (!option.valueName().isEmpty())
            text.replace("--" + option.names().constLast() + " <",
                         "--" + option.names().constLast() + "=<");
    return text + QString::fromUtf8(kFilesHelp);
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "kbdconf: %s\n", text.toUtf8().constData());
}

// Start-up cannot go on: tell the user on standard error and, where there is a screen, in a box.
int Fatal(const QString& text) {
    PrintError(text);
    const QString platform = QGuiApplication::platformName();
    if (qApp && platform != "offscreen" && platform != "minimal")
        QMessageBox::critical(nullptr, QStringLiteral("kbdconf"), text);
    return 1;
}

// Where the user's files cannot be saved, said once at start so that nobody trusts a save that
// will fail. The program runs on: it reads what it can and each failed save says so again.
QString UserFolderProblems() {
    if (IsPortableMode()) return {};
    QStringList lines;
    const std::pair<std::string, const char*> folders[] = {
        {UserConfigFolder(), "settings (store.xml)"}, {UserDataFolder(), "macros (macro.xml)"}};
    for (const auto& [folder, what] : folders) {
        const std::string problem = FolderSaveProblem(folder);
        if (problem.empty()) continue;
        lines << UiLanguage::Tr("Your %1 cannot be saved in %2: %3.")
                     .arg(UiLanguage::Tr(what), QString::fromStdString(folder),
                          QString::fromStdString(problem));
    }
    return lines.join('\n');
}

}  // namespace

StartOptions ParseStartOptions(int argc, char** argv) {
    StartOptions o;
    // The parser sees only what the program takes; the first other argument is named as given.
    QStringList taken{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (IsStartOption(argument))
            taken << argument;
        else if (o.error.isEmpty())
            o.error = argument;
    }
    QCommandLineParser parser;
    parser.addOptions(StartOptionList());
    parser.parse(taken);

    o.demo = parser.isSet(QStringLiteral("demo"));
    o.screenshot = parser.value(QStringLiteral("screenshot"));
    o.language = parser.value(QStringLiteral("lang"));
    o.exitAfterFirstPaint = parser.isSet(QStringLiteral("exit-after-first-paint"));
    o.help = parser.isSet(QStringLiteral("help"));
    o.version = parser.isSet(QStringLiteral("version"));
    o.verbose = parser.isSet(QStringLiteral("verbose"));
    o.udevRule = parser.isSet(QStringLiteral("udev-rule"));
    // A bad LED mode is named before an unknown argument; the last one given counts.
    for (const QString& mode : parser.values(QStringLiteral("led-mode"))) {
        bool ok = false;
        o.ledMode = mode.toInt(&ok);
        if (!ok || o.ledMode < 0 || o.ledMode > 9) o.error = "--led-mode=" + mode;
    }
    if (!o.language.isEmpty() && o.language != "cn" && o.language != "en" && o.error.isEmpty())
        o.error = "--lang=" + o.language;
    return o;
}

namespace {

bool ConnectsTo(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return ok;
}

// Whether the local X server of DISPLAY (":0", "unix:1.0") answers on its socket, the file or the
// abstract one. Displays on other hosts are left to Qt.
bool LocalXServerAnswers(const QString& display) {
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return false;
    const QString host = display.left(colon);
    if (!host.isEmpty() && host != "unix") return true;
    bool ok = false;
    const int number = display.mid(colon + 1).section('.', 0, 0).toInt(&ok);
    if (!ok || number < 0) return false;
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (ConnectsTo(address, sizeof address)) return true;
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::memcpy(abstract.sun_path + 1, path.constData(), static_cast<size_t>(path.size()));
    return ConnectsTo(abstract,
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()));
}

}  // namespace

bool DisplayAvailable(QString* message) {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // This build's Qt reaches a desktop through X (on Wayland desktops through XWayland).
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        if (message)
            *message = QStringLiteral(
                "no display server to show the window on (DISPLAY is not set). Start kbdconf from "
                "a desktop "
                "session, or set QT_QPA_PLATFORM=offscreen to run it without a screen.");
        return false;
    }
    if (!LocalXServerAnswers(display)) {
        if (message)
            *message = QStringLiteral(
                           "no display server answers on DISPLAY=%1. Start kbdconf from a desktop "
                           "session, or set QT_QPA_PLATFORM=offscreen to run it without a screen.")
                           .arg(display);
        return false;
    }
    return true;
}

void FollowKeyboardChangesElsewhere(InstanceServer& server, CMainDlg& window) {
    QObject::connect(&server, &InstanceServer::keyboardChanged, &window, [&window](int profile) {
        // kbdctl wrote the keyboard and its record: take the record it saved, then select the
        // profile it left active and read it back. Selecting it again costs one report and keeps
        // the window and the keyboard on one profile even where a command of the window that
        // waited for kbdctl's sequence has selected the window's profile in between.
        window.record().ReloadRecord();
        const int index = profile - 1;
        const bool known = index >= 0 && index < kProfileCount;
        if (known) UiEventHub::SelectComboItem(window.profileCombo(), index, false);
        // The lighting kbdctl sent is in the record: the mode selector and the controls follow it
        // at once, so that the next touch of a control starts from it instead of sending the old
        // mode back. Nothing is sent for it.
        const KeyboardRecord& r = window.record().keeper().record();
        std::optional<std::array<LightingRecord, kLedModeCount>> lighting;
        if (r.ledMode >= 0 && r.ledMode < kLedModeCount && window.ledModeCombo() &&
            r.ledMode < window.ledModeCombo()->count()) {
            UiEventHub::SelectComboItem(window.ledModeCombo(), r.ledMode, false);
            lighting = r.lighting;
        }
        window.RunOnKeyboard(
            [known, index, lighting](ProtocolContext& ctx) {
                if (lighting) {
                    ctx.state.lightingModes_ = *lighting;
                    UpdateLightingView(ctx, kRecordToControls);
                }
                if (!known) return ReadBack(ctx);
                ctx.state.profileIndex_ = index;
                SwitchProfile(ctx);
            },
            IFlowWindow::kReadBackPausesMs);
    });
}

int RunApplication(int argc, char** argv) {
    const StartOptions options = ParseStartOptions(argc, argv);
    if (options.help) {
        std::fputs(StartOptionsHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        PrintError(QStringLiteral("unknown argument %1").arg(options.error));
        std::fputs(StartOptionsHelp().toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (options.version) {
        std::puts("kbdconf " KBDCONF_VERSION);
        return 0;
    }
    if (options.udevRule) {
        std::fputs(UdevRuleText(AppConfig::instance("config.xml")->identity).c_str(), stdout);
        return 0;
    }
    SetDeviceDiagnosticsVerbose(options.verbose);
    // Every relative file the program reads lives in its resource folder (beside the executable
    // in portable mode, <exe>/../share/kbdconf when installed).
    const std::string folder = ResourceFolder();
    if (chdir(folder.c_str()) != 0)
        PrintError(QStringLiteral("cannot enter %1").arg(QString::fromStdString(folder)));

    QString displayProblem;
    if (!DisplayAvailable(&displayProblem)) {
        PrintError(displayProblem);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("kbdconf");
    QApplication::setApplicationVersion(KBDCONF_VERSION);
    // Shells match the window to the desktop entry and its icon by this id.
    QGuiApplication::setDesktopFileName(KBDCONF_APP_ID);
    QApplication::setQuitOnLastWindowClosed(false);

    UiResources resources;
    QString problem;
    if (!resources.Load(QDir::current().absoluteFilePath("uires"), &problem))
        return Fatal(problem + QStringLiteral(" Reinstall kbdconf or restore the folder %1.")
                                   .arg(QDir::current().absoluteFilePath("uires")));
    UiResources::SetCurrent(&resources);
    // Work ahead on one other thread, in the order the window needs it (with the window's thread
    // that keeps two cores busy). The keyboard picture is the largest image of the first paint:
    // decoded while the layout loads. Qt reads the system's fonts from fontconfig when the first
    // text is measured, milliseconds the window's thread would spend just before its first paint:
    // read meanwhile, behind the window's thread (the font database is thread-safe; a measurement
    // that comes first waits).
    const std::jthread ahead([decode = PreloadPictureImage("main:img_keboard_normal_png")] {
        LowerThisThreadsPriority();
        decode();
        QFontDatabase::families();
    });
    resources.ApplyLook(app);
    app.setWindowIcon(resources.Icon("ICON:ICON_LOGO"));

    const AppConfig* config = AppConfig::instance("config.xml");
    const RememberedLanguage remembered(RememberedLanguage::DefaultPath());
    const bool chinese = options.language.isEmpty() ? remembered.Load().value_or(config->isChinese)
                                                    : options.language == "cn";
    UiLanguage::Install(resources, chinese ? "lang_cn" : "lang_en");

    RegisterProgramClasses();

    // One copy at a time: a second start brings the first one's window forward.
    const QString instanceName = resources.InstanceName();
    const QString runtime = QString::fromStdString(RuntimeFolder());
    const QString socketPath = InstanceServer::SocketPath(runtime, instanceName);
    auto lock =
        std::make_unique<InstanceLock>((runtime + '/' + instanceName + ".lock").toStdString());
    if (!runtime.isEmpty() && lock->Acquire() == InstanceLock::Result::HeldElsewhere) {
        InstanceServer::AskToRaise(socketPath);
        return 0;
    }
    // A save cut short by a crash of an earlier run leaves its temporary file; only the one
    // running copy may take it away.
    RemoveStaleTempFiles(MacroLibrary::DefaultPath());
    RemoveStaleTempFiles(AssignmentDialogState::DefaultPath());
    RemoveStaleTempFiles(RecordFile::DefaultPath());
    RemoveStaleTempFiles(WindowSizeFile::DefaultPath());
    RemoveStaleTempFiles(RecentFolders::DefaultPath());
    if (!IsPortableMode()) RemoveStaleTempFiles(RememberedLanguage::DefaultPath());
    const QString saveProblem = UserFolderProblems();
    if (!saveProblem.isEmpty()) PrintError(saveProblem);

    std::unique_ptr<HidBackend> backend;
    if (options.demo) {
        backend = MakeDemoBackend(options.screenshot.isEmpty());
        if (!backend)
            return Fatal(QStringLiteral("this build has no emulated keyboard for --demo."));
    } else {
        backend = std::make_unique<HidapiBackend>();
    }
    FlockDeviceGate gate;
    ThreadPacer pacer;

    int exitCode = 0;
    bool startDemo = false;
    {
        CMainDlg window(resources, *backend, gate, pacer);
        if (options.demo) window.SetConnectedText("Connected (emulated keyboard)");
        // A picture of the window neither reads nor writes the user's record: it shows seeded keys.
        if (!options.screenshot.isEmpty()) {
            if (options.demo) {
                // Kept in memory only, and under the emulated keyboard's serial, so that its
                // connection does not trade the seeded record for an empty one.
                window.UseRecord({}, kEmulatedKeyboardSerial);
                SeedDemoAssignments(*backend, &window.record().keeper().record());
            }
        } else {
            window.UseRecord(RecordFile::DefaultPath(),
                             options.demo ? kEmulatedKeyboardSerial : "");
        }
        // Pictures for the documentation show the window at its natural size (within the screen).
        const bool rememberSize = options.screenshot.isEmpty();
        if (rememberSize) window.RememberFitFrom(WindowSizeFile::DefaultPath());
        if (!window.Create(resources, &problem))
            return Fatal(problem +
                         QStringLiteral(
                             " Reinstall kbdconf or restore the folder uires beside the program."));
        QString missing;
        if (!window.OnInitDialog(&missing))
            return Fatal(
                QStringLiteral("the main window's layout lacks %1; the window could not be used. "
                               "Reinstall kbdconf or restore the folder uires beside the program.")
                    .arg(missing));
        if (options.ledMode >= 0)
            UiEventHub::SelectComboItem(window.ledModeCombo(), options.ledMode, true);
        const std::unique_ptr<UdevDeviceWatcher> watcher = StartDeviceWatch(window, options.demo);

        InstanceServer server;
        QObject::connect(&server, &InstanceServer::raiseRequested, &window, [&window] {
            std::fputs("kbdconf: a second start brought the window forward\n", stderr);
            window.BringToFront();
        });
        FollowKeyboardChangesElsewhere(server, window);
        // The emulated keyboard is another run of this program: this one ends first, so that
        // the new one is the first copy and opens its window.
        QObject::connect(&window, &CMainDlg::demoRequested, &window, [&window, &startDemo] {
            startDemo = true;
            window.DestroyWindow();
        });
        QObject::connect(&window, &CMainDlg::windowDestroyed, &app, [&server] {
            server.Close();
            QCoreApplication::exit(0);
        });

        window.RestorePlacement(rememberSize ? WindowSizeFile::DefaultPath() : std::string());
        FirstPaintWatcher paintWatcher(&window, options.exitAfterFirstPaint, options.screenshot);
        paintWatcher.SetReadyForPicture([&window] {
            if (!window.IsKeyboardIdle()) return false;
            window.WaitForKeyboard();  // takes in what the last command handed over
            return true;
        });
        window.show();
        if (!saveProblem.isEmpty()) window.ShowNotice(saveProblem, NoticeKind::Warning);
        if (!runtime.isEmpty()) server.Listen(socketPath);
        exitCode = app.exec();
        if (rememberSize) window.SavePlacement(WindowSizeFile::DefaultPath());
    }
    UiResources::SetCurrent(nullptr);
    if (startDemo) {
        lock.reset();
        QStringList arguments{QStringLiteral("--demo")};
        if (!options.language.isEmpty()) arguments << QStringLiteral("--lang=") + options.language;
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
            PrintError(QStringLiteral("the emulated keyboard could not be started."));
    }
    return exitCode;
}
