#include "mainwnd/CMainDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLayout>
#include <QMenu>
#include <QSizeGrip>
#include <QSocketNotifier>
#include <QTimer>
#include <sstream>

#include "config/AppConfig.h"
#include "device/KeyboardInterface.h"
#include "mainwnd/DeviceAccessBanner.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "mainwnd/WriteAnnouncer.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "protocol/LightingCommands.h"
#include "protocol/LightingRecord.h"
#include "protocol/ProfileCommands.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/ShellNotifyIcon.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiResources.h"

namespace {

// The pauses of each command, for its progress: a profile switch (50 + a read-back of 100), a
// macro slot (28 chunks of 8, 20, a read-back), a remap slot, a lighting send, a factory reset.
constexpr uint32_t kSwitchPausesMs = 50 + IFlowWindow::kReadBackPausesMs;
constexpr uint32_t kLightingPausesMs = 50;
constexpr uint32_t kResetPausesMs =
    50 + kLightingPausesMs + kSwitchPausesMs + 800 + IFlowWindow::kReadBackPausesMs;
constexpr int kBusyPollMs = 50;

DeviceIdentity ConfiguredIdentity() {
    const AppConfig* config = AppConfig::instance();
    return config ? config->identity : DeviceIdentity{};
}

// What a factory reset loses, asked before it; the record's copy is what the offer after it
// writes back.
constexpr const char* kResetQuestion =
    "Restore the keyboard's factory settings?\n\nThis erases every key assigned in the three "
    "profiles and the "
    "lighting on the keyboard. kbdconf keeps a copy of what it wrote and offers to write it back "
    "afterwards.";

// The keyboard's side of a question the window has already asked: that question is answered
// with the user's answer, anything else is asked as usual.
class AnsweredPrompt : public IUserPrompt {
public:
    AnsweredPrompt(IUserPrompt& inner, const char* answered) : inner_(inner), answered_(answered) {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        inner_.ShowMessage(text, caption);
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        return text == answered_ || inner_.AskOkCancel(text, caption);
    }

private:
    IUserPrompt& inner_;
    std::string answered_;
};

bool AskWith(QWidget* parent, const std::string& text, const std::string& caption,
             ModalSeam::Buttons buttons) {
    return ModalSeam::MessageBox(parent, UiLanguage::Tr(text.c_str()),
                                 UiLanguage::Tr(caption.c_str()), buttons) == ModalSeam::IdOk;
}

// What the notice says when a write went well, made when it is told (in the language shown then).
QString LightingWritten() { return UiLanguage::Tr("Lighting written."); }

}  // namespace

CMainDlg::CMainDlg(const UiResources& resources, HidBackend& backend, DeviceGate& gate,
                   Pacer& pacer)
    : UiHostWindow("XML_MAINWND"),
      channel_(backend),
      device_(channel_, gate),
      resources_(resources),
      deviceChange_(device_, ConfiguredIdentity()),
      lighting_(*this, [this](const QString& problem) { ShowNotice(problem, NoticeKind::Error); }),
      fit_(*this, lighting_, [this] { return ledModeSelector_.CurrentSelection(); }),
      status_(*this, [this] { worker_->CancelWaiting(); }),
      chrome_(*this, resources,
              {[this](int id) { OnCommand(0, id); },
               [this](const QString& text, NoticeKind kind) { ShowNotice(text, kind); },
               [this] { return profileCombo_ ? profileCombo_->currentIndex() : -1; }}),
      record_(std::make_unique<KeyboardRecordFlows>(static_cast<IFlowWindow&>(*this))),
      assignKey_(
          *this, *record_, resources, [this] { return connected_; },
          [this] { return IsKeyboardIdle(); }) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    KeyboardWorker::Window side;
    side.context = this;
    side.picture = this;
    side.prompt = this;
    side.lighting = &lighting_;
    side.showProfile = [this](int item) {
        UiEventHub::SelectComboItem(profileCombo_, item, false);
    };
    side.showLedMode = [this](int item) {
        UiEventHub::SelectComboItem(ledModeCombo_, item, false);
    };
    side.stateChanged = [this](const KeyboardState& state) { OnKeyboardState(state); };
    // The record hears the commands on this thread, with the state they left.
    side.observer = [this]() -> IKeyboardObserver* {
        return record_ ? &record_->keeper() : nullptr;
    };
    side.commandDropped = [this] {
        ShowNotice(UiLanguage::Tr(
            "Not sent: another program was writing to the keyboard, and the change was cancelled"));
    };
    side.keyboardPresent = [this] {
        std::ostringstream quiet;
        return FindKeyboardInterface(device_.backend(), ConfiguredIdentity(), quiet).has_value();
    };
    worker_ = std::make_unique<KeyboardWorker>(device_, channel_, pacer, std::move(side));
    busyTimer_ = new QTimer(this);
    busyTimer_->setInterval(kBusyPollMs);
    connect(busyTimer_, &QTimer::timeout, this, &CMainDlg::UpdateBusy);
    WriteAnnouncer::Window told;
    told.toWindow = [this](std::function<void()> call) { worker_->ToWindow(std::move(call)); };
    told.busy = [this] { return !worker_->IsIdle(); };
    told.closing = [this] { return closing_ || destroyed_; };
    told.notice = [this](const QString& text, NoticeKind kind) { ShowNotice(text, kind); };
    announcer_ = new WriteAnnouncer(this, std::move(told));
}

