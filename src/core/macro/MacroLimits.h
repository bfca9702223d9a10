#pragma once
#include "protocol/KeyAssignment.h"

// The one unit the user reads for the length of a macro is the key press: a press and its
// release, two steps of the keyboard's image. Everything the editor says about limits goes through here.
inline constexpr int kStepsPerKey = 2;
// What one key's image holds: 82 steps, 41 keys.
inline constexpr int kKeyboardKeys = static_cast<int>(KeyAssignment::kMaxSteps) / kStepsPerKey;
// Recording stops where the keyboard does: one limit, told as one number everywhere.
inline constexpr int kRecordKeys = kKeyboardKeys;
inline constexpr int kRecordEvents = kRecordKeys * kStepsPerKey;

// Keys a group of that many events occupies (a lone press counts as a key).
constexpr int KeysOfEvents(int events) { return (events + kStepsPerKey - 1) / kStepsPerKey; }
// Whether confirming a group of that many events would cut it.
constexpr bool IsCutOnConfirm(int events) {
    return events > static_cast<int>(KeyAssignment::kMaxSteps);
}
