#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CommandRun.h"

// A command of kbdctl: the word that names it, its lines of the help, and what runs it. The help
// and the dispatch both read the table, so a command cannot be listed in one and not the other.
struct KbdctlCommand {
    std::string_view name;
    // Whole lines; commands that share a line (save and load) give the same text, shown once.
    std::string_view usage;
    void (*handler)(CommandRun& run, CliSession& session);
};

// The commands in the order of the help.
std::span<const KbdctlCommand> KbdctlCommands();
// The command named `name`; nullptr for none.
const KbdctlCommand* FindKbdctlCommand(std::string_view name);
std::vector<std::string> KbdctlCommandNames();
// The text of --help (English; the option names are the same in every language).
std::string KbdctlHelp();