CMainDlg::~CMainDlg() { worker_.reset(); }

std::function<QString()> CMainDlg::ProfileWritten() const {
    return [this] {
        return UiLanguage::Tr("Profile %1 selected on the keyboard.").arg(state_.profileIndex_ + 1);
    };
}

void CMainDlg::UseRecord(const std::string& path, const std::string& serial) {
    recordProblem_ = record_->UseRecord(path, serial);
}

bool CMainDlg::OnInitDialog(QString* missing) {
    UiHost& h = host();
    keyboardImage_ = qobject_cast<CoordButtonImage*>(h.FindByName("img_keyboard", "cbimg"));
    if (keyboardImage_) keyboardImage_->SetClickListener(this);

    profileCombo_ = qobject_cast<QComboBox*>(h.FindByName("cmb_profile", "combobox"));
    profileSelector_.Attach(profileCombo_);
    if (profileCombo_) {
        UiEventHub::SelectComboItem(profileCombo_, 0, true);
        hub().Subscribe(profileCombo_, EventCBSelChange, [this](UiEvent& e) {
            if (WidgetTree::IsClass(e.sender, "combobox"))
                PostAnnounced(&::OnProfileSelectionChanged, kSwitchPausesMs, ProfileWritten());
            return true;
        });
        state_.profileIndex_ = profileCombo_->currentIndex();
    }
    ledModeCombo_ = qobject_cast<QComboBox*>(h.FindByName("cmb_led_mode", "combobox"));
    ledModeSelector_.Attach(ledModeCombo_);
    if (ledModeCombo_) {
        UiEventHub::SelectComboItem(ledModeCombo_, 0, true);
        hub().Subscribe(ledModeCombo_, EventCBSelChange, [this](UiEvent& e) {
            if (!WidgetTree::IsClass(e.sender, "combobox")) return true;
            // The controls follow at once; the worker sends the record (and shows it again, from
            // its own records, when a lighting change was still waiting).
            UpdateLightingView(kRecordToControls);
            PostAnnounced(&::OnLedModeChanged, kLightingPausesMs, LightingWritten);
            return true;
        });
    }
    lighting_.Attach();

    // Without these the window would show but could not be used: say so instead.
    QStringList absent;
    const std::pair<const char*, bool> required[] = {
        {"img_keyboard", keyboardImage_ != nullptr},
        {"cmb_profile", profileCombo_ != nullptr},
        {"cmb_led_mode", ledModeCombo_ != nullptr},
        {"bar_speed", lighting_.speedSlider() != nullptr},
        {"bar_brightness", lighting_.brightnessSlider() != nullptr},
        {"version", h.FindById(StatusDisplay::kVersionTextId, "text") != nullptr},
        {"btn_close", h.FindByName("btn_close", "window") != nullptr},
    };
    for (const auto& [name, found] : required)
        if (!found) absent << QString::fromUtf8(name);
    if (missing) *missing = absent.join(", ");
    if (!absent.isEmpty()) return false;

    chrome_.AttachTray();

    // The profile and lighting the user left on the keyboard that will be opened (the first found,
    // whose serial number names its record), shown and not sent; the first switch selects the profile.
    std::ostringstream quiet;
    if (const std::optional<HidInterfaceInfo> first =
            FindKeyboardInterface(device_.backend(), ConfiguredIdentity(), quiet))
        record_->FollowSerial(first->serial);
    record_->StartAsLeft(profileCombo_, ledModeCombo_);
    UpdateLightingView(kRecordToControls);
    worker_->SetState(state_);
    fit_.Start();
    if (QWidget* footer = h.FindByName("footer", "window"); footer && footer->layout()) {
        // Frameless, the window has no border to drag: the corner grip resizes it.
        auto* grip = new QSizeGrip(footer);
        grip->setObjectName("size_grip");
        footer->layout()->addWidget(grip);
        footer->layout()->setAlignment(grip, Qt::AlignBottom | Qt::AlignRight);
    }
    // The lighting, included into the layout after the footer was made, comes before its link.
    UiHost::PlaceLastInTabOrder(h.FindByName("logo_link", "window"));
    // Keyboard users start at the first choice of the window, not on the title bar's menu.
    profileCombo_->setFocus(Qt::OtherFocusReason);

    // The window paints first; a window that is never painted (started hidden) still opens the
    // keyboard soon after.
    QTimer::singleShot(300, this, &CMainDlg::StartKeyboard);
    if (!recordProblem_.isEmpty())
        QTimer::singleShot(0, this, [this] { ShowNotice(recordProblem_, NoticeKind::Warning); });
    return true;
}

