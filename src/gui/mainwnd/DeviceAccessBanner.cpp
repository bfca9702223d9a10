/*
 * Builds the card shown over the keyboard picture and the line shown over the lighting panel while
 * no keyboard is open. Update classifies the channel state together with the installed udev rule
 * into access_, clears an old grant outcome when that state changes, and ShowTexts redraws every
 * text and button from access_, outcome_ and showCommands_. GrantAccess runs the helper through
 * pkexec without blocking, and OnGrantFinished records the outcome and asks for a reopen on
 * success. RetryLater schedules reopens after refused opens for a few seconds. The event filters
 * on the picture and the lighting panel call Place, which keeps both widgets positioned as those
 * widgets move or resize.
 */
#include "mainwnd/DeviceAccessBanner.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/AppPaths.h"
#include "platform/ApplicationFolder.h"
#include "toolkit/UiLanguage.h"

namespace {

// Where the first row of keys starts below the picture's top edge.
constexpr int kKeysTop = 44;

// The helper beside the program (portable) or in the install tree's libexec folder.
QString DefaultGrantHelper() {
    const QString exe = QString::fromStdString(ApplicationFolder());
    const QString helper = IsPortableMode() ? exe + "/kbdconf-grant-access"
                                            : exe + "/../libexec/kbdconf/kbdconf-grant-access";
    // The password prompt names the program: without "..".
    const QString canonical = QFileInfo(helper).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist, so a missing helper keeps its
    // unresolved path, ".." included.
    return canonical.isEmpty() ? helper : canonical;
}

// Returns untranslated source text; title() passes it through UiLanguage::Tr. RuleMissing and
// RuleDifferent share one title, and Open gives an empty string because the card is hidden then.
const char* TitleOf(DeviceAccess access) {
    switch (access) {
        case DeviceAccess::NoKeyboard: return "No keyboard found";
        case DeviceAccess::RuleMissing:
        case DeviceAccess::RuleDifferent: return "The keyboard cannot be opened";
        case DeviceAccess::RuleNotApplied: return "The keyboard cannot be opened yet";
        case DeviceAccess::Busy: return "The keyboard is in use";
        case DeviceAccess::Failed: return "The keyboard could not be opened";
        case DeviceAccess::Open: break;
    }
    return "";
}

// Same scheme as TitleOf: untranslated text per state, empty for Open.
const char* DetailOf(DeviceAccess access) {
    switch (access) {
        case DeviceAccess::NoKeyboard:
            return "Plug in the keyboard. Until it is connected, assignments and lighting changes "
                   "do not reach it.";
        case DeviceAccess::RuleMissing:
            return "It is plugged in, but this user may not open it: its access rule is not "
                   "installed on this computer.";
        case DeviceAccess::RuleDifferent:
            return "It is plugged in, but this user may not open it: the installed "
                   "70-kbdconf.rules is not "
                   "kbdconf's own rule for this keyboard. Grant access replaces it.";
        case DeviceAccess::RuleNotApplied:
            return "Its access rule is installed but has not been applied to the plugged-in "
                   "keyboard yet. Grant "
                   "access applies it; replugging the keyboard does too.";
        case DeviceAccess::Busy:
            return "Another program holds the keyboard. Close that program, then replug the "
                   "keyboard.";
        case DeviceAccess::Failed:
            return "Replug the keyboard. Started with --verbose, kbdconf says why on standard "
                   "error.";
        case DeviceAccess::Open: break;
    }
    return "";
}

}  // namespace

