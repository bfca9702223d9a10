#include "mainwnd/CMainDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProcess>
#include <QSizeGrip>
#include <QSlider>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "app/AppConfig.h"
#include "app/NamedIdTable.h"
#include "app/RememberedLanguage.h"
#include "device/KeyboardInterface.h"
#include "macro/gui/MacroRecordDlg.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "mainwnd/DeviceAccessBanner.h"
#include "mainwnd/MakerSite.h"
#include "mainwnd/SequenceWaitDialog.h"
#include "mainwnd/WindowOnScreen.h"
#include "mainwnd/WindowSizeFile.h"
#include "mainwnd/WriteAnnouncer.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "protocol/LightingRecord.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "platform/ApplicationFolder.h"
#include "ui/ModalSeam.h"
#include "ui/ShellNotifyIcon.h"
#include "ui/SpokenKeyName.h"
#include "ui/UiLanguage.h"
#include "ui/UiMenu.h"
#include "ui/UiResources.h"

namespace {

constexpr int kNoticeMs = 4000;
constexpr int kUpdateCommandId = 1;

// The pauses of each command, for its progress: a profile switch (50 + a read-back of 100), a
// macro slot (28 chunks of 8, 20, a read-back), a remap slot, a lighting send, a factory reset.
constexpr uint32_t kReadBackPausesMs = CMainDlg::kReadBackPausesMs;
constexpr uint32_t kSwitchPausesMs = 50 + kReadBackPausesMs;
constexpr uint32_t kLightingPausesMs = 50;
constexpr uint32_t kResetPausesMs = 50 + kLightingPausesMs + kSwitchPausesMs + 800 + kReadBackPausesMs;
// From here on the window says the keyboard is being written; from a second on, how far.
constexpr std::chrono::milliseconds kBusyShownAfter{150};
constexpr std::chrono::milliseconds kProgressShownAfter{1000};
constexpr int kBusyPollMs = 50;

int Id(const char* name) { return NamedIdForName(name); }

std::vector<int> Ids(std::initializer_list<const char*> names) {
    std::vector<int> ids;
    for (const char* n : names) ids.push_back(Id(n));
    return ids;
}

std::vector<int> AreaIds(int area) {
    std::vector<int> ids;
    for (int cell = 2; cell <= 8; ++cell)
        ids.push_back(NamedIdForName("udef_area" + std::to_string(area) + "_color" + std::to_string(cell)));
    return ids;
}

DeviceIdentity ConfiguredIdentity() {
    const AppConfig* config = AppConfig::instance();
    return config ? config->identity : DeviceIdentity{};
}

// What a factory reset loses, asked before it; the record's copy is what the offer after it
// writes back.
constexpr const char* kResetQuestion =
    "Restore the keyboard's factory settings?\n\nThis erases every key assigned in the three profiles and the "
    "lighting on the keyboard. kbdconf keeps a copy of what it wrote and offers to write it back afterwards.";

// The keyboard's side of a question the window has already asked: that question is answered
// with the user's answer, anything else is asked as usual.
class AnsweredPrompt : public IUserPrompt {
public:
    AnsweredPrompt(IUserPrompt& inner, const char* answered) : inner_(inner), answered_(answered) {}
    void ShowMessage(const std::string& text, const std::string& caption) override { inner_.ShowMessage(text, caption); }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        return text == answered_ || inner_.AskOkCancel(text, caption);
    }

private:
    IUserPrompt& inner_;
    std::string answered_;
};

bool AskWith(QWidget* parent, const std::string& text, const std::string& caption, ModalSeam::Buttons buttons) {
    return ModalSeam::MessageBox(parent, UiLanguage::Tr(text.c_str()), UiLanguage::Tr(caption.c_str()), buttons) ==
           ModalSeam::IdOk;
}

// What the notice says when a write went well, made when it is told (in the language shown then).
QString LightingWritten() { return UiLanguage::Tr("Lighting written."); }

std::function<QString()> KeysWritten(const char* text, const SelectedKeySet& keys) {
    QStringList names;
    for (const SelectedKey& key : keys) names << SpokenKeyName(key.name.toStdString());
    return [text, names] { return UiLanguage::Tr(text).arg(names.join(QStringLiteral(", "))); };
}

// "Check for updates" only where an updater sits beside the program (an unpacked, portable copy);
// an installed kbdconf is updated by the package manager.
void HideUpdateWithoutUpdater(QMenu* menu, const QString& updaterPath) {
    if (!menu || QFileInfo(updaterPath).isExecutable()) return;
    for (QAction* action : menu->actions())
        if (WidgetTree::Id(action) == kUpdateCommandId) action->setVisible(false);
}

}  // namespace

