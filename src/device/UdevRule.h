#pragma once
#include <string>

#include "app/DeviceIdentity.h"

// The name of the rule file that lets the seat's user open the keyboard's hidraw nodes. Its number
// sorts before 73-seat-late.rules, which turns the uaccess tag into the seat's access list.
inline constexpr const char* kUdevRuleFileName = "70-kbdconf.rules";

// The text of 70-kbdconf.rules for that identity: every hidraw node of a USB device with the
// keyboard's vendor and product id (lower-case hex) gets TAG+="uaccess". An identity that accepts
// any vendor or product gives a rule for no device (only comments): granting every HID device to
// the user is not ours to do.
std::string UdevRuleText(const DeviceIdentity& identity);
