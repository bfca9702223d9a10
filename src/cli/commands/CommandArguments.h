#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandRun.h"

// ASCII lower case, for names compared without regard to case.
std::string Lower(std::string s);

// KEY or TARGET: a key the keyboard has, by name or number; nothing (failure set) otherwise.
std::optional<uint8_t> KeyOfKeyboard(CommandRun& run, std::string_view text);

// An unknown name among `names`: the nearest of them, and where all are listed.
void FailUnknownName(CommandRun& run, const char* message, std::string_view wanted,
                     const std::vector<std::string>& names);