CMainDlg::CMainDlg(const UiResources& resources, HidBackend& backend, DeviceGate& gate, Pacer& pacer)
    : UiHostWindow("XML_MAINWND"), channel_(backend), m_device(channel_, gate), resources_(resources),
      deviceChange_(m_device, ConfiguredIdentity()),
      urlOpener_([](const QString& url) { QDesktopServices::openUrl(QUrl(url)); }),
      updaterPath_(QString::fromStdString(ApplicationFolder()) + "/update") {
    setAttribute(Qt::WA_DeleteOnClose, false);
    record_ = std::make_unique<KeyboardRecordFlows>(*this);
    KeyboardWorker::Window side;
    side.context = this;
    side.picture = this;
    side.prompt = this;
    side.lighting = this;
    side.showProfile = [this](int item) { UiEventHub::SelectComboItem(m_profileCombo, item, false); };
    side.showLedMode = [this](int item) { UiEventHub::SelectComboItem(m_ledModeCombo, item, false); };
    side.stateChanged = [this](const KeyboardState& state) { OnKeyboardState(state); };
    // The record hears the commands on this thread, with the state they left.
    side.observer = [this]() -> IKeyboardObserver* { return record_ ? &record_->keeper() : nullptr; };
    side.commandDropped = [this] {
        ShowNotice(UiLanguage::Tr("Not sent: another program was writing to the keyboard, and the change was cancelled"));
    };
    side.keyboardPresent = [this] {
        std::ostringstream quiet;
        return FindKeyboardInterface(m_device.backend(), ConfiguredIdentity(), quiet).has_value();
    };
    worker_ = std::make_unique<KeyboardWorker>(m_device, channel_, pacer, std::move(side));
    busyTimer_ = new QTimer(this);
    busyTimer_->setInterval(kBusyPollMs);
    connect(busyTimer_, &QTimer::timeout, this, &CMainDlg::UpdateBusy);
    sequenceWait_ = std::make_unique<SequenceWaitDialog>(this, [this] { worker_->CancelWaiting(); });
    WriteAnnouncer::Window told;
    told.toWindow = [this](std::function<void()> call) { worker_->ToWindow(std::move(call)); };
    told.busy = [this] { return !worker_->IsIdle(); };
    told.closing = [this] { return closing_ || destroyed_; };
    told.notice = [this](const QString& text, NoticeKind kind) { ShowNotice(text, kind); };
    announcer_ = new WriteAnnouncer(this, std::move(told));
}

CMainDlg::~CMainDlg() { worker_.reset(); }

std::function<QString()> CMainDlg::ProfileWritten() const {
    return [this] { return UiLanguage::Tr("Profile %1 selected on the keyboard.").arg(m_state.m_profileIndex + 1); };
}

void CMainDlg::UseRecord(const std::string& path, const std::string& serial) {
    recordProblem_ = record_->UseRecord(path, serial);
}

ShellNotifyIcon* CMainDlg::trayIcon() const {
    return qobject_cast<ShellNotifyIcon*>(const_cast<CMainDlg*>(this)->host().FindById(kTrayIconId, "shellnotifyicon"));
}

