#pragma once
#include <QPointer>
#include <QString>
#include <functional>

#include "toolkit/CheckGroup.h"

class AssignmentDialogState;
class QLabel;
class QLineEdit;
class QWidget;
struct UiEvent;
class UiHost;

// How the macro page plays what it records: the delay mode (chk_macro_realy_delay,
// chk_macro_fixed_delay, chk_macro_no_delay), the fixed delay (edit_macro_delay_time, with what
// the keyboard plays for it beside it) and the repeat count (edit_macro_repeat_times). The
// settings change as the fields do; a repeat count out of range is refused with the reason rather
// than wrapped into the keyboard's byte.
class MacroPlaybackFields {
public:
    explicit MacroPlaybackFields(AssignmentDialogState& state) : state_(state) {}

    // Finds the fields in the dialog and shows the settings. repeatEdited is called after every
    // edit of the repeat count, kept or refused.
    void Attach(QWidget* dialog, UiHost& host, std::function<void()> repeatEdited);
    // A press of one of the delay mode's options; false for any other sender.
    bool OnCommand(int senderId);
    // The repeat field holds a value out of range (the last good one stays in the settings).
    bool RepeatRefused() const { return repeatRefused_; }
    // Why the repeat field's text is not kept, in the user's language.
    QString RepeatRefusal() const;
    void FocusRepeat();
    // What the keyboard plays for the fixed delay, beside its box.
    void ShowFixedDelayPlayed();

private:
    bool OnEditChanged(UiEvent& event);
    void OnDelayMode(int mode);

    AssignmentDialogState& state_;
    CheckGroup delayModes_;
    QPointer<QLineEdit> repeatEdit_;
    QPointer<QLineEdit> delayEdit_;
    QPointer<QLabel> fixedDelayPlayed_;
    std::function<void()> repeatEdited_;
    bool repeatRefused_ = false;
};
