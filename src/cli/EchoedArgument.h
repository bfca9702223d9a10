#pragma once
#include <string>
#include <string_view>

// A word of the command line as a message may show it: control characters and bytes that are not
// UTF-8 made visible (\n, \t, \x1b, \u202e for the characters that reorder or hide text), and at
// most kMaxEchoedLength characters, the rest cut off with "…". A message then stays one line,
// cannot drive the terminal, and a huge argument does not make a huge message.
inline constexpr size_t kMaxEchoedLength = 80;
std::string EchoedArgument(std::string_view text);