void CMainDlg::CompleteLightingPanels() {
    if (!destroyed_) fit_.Complete();
}

bool CMainDlg::event(QEvent* e) {
    const bool handled = UiHostWindow::event(e);
    if (e->type() == QEvent::Paint && !keyboardStarted_) {
        QTimer::singleShot(0, this, &CMainDlg::StartKeyboard);
        if (fit_.pending()) QTimer::singleShot(0, this, &CMainDlg::CompleteLightingPanels);
    }
    return handled;
}

void CMainDlg::StartKeyboard() {
    if (keyboardStarted_ || destroyed_) return;
    keyboardStarted_ = true;
    Post(
        [this](ProtocolContext& ctx) {
            OpenKeyboard(ctx);
            ::SwitchProfile(ctx);
        },
        kSwitchPausesMs);
}

void CMainDlg::OpenKeyboard(ProtocolContext& ctx) {
    const bool opened = ctx.device.Open(ConfiguredIdentity());
    worker_->ToWindow([this, opened, error = ctx.device.lastOpenError(), in = ctx.device.opened(),
                       count = ctx.device.keyboardsFound()] {
        lastOpenError_ = error;
        if (!opened) ShowBalloon("Failed to open USB");
        if (opened) KeyboardInUse(in, count);
        SetConnectionText(opened);
    });
}

void CMainDlg::KeyboardInUse(const HidInterfaceInfo& in, int count) {
    record_->FollowSerial(in.serial);
    if (count < 2) return;
    ShowNotice(in.serial.empty()
                   ? UiLanguage::Tr("%1 keyboards connected: using the one at %2")
                         .arg(count)
                         .arg(QString::fromStdString(in.openPath))
                   : UiLanguage::Tr("%1 keyboards connected: using the one with serial %2")
                         .arg(count)
                         .arg(QString::fromStdString(in.serial)));
}

DeviceAccessBanner* CMainDlg::AccessBannerMade() {
    // Made when first needed: a window whose keyboard opens, as it mostly does, never carries one,
    // and its start does not style widgets that would stay hidden.
    if (!accessBanner_) {
        accessBanner_ = new DeviceAccessBanner(keyboardImage_, findChild<QWidget*>("lighting_card"),
                                               ConfiguredIdentity());
        connect(accessBanner_, &DeviceAccessBanner::reopenRequested, this,
                &CMainDlg::OnDeviceChange);
        connect(accessBanner_, &DeviceAccessBanner::demoRequested, this, &CMainDlg::demoRequested);
    }
    return accessBanner_;
}

