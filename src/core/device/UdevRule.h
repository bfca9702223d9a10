#pragma once
#include <string>

#include "base/DeviceIdentity.h"

// The name of the rule file that lets the seat's user open the keyboard's hidraw nodes. Its number
// sorts before 73-seat-late.rules, which turns the uaccess tag into the seat's access list.
inline constexpr const char* kUdevRuleFileName = "70-kbdconf.rules";

// The text of 70-kbdconf.rules for that identity: every hidraw node whose HID device is the
// keyboard's (bus USB, its vendor and product id) gets TAG+="uaccess". The kernel names HID
// devices in upper-case hex ("0003:1A2C:9C01.0001"), so the rule does too. An identity that accepts
// any vendor or product gives a rule for no device (only comments): granting every HID device to
// the user is not ours to do.
std::string UdevRuleText(const DeviceIdentity& identity);
