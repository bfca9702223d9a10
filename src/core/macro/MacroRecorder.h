#pragma once
#include <bitset>
#include <cstdint>
#include <string>

#include "macro/AssignmentDialogState.h"
#include "macro/IMacroRecorderView.h"
#include "macro/MacroEventEditor.h"
#include "macro/MacroLimits.h"
#include "macro/ProgramClock.h"

// Turns key events from the keyboard hook into macro events of the shown group (macro tab, while
// the record box is checked) or into the single key (single-key tab), and stamps the delays.
// Keys it takes are swallowed, so that a recorded key reaches nothing but the macro.
//
// A recording runs from StartRecording until the record box is unchecked or the group is full
// (41 key presses): then the recorder itself ends it through the view. Only what happens within one
// recording is recorded: the old last event of the group keeps its delay (the pause between two
// recordings was not played by the user), and a release whose press came before the recording
// is dropped. All events of one recording are one undo step.
class MacroRecorder {
public:
    static constexpr int kMaxEvents = kRecordEvents;
    static constexpr const char* kLimitText =
        "Recording stopped: a macro holds up to 41 key presses.";
    static_assert(kRecordKeys == 41, "kLimitText names the limit");
    static constexpr const char* kLimitCaption = "Warning";

    MacroRecorder(MacroEventEditor& events, AssignmentDialogState& state, const ProgramClock& clock,
                  IMacroRecorderView& view);

    // As at the dialog's initialisation: no event recorded yet, no warning open.
    void Reset();
    // A new recording begins (the record box was checked).
    void StartRecording();

    // One key event: the keyboard message and the virtual-key code. True swallows it.
    bool OnKey(uint32_t message, uint32_t virtualKey);

    int64_t lastEventTime() const { return lastEventTime_; }
    bool warningShown() const { return warningShown_; }

private:
    bool OnSingleKeyPage(uint32_t message, uint8_t vk);
    bool OnMacroPage(uint32_t message, uint8_t vk);
    // The delay of the newest event, measured or fixed by the delay mode.
    void StampLastEvent();
    // The group is full: end the recording and say so, once.
    void StopAtLimit();

    MacroEventEditor& events_;
    AssignmentDialogState& state_;
    const ProgramClock& clock_;
    IMacroRecorderView& view_;
    int64_t lastEventTime_ = -1;
    bool warningShown_ = false;
    int recording_ = 0;  // counts recordings, for one undo step each
    bool addedThisRecording_ = false;
    std::bitset<256> pressed_;  // keys pressed in this recording and not yet released
};