bool CMainDlg::OnInitDialog(QString* missing) {
    UiHost& h = host();
    m_keyboardImage = qobject_cast<CoordButtonImage*>(h.FindByName("img_keyboard", "cbimg"));
    if (m_keyboardImage) m_keyboardImage->SetClickListener(this);

    m_profileCombo = qobject_cast<QComboBox*>(h.FindByName("cmb_profile", "combobox"));
    profileSelector_.Attach(m_profileCombo);
    if (m_profileCombo) {
        UiEventHub::SelectComboItem(m_profileCombo, 0, true);
        hub().Subscribe(m_profileCombo, EventCBSelChange, [this](UiEvent& e) {
            if (WidgetTree::IsClass(e.sender, "combobox"))
                PostAnnounced(&::OnProfileSelectionChanged, kSwitchPausesMs, ProfileWritten());
            return true;
        });
        m_state.m_profileIndex = m_profileCombo->currentIndex();
    }
    m_ledModeCombo = qobject_cast<QComboBox*>(h.FindByName("cmb_led_mode", "combobox"));
    ledModeSelector_.Attach(m_ledModeCombo);
    if (m_ledModeCombo) {
        UiEventHub::SelectComboItem(m_ledModeCombo, 0, true);
        hub().Subscribe(m_ledModeCombo, EventCBSelChange, [this](UiEvent& e) {
            if (!WidgetTree::IsClass(e.sender, "combobox")) return true;
            // The controls follow at once; the worker sends the record (and shows it again, from
            // its own records, when a lighting change was still waiting).
            UpdateLightingView(kRecordToControls);
            PostAnnounced(&::OnLedModeChanged, kLightingPausesMs, LightingWritten);
            return true;
        });
    }
    m_speedSlider = qobject_cast<QSlider*>(h.FindByName("bar_speed", "sliderbar"));
    m_brightnessSlider = qobject_cast<QSlider*>(h.FindByName("bar_brightness", "sliderbar"));

    m_directionGroup = BuildCheckGroup(this, Ids({"radio_direction_left", "radio_direction_right"}));
    m_speedPanel = h.FindByName("bar_speed_parent", "window");
    m_brightnessPanel = h.FindByName("bar_brightness_parent", "window");
    m_directionPanel = h.FindByName("radio_direction_parent", "window");

    // Without these the window would show but could not be used: say so instead.
    QStringList absent;
    const std::pair<const char*, bool> required[] = {
        {"img_keyboard", m_keyboardImage != nullptr},
        {"cmb_profile", m_profileCombo != nullptr},
        {"cmb_led_mode", m_ledModeCombo != nullptr},
        {"bar_speed", m_speedSlider != nullptr},
        {"bar_brightness", m_brightnessSlider != nullptr},
        {"version", h.FindById(kVersionTextId, "text") != nullptr},
        {"btn_close", h.FindByName("btn_close", "window") != nullptr},
    };
    for (const auto& [name, found] : required)
        if (!found) absent << QString::fromUtf8(name);
    if (missing) *missing = absent.join(", ");
    if (!absent.isEmpty()) return false;

    if (ShellNotifyIcon* tray = trayIcon()) {
        tray->Init(resources_, &hub());
        connect(tray, &ShellNotifyIcon::command, this, [this](int id) { OnCommand(0, id); });
        connect(tray, &ShellNotifyIcon::noticeWithoutTray, this,
                [this](const QString& text) { ShowNotice(text, NoticeKind::Error); });
        if (QMenu* menu = tray->menu())
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { MarkChoices(menu); });
        HideUpdateWithoutUpdater(tray->menu(), updaterPath_);
    }

    // The profile and lighting the user left on the keyboard that will be opened (the first found,
    // whose serial number names its record), shown and not sent; the first switch selects the profile.
    std::ostringstream quiet;
    if (const std::optional<HidInterfaceInfo> first = FindKeyboardInterface(m_device.backend(), ConfiguredIdentity(), quiet))
        record_->FollowSerial(first->serial);
    record_->StartAsLeft();
    UpdateLightingView(kRecordToControls);
    worker_->SetState(m_state);
    onScreen_ = new WindowOnScreen(this, h.FindByName("titlebar", "window"), h.FindByName("body", "window"));
    const std::string language = UiLanguage::Current().toStdString();
    if (rememberedFit_ && rememberedFit_->language == language && rememberedFit_->version == KBDCONF_VERSION &&
        !coloursLoaded_) {
        // Drawn at the fit of the last start; the rest follows the first paint.
        ApplyFit(*rememberedFit_);
        coloursPending_ = true;
    } else {
        LoadColourPanels();
        fit_ = MeasureFit();
        ApplyFit(*fit_);
        KeepFit();
    }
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
    m_profileCombo->setFocus(Qt::OtherFocusReason);

    // The window paints first; a window that is never painted (started hidden) still opens the
    // keyboard soon after.
    QTimer::singleShot(300, this, &CMainDlg::StartKeyboard);
    if (!recordProblem_.isEmpty()) QTimer::singleShot(0, this, [this] { ShowNotice(recordProblem_, NoticeKind::Warning); });
    return true;
}

WindowSizeFile::Fit CMainDlg::MeasureFit() {
    const int shown = m_ledModeCombo ? m_ledModeCombo->currentIndex() : 0;
    // Sizes count with the style sheet's paddings and borders, which apply once polished.
    ensurePolished();
    QSize least(0, 0);
    QWidget* lighting = host().FindByName("lighting_card", "window");
    // The height it has now is one it was given, not one it needs.
    if (lighting) lighting->setMinimumHeight(0);
    int lightingHeight = 0;
    std::vector<LightingPanels> measured;
    for (int mode = 0; mode < kLedModeCount; ++mode) {
        const LightingPanels panels = PanelsForMode(mode);
        if (std::find(measured.begin(), measured.end(), panels) != measured.end()) continue;
        measured.push_back(panels);
        // Measured only: laying the panels out at a size smaller than they need would squeeze
        // the hidden ones for good.
        ShowPanels(panels);
        onScreen_->ContentChanged();
        least = least.expandedTo(minimumSizeHint());
        if (lighting) lightingHeight = std::max(lightingHeight, lighting->minimumSizeHint().height());
    }
    ShowPanels(PanelsForMode(shown));
    return {UiLanguage::Current().toStdString(), KBDCONF_VERSION, least.width(), least.height(), lightingHeight};
}

void CMainDlg::ApplyFit(const WindowSizeFile::Fit& fit) {
    if (QWidget* lighting = host().FindByName("lighting_card", "window")) lighting->setMinimumHeight(fit.lighting);
    onScreen_->SetLeast(QSize(fit.width, fit.height));
    resize(size().expandedTo(minimumSize()));
}

