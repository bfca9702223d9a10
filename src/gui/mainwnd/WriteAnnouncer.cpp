/*
 * Turns the end of a keyboard write into one notice in the window. Announced wraps a command so
 * that its prompt is watched and, at its end, an End is sent to the window through toWindow. Ended
 * gathers the ends of close writes, keeping the later one in End's order, and restarts the settle
 * timer. TellWhenSettled waits until nothing is busy and no modal dialog is up, then shows a
 * single notice for the batch.
 */
#include "mainwnd/WriteAnnouncer.h"

#include <QApplication>
#include <QTimer>
#include <utility>

#include "toolkit/UiLanguage.h"

namespace {

// The protocol's side of a write: what it asks or warns about is shown as usual, and the write's
// end is then told by that box.
class WatchedPrompt : public IUserPrompt {
public:
    // Notes whether the protocol spoke to the user during the write, since its own box then tells
    // the end.
    explicit WatchedPrompt(IUserPrompt& inner) : inner_(inner) {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        asked_ = true;
        inner_.ShowMessage(text, caption);
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        asked_ = true;
        return inner_.AskOkCancel(text, caption);
    }
    bool asked() const { return asked_; }

private:
    IUserPrompt& inner_;
    bool asked_ = false;
};

// Checks in order: no device, then a prompt shown, then the tables. Example: opened, not asked,
// tables known before but not after gives Told, because the window has said it.
WriteAnnouncer::End EndOf(bool opened, bool asked, bool tablesKnownBefore, bool tablesKnownAfter) {
    using End = WriteAnnouncer::End;
    if (!opened) return End::NoKeyboard;
    if (asked) return End::Told;
    // A read-back that fails where the tables were known is said by the window itself.
    if (!tablesKnownAfter) return tablesKnownBefore ? End::Told : End::NotAnswered;
    return End::Done;
}

}  // namespace

WriteAnnouncer::WriteAnnouncer(QObject* parent, Window window)
    : QObject(parent), window_(std::move(window)), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &WriteAnnouncer::TellWhenSettled);
}

KeyboardWorker::Command WriteAnnouncer::Announced(KeyboardWorker::Command command,
                                                  std::function<QString()> done) {
    return [this, command = std::move(command), done = std::move(done)](ProtocolContext& ctx) {
        WatchedPrompt prompt(ctx.prompt);
        ProtocolContext watched{ctx.device,       ctx.pacer,    ctx.state,
                                ctx.picture,      prompt,       ctx.profileCombo,
                                ctx.ledModeCombo, ctx.lighting, ctx.observer};
        // Read before the command, which may change what is known of the tables.
        const bool opened = ctx.device.IsOpen();
        const bool tablesKnown = ctx.state.slotTablesKnown_;
        const auto tell = [this, done](End end) {
            window_.toWindow([this, end, done] { Ended(end, done); });
        };
        try {
            command(watched);
        } catch (...) {
            // Ended at a pause: the keyboard is gone (or the window closes, which tells nothing).
            tell(End::Stopped);
            // Rethrown, so the caller still sees the command fail.
            throw;
        }
        tell(EndOf(opened, prompt.asked(), tablesKnown, ctx.state.slotTablesKnown_));
    };
}

void WriteAnnouncer::Ended(End end, std::function<QString()> done) {
    // The first end after a notice starts the batch afresh; later ends only raise it.
    if (!pending_ || end >= worst_) worst_ = end;
    // A Done end's text wins; any other end only fills an empty place.
    if (end == End::Done || !done_) done_ = std::move(done);
    pending_ = true;
    // Restarted on every end, so the wait counts from the last one.
    settle_->start();
}

void WriteAnnouncer::TellWhenSettled() {
    if (!pending_) return;
    if (window_.closing && window_.closing()) {
        pending_ = false;
        dialogShown_ = false;
        done_ = nullptr;
        return;
    }
    // Retried after kSettleMs; a modal dialog seen in the meantime turns a Done into Told.
    if ((window_.busy && window_.busy()) || QApplication::activeModalWidget()) {
        // A dialog opened after the write (the offer after a factory reset, a summary) speaks of it.
        if (QApplication::activeModalWidget()) dialogShown_ = true;
        settle_->start();
        return;
    }
    pending_ = false;
    if (dialogShown_ && worst_ == End::Done) worst_ = End::Told;
    dialogShown_ = false;
    QString text;
    NoticeKind kind = NoticeKind::Warning;
    switch (worst_) {
        case End::Done:
            text = done_ ? done_() : QString();
            kind = NoticeKind::Success;
            break;
        // Told shows nothing, because a box or dialog has already spoken.
        case End::Told: break;
        case End::NotAnswered:
            text = UiLanguage::Tr("Not written: the keyboard did not answer.");
            break;
        case End::Stopped:
            text = UiLanguage::Tr("Not written: the keyboard stopped answering.");
            break;
        case End::NoKeyboard:
            text = UiLanguage::Tr("No keyboard is connected: nothing was written.");
            kind = NoticeKind::Information;
            break;
    }
    done_ = nullptr;
    if (!text.isEmpty() && window_.notice) window_.notice(text, kind);
}
