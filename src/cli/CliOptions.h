#pragma once
#include <optional>
#include <string>
#include <vector>

// The command line of kbdctl:
//   kbdctl [--demo] [--json] [--dry-run] [--profile N] [--device SERIAL|PATH] [--verbose] COMMAND [ARGS]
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
    std::optional<std::string> device;  // the keyboard's serial number, node or path text
    std::string command;
    std::vector<std::string> args;  // after the command
};

// What made a command line unreadable: the first option that is not one of kbdctl's, or that
// lacks its value.
struct CliOptionError {
    std::string option;
    bool missingValue = false;
    explicit operator bool() const { return !option.empty(); }
};

// Reads the whole line even past an error, so that --json and the command are known when the
// error is reported; the first error is returned.
CliOptionError ParseCliOptions(const std::vector<std::string>& argv, CliOptions& options);

// The options' part of the help, from "Options:" to its end (English; the option names are the
// same in every language). The commands' part comes from their table.
extern const char kKbdctlOptionsHelp[];
