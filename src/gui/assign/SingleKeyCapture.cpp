/*
 * Captures one key for the assignment dialog's single-key page. The toggled capture button arms
 * it, OnKey takes the first key pressed while armed and passes every event to the recorder until
 * that key is released, and End disarms it. Show displays the captured name and keeps its usage,
 * while Reset shows the remembered key as a hint.
 */
#include "assign/SingleKeyCapture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "assign/KeyDialogAccess.h"
#include "base/KeyCodeTable.h"
#include "base/NamedIdTable.h"
#include "macro/KeyboardHookEvent.h"
#include "macro/MacroRecorder.h"
#include "toolkit/UiHost.h"
#include "toolkit/UiLanguage.h"

namespace {

// A remembered key is shown in the hint style, a key captured now in the normal one.
void MarkAsHint(QWidget* label, bool hint) {
    label->setProperty("role", hint ? QVariant(QStringLiteral("hint")) : QVariant());
    // Restyling needs unpolish and polish, because changing a dynamic property alone does not make
    // the style sheet apply again.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

}  // namespace

void SingleKeyCapture::Attach(const UiHost& host, QObject* context) {
    recordCheck_ =
        qobject_cast<QCheckBox*>(host.FindById(NamedIdForName("chk_single_record"), "checkex"));
    text_ = qobject_cast<QLabel*>(host.FindById(NamedIdForName("edit_single_key"), "text"));
    button_ = qobject_cast<QPushButton*>(host.FindByName("btn_single_capture", "button"));
    if (button_)
        QObject::connect(button_, &QPushButton::toggled, context, [this](bool on) {
            // Clearing captureKey_ here stops OnKey from taking further keys once the button is
            // raised, whether the user raised it or End did.
            if (!on)
                captureKey_ = 0;
            else
                KeyDialogAccess::TellCapturedKey(button_, {});  // waits for the next key again
        });
}

void SingleKeyCapture::Reset(int rememberedUsage) {
    if (recordCheck_) recordCheck_->setChecked(false);
    if (text_) {
        // The cast wraps values such as 300 to 44, but the range check below rejects any usage
        // outside 1 to 255.
        const char* name = NameForUsage(static_cast<uint8_t>(rememberedUsage));
        MarkAsHint(text_, true);
        text_->setText(
            name && rememberedUsage > 0 && rememberedUsage < 256
                ? UiLanguage::Tr("Press a key (last time: %1)").arg(QString::fromUtf8(name))
                : QString());
    }
    capturedUsage_ = 0;
}

bool SingleKeyCapture::OnKey(uint32_t message, uint32_t virtualKey, MacroRecorder& recorder) {
    const bool down = message == kMsgKeyDown || message == kMsgSysKeyDown;
    // If nothing is being captured, only a press with the button checked starts a capture. A
    // release, or any key while the button is up, passes through unswallowed.
    if (captureKey_ == 0 && (!down || !button_ || !button_->isChecked())) return false;
    if (down && captureKey_ == 0) captureKey_ = virtualKey;
    const bool swallow = recorder.OnKey(message, virtualKey);
    // Only the captured key's own release ends the capture, so releases of other keys in between
    // still reach the recorder.
    if (!down && virtualKey == captureKey_) End();
    return swallow;
}

void SingleKeyCapture::Show(const std::string& name, uint8_t usage) {
    if (text_) {
        MarkAsHint(text_, false);
        text_->setText(QString::fromStdString(name));
    }
    capturedUsage_ = usage;
    KeyDialogAccess::TellCapturedKey(button_, name);
}

void SingleKeyCapture::Cancel() {
    if (button_) button_->setChecked(false);
}

void SingleKeyCapture::End() {
    captureKey_ = 0;
    if (!button_) return;
    button_->setChecked(false);
    button_->setFocus(Qt::OtherFocusReason);
}
