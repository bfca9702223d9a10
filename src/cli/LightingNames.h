#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names kbdctl gives the LED modes and colours, after the window's lighting panel (English,
// as typed on the command line; the window shows them translated).
//   modes 0-9:          rainbow-wave, colour-wave, ripple, static, breathing, spectrum-cycle,
//                       rainbow-flow, starlight, custom-zones, reactive
//   --colour 0-7:       the colour code of the record: 1 the panel's first button (cycle), 2-7 red
//                       to cyan, and 0 white, which the window's last button writes
//   --areas colours 0-7: off (an area's first button), red, green, blue, yellow, magenta, cyan, white
const std::vector<std::string>& LedModeNames();
const std::vector<std::string>& ColourNames();      // by colour code
const std::vector<std::string>& AreaColourNames();  // by kbdctl's area colour number

// A number in [0, names.size()) or a name of the list (folded, or the start of one name only).
std::optional<int> NumberOrName(std::string_view text, const std::vector<std::string>& names);

// An area's value in the lighting record and kbdctl's area colour number: the first colour button
// of an area stands for 0xF (colour 0), the others for 0-6 (colours 1-7).
int AreaColourOfValue(int value);
int AreaValueOfColour(int colour);