void CMainDlg::SetConnectionText(bool connected) {
    connected_ = connected;
    if (!connected || accessBanner_) AccessBannerMade()->Update(connected, lastOpenError_);
    status_.ShowConnection(connected);
}

void CMainDlg::ShowBalloon(const char* text) {
    if (ShellNotifyIcon* tray = trayIcon())
        tray->ShowBalloon(UiLanguage::Tr(text));
    else
        ShowNotice(UiLanguage::Tr(text), NoticeKind::Error);
}

// ---- events and messages

bool CMainDlg::IsLightingCommandId(int id) {
    return (id >= 65593 && id <= 65594) || (id >= 65596 && id <= 65603) ||
           (id >= 65605 && id <= 65612) || (id >= 65614 && id <= 65661);
}

bool CMainDlg::HandleNamedCommand(const QString& name) {
    if (chrome_.Handle(name)) return true;
    if (name == "btn_close") {
        DestroyWindow();
    } else if (name == "btn_restore_factory") {
        RestoreFactorySettings();
    } else if (name.startsWith("tray_profile")) {
        const int profile = name.mid(12).toInt() - 1;
        if (profileCombo_ && profile >= 0 && profile < profileCombo_->count() &&
            profile != profileCombo_->currentIndex())
            UiEventHub::SelectComboItem(profileCombo_, profile, true);
    } else if (name == "save_setup") {
        record_->SaveSetup();
    } else if (name == "load_setup") {
        record_->LoadSetup();
    } else {
        return false;
    }
    return true;
}

bool CMainDlg::OnEvent(UiEvent& event) {
    if (event.id == EventCmd) {
        if (!event.senderName.isEmpty() && HandleNamedCommand(event.senderName)) return true;
        if (IsLightingCommandId(event.senderId)) {
            PostLightingChange();
            return true;
        }
        return false;
    }
    if (event.id == EventSliderPos &&
        (event.senderName == "bar_speed" || event.senderName == "bar_brightness")) {
        if (WidgetTree::IsClass(event.sender, "sliderbar")) PostLightingChange();
        return true;
    }
    return false;
}

void CMainDlg::OnCommand(int notifyCode, int id) {
    if (notifyCode != 0) return;
    if (id == ChromeCommands::kUpdateCommandId) {
        RunUpdater();
    } else if (id == 6) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    DestroyWindow();
    if (destroyed_)
        event->accept();
    else
        event->ignore();  // finishing a slot first; the window stays until then
}

void CMainDlg::DestroyWindow() {
    if (destroyed_) return;
    if (!closing_ && !worker_->IsIdle()) {
        closing_ = true;
        worker_->Stop(KeyboardWorker::End::AfterSlot);
        ShowNotice(UiLanguage::Tr("Finishing the key being written, then closing"));
        busyTimer_->start();  // ends the window once the worker is idle
        return;
    }
    worker_->Stop(KeyboardWorker::End::Now);
    FinishDestroy();
}

void CMainDlg::FinishDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (deviceNotifier_) deviceNotifier_->setEnabled(false);
    hide();
    if (ShellNotifyIcon* tray = trayIcon(); tray && tray->trayIcon()) tray->trayIcon()->hide();
    emit windowDestroyed();
}

void CMainDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        UiLanguage::Retranslate(this);
        if (record_) record_->ShowDetails();  // the keys' words follow the language
    }
    UiHostWindow::changeEvent(event);
}

// ---- device changes

void CMainDlg::WatchDeviceChanges(int fd, std::function<int()> drain) {
    delete deviceNotifier_;
    drainDeviceEvents_ = std::move(drain);
    if (fd < 0) return;
    deviceNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(deviceNotifier_, &QSocketNotifier::activated, this, [this] {
        // A burst of events is one change: reopening once answers all of them.
        const int events = drainDeviceEvents_ ? drainDeviceEvents_() : 1;
        if (events > 0) OnDeviceChange();
    });
}

