#pragma once
// The real main window against the emulated keyboard, with every report and pause written into
// one transcript ("set 07 FC 01 00 00 00 00 00", "get", "sleep 50"). The reports and pauses run on
// the window's keyboard worker: the fakes count any that run on the window's thread, and the
// helpers that act like a person wait for the keyboard afterwards (Settle).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/ProgramClasses.h"
#include "config/AppConfig.h"
#include "emulator/EmulatedKeyboard.h"
#include "mainwnd/CMainDlg.h"
#include "mainwnd/WriteAnnouncer.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/ShellNotifyIcon.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/WidgetTree.h"

using Transcript = std::vector<std::string>;

// The window's notices as a screen reader hears them: one entry each time the notice is shown.
class NoticeLog : public QObject {
public:
    NoticeLog() { qApp->installEventFilter(this); }
    ~NoticeLog() override { qApp->removeEventFilter(this); }
    // What was shown since the last call, once the ends of the writes had their time to be told.
    QStringList Take() {
        QTest::qWait(WriteAnnouncer::kSettleMs * 2);
        QStringList shown;
        shown.swap(shown_);
        return shown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("notice"))
            if (auto* label = qobject_cast<QLabel*>(watched)) shown_ << label->text();
        return false;
    }

private:
    QStringList shown_;
};

// Reports, opens and pauses made on the window's (the application's) thread: there must be none.
inline std::atomic<int> g_keyboardWorkOnWindowThread{0};
inline void CountIfOnWindowThread() {
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        ++g_keyboardWorkOnWindowThread;
}

class TranscriptBackend : public HidBackend {
public:
    TranscriptBackend(HidBackend& inner, Transcript& log) : inner_(inner), log_(log) {}
    // Switched by tests while the keyboard's worker may be opening (its retries run on their own).
    std::atomic<bool> failOpen{false};
    std::atomic<int> openErrno{0};  // what a failed open reports

    std::vector<HidInterfaceInfo> Enumerate() override { return inner_.Enumerate(); }
    int LastOpenErrno() const override { return openErrno; }
    std::unique_ptr<HidHandle> OpenPath(const std::string& path) override {
        CountIfOnWindowThread();
        if (failOpen) return nullptr;
        std::unique_ptr<HidHandle> h = inner_.OpenPath(path);
        return h ? std::make_unique<Handle>(std::move(h), log_) : nullptr;
    }

private:
    class Handle : public HidHandle {
    public:
        Handle(std::unique_ptr<HidHandle> inner, Transcript& log)
            : inner_(std::move(inner)), log_(log) {}
        int SendFeatureReport(const uint8_t* data, size_t length) override {
            CountIfOnWindowThread();
            std::string line = "set";
            char b[4];
            for (size_t i = 0; i < length; ++i) {
                std::snprintf(b, sizeof b, " %02X", data[i]);
                line += b;
            }
            log_.push_back(line);
            return inner_->SendFeatureReport(data, length);
        }
        int GetFeatureReport(uint8_t* data, size_t length) override {
            CountIfOnWindowThread();
            log_.push_back("get");
            return inner_->GetFeatureReport(data, length);
        }
        uint32_t DiagnosticValue() const override { return inner_->DiagnosticValue(); }

    private:
        std::unique_ptr<HidHandle> inner_;
        Transcript& log_;
    };
    HidBackend& inner_;
    Transcript& log_;
};

class RecordingPacer : public Pacer {
public:
    explicit RecordingPacer(Transcript& log) : log_(log) {}
    void Sleep(uint32_t ms) override {
        CountIfOnWindowThread();
        log_.push_back("sleep " + std::to_string(ms));
        if (onSleep) onSleep();
    }
    // Runs at every pause: where a test makes something happen in the middle of a command.
    std::function<void()> onSleep;

private:
    Transcript& log_;
};

class OpenGate : public DeviceGate {
public:
    bool Pass() override { return true; }
};

