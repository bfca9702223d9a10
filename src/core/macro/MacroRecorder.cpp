#include "macro/MacroRecorder.h"

#include <string>

#include "base/KeyCodeTable.h"
#include "macro/KeyboardHookEvent.h"

namespace {

bool IsDown(uint32_t message) { return message == kMsgKeyDown || message == kMsgSysKeyDown; }
bool IsUp(uint32_t message) { return message == kMsgKeyUp || message == kMsgSysKeyUp; }

}  // namespace

MacroRecorder::MacroRecorder(MacroEventEditor& events, AssignmentDialogState& state,
                             const ProgramClock& clock, IMacroRecorderView& view)
    : events_(events), state_(state), clock_(clock), view_(view) {}

void MacroRecorder::Reset() {
    lastEventTime_ = -1;
    warningShown_ = false;
    StartRecording();
}

void MacroRecorder::StartRecording() {
    ++recording_;
    addedThisRecording_ = false;
    pressed_.reset();
}

void MacroRecorder::StopAtLimit() {
    view_.StopRecording();
    // One box at a time: key events may keep arriving while it is open.
    if (warningShown_) return;
    warningShown_ = true;
    view_.ShowRecordLimitWarning(kLimitText, kLimitCaption);
    warningShown_ = false;
}

bool MacroRecorder::OnKey(uint32_t message, uint32_t virtualKey) {
    const uint8_t vk = static_cast<uint8_t>(virtualKey & 0xFF);
    switch (view_.CurrentPage()) {
        case AssignmentPageSingleKey: return OnSingleKeyPage(message, vk);
        case AssignmentPageMacro: return OnMacroPage(message, vk);
        default: return false;
    }
}

bool MacroRecorder::OnSingleKeyPage(uint32_t message, uint8_t vk) {
    if (IsDown(message)) {
        const std::optional<uint8_t> usage = UsageForVirtualKey(vk);
        const char* name = usage ? NameForUsage(*usage) : nullptr;
        if (name) {
            view_.ShowSingleKey(name, *usage);
            state_.sgcode = *usage;
            state_.Save();
        } else {
            view_.ForgetSingleKey();
        }
    }
    // Every key, released ones too, belongs to the capture while this tab is shown.
    return true;
}

bool MacroRecorder::OnMacroPage(uint32_t message, uint8_t vk) {
    if (!view_.IsRecordChecked()) return false;
    if (events_.EventCount() >= kMaxEvents) {
        // Recording into a full group ends at once; the key was meant for the macro, so it goes
        // nowhere else.
        StopAtLimit();
        return true;
    }
    int state = 0;
    if (IsDown(message)) {
        if (addedThisRecording_) StampLastEvent();
        pressed_.set(vk);
    } else if (IsUp(message)) {
        // A key held before the recording began: its release alone means nothing to the macro.
        if (!pressed_.test(vk)) return true;
        pressed_.reset(vk);
        if (addedThisRecording_) StampLastEvent();
        state = 1;
    } else {
        return true;
    }
    if (const std::optional<uint8_t> usage = UsageForVirtualKey(vk)) {
        const char* name = NameForUsage(*usage);
        if (events_.AddEvent(*usage, state, name ? name : "", 0,
                             "record " + std::to_string(recording_)))
            addedThisRecording_ = true;
    }
    view_.RefreshEvents();
    lastEventTime_ = clock_.NowMs();
    if (events_.EventCount() >= kMaxEvents) StopAtLimit();
    return true;
}

void MacroRecorder::StampLastEvent() {
    MacroGroup* group = events_.currentGroup();
    MacroEvent* last = group ? group->Event(group->EventCount() - 1) : nullptr;
    if (!last) return;
    int64_t delay = 0;
    if (state_.dlymode == DelayModeReal)
        delay = clock_.NowMs() - lastEventTime_;
    else if (state_.dlymode == DelayModeFixed)
        delay = state_.delay;
    // Reaches the file with the next save, the one of the event that follows.
    last->delay = std::to_string(delay);
}