// The card's parent is the picture's parent, so it is a sibling that lies over the picture; with
// no picture it has no parent. The rule folders and the helper path are resolved once here.
DeviceAccessBanner::DeviceAccessBanner(QWidget* picture, QWidget* lighting,
                                       const DeviceIdentity& identity)
    : QFrame(picture ? picture->parentWidget() : nullptr),
      picture_(picture),
      lighting_(lighting),
      identity_(identity),
      ruleFolders_(UdevRuleFolders()),
      helper_(DefaultGrantHelper()) {
    setObjectName("device_access_banner");
    setProperty("role", "banner");
    title_ = new QLabel(this);
    title_->setProperty("role", "banner_title");
    detail_ = new QLabel(this);
    detail_->setWordWrap(true);
    commands_ = new QLabel(this);
    commands_->setProperty("role", "banner_commands");
    // Selectable text lets the user copy the commands into a terminal.
    commands_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    commands_->setWordWrap(true);
    // The commands label stays hidden until commands() returns text.
    commands_->hide();
    grant_ = new QPushButton(this);
    grant_->setObjectName("btn_grant_access");
    grant_->setCursor(Qt::PointingHandCursor);
    connect(grant_, &QPushButton::clicked, this, &DeviceAccessBanner::GrantAccess);

    demo_ = new QPushButton(this);
    demo_->setObjectName("btn_try_demo");
    demo_->setCursor(Qt::PointingHandCursor);
    connect(demo_, &QPushButton::clicked, this, &DeviceAccessBanner::demoRequested);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(title_);
    text->addWidget(detail_);
    text->addWidget(commands_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    row->addLayout(text, 1);
    row->addWidget(grant_, 0, Qt::AlignVCenter);
    row->addWidget(demo_, 0, Qt::AlignVCenter);

    // The line is a child of the lighting panel's parent so it can float above the panel. Being
    // transparent to the mouse, it lets clicks reach the panel underneath.
    if (lighting_ && lighting_->parentWidget()) {
        lightingLine_ = new QLabel(lighting_->parentWidget());
        lightingLine_->setProperty("role", "banner_line");
        lightingLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
        lightingLine_->hide();
        // Resizes, moves and shows of the panel and the picture reach eventFilter, which places
        // both widgets again.
        lighting_->installEventFilter(this);
    }
    if (picture_) {
        picture_->installEventFilter(this);
        // Made after the window, the banner would join the end of the Tab order, behind the
        // footer; it lies over the picture, so its stops follow the picture's.
        QWidget::setTabOrder(picture_, commands_);
        QWidget::setTabOrder(commands_, grant_);
        QWidget::setTabOrder(grant_, demo_);
    }
    // The card starts hidden, since access_ starts as Open; the first Update decides what is
    // shown.
    hide();
}

// The process is disconnected before it is killed, so its finished handler cannot call
// OnGrantFinished on a banner being destroyed. The wait is limited to 1000 ms.
DeviceAccessBanner::~DeviceAccessBanner() {
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void DeviceAccessBanner::Update(bool connected, OpenError error) {
    // The state combines the connection, the open error and the rule found for this keyboard in
    // ruleFolders_.
    const DeviceAccess access =
        DeviceAccessOf(connected, error, FindUdevRule(identity_, ruleFolders_));
    // A change of state or error drops the grant outcome and the commands, unless a grant
    // succeeded and the new state still offers granting. Reaching Open ends the granted state.
    if (access != access_ || error != lastError_) {
        if (!(granted_ && CanGrantAccess(access))) {
            outcome_ = nullptr;
            showCommands_ = false;
        }
        if (access == DeviceAccess::Open) granted_ = false;
    }
    access_ = access;
    lastError_ = error;
    // The retry clock survives only refused (NoPermission) opens.
    if (error != OpenError::NoPermission) retrySince_.invalidate();
    ShowTexts();
}

// The first refusal starts the clock. Each call before kRetryWindowMs (3000 ms) have passed
// schedules reopenRequested after kRetryIntervalMs (250 ms) and returns true. Once 3000 ms are
// reached, the clock resets and the answer is false, so immediate failures get at most about 3000
// / 250 = 12 retries.
bool DeviceAccessBanner::RetryLater(OpenError error) {
    if (error != OpenError::NoPermission) {
        retrySince_.invalidate();
        return false;
    }
    if (!retrySince_.isValid()) retrySince_.start();
    if (retrySince_.elapsed() >= kRetryWindowMs) {
        retrySince_.invalidate();
        return false;
    }
    // Because the timer's context is this, the timer cannot fire after the banner is destroyed.
    QTimer::singleShot(kRetryIntervalMs, this, [this] { emit reopenRequested(); });
    return true;
}

void DeviceAccessBanner::GrantAccess() {
    // process_ is non-null exactly while a prompt runs, so further clicks are ignored.
    if (process_) return;  // one prompt at a time
    const QString pkexec = QStandardPaths::findExecutable("pkexec");
    // Without pkexec the result is NoPkexec, which shows the terminal commands instead of a
    // prompt.
    if (pkexec.isEmpty()) {
        OnGrantFinished(GrantResult::NoPkexec, {});
        return;
    }
    const std::vector<std::string> command = GrantAccessCommand(helper_.toStdString(), identity_);
    QStringList args;
    // Element 0 of the command is left out; the program started is the pkexec found on the PATH.
    for (size_t i = 1; i < command.size(); ++i) args << QString::fromStdString(command[i]);
    process_ = new QProcess(this);
    // Merged channels let one readAll collect both output streams.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Of the trimmed output only the last line is kept as the reason. With no output at all,
        // the exit code's number stands in as the reason.
        const QString output =
            QString::fromLocal8Bit(process_->readAll()).trimmed().section('\n', -1);
        process_->deleteLater();
        process_ = nullptr;
        // An abnormal exit, such as a crash, is passed to GrantResultOf as exit code 1.
        const GrantResult result = GrantResultOf(true, status == QProcess::NormalExit ? code : 1);
        OnGrantFinished(result, output.isEmpty() ? QString::number(code) : output);
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // Only a failure to start is handled here; any other error is left to the finished
        // handler.
        if (e != QProcess::FailedToStart) return;
        process_->deleteLater();
        process_ = nullptr;
        OnGrantFinished(GrantResult::NoPkexec, {});
    });
    // The button stays disabled until OnGrantFinished enables it again.
    grant_->setEnabled(false);
    // The waiting text replaces the detail line and is shown before the process starts, so it is
    // visible when the prompt appears.
    outcome_ = "Waiting for the password prompt...";
    ShowTexts();
    process_->start(pkexec, args);
}

