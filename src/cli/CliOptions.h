#pragma once
#include <optional>
#include <string>
#include <vector>

// The command line of kbdctl:
//   kbdctl [--demo] [--json] [--dry-run] [--profile N] [--verbose] COMMAND [ARGS]
// Options may stand before or after the command; "--" ends them. Values are checked by the
// commands, which know their ranges; only the shape is checked here.
struct CliOptions {
    bool demo = false;
    bool json = false;
    bool dryRun = false;
    bool verbose = false;
    bool yes = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> profile;
    std::optional<std::string> from;
    std::optional<std::string> repeat;
    std::optional<std::string> brightness;
    std::optional<std::string> speed;
    std::optional<std::string> direction;
    std::optional<std::string> colour;
    std::optional<std::string> areas;
    std::string command;
    std::vector<std::string> args;  // after the command
};

// false with `error` naming the offending argument when the line cannot be read at all.
bool ParseCliOptions(const std::vector<std::string>& argv, CliOptions& options, std::string& error);

// The usage text (English; the option names are the same in every language).
extern const char kKbdctlUsage[];