void CMainDlg::RememberFitFrom(const std::string& path) {
    fitPath_ = path;
    rememberedFit_ = WindowSizeFile(path).LoadFit();
}

bool CMainDlg::LoadColourPanels() {
    if (coloursLoaded_) return m_colorPanel || m_colorPanelBlack || m_userAreaPanel;
    coloursLoaded_ = true;
    UiHost& h = host();
    QString problem;
    if (QWidget* holder = h.FindByName("lighting_colour_panels", "window"); holder && !h.LoadDeferred(holder, &problem)) {
        ShowNotice(UiLanguage::Tr("The lighting colours cannot be shown: %1").arg(problem), NoticeKind::Error);
        return false;
    }
    m_colorGroup1 = BuildCheckGroup(this, Ids({"bar_color1", "bar_color2", "bar_color3", "bar_color4", "bar_color5",
                                               "bar_color6", "bar_color7"}));
    m_colorGroup2 = BuildCheckGroup(this, Ids({"bar_color11", "bar_color22", "bar_color33", "bar_color44",
                                               "bar_color55", "bar_color66", "bar_color77"}));
    for (int area = 1; area <= 6; ++area) m_userAreaGroups[static_cast<size_t>(area - 1)] = BuildCheckGroup(this, AreaIds(area));
    m_colorPanel = h.FindByName("bar_color_parent", "window");
    m_colorPanelBlack = h.FindByName("bar_color_parent_black", "window");
    m_userAreaPanel = h.FindByName("udef_area_parent", "window");
    for (QWidget* panel : {m_colorPanel.data(), m_colorPanelBlack.data(), m_userAreaPanel.data()})
        if (panel) panel->setVisible(false);
    SetValues(shownValues_);
    return true;
}

void CMainDlg::CompleteLightingPanels() {
    if (!coloursPending_ || destroyed_) return;
    coloursPending_ = false;
    const int mode = ledModeSelector_.CurrentSelection();
    LoadColourPanels();
    if (mode >= 0 && mode < kLedModeCount) ShowPanels(PanelsForMode(mode));
    // Fonts or the layouts may have changed since the fit was remembered: the window follows
    // what it measures now (unchanged, nothing moves).
    fit_ = MeasureFit();
    ApplyFit(*fit_);
    KeepFit();
}

void CMainDlg::KeepFit() {
    // Kept as soon as it is measured: a start that is ended by force still leaves it for the next.
    if (fitPath_.empty() || !fit_ || (rememberedFit_ && *fit_ == *rememberedFit_)) return;
    if (WindowSizeFile(fitPath_).SaveFit(*fit_, {width(), height()})) rememberedFit_ = fit_;
}

void CMainDlg::RestorePlacement(const std::string& path) {
    onScreen_->Place(path.empty() ? std::nullopt : WindowSizeFile(path).Load());
}

bool CMainDlg::SavePlacement(const std::string& path) const {
    // A start that ended before it measured keeps the fit it was drawn at.
    return WindowSizeFile(path).Save(onScreen_->ToStore(), fit_ ? fit_ : rememberedFit_);
}

bool CMainDlg::event(QEvent* e) {
    const bool handled = UiHostWindow::event(e);
    if (e->type() == QEvent::Paint && !keyboardStarted_) {
        QTimer::singleShot(0, this, &CMainDlg::StartKeyboard);
        if (coloursPending_) QTimer::singleShot(0, this, &CMainDlg::CompleteLightingPanels);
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
        accessBanner_ = new DeviceAccessBanner(m_keyboardImage, findChild<QWidget*>("lighting_card"), ConfiguredIdentity());
        connect(accessBanner_, &DeviceAccessBanner::reopenRequested, this, &CMainDlg::OnDeviceChange);
        connect(accessBanner_, &DeviceAccessBanner::demoRequested, this, &CMainDlg::demoRequested);
    }
    return accessBanner_;
}