// The reports and pauses of one read-back.
inline Transcript ReadBackLines() {
    return {"sleep 50", "set 07 FB 01 00 00 00 00 00",
            "sleep 10", "sleep 10",
            "get",      "sleep 10",
            "get",      "sleep 10",
            "get",      "sleep 10",
            "get"};
}
inline Transcript Join(std::initializer_list<Transcript> parts) {
    Transcript all;
    for (const Transcript& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AppConfig::instance("../bin/config.xml");
        UiResources::SetCurrent(&SourceResources());
        RegisterProgramClasses();
        // The picture reads its coordinate file relative to the program's folder.
        CoordButtonImage::SetStringResolver([](const QString& text) {
            return text == "keyboard.xml" ? QStringLiteral("../bin/keyboard.xml") : text;
        });
        SourceResources().ApplyLook(*qApp);
    }

    void SetUp() override {
        ModalSeam::Reset();
        UiLanguage::Install(SourceResources(), "lang_en");
        g_keyboardWorkOnWindowThread = 0;
    }
    void TearDown() override {
        if (window) Settle();
        EXPECT_EQ(g_keyboardWorkOnWindowThread.load(), 0)
            << "the window's thread transferred or paused";
    }

    // Waits, handling the window's events, until the keyboard worker is idle and what it handed
    // to the window has arrived.
    void Settle() {
        // What arrives may post more keyboard work (a restore offered after a reset): wait for
        // that too.
        do {
            window->WaitForKeyboard();
            QApplication::processEvents();
        } while (!window->IsKeyboardIdle());
    }

    // Builds and initialises the window; the transcript then starts empty.
    void Start(bool clearLog = true) {
        Build();
        if (HasFatalFailure()) return;
        window->show();
        QApplication::processEvents();
        Settle();
        if (clearLog) log.clear();
    }

    // Builds and initialises the window, not shown yet.
    void Build() {
        window =
            std::make_unique<CMainDlg>(SourceResources(), backendInUse ? *backendInUse : backend,
                                       gateInUse ? *gateInUse : gate, pacer);
        if (!recordPath.empty()) window->UseRecord(recordPath);
        if (!fitPath.empty()) window->RememberFitFrom(fitPath);
        QString error;
        ASSERT_TRUE(window->Create(SourceResources(), &error)) << error.toStdString();
        QString missing;
        ASSERT_TRUE(window->OnInitDialog(&missing)) << missing.toStdString();
        window->SetUrlOpener([this](const QString& url) { openedUrls.push_back(url); });
    }

    template <class T = QWidget>
    T* Widget(const char* name, const char* cls = "window") {
        auto* w = qobject_cast<T*>(window->host().FindByName(name, cls));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString ConnectionText() { return Widget<QLabel>("version", "text")->text(); }
    ShellNotifyIcon* Tray() { return window->trayIcon(); }
    void Click(const char* name) {
        QTest::mouseClick(Widget(name), Qt::LeftButton, {}, QPoint(8, 8));
        Settle();
    }
    // A pick in a combo box as the user makes it.
    void Pick(const char* combo, int index) {
        auto* c = Widget<QComboBox>(combo, "combobox");
        c->setCurrentIndex(index);
        emit c->activated(index);
        Settle();
    }
    bool Sent(const std::string& report) const {
        return std::find(log.begin(), log.end(), "set " + report) != log.end();
    }
    std::vector<std::string> Sets() const {
        std::vector<std::string> sets;
        for (const std::string& l : log)
            if (l.rfind("set ", 0) == 0) sets.push_back(l.substr(4));
        return sets;
    }

    Transcript log;
    EmulatedKeyboard keyboard{EmulatorLog()};
    TranscriptBackend backend{keyboard, log};
    OpenGate gate;
    DeviceGate* gateInUse = nullptr;     // another gate for the window, set before Start()
    HidBackend* backendInUse = nullptr;  // another backend for the window, set before Start()
    std::string recordPath;              // the keyboard record's file; "" keeps it in memory
    std::string fitPath;                 // a window.xml whose fit the window starts at; "" none
    RecordingPacer pacer{log};
    std::unique_ptr<CMainDlg> window;
    std::vector<QString> openedUrls;
};
