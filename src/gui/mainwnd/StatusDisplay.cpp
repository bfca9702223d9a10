#include "mainwnd/StatusDisplay.h"

#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <chrono>

#include "mainwnd/SequenceWaitDialog.h"
#include "toolkit/UiHostWindow.h"
#include "toolkit/UiLanguage.h"

namespace {

constexpr int kNoticeMs = 4000;
// From here on the window says the keyboard is being written; from a second on, how far.
constexpr std::chrono::milliseconds kBusyShownAfter{150};
constexpr std::chrono::milliseconds kProgressShownAfter{1000};

}  // namespace

StatusDisplay::StatusDisplay(UiHostWindow& window, std::function<void()> cancelWaiting)
    : window_(window),
      sequenceWait_(std::make_unique<SequenceWaitDialog>(&window, std::move(cancelWaiting))) {}

StatusDisplay::~StatusDisplay() = default;

QLabel* StatusDisplay::Pill() const {
    return qobject_cast<QLabel*>(window_.host().FindById(kVersionTextId, "text"));
}

void StatusDisplay::ShowConnection(bool connected) {
    QLabel* label = Pill();
    if (!label) return;
    // While the keyboard is being written the pill says so; the connection shows again after.
    if (!busyShown_) UiLanguage::SetText(label, connected ? connectedText_ : "Disconnected");
    // The status pill's colours follow the text.
    for (QWidget* w :
         {static_cast<QWidget*>(label), window_.host().FindByName("status_dot", "window")}) {
        if (!w) continue;
        w->setProperty("online", connected);
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

void StatusDisplay::ShowNotice(const QString& text, NoticeKind kind) {
    if (!notice_) {
        notice_ = new QLabel(&window_);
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
    notice_->move((window_.width() - notice_->width()) / 2, 56);
    notice_->raise();
    // Shown anew, so that a screen reader hears each notice (see AccessibleNotice).
    notice_->hide();
    notice_->show();
    QTimer::singleShot(kNoticeMs, notice_, [n = notice_] {
        if (n) n->hide();
    });
}

void StatusDisplay::ShowBusy() {
    if (busyShown_) return;
    busyShown_ = true;
    window_.setCursor(Qt::BusyCursor);
}

void StatusDisplay::ShowProgress(const std::optional<KeyboardWorker::Progress>& progress) {
    QLabel* label = Pill();
    if (progress && progress->waitingForOther) {
        if (progress->running >= kBusyShownAfter) {
            ShowBusy();
            sequenceWait_->Show(progress->holder);
            if (label) UiLanguage::SetText(label, "Another program is writing to the keyboard");
        }
        return;
    }
    sequenceWait_->Hide();
    if (!progress || progress->running < kBusyShownAfter) return;
    ShowBusy();
    if (!label) return;
    if (progress->running >= kProgressShownAfter)
        label->setText(UiLanguage::Tr("Writing to the keyboard %1%").arg(progress->percent));
    else
        UiLanguage::SetText(label, "Writing to the keyboard");
}

bool StatusDisplay::EndBusy() {
    if (!busyShown_) return false;
    busyShown_ = false;
    window_.unsetCursor();
    return true;
}