void DeviceAccessBanner::OnGrantFinished(GrantResult result, const QString& why) {
    grant_->setEnabled(true);
    outcomeArg_ = why;
    // Every result except Granted shows the manual commands.
    showCommands_ = result != GrantResult::Granted;
    switch (result) {
        case GrantResult::Granted:
            granted_ = true;
            outcome_ = "Access granted. Opening the keyboard...";
            // udev applies the rule a moment after the trigger: refused opens are retried.
            retrySince_.invalidate();
            break;
        case GrantResult::NoPkexec:
            outcome_ =
                "pkexec is not available to ask for the password. Run these commands in a "
                "terminal, then "
                "replug the keyboard or wait a moment:";
            break;
        case GrantResult::Cancelled:
            outcome_ =
                "Access was not granted. You can also run these commands in a terminal; replugging "
                "the "
                "keyboard afterwards works too:";
            break;
        case GrantResult::Failed:
            // The %1 in this text is filled with outcomeArg_ by detail().
            outcome_ =
                "Granting access failed (%1). Run these commands in a terminal; replugging the "
                "keyboard "
                "afterwards works too:";
            break;
    }
    ShowTexts();
    emit grantFinished(result);
    // grantFinished is emitted before reopenRequested, so its listeners run before the reopen is
    // asked for.
    if (result == GrantResult::Granted) emit reopenRequested();
}

QString DeviceAccessBanner::title() const { return UiLanguage::Tr(TitleOf(access_)); }

QString DeviceAccessBanner::detail() const {
    // A granted state with no keyboard overrides both the outcome and the state's own detail.
    if (granted_ && access_ == DeviceAccess::NoKeyboard)
        return UiLanguage::Tr("Access was granted, but the keyboard is gone. Plug it in again.");
    if (outcome_) {
        const QString text = UiLanguage::Tr(outcome_);
        // Only a translated text that still contains %1 gets outcomeArg_; every other outcome is
        // shown as it is.
        return text.contains("%1") ? text.arg(outcomeArg_) : text;
    }
    return UiLanguage::Tr(DetailOf(access_));
}

