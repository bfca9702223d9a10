#pragma once
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "device/DeviceChangeHandler.h"
#include "device/HidDevice.h"
#include "macro/gui/SelectedKey.h"
#include "mainwnd/ComboSelector.h"
#include "mainwnd/CoordButtonImage.h"
#include "mainwnd/DeviceAccessBanner.h"
#include "mainwnd/GuardedBackend.h"
#include "mainwnd/ICoordButtonClickListener.h"
#include "mainwnd/KeyboardWorker.h"
#include "mainwnd/WindowSnapshot.h"
#include "mainwnd/WindowSizeFile.h"
#include "protocol/IKeyPicture.h"
#include "protocol/ILightingControls.h"
#include "protocol/IUserPrompt.h"
#include "protocol/KeyboardState.h"
#include "ui/CheckGroup.h"
#include "ui/NoticeKind.h"
#include "ui/UiHostWindow.h"

class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QSocketNotifier;
class QTimer;
class SequenceWaitDialog;
class KeyboardRecordFlows;
class ShellNotifyIcon;
class UiResources;
class WindowOnScreen;
class WriteAnnouncer;

// The program's main window, host of LAYOUT:XML_MAINWND. It owns the channel to the keyboard, and
// the keyboard worker that alone uses it: every keyboard command the widgets ask for is posted
// to the worker with a snapshot of what the window showed, and its results (marks, messages, the
// state: profile, slot tables, lighting records) come back to the window's thread. The window
// routes the widgets' events and menu commands to their handlers, follows the keyboard's presence
// ("Connected" / "Disconnected") and shows when the keyboard is being written.
//
// Start-up constructs it, calls Create (builds the layout) and OnInitDialog, and shows it; the
// keyboard is opened and read back once the window has painted.
class CMainDlg : public UiHostWindow,
                 public ICoordButtonClickListener,
                 private IKeyPicture,
                 private IUserPrompt,
                 private ILightingControls {
    Q_OBJECT
public:
    static constexpr int kTrayIconId = 110;
    static constexpr int kVersionTextId = 65543;
    static constexpr int kMoreButtonId = 65537;
    // The pauses of a read-back, and of one macro slot written with its read-back (28 chunks of 8,
    // 20, the read-back): a command's expected length, for the progress shown.
    static constexpr uint32_t kReadBackPausesMs = 100;
    static constexpr uint32_t kMacroSlotPausesMs = 28 * 8 + 20 + kReadBackPausesMs;

    CMainDlg(const UiResources& resources, HidBackend& backend, DeviceGate& gate, Pacer& pacer);
    ~CMainDlg() override;

    // Looks up the widgets and wires their events; the keyboard is opened and read back after the
    // first paint (at the latest shortly after this, for a window that is not shown).
    // false when the layout lacks a widget the window cannot work without (`missing` names them);
    // the window must then not be shown.
    bool OnInitDialog(QString* missing = nullptr);
    // Before OnInitDialog: the fit measured at an earlier start (WindowSizeFile). When it is of
    // this version and language, the window is drawn at it first and the colour rows and zones of
    // the lighting panel are made right after the first paint (at once if the mode shown needs
    // them); the window then measures itself and corrects what changed.
    void RememberFitFrom(const std::string& path);
    // One device-change message: presence test, reopen, and the outcome shown, between commands.
    void OnDeviceChange();
    // A menu command (ids 1 update, 6 exit); a non-zero notification code is ignored.
    void OnCommand(int notifyCode, int id);
    void SetConnectionText(bool connected);
    // A tray balloon (translated); without a tray, a notice inside the window.
    void ShowBalloon(const char* text);
    // A second copy of the program asks for the window.
    void BringToFront();
    // The size and place the user left the window at (WindowSizeFile), where they still apply
    // (WindowPlacement); without them (or with no path), the window's natural size centred on the
    // primary screen, within its free area.
    void RestorePlacement(const std::string& path);
    // Saves the size, the place and the fit measured at this start (when it was measured).
    bool SavePlacement(const std::string& path) const;

    int32_t OnCoordButtonClick(int32_t keyId, QString name, ClickAction action, uint32_t keyFlags, int32_t x,
                               int32_t y) override;

    // Chrome.
    void ShowMoreMenu();
    void SwitchLanguage(bool chinese);
    // The program's version, licence and where to report problems.
    void ShowAbout();
    void RunUpdater();
    void OpenMakerSite();
    // Ends the window (no question); the message loop ends with it. While a slot image is being
    // written the window first finishes that slot (a half-written image corrupts it) and then
    // ends; a second call ends at once.
    void DestroyWindow();

    // Keyboard flows, as the buttons and selectors run them: each is posted to the worker.
    void SwitchProfile();
    void ReadBack();
    void UpdateLightingView(int direction);
    void SendLighting();
    void RestoreFactorySettings();

    // Seams for tests: what opens web addresses, and where the updater is.
    void SetUrlOpener(std::function<void(const QString&)> opener) { urlOpener_ = std::move(opener); }
    void SetUpdaterPath(QString path) { updaterPath_ = std::move(path); }
    // The connection text while the keyboard is open ("Connected", or the demo's own words).
    void SetConnectedText(const char* source) { connectedText_ = source; }
    // Watches a descriptor that becomes readable on device changes; `drain` takes the pending
    // events and says how many there were. A burst is answered with one reopen.
    void WatchDeviceChanges(int fd, std::function<int()> drain);

    ShellNotifyIcon* trayIcon() const;
    // Null until the keyboard could not be opened once.
    DeviceAccessBanner* accessBanner() const { return accessBanner_; }
    // Why the last open failed, as the keyboard's worker last handed it to the window.
    OpenError lastOpenError() const { return lastOpenError_; }

    // Posts keyboard work that the window's flows do not cover; `pausesMs` is the sum of its
    // pauses (for the progress shown).
    void RunOnKeyboard(KeyboardWorker::Command command, uint32_t pausesMs);
    // From a command on the keyboard's worker: runs call on the window's thread, after everything
    // the command has handed over so far.
    void RunInWindow(std::function<void()> call) { worker_->ToWindow(std::move(call)); }
    // Nothing queued or running for the keyboard (the initial read-back included).
    bool IsKeyboardIdle() const;
    // Handles the window's events until the keyboard is idle (the updater, tests, screenshots).
    void WaitForKeyboard();

    // Before OnInitDialog: keep the keyboard record in path (read now; "" keeps it in memory
    // only, the default) for the keyboard with that serial number.
    void UseRecord(const std::string& path, const std::string& serial = {});
    KeyboardRecordFlows& record() { return *record_; }

signals:
    // The window is gone; the message loop should end.
    void windowDestroyed();
    // The user asked to try the emulated keyboard: start-up hands over to `kbdconf --demo`.
    void demoRequested();

protected:
    bool OnEvent(UiEvent& event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The banner, made the first time the keyboard is not open.
    DeviceAccessBanner* AccessBannerMade();
    friend class KeyboardRecordFlows;
    // IKeyPicture
    void UncheckAllKeys() override;
    void CheckKey(uint8_t code) override;
    // IUserPrompt
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskOkCancel(const std::string& text, const std::string& caption) override;
    // The same for a question whose OK loses something (replacing a file): Return answers Cancel.
    bool AskOkCancelDefaultCancel(const std::string& text, const std::string& caption);
    // ILightingControls
    LightingControlValues Values() const override;
    void SetValues(const LightingControlValues& values) override;
    void ShowPanels(const LightingPanels& panels) override;

    bool HandleNamedCommand(const QString& name);
    // The notice of a profile switch that went well.
    std::function<QString()> ProfileWritten() const;
    // The smallest size that holds every lighting mode, and the lighting panel's height over
    // all of them; the panels of the mode shown are shown again afterwards.
    WindowSizeFile::Fit MeasureFit();
    // The window is as large as the largest mode needs, so that choosing a mode never changes its
    // size; the lighting panel keeps its height, so that the picture above it never moves.
    void ApplyFit(const WindowSizeFile::Fit& fit);
    // The deferred colour rows and zones of the lighting panel: made, their groups built and set
    // to the values shown. false when they could not be loaded (said once in the window).
    bool LoadColourPanels();
    // After the first paint: the deferred panels, then the measured fit.
    void CompleteLightingPanels();
    // Saves a fit that differs from the remembered one beside the stored size.
    void KeepFit();
    void SetPanelShown(QWidget* panel, bool shown);
    // Check marks on the current language and profile in a menu.
    void MarkChoices(QMenu* menu) const;
    static bool IsLightingCommandId(int id);

public:
    // A passing notice inside the window (already translated), in the style and with the sign of
    // its kind.
    void ShowNotice(const QString& text, NoticeKind kind = NoticeKind::Information);

    // What the selectors and lighting controls show now.
    WindowSnapshot View() const;
    void Post(KeyboardWorker::Command command, uint32_t pausesMs, std::optional<int> coalesceKey = {});
    // A write the user asked for: its end is told once in the notice (WriteAnnouncer); done says
    // what the notice says when it went well.
    void PostAnnounced(KeyboardWorker::Command command, uint32_t pausesMs, std::function<QString()> done,
                       std::optional<int> coalesceKey = {});
    void PostLightingChange();
    // The first keyboard command: open, select the profile, read back.
    void StartKeyboard();
    // On the worker: opens the channel; the window shows the outcome.
    void OpenKeyboard(ProtocolContext& ctx);
    // The keyboard just opened: its record, and which one it is when several are plugged in.
    void KeyboardInUse(const HidInterfaceInfo& in, int count);
    void OnKeyboardState(const KeyboardState& state);
    void ShowDeviceChangeOutcome(DeviceChangeOutcome outcome);
    // Follows the running command: "writing" from 150 ms on, progress after a second.
    void UpdateBusy();
    void FinishDestroy();

    // The channel's transfers pass here, so that an ended command sends nothing more.
    GuardedBackend channel_;

public:
    // The window's fields. The keyboard state (m_profileIndex, m_macroKeyCodes, m_remapKeyCodes,
    // m_lightingModes) lives in m_state: the worker's copy as of its last command.
    HidDevice m_device;
    SelectedKeySet m_selectedKeys;
    KeyboardState m_state;
    QPointer<CoordButtonImage> m_keyboardImage;
    QPointer<QSlider> m_speedSlider;
    QPointer<QSlider> m_brightnessSlider;
    CheckGroup m_directionGroup;
    CheckGroup m_colorGroup1;
    CheckGroup m_colorGroup2;
    std::array<CheckGroup, 6> m_userAreaGroups;
    QPointer<QWidget> m_speedPanel;
    QPointer<QWidget> m_brightnessPanel;
    QPointer<QWidget> m_directionPanel;
    QPointer<QWidget> m_colorPanel;
    QPointer<QWidget> m_colorPanelBlack;
    QPointer<QWidget> m_userAreaPanel;
    QPointer<QComboBox> m_ledModeCombo;
    QPointer<QComboBox> m_profileCombo;

private:
    const UiResources& resources_;
    ComboSelector profileSelector_;
    ComboSelector ledModeSelector_;
    DeviceChangeHandler deviceChange_;  // used on the worker only
    std::function<void(const QString&)> urlOpener_;
    QString updaterPath_;
    QPointer<QSocketNotifier> deviceNotifier_;
    std::function<int()> drainDeviceEvents_;
    QPointer<QLabel> notice_;
    const char* connectedText_ = "Connected";
    QPointer<DeviceAccessBanner> accessBanner_;
    // Why the last open failed, as the worker last saw it.
    OpenError lastOpenError_ = OpenError::None;
    bool destroyed_ = false;
    std::unique_ptr<KeyboardRecordFlows> record_;
    QString recordProblem_;
    // The lighting values last shown, for the controls that are not made yet.
    LightingControlValues shownValues_;
    bool coloursLoaded_ = false;
    bool coloursPending_ = false;
    std::optional<WindowSizeFile::Fit> rememberedFit_;
    std::optional<WindowSizeFile::Fit> fit_;
    std::string fitPath_;
    WindowOnScreen* onScreen_ = nullptr;
    bool closing_ = false;
    bool connected_ = false;
    bool keyboardStarted_ = false;
    bool busyShown_ = false;
    bool tablesKnown_ = true;
    QTimer* busyTimer_ = nullptr;
    WriteAnnouncer* announcer_ = nullptr;  // tells the end of the writes the user asked for
    std::unique_ptr<SequenceWaitDialog> sequenceWait_;
    std::unique_ptr<KeyboardWorker> worker_;  // last: its thread ends before anything else goes
};