void CMainDlg::OnDeviceChange() {
    worker_->PostDeviceChange(
        [this](ProtocolContext& ctx) {
            const DeviceChangeOutcome outcome = deviceChange_.OnDeviceChange();
            worker_->ToWindow([this, outcome, error = ctx.device.lastOpenError(),
                               in = ctx.device.opened(), count = ctx.device.keyboardsFound()] {
                lastOpenError_ = error;
                if (outcome == DeviceChangeOutcome::Connected) KeyboardInUse(in, count);
                ShowDeviceChangeOutcome(outcome);
            });
            if (outcome == DeviceChangeOutcome::Connected) ::SwitchProfile(ctx);
        },
        View(), kSwitchPausesMs);
    busyTimer_->start();
}

void CMainDlg::ShowDeviceChangeOutcome(DeviceChangeOutcome outcome) {
    switch (outcome) {
        case DeviceChangeOutcome::Connected: SetConnectionText(true); break;
        case DeviceChangeOutcome::OpenFailed:
            // Access arrives a moment after the node: a refused open is tried again before it is told.
            if (AccessBannerMade()->RetryLater(lastOpenError_)) break;
            ShowBalloon("Failed to open USB");
            SetConnectionText(false);
            break;
        case DeviceChangeOutcome::Absent: SetConnectionText(false); break;
    }
}

// ---- the picture and the window's questions

int32_t CMainDlg::OnCoordButtonClick(int32_t keyId, QString name, ClickAction action, uint32_t,
                                     int32_t, int32_t) {
    // Presses are left to the picture's selection mode; a release opens the assignment dialog for
    // the key.
    if (action == ClickAction::Up) assignKey_.Run(keyId, name);
    return 0;
}

void CMainDlg::UncheckAllKeys() {
    if (keyboardImage_) keyboardImage_->SetChecked(CoordButtonImage::ALL_KEYS, 0);
}

void CMainDlg::CheckKey(uint8_t code) {
    if (keyboardImage_) keyboardImage_->SetChecked(code, 1);
}

void CMainDlg::ShowMessage(const std::string& text, const std::string& caption) {
    // The protocol's messages are all warnings; what else the window says, it says by caption.
    const NoticeKind kind = caption == "Warning" ? NoticeKind::Warning : NoticeKind::Information;
    ModalSeam::MessageBox(this, UiLanguage::Tr(text.c_str()), UiLanguage::Tr(caption.c_str()),
                          ModalSeam::Buttons::Ok, kind);
}

bool CMainDlg::AskOkCancel(const std::string& text, const std::string& caption) {
    return AskWith(this, text, caption, ModalSeam::Buttons::OkCancel);
}

bool CMainDlg::AskOkCancelDefaultCancel(const std::string& text, const std::string& caption) {
    return AskWith(this, text, caption, ModalSeam::Buttons::OkCancelDefaultCancel);
}

// ---- keyboard flows

void CMainDlg::RunUpdater() {
    Post([](ProtocolContext& ctx) { ctx.device.Close(); }, 0);
    WaitForKeyboard();
    SetConnectionText(false);
    hide();
    if (!chrome_.RunUpdater()) ShowBalloon("Failed to start the upgrade exe");
    show();
    Post([this](ProtocolContext& ctx) { OpenKeyboard(ctx); }, 0);
    WaitForKeyboard();
}

