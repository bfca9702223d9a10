#include "assign/MacroPlaybackFields.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "assign/KeyAndDelayAdapter.h"
#include "base/NamedIdTable.h"
#include "base/NumberText.h"
#include "macro/AssignmentDialogState.h"
#include "protocol/KeyAssignmentCodec.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiHost.h"
#include "toolkit/UiLanguage.h"

namespace {

// What the keyboard's repeat byte can say of a macro; 0 there would make the key a remap of itself.
constexpr int32_t kMinRepeat = 1;
constexpr int32_t kMaxRepeat = 255;

bool RepeatInRange(int32_t repeat) { return repeat >= kMinRepeat && repeat <= kMaxRepeat; }

int Id(const char* name) { return NamedIdForName(name); }

}  // namespace

void MacroPlaybackFields::Attach(QWidget* dialog, UiHost& host,
                                 std::function<void()> repeatEdited) {
    repeatEdited_ = std::move(repeatEdited);
    state_.NormalizeDelayMode();
    delayModes_ = BuildCheckGroup(dialog, {Id("chk_macro_realy_delay"), Id("chk_macro_fixed_delay"),
                                           Id("chk_macro_no_delay")});
    delayModes_.CheckOnly(state_.dlymode);

    repeatEdit_ = qobject_cast<QLineEdit*>(host.FindById(Id("edit_macro_repeat_times"), "edit"));
    delayEdit_ = qobject_cast<QLineEdit*>(host.FindById(Id("edit_macro_delay_time"), "edit"));
    fixedDelayPlayed_ = qobject_cast<QLabel*>(host.FindByName("macro_delay_played", "text"));
    // The fixed delay takes only what a step of the keyboard can carry.
    if (delayEdit_)
        delayEdit_->setValidator(
            new QIntValidator(0, static_cast<int>(kMaxStepDelayMs), delayEdit_));
    // Digits only, at most three; a value out of range can still be typed on the way to another,
    // and is refused with the reason rather than wrapped into the byte.
    if (repeatEdit_)
        repeatEdit_->setValidator(new QIntValidator(kMinRepeat, kMaxRepeat, repeatEdit_));
    for (QLineEdit* edit : {delayEdit_.data(), repeatEdit_.data()})
        if (edit)
            host.hub().Subscribe(edit, EventRENotify,
                                 [this](UiEvent& e) { return OnEditChanged(e); });

    if (delayEdit_) delayEdit_->setText(QString::number(state_.delay));
    // A hand-edited or older store.xml may hold any number: shown and used within range, and
    // written back only when the user changes it.
    state_.repeat = std::clamp(state_.repeat, kMinRepeat, kMaxRepeat);
    if (repeatEdit_) repeatEdit_->setText(QString::number(state_.repeat));
    if (delayEdit_) {
        if (state_.dlymode == DelayModeNone) delayEdit_->setText("0");
        // Also for a mode from a hand-edited store.xml that selects none of the options.
        delayEdit_->setEnabled(state_.dlymode == DelayModeFixed);
    }
    ShowFixedDelayPlayed();
}

bool MacroPlaybackFields::OnCommand(int senderId) {
    if (senderId == Id("chk_macro_realy_delay"))
        OnDelayMode(DelayModeReal);
    else if (senderId == Id("chk_macro_fixed_delay"))
        OnDelayMode(DelayModeFixed);
    else if (senderId == Id("chk_macro_no_delay"))
        OnDelayMode(DelayModeNone);
    else
        return false;
    return true;
}

bool MacroPlaybackFields::OnEditChanged(UiEvent& event) {
    auto* edit = qobject_cast<QLineEdit*>(event.sender.data());
    if (!edit) return false;
    const int32_t value = ParseDecimal32(edit->text().toStdString());
    if (edit == repeatEdit_) {
        repeatRefused_ = !RepeatInRange(value) || edit->text().trimmed().isEmpty();
        if (!repeatRefused_) {
            state_.repeat = value;
            state_.Save();
        }
        repeatEdited_();
    } else if (edit == delayEdit_ && state_.dlymode == DelayModeFixed) {
        // The validator keeps letters out but lets a number grow past the range while typing.
        if (value > static_cast<int32_t>(kMaxStepDelayMs)) {
            edit->setText(QString::number(state_.delay));
            return true;
        }
        state_.delay = value;
        state_.Save();
        ShowFixedDelayPlayed();
    }
    return true;
}

void MacroPlaybackFields::OnDelayMode(int mode) {
    state_.dlymode = mode;
    if (delayEdit_) {
        delayEdit_->setEnabled(mode == DelayModeFixed);
        if (mode == DelayModeFixed) delayEdit_->setText(QString::number(state_.delay));
        if (mode == DelayModeNone) delayEdit_->setText("0");
    }
    ShowFixedDelayPlayed();
    state_.Save();
}

void MacroPlaybackFields::ShowFixedDelayPlayed() {
    if (!fixedDelayPlayed_) return;
    const QString text = state_.dlymode == DelayModeFixed
                             ? KeyAndDelayAdapter::PlayedText(std::to_string(state_.delay))
                             : QString();
    if (fixedDelayPlayed_->text() != text) fixedDelayPlayed_->setText(text);
}

QString MacroPlaybackFields::RepeatRefusal() const {
    const QString typed = repeatEdit_ ? repeatEdit_->text().trimmed() : QString();
    if (typed.isEmpty()) return UiLanguage::Tr("The repeat count must be 1–255.");
    return UiLanguage::Tr("The repeat count must be 1–255, not %1.").arg(typed);
}

void MacroPlaybackFields::FocusRepeat() {
    if (repeatEdit_) repeatEdit_->setFocus(Qt::OtherFocusReason);
}
