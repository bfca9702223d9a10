#pragma once
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <string>
#include <vector>

#include "base/DeviceIdentity.h"
#include "device/DeviceAccess.h"

class QLabel;
class QPushButton;
class QProcess;

// While no keyboard is open, says so where the user acts: a card over the keyboard picture with
// the reason and the fix, and a line over the lighting panel, so that a change made meanwhile is
// not mistaken for one the keyboard received. Offers "Grant access" when the keyboard is plugged
// in but this user may not open it, and retries such refused opens for a few seconds after a
// hotplug (udev grants access shortly after the kernel announces the node). With no keyboard at
// all it offers the emulated keyboard, so that the program can be tried without one.
class DeviceAccessBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRetryIntervalMs = 250;
    static constexpr int kRetryWindowMs = 3000;

    // picture: the widget the card lies over; lighting: the panel that gets the line (may be null).
    DeviceAccessBanner(QWidget* picture, QWidget* lighting, const DeviceIdentity& identity);
    ~DeviceAccessBanner() override;

    // The channel's state after an open; hides everything once connected.
    void Update(bool connected, OpenError error);
    // After a device change whose open failed: true when it is worth another try a moment later
    // (a refused open, within a few seconds of the first); reopenRequested follows then.
    bool RetryLater(OpenError error);
    // Runs the one pkexec prompt that installs the rule; reopenRequested follows on success.
    void GrantAccess();

    DeviceAccess access() const { return access_; }
    QString title() const;
    QString detail() const;
    QString commands() const;
    bool grantOffered() const;
    bool demoOffered() const;

    // Seams for tests: where udev rules are looked for, and the helper pkexec runs.
    void SetRuleFolders(std::vector<std::string> folders) { ruleFolders_ = std::move(folders); }
    void SetGrantHelper(QString path) { helper_ = std::move(path); }

signals:
    void reopenRequested();
    // "Try the emulated keyboard": the window hands over to `kbdconf --demo`.
    void demoRequested();
    void grantFinished(GrantResult result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnGrantFinished(GrantResult result, const QString& why);
    void ShowTexts();
    void Place();

    QPointer<QWidget> picture_;
    QPointer<QWidget> lighting_;
    DeviceIdentity identity_;
    std::vector<std::string> ruleFolders_;
    QString helper_;
    DeviceAccess access_ = DeviceAccess::Open;
    OpenError lastError_ = OpenError::None;
    QLabel* title_;
    QLabel* detail_;
    QLabel* commands_;
    QPushButton* grant_;
    QPushButton* demo_;
    QPointer<QLabel> lightingLine_;
    QPointer<QProcess> process_;
    QElapsedTimer retrySince_;
    // What the last grant said, shown until the state changes.
    const char* outcome_ = nullptr;
    QString outcomeArg_;
    bool granted_ = false;
    bool showCommands_ = false;
};
