#pragma once
#include <string>
#include <string_view>
#include <vector>

// Names typed on the command line: compared without regard to case, spaces, hyphens or
// underscores ("Rainbow wave", "rainbow-wave", "RAINBOW_WAVE").
std::string FoldedName(std::string_view text);

// Up to `count` of names nearest to `wanted` (fewest edits between the folded forms; a name that
// starts with what was typed counts as near), nearest first, ties in the order given.
std::vector<std::string> NearestNames(std::string_view wanted,
                                      const std::vector<std::string>& names, size_t count = 3);

// "a, b, c"
std::string JoinedNames(const std::vector<std::string>& names);
