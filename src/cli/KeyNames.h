#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Keys as the command line names them: a display name of the key code table, matched without
// regard to case or spaces ("pad enter", "PadEnter"), a few unambiguous aliases ("esc", "space",
// "lctrl", "up", "'"), or a number 1-255 (decimal or 0x hexadecimal), the HID usage.
std::optional<uint8_t> ParseKeyName(std::string_view text);

// The display name of a key code, or "0xNN" for a code the table does not name.
std::string KeyDisplayName(uint8_t code);

// A whole number in [min, max] (decimal, or hexadecimal with 0x); nothing for anything else.
std::optional<int> ParseNumberInRange(std::string_view text, int min, int max);