QString DeviceAccessBanner::commands() const {
    if (!showCommands_) return {};
    // An installed kbdconf is on the PATH; a portable one is named by its place.
    const std::string program = IsPortableMode() ? ApplicationFolder() + "/kbdconf" : "kbdconf";
    return QString::fromStdString(ManualGrantCommands(program)).trimmed();
}

bool DeviceAccessBanner::grantOffered() const { return CanGrantAccess(access_); }

bool DeviceAccessBanner::demoOffered() const { return access_ == DeviceAccess::NoKeyboard; }

void DeviceAccessBanner::ShowTexts() {
    // Visibility depends on access_ alone; in the Open state the texts are not refreshed.
    const bool open = access_ == DeviceAccess::Open;
    setVisible(!open);
    if (lightingLine_) {
        lightingLine_->setText(
            UiLanguage::Tr("Not connected: lighting changes do not reach the keyboard."));
        lightingLine_->setVisible(!open);
    }
    if (open) return;
    title_->setText(title());
    detail_->setText(detail());
    const QString cmds = commands();
    commands_->setText(cmds);
    commands_->setVisible(!cmds.isEmpty());
    grant_->setText(UiLanguage::Tr("Grant access"));
    grant_->setVisible(grantOffered());
    demo_->setText(UiLanguage::Tr("Try the emulated keyboard"));
    demo_->setVisible(demoOffered());
    // Place runs after the texts are set, because the card's height depends on how they wrap.
    Place();
}

void DeviceAccessBanner::Place() {
    // A hidden card is not placed; placing happens again on the next show.
    if (picture_ && !isHidden()) {
        // The buttons' style sheet widths count for the wrapped texts' height.
        ensurePolished();
        const QRect area = picture_->geometry();
        // For a picture 900 pixels wide the width is min(852, 760) = 760; for one 600 wide it is
        // 552.
        const int width = std::min(area.width() - 48, 760);
        setFixedWidth(width);
        // The wrapped texts need the height that goes with this width.
        setFixedHeight(layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                                     : sizeHint().height());
        // The row's estimate gives the texts the width of the whole card less the buttons' hints;
        // laid out, a wrapped text that got less takes another line: the card grows by it.
        layout()->activate();
        // short_ sums the extra height each visible wrapped label needs at its laid-out width.
        int short_ = 0;
        for (QLabel* text : {detail_, commands_})
            if (!text->isHidden())
                short_ += std::max(0, text->heightForWidth(text->width()) - text->height());
        if (short_ > 0) setFixedHeight(height() + short_);
        // Over the card's heading and the picture's frame, above the first row of keys, so that
        // every key stays reachable; only a taller card (the commands) reaches further down.
        const int bottom = area.y() + kKeysTop;
        // The card is centred horizontally, with its bottom edge at the keys' top. With area.y() =
        // 20 and a height of 50, bottom = 64 and y = 14. With a height of 120, y = max(4, -56) =
        // 4.
        move(area.x() + (area.width() - width) / 2, std::max(4, bottom - height()));
        raise();
    }
    if (lightingLine_ && lighting_ && !lightingLine_->isHidden()) {
        lightingLine_->adjustSize();
        const QRect area = lighting_->geometry();
        // The line sits 16 pixels in from the panel's right edge and 14 pixels below its top.
        lightingLine_->move(area.right() - lightingLine_->width() - 16, area.y() + 14);
        lightingLine_->raise();
    }
}

bool DeviceAccessBanner::eventFilter(QObject* watched, QEvent* event) {
    // The filter only re-places the widgets and returns the base class's answer, so the watched
    // widgets still receive their events.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::Show)
        Place();
    return QFrame::eventFilter(watched, event);
}

void DeviceAccessBanner::changeEvent(QEvent* event) {
    // title() and detail() translate on every call, so a language change only needs the texts set
    // again.
    if (event->type() == QEvent::LanguageChange) ShowTexts();
    QFrame::changeEvent(event);
}