void CMainDlg::SetConnectionText(bool connected) {
    connected_ = connected;
    if (!connected || accessBanner_) AccessBannerMade()->Update(connected, lastOpenError_);
    auto* label = qobject_cast<QLabel*>(host().FindById(kVersionTextId, "text"));
    if (!label) return;
    // While the keyboard is being written the pill says so; the connection shows again after.
    if (!busyShown_) UiLanguage::SetText(label, connected ? connectedText_ : "Disconnected");
    // The status pill's colours follow the text.
    for (QWidget* w : {static_cast<QWidget*>(label), host().FindByName("status_dot", "window")}) {
        if (!w) continue;
        w->setProperty("online", connected);
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

void CMainDlg::ShowBalloon(const char* text) {
    if (ShellNotifyIcon* tray = trayIcon())
        tray->ShowBalloon(UiLanguage::Tr(text));
    else
        ShowNotice(UiLanguage::Tr(text), NoticeKind::Error);
}

void CMainDlg::ShowNotice(const QString& text, NoticeKind kind) {
    if (!notice_) {
        notice_ = new QLabel(this);
        notice_->setObjectName("notice");
        notice_->setProperty("role", "notice");
        notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The style sheet gives each kind its colours and its sign (for those who do not tell the
    // colours apart).
    if (notice_->property("kind").toString() != QLatin1String(NoticeKindName(kind))) {
        notice_->setProperty("kind", NoticeKindName(kind));
        notice_->style()->unpolish(notice_);
        notice_->style()->polish(notice_);
    }
    notice_->setText(text);
    notice_->adjustSize();
    // Centred over the toolbar row, where nothing else lives in the middle.
    notice_->move((width() - notice_->width()) / 2, 56);
    notice_->raise();
    // Shown anew, so that a screen reader hears each notice (see AccessibleNotice).
    notice_->hide();
    notice_->show();
    QTimer::singleShot(kNoticeMs, notice_, [n = notice_] {
        if (n) n->hide();
    });
}

void CMainDlg::BringToFront() {
    if (isMinimized()) showNormal();
    if (isHidden()) show();
    raise();
    activateWindow();
}

// ---- events and messages

bool CMainDlg::IsLightingCommandId(int id) {
    return (id >= 65593 && id <= 65594) || (id >= 65596 && id <= 65603) || (id >= 65605 && id <= 65612) ||
           (id >= 65614 && id <= 65661);
}

bool CMainDlg::HandleNamedCommand(const QString& name) {
    if (name == "btn_more") {
        ShowMoreMenu();
    } else if (name == "btn_close") {
        DestroyWindow();
    } else if (name == "btn_min") {
        // With no tray to bring it back, a hidden window would be lost: iconify instead.
        ShellNotifyIcon* tray = trayIcon();
        if (tray && tray->HasTray())
            hide();
        else
            showMinimized();
    } else if (name == "btn_max") {
        showMaximized();
    } else if (name == "btn_restore") {
        showNormal();
    } else if (name == "zh_cn") {
        SwitchLanguage(true);
    } else if (name == "btn_restore_factory") {
        RestoreFactorySettings();
    } else if (name == "jp") {
        SwitchLanguage(false);
    } else if (name == "logo_link") {
        OpenMakerSite();
    } else if (name == "tray_show") {
        BringToFront();
    } else if (name.startsWith("tray_profile")) {
        const int profile = name.mid(12).toInt() - 1;
        if (m_profileCombo && profile >= 0 && profile < m_profileCombo->count() && profile != m_profileCombo->currentIndex())
            UiEventHub::SelectComboItem(m_profileCombo, profile, true);
    } else if (name == "save_setup") {
        record_->SaveSetup();
    } else if (name == "load_setup") {
        record_->LoadSetup();
    } else if (name == "about") {
        ShowAbout();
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
    if (event.id == EventSliderPos && (event.senderName == "bar_speed" || event.senderName == "bar_brightness")) {
        if (WidgetTree::IsClass(event.sender, "sliderbar")) PostLightingChange();
        return true;
    }
    return false;
}

void CMainDlg::OnCommand(int notifyCode, int id) {
    if (notifyCode != 0) return;
    if (id == kUpdateCommandId) {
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
            worker_->ToWindow([this, outcome, error = ctx.device.lastOpenError(), in = ctx.device.opened(),
                               count = ctx.device.keyboardsFound()] {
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
    case DeviceChangeOutcome::Connected:
        SetConnectionText(true);
        break;
    case DeviceChangeOutcome::OpenFailed:
        // Access arrives a moment after the node: a refused open is tried again before it is told.
        if (AccessBannerMade()->RetryLater(lastOpenError_)) break;
        ShowBalloon("Failed to open USB");
        SetConnectionText(false);
        break;
    case DeviceChangeOutcome::Absent:
        SetConnectionText(false);
        break;
    }
}

// ---- the picture

int32_t CMainDlg::OnCoordButtonClick(int32_t keyId, QString name, ClickAction action, uint32_t, int32_t, int32_t) {
    // Presses are left to the picture's selection mode; a release opens the assignment dialog for
    // the key.
    if (action != ClickAction::Up) return 0;
    // The rule while the keyboard works: the dialog opens at once, and what it confirms is
    // written after the running command (never in the middle of it).
    if (!IsKeyboardIdle())
        ShowNotice(UiLanguage::Tr("The keyboard is busy: this key is written when the current write ends"));
    NormaliseProfileForClick(m_state);
    m_selectedKeys.insert({static_cast<uint8_t>(keyId & 0xFF), name});
    KeyAssignment image;
    int result = MacroRecordDlg::kResultCancel;
    RecordedSlot content;
    std::vector<MacroRewrite> rewrites;
    {
        MacroRecordDlg dialog(m_selectedKeys, image, this);
        dialog.SetNoKeyboard(!connected_);
        // The dialog opens on what the key does now.
        const RecordedSlot* slot = record_->SlotOfKey(static_cast<uint8_t>(keyId & 0xFF));
        const AppConfig* config = AppConfig::instance();
        dialog.SetOpening(OpeningFor(slot, dialog.library(), config ? config->mediaKeys : std::vector<KeyListEntry>{},
                                     config ? config->functionKeys : std::vector<KeyListEntry>{}),
                          slot);
        dialog.SetMacroHolders(record_->MacroHolders(), m_state.m_profileIndex);
        QString error;
        if (dialog.Create(resources_, &error)) result = dialog.DoModal();
        else ShowMessage(error.toStdString(), "Warning");
        if (result == MacroRecordDlg::kResultConfirmed) content = ContentOfAssignment(image, dialog.Choice());
        rewrites = dialog.Rewrites();
        // The dialog and its keyboard hook are gone before the keyboard is written to, so that
        // no key pressed meanwhile (say, on a warning box) lands in a macro.
    }
    // The user goes on from the key, and hears its new assignment there once it is written.
    if (m_keyboardImage) m_keyboardImage->FocusKey(keyId);
    std::vector<uint8_t> keys;
    for (const SelectedKey& key : m_selectedKeys) keys.push_back(key.keyCode);
    const uint32_t pausesMs = static_cast<uint32_t>(keys.size()) * kMacroSlotPausesMs;
    if (result == MacroRecordDlg::kResultConfirmed) {
        PostAnnounced(
            [this, image, keys, content](ProtocolContext& ctx) mutable {
                NormaliseProfileForClick(ctx.state);
                ApplyAssignment(ctx, image, keys);
                // After the read-back has reached the window: the record learns what was written.
                worker_->ToWindow([this, keys, content] { record_->keeper().RecordAssignment(keys, content); });
            },
            pausesMs, KeysWritten("%1 written to the keyboard.", m_selectedKeys));
    } else if (result == MacroRecordDlg::kResultDelete && !keys.empty()) {
        PostAnnounced([image, keys](ProtocolContext& ctx) mutable { ClearAssignment(ctx, image, keys); }, pausesMs,
                      KeysWritten("%1 cleared on the keyboard.", m_selectedKeys));
    }
    // Edited groups go to the other keys holding them after this key's own write.
    record_->RewriteMacros(rewrites);
    // The library may have changed under keys that were not written: their marks say so.
    record_->ShowDetails();
    m_selectedKeys.clear();
    return 0;
}

void CMainDlg::UncheckAllKeys() {
    if (m_keyboardImage) m_keyboardImage->SetChecked(CoordButtonImage::ALL_KEYS, 0);
}

void CMainDlg::CheckKey(uint8_t code) {
    if (m_keyboardImage) m_keyboardImage->SetChecked(code, 1);
}

void CMainDlg::ShowMessage(const std::string& text, const std::string& caption) {
    // The protocol's messages are all warnings; what else the window says, it says by caption.
    const NoticeKind kind = caption == "Warning" ? NoticeKind::Warning : NoticeKind::Information;
    ModalSeam::MessageBox(this, UiLanguage::Tr(text.c_str()), UiLanguage::Tr(caption.c_str()), ModalSeam::Buttons::Ok,
                          kind);
}

bool CMainDlg::AskOkCancel(const std::string& text, const std::string& caption) {
    return AskWith(this, text, caption, ModalSeam::Buttons::OkCancel);
}

bool CMainDlg::AskOkCancelDefaultCancel(const std::string& text, const std::string& caption) {
    return AskWith(this, text, caption, ModalSeam::Buttons::OkCancelDefaultCancel);
}

LightingControlValues CMainDlg::Values() const {
    LightingControlValues v;
    v.speed = m_speedSlider ? m_speedSlider->value() : 0;
    v.brightness = m_brightnessSlider ? m_brightnessSlider->value() : 0;
    v.direction = m_directionGroup.CheckedIndex();
    if (!coloursLoaded_) {
        // Not made yet: what they would show.
        v.colorRow1 = shownValues_.colorRow1;
        v.colorRow2 = shownValues_.colorRow2;
        v.areas = shownValues_.areas;
        return v;
    }
    v.colorRow1 = m_colorGroup1.CheckedIndex();
    v.colorRow2 = m_colorGroup2.CheckedIndex();
    for (size_t i = 0; i < v.areas.size(); ++i) v.areas[i] = m_userAreaGroups[i].CheckedIndex();
    return v;
}

void CMainDlg::SetValues(const LightingControlValues& v) {
    // Values set from code raise no events, so nothing is sent from here.
    shownValues_ = v;
    if (m_speedSlider) m_speedSlider->setValue(v.speed);
    if (m_brightnessSlider) m_brightnessSlider->setValue(v.brightness);
    m_directionGroup.CheckOnly(v.direction);
    m_colorGroup1.CheckOnly(v.colorRow1);
    m_colorGroup2.CheckOnly(v.colorRow2);
    for (size_t i = 0; i < v.areas.size(); ++i) m_userAreaGroups[i].CheckOnly(v.areas[i]);
}

void CMainDlg::ShowPanels(const LightingPanels& p) {
    const bool colours = p.colorRow1 || p.colorRow2 || p.areas;
    if (colours) LoadColourPanels();
    const std::pair<QWidget*, bool> panels[] = {
        {m_directionPanel, p.direction}, {m_speedPanel, p.speed},         {m_brightnessPanel, p.brightness},
        {m_colorPanel, p.colorRow1},     {m_colorPanelBlack, p.colorRow2}, {m_userAreaPanel, p.areas},
    };
    // The holder of the colour rows and zones takes no room (nor spacing) when none is shown.
    SetPanelShown(host().FindByName("lighting_colour_panels", "window"), colours);
    for (const auto& [panel, shown] : panels) SetPanelShown(panel, shown);
    // Modes without a colour to choose say so, rather than leave the colour column blank.
    SetPanelShown(host().FindByName("lighting_colour_hint", "text"), !colours);
}

void CMainDlg::SetPanelShown(QWidget* panel, bool shown) {
    if (!panel || panel->isHidden() == !shown) return;
    panel->setVisible(shown);
    if (isVisible()) return;
    // Before the first showing nothing tells the layouts that an item came or went: the layouts
    // from the panel up to the window measure again, every other size stays as measured.
    for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget()) {
        if (QLayout* layout = w->layout()) {
            layout->invalidate();
            for (QLayout* nested : layout->findChildren<QLayout*>()) nested->invalidate();
        }
        w->updateGeometry();
        if (w == this) break;
    }
}

// ---- chrome

void CMainDlg::ShowMoreMenu() {
    QWidget* button = host().FindById(kMoreButtonId, "imgbtn");
    if (!button) return;
    QMenu* menu = UiMenu::Load(resources_, "smenuex:menu_more", this, [this](int id) { OnCommand(0, id); }, &hub());
    if (!menu) return;
    HideUpdateWithoutUpdater(menu, updaterPath_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MarkChoices(menu);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void CMainDlg::MarkChoices(QMenu* menu) const {
    const QString language = UiLanguage::Current();
    const int profile = m_profileCombo ? m_profileCombo->currentIndex() : -1;
    for (QAction* action : menu->findChildren<QAction*>()) {
        const QString name = action->objectName();
        int chosen = -1;  // -1: not a choice
        if (name == "zh_cn") chosen = language == "cn";
        else if (name == "jp") chosen = language == "en";
        else if (name.startsWith("tray_profile")) chosen = name.mid(12).toInt() - 1 == profile;
        if (chosen < 0) continue;
        action->setCheckable(true);
        action->setChecked(chosen == 1);
    }
}

void CMainDlg::SwitchLanguage(bool chinese) {
    UiLanguage::Install(resources_, chinese ? "lang_cn" : "lang_en");
    // Kept for the next start; a choice that cannot be kept must not look kept.
    if (!RememberedLanguage(RememberedLanguage::DefaultPath()).Save(chinese))
        ShowNotice(UiLanguage::Tr("The language could not be saved for the next start."), NoticeKind::Warning);
}

void CMainDlg::ShowAbout() {
    const QString text = UiLanguage::Tr("kbdconf %1\nAssigns keys and macros and sets the lighting of a USB gaming "
                                        "keyboard.\n\nLicence: MIT\nReport problems: %2 or %3")
                             .arg(QStringLiteral(KBDCONF_VERSION), QString::fromLatin1(kMakerSiteUrl),
                                  QString::fromLatin1(kProblemReportAddress));
    ModalSeam::MessageBox(this, text, UiLanguage::Tr("About kbdconf"), ModalSeam::Buttons::Ok, NoticeKind::Information);
}

void CMainDlg::RunUpdater() {
    Post([](ProtocolContext& ctx) { ctx.device.Close(); }, 0);
    WaitForKeyboard();
    SetConnectionText(false);
    hide();
    QProcess updater;
    updater.setProgram(updaterPath_);
    updater.setProcessChannelMode(QProcess::ForwardedChannels);
    updater.start();
    if (!updater.waitForStarted(-1)) {
        ShowBalloon("Failed to start the upgrade exe");
    } else {
        updater.waitForFinished(-1);
    }
    show();
    Post([this](ProtocolContext& ctx) { OpenKeyboard(ctx); }, 0);
    WaitForKeyboard();
}

void CMainDlg::OpenMakerSite() {
    if (urlOpener_) urlOpener_(QString::fromLatin1(kMakerSiteUrl));
}

// ---- keyboard flows

void CMainDlg::SwitchProfile() { PostAnnounced(&::SwitchProfile, kSwitchPausesMs, ProfileWritten()); }
void CMainDlg::ReadBack() { Post(&::ReadBack, kReadBackPausesMs); }
void CMainDlg::SendLighting() { PostAnnounced(&::SendLighting, kLightingPausesMs, LightingWritten); }
void CMainDlg::RestoreFactorySettings() {
    // Without a keyboard there is nothing to reset: no question, nothing queued, said once.
    if (!connected_) {
        ShowNotice(UiLanguage::Tr("No keyboard is connected: nothing was reset."));
        return;
    }
    // Asked here, before anything is queued, so that nothing says the keyboard is being written
    // while the user still decides; OK loses the most of any button in the program, so Return
    // answers Cancel.
    if (ModalSeam::MessageBox(this, UiLanguage::Tr(kResetQuestion), UiLanguage::Tr("Restore factory settings"),
                              ModalSeam::Buttons::OkCancelDefaultCancel) != ModalSeam::IdOk)
        return;
    PostAnnounced(
        [this](ProtocolContext& ctx) {
            AnsweredPrompt answered(ctx.prompt, kFactoryResetQuestion);
            ProtocolContext confirmed{ctx.device,       ctx.pacer,        ctx.state,    ctx.picture, answered,
                                      ctx.profileCombo, ctx.ledModeCombo, ctx.lighting, ctx.observer};
            ::RestoreFactorySettings(confirmed);
            worker_->ToWindow([this] { record_->OfferRestoreAfterReset(); });
        },
        kResetPausesMs, [] { return UiLanguage::Tr("Factory settings restored on the keyboard."); });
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
    ShowPanels(PanelsForMode(mode));
    LightingControlValues values = Values();
    ShowRecordInControls(mode, m_state.m_lightingModes[static_cast<size_t>(mode)], values);
    SetValues(values);
}

void CMainDlg::PostLightingChange() {
    // Changes made while the keyboard works wait as one: the latest state of the mode's record.
    PostAnnounced(&::OnLightingControlChanged, kLightingPausesMs, LightingWritten, ledModeSelector_.CurrentSelection());
}

WindowSnapshot CMainDlg::View() const {
    return {profileSelector_.CurrentSelection(), ledModeSelector_.CurrentSelection(), Values()};
}

void CMainDlg::Post(KeyboardWorker::Command command, uint32_t pausesMs, std::optional<int> coalesceKey) {
    if (destroyed_ || closing_) return;
    worker_->Post(std::move(command), View(), pausesMs, coalesceKey);
    busyTimer_->start();
}

void CMainDlg::PostAnnounced(KeyboardWorker::Command command, uint32_t pausesMs, std::function<QString()> done,
                             std::optional<int> coalesceKey) {
    Post(announcer_->Announced(std::move(command), std::move(done)), pausesMs, coalesceKey);
}

void CMainDlg::RunOnKeyboard(KeyboardWorker::Command command, uint32_t pausesMs) { Post(std::move(command), pausesMs); }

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
    m_state = state;
    // A read-back that failed as transfers leaves the picture without marks it may owe: say so once.
    if (!state.m_slotTablesKnown && tablesKnown_ && connected_)
        ShowNotice(UiLanguage::Tr("The keyboard did not answer: its assignments could not be read"), NoticeKind::Warning);
    tablesKnown_ = state.m_slotTablesKnown;
}

void CMainDlg::UpdateBusy() {
    auto* label = qobject_cast<QLabel*>(host().FindById(kVersionTextId, "text"));
    const std::optional<KeyboardWorker::Progress> progress = worker_->CurrentProgress();
    if (progress && progress->waitingForOther) {
        if (progress->running >= kBusyShownAfter) {
            if (!busyShown_) {
                busyShown_ = true;
                setCursor(Qt::BusyCursor);
            }
            sequenceWait_->Show(progress->holder);
            if (label) UiLanguage::SetText(label, "Another program is writing to the keyboard");
        }
        return;
    }
    sequenceWait_->Hide();
    if (progress && progress->running >= kBusyShownAfter) {
        if (!busyShown_) {
            busyShown_ = true;
            setCursor(Qt::BusyCursor);
        }
        if (label) {
            if (progress->running >= kProgressShownAfter)
                label->setText(UiLanguage::Tr("Writing to the keyboard %1%").arg(progress->percent));
            else
                UiLanguage::SetText(label, "Writing to the keyboard");
        }
        return;
    }
    if (progress || !worker_->IsIdle()) return;
    busyTimer_->stop();
    if (busyShown_) {
        busyShown_ = false;
        unsetCursor();
        SetConnectionText(connected_);
    }
    if (closing_) FinishDestroy();
}
