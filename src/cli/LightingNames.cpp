/*
 * Holds kbdctl's English names for LED modes, colours and area colours, and maps typed text to an
 * index in one of these lists. Each list is a function-local static, built on its first call and
 * returned by reference. NumberOrName resolves text to an index. The two area functions convert
 * between a lighting record's area value and kbdctl's area colour number.
 */
#include "LightingNames.h"

#include "KeyNames.h"
#include "NameMatch.h"

const std::vector<std::string>& LedModeNames() {
    static const std::vector<std::string> names = {
        "rainbow-wave",   "colour-wave",  "ripple",    "static",       "breathing",
        "spectrum-cycle", "rainbow-flow", "starlight", "custom-zones", "reactive"};
    return names;
}

const std::vector<std::string>& ColourNames() {
    static const std::vector<std::string> names = {"white", "cycle",  "red",     "green",
                                                   "blue",  "yellow", "magenta", "cyan"};
    return names;
}

const std::vector<std::string>& AreaColourNames() {
    static const std::vector<std::string> names = {"off",    "red",     "green", "blue",
                                                   "yellow", "magenta", "cyan",  "white"};
    return names;
}

std::optional<int> NumberOrName(std::string_view text, const std::vector<std::string>& names) {
    // A number in range is tried first, so digits always mean an index: "3" on the mode names
    // gives 3 (static).
    if (std::optional<int> n = ParseNumberInRange(text, 0, static_cast<int>(names.size()) - 1))
        return n;
    const std::string wanted = FoldedName(text);
    if (wanted.empty()) return std::nullopt;
    std::optional<int> prefixed;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = FoldedName(names[i]);
        if (name == wanted) return static_cast<int>(i);
        // An exact match returns at once, even if it also starts another name. A prefix counts
        // only when it is unique: "rainbow" starts both rainbow-wave and rainbow-flow and gives
        // nothing.
        if (!name.starts_with(wanted)) continue;
        if (prefixed) return std::nullopt;  // the start of two names
        prefixed = static_cast<int>(i);
    }
    return prefixed;
}

// A record value of 0xF gives colour 0 (off), and value 2 gives colour 3 (blue). AreaValueOfColour
// below is its inverse.
int AreaColourOfValue(int value) { return value == 0xF ? 0 : value + 1; }

int AreaValueOfColour(int colour) { return colour == 0 ? 0xF : colour - 1; }