void CMainDlg::SwitchProfile() {
    PostAnnounced(&::SwitchProfile, kSwitchPausesMs, ProfileWritten());
}
void CMainDlg::ReadBack() { Post(&::ReadBack, IFlowWindow::kReadBackPausesMs); }
void CMainDlg::SendLighting() {
    PostAnnounced(&::SendLighting, kLightingPausesMs, LightingWritten);
}
void CMainDlg::RestoreFactorySettings() {
    // Without a keyboard there is nothing to reset: no question, nothing queued, said once.
    if (!connected_) {
        ShowNotice(UiLanguage::Tr("No keyboard is connected: nothing was reset."));
        return;
    }
    // Asked here, before anything is queued, so that nothing says the keyboard is being written
    // while the user still decides; OK loses the most of any button in the program, so Return
    // answers Cancel.
    if (ModalSeam::MessageBox(this, UiLanguage::Tr(kResetQuestion),
                              UiLanguage::Tr("Restore factory settings"),
                              ModalSeam::Buttons::OkCancelDefaultCancel) != ModalSeam::IdOk)
        return;
    PostAnnounced(
        [this](ProtocolContext& ctx) {
            AnsweredPrompt answered(ctx.prompt, kFactoryResetQuestion);
            ProtocolContext confirmed{ctx.device,       ctx.pacer,    ctx.state,
                                      ctx.picture,      answered,     ctx.profileCombo,
                                      ctx.ledModeCombo, ctx.lighting, ctx.observer};
            ::RestoreFactorySettings(confirmed);
            worker_->ToWindow([this] { record_->OfferRestoreAfterReset(); });
        },
        kResetPausesMs,
        [] { return UiLanguage::Tr("Factory settings restored on the keyboard."); });
}

void CMainDlg::UpdateLightingView(int direction) {
    // Record to controls touches only the window; controls to record changes the worker's
    // records, so it goes there.
    if (direction != kRecordToControls) {
        Post([direction](ProtocolContext& ctx) { ::UpdateLightingView(ctx, direction); }, 0);
        return;
    }
    const int mode = ledModeSelector_.CurrentSelection();
    if (mode < 0 || mode >= kLedModeCount) return;
    lighting_.ShowPanels(PanelsForMode(mode));
    LightingControlValues values = lighting_.Values();
    ShowRecordInControls(mode, state_.lightingModes_[static_cast<size_t>(mode)], values);
    lighting_.SetValues(values);
}

void CMainDlg::PostLightingChange() {
    // Changes made while the keyboard works wait as one: the latest state of the mode's record.
    PostAnnounced(&::OnLightingControlChanged, kLightingPausesMs, LightingWritten,
                  ledModeSelector_.CurrentSelection());
}

WindowSnapshot CMainDlg::View() const {
    return {profileSelector_.CurrentSelection(), ledModeSelector_.CurrentSelection(),
            lighting_.Values()};
}

void CMainDlg::Post(KeyboardWorker::Command command, uint32_t pausesMs,
                    std::optional<int> coalesceKey) {
    if (destroyed_ || closing_) return;
    worker_->Post(std::move(command), View(), pausesMs, coalesceKey);
    busyTimer_->start();
}

void CMainDlg::PostAnnounced(KeyboardWorker::Command command, uint32_t pausesMs,
                             std::function<QString()> done, std::optional<int> coalesceKey) {
    Post(announcer_->Announced(std::move(command), std::move(done)), pausesMs, coalesceKey);
}

void CMainDlg::RunOnKeyboard(KeyboardWorker::Command command, uint32_t pausesMs) {
    Post(std::move(command), pausesMs);
}

bool CMainDlg::IsKeyboardIdle() const { return keyboardStarted_ && worker_->IsIdle(); }

void CMainDlg::WaitForKeyboard() {
    if (!keyboardStarted_) StartKeyboard();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (worker_->IsIdle()) loop.quit();
    });
    poll.start(2);
    if (!worker_->IsIdle()) loop.exec();
    // What the last command handed to the window arrives now.
    QCoreApplication::sendPostedEvents(this);
    UpdateBusy();
}

void CMainDlg::OnKeyboardState(const KeyboardState& state) {
    state_ = state;
    // A read-back that failed as transfers leaves the picture without marks it may owe: say so once.
    if (!state.slotTablesKnown_ && tablesKnown_ && connected_)
        ShowNotice(UiLanguage::Tr("The keyboard did not answer: its assignments could not be read"),
                   NoticeKind::Warning);
    tablesKnown_ = state.slotTablesKnown_;
}

void CMainDlg::UpdateBusy() {
    const std::optional<KeyboardWorker::Progress> progress = worker_->CurrentProgress();
    status_.ShowProgress(progress);
    if (progress || !worker_->IsIdle()) return;
    busyTimer_->stop();
    if (status_.EndBusy()) SetConnectionText(connected_);
    if (closing_) FinishDestroy();
}
