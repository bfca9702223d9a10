#pragma once
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "assign/SelectedKey.h"
#include "device/DeviceChangeHandler.h"
#include "device/HidDevice.h"
#include "mainwnd/AssignKeyFlow.h"
#include "mainwnd/ChromeCommands.h"
#include "mainwnd/ComboSelector.h"
#include "mainwnd/DeviceAccessBanner.h"
#include "mainwnd/IFlowWindow.h"
#include "mainwnd/LightingPanel.h"
#include "mainwnd/StatusDisplay.h"
#include "mainwnd/WindowFit.h"
#include "picture/CoordButtonImage.h"
#include "picture/ICoordButtonClickListener.h"
#include "protocol/IKeyPicture.h"
#include "protocol/IUserPrompt.h"
#include "protocol/KeyboardState.h"
#include "toolkit/NoticeKind.h"
#include "toolkit/UiHostWindow.h"
#include "worker/GuardedBackend.h"
#include "worker/KeyboardWorker.h"
#include "worker/WindowSnapshot.h"

class QComboBox;
class QSocketNotifier;
class QTimer;
class KeyboardRecordFlows;
class ShellNotifyIcon;
class UiResources;
class WriteAnnouncer;

// The program's main window, host of LAYOUT:XML_MAINWND. It owns the channel to the keyboard, and
// the keyboard worker that alone uses it: every keyboard command the widgets ask for is posted
// to the worker with a snapshot of what the window showed, and its results (marks, messages, the
// state: profile, slot tables, lighting records) come back to the window's thread. The window
// wires its parts together: the lighting panel (LightingPanel), its size and place (WindowFit),
// what it says of itself (StatusDisplay), the chrome (ChromeCommands), a key's assignment
// (AssignKeyFlow) and the keyboard record (KeyboardRecordFlows); it follows the keyboard's
// presence ("Connected" / "Disconnected").
//
// Start-up constructs it, calls Create (builds the layout) and OnInitDialog, and shows it; the
// keyboard is opened and read back once the window has painted.
class CMainDlg : public UiHostWindow,
                 public ICoordButtonClickListener,
                 private IKeyPicture,
                 private IUserPrompt,
                 private IFlowWindow {
    Q_OBJECT
public:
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
    void RememberFitFrom(const std::string& path) { fit_.RememberFrom(path); }
    // One device-change message: presence test, reopen, and the outcome shown, between commands.
    void OnDeviceChange();
    // A menu command (ids 1 update, 6 exit); a non-zero notification code is ignored.
    void OnCommand(int notifyCode, int id);
    void SetConnectionText(bool connected);
    // A tray balloon (translated); without a tray, a notice inside the window.
    void ShowBalloon(const char* text);
    // A second copy of the program asks for the window.
    void BringToFront() { chrome_.BringToFront(); }
    // The size and place the user left the window at (WindowSizeFile), where they still apply
    // (WindowPlacement); without them (or with no path), the window's natural size centred on the
    // primary screen, within its free area.
    void RestorePlacement(const std::string& path) { fit_.Place(path); }
    // Saves the size, the place and the fit measured at this start (when it was measured).
    bool SavePlacement(const std::string& path) const { return fit_.Save(path); }

    int32_t OnCoordButtonClick(int32_t keyId, QString name, ClickAction action, uint32_t keyFlags,
                               int32_t x, int32_t y) override;

    // Chrome.
    void ShowMoreMenu() { chrome_.ShowMoreMenu(); }
    void SwitchLanguage(bool chinese) { chrome_.SwitchLanguage(chinese); }
    void ShowAbout() { chrome_.ShowAbout(); }
    void RunUpdater();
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
    void SetUrlOpener(std::function<void(const QString&)> opener) {
        chrome_.SetUrlOpener(std::move(opener));
    }
    void SetUpdaterPath(QString path) { chrome_.SetUpdaterPath(std::move(path)); }
    // The connection text while the keyboard is open ("Connected", or the demo's own words).
    void SetConnectedText(const char* source) { status_.SetConnectedText(source); }
    // Watches a descriptor that becomes readable on device changes; `drain` takes the pending
    // events and says how many there were. A burst is answered with one reopen.
    void WatchDeviceChanges(int fd, std::function<int()> drain);

    ShellNotifyIcon* trayIcon() const { return chrome_.trayIcon(); }
    // Null until the keyboard could not be opened once.
    DeviceAccessBanner* accessBanner() const { return accessBanner_; }
    // Why the last open failed, as the keyboard's worker last handed it to the window.
    OpenError lastOpenError() const { return lastOpenError_; }

    // The window's parts and widgets, as start-up and tests reach them.
    const LightingPanel& lighting() const { return lighting_; }
    const AssignKeyFlow& assignKey() const { return assignKey_; }
    CoordButtonImage* keyboardImage() const { return keyboardImage_; }
    QComboBox* profileCombo() const { return profileCombo_; }
    QComboBox* ledModeCombo() const { return ledModeCombo_; }
    // The keyboard's state (profile, slot tables, lighting records): the worker's copy as of its
    // last command.
    const KeyboardState& state() const { return state_; }

    // Posts keyboard work that the window's flows do not cover; `pausesMs` is the sum of its
    // pauses (for the progress shown).
    void RunOnKeyboard(KeyboardWorker::Command command, uint32_t pausesMs) override;
    // From a command on the keyboard's worker: runs call on the window's thread, after everything
    // the command has handed over so far.
    void RunInWindow(std::function<void()> call) override { worker_->ToWindow(std::move(call)); }
    // The first keyboard command: open, select the profile, read back (after the first paint).
    void StartKeyboard();
    // Nothing queued or running for the keyboard (the initial read-back included).
    bool IsKeyboardIdle() const;
    // Handles the window's events until the keyboard is idle (the updater, tests, screenshots).
    void WaitForKeyboard();
    // A passing notice inside the window (already translated), in the style and with the sign of
    // its kind.
    void ShowNotice(const QString& text, NoticeKind kind = NoticeKind::Information) override {
        status_.ShowNotice(text, kind);
    }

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
    // IKeyPicture
    void UncheckAllKeys() override;
    void CheckKey(uint8_t code) override;
    // IUserPrompt
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskOkCancel(const std::string& text, const std::string& caption) override;
    // IFlowWindow
    bool AskOkCancelDefaultCancel(const std::string& text, const std::string& caption) override;
    void RunAnnounced(KeyboardWorker::Command command, uint32_t pausesMs,
                      std::function<QString()> done) override {
        PostAnnounced(std::move(command), pausesMs, std::move(done));
    }
    QWidget* DialogParent() override { return this; }
    IUserPrompt& Prompt() override { return *this; }
    KeyboardState& State() override { return state_; }
    CoordButtonImage* Picture() const override { return keyboardImage_; }

    bool HandleNamedCommand(const QString& name);
    // The notice of a profile switch that went well.
    std::function<QString()> ProfileWritten() const;
    static bool IsLightingCommandId(int id);
    // After the first paint: the deferred lighting panels, then the measured fit.
    void CompleteLightingPanels();

    // What the selectors and lighting controls show now.
    WindowSnapshot View() const;
    void Post(KeyboardWorker::Command command, uint32_t pausesMs,
              std::optional<int> coalesceKey = {});
    // A write the user asked for: its end is told once in the notice (WriteAnnouncer); done says
    // what the notice says when it went well.
    void PostAnnounced(KeyboardWorker::Command command, uint32_t pausesMs,
                       std::function<QString()> done, std::optional<int> coalesceKey = {});
    void PostLightingChange();
    // On the worker: opens the channel; the window shows the outcome.
    void OpenKeyboard(ProtocolContext& ctx);
    // The keyboard just opened: its record, and which one it is when several are plugged in.
    void KeyboardInUse(const HidInterfaceInfo& in, int count);
    void OnKeyboardState(const KeyboardState& state);
    void ShowDeviceChangeOutcome(DeviceChangeOutcome outcome);
    // Follows the running command (StatusDisplay) and ends a closing window once it is done.
    void UpdateBusy();
    void FinishDestroy();

    // The channel's transfers pass here, so that an ended command sends nothing more.
    GuardedBackend channel_;
    HidDevice device_;
    KeyboardState state_;
    QPointer<CoordButtonImage> keyboardImage_;
    QPointer<QComboBox> ledModeCombo_;
    QPointer<QComboBox> profileCombo_;

    const UiResources& resources_;
    ComboSelector profileSelector_;
    ComboSelector ledModeSelector_;
    DeviceChangeHandler deviceChange_;  // used on the worker only
    QPointer<QSocketNotifier> deviceNotifier_;
    std::function<int()> drainDeviceEvents_;
    QPointer<DeviceAccessBanner> accessBanner_;
    // Why the last open failed, as the worker last saw it.
    OpenError lastOpenError_ = OpenError::None;
    bool destroyed_ = false;
    LightingPanel lighting_;
    WindowFit fit_;
    StatusDisplay status_;
    ChromeCommands chrome_;
    std::unique_ptr<KeyboardRecordFlows> record_;
    AssignKeyFlow assignKey_;
    QString recordProblem_;
    bool closing_ = false;
    bool connected_ = false;
    bool keyboardStarted_ = false;
    bool tablesKnown_ = true;
    QTimer* busyTimer_ = nullptr;
    WriteAnnouncer* announcer_ = nullptr;     // tells the end of the writes the user asked for
    std::unique_ptr<KeyboardWorker> worker_;  // last: its thread ends before anything else goes
};
