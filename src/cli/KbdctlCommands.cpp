/*
 * Holds the one table of commands that dispatch, name suggestions and --help all read.
 * FindKbdctlCommand looks up a handler by exact name, KbdctlCommandNames feeds the nearest-name
 * hint for an unknown word, and KbdctlHelp prints each usage block in table order followed by the
 * options help.
 */
#include "KbdctlCommands.h"

#include <array>

#include "commands/Commands.h"

namespace {

// One line of the help per source line, so that the table reads as the help does.
// clang-format off
constexpr std::array kCommands = {
    KbdctlCommand{"list",
        "  list                         the keyboards found: identity, serial number, node, access\n",
        ListCommand},
    KbdctlCommand{"profile",
        "  profile [N]                  show the recorded active profile, or switch to N (1-3)\n",
        ProfileCommand},
    KbdctlCommand{"slots",
        "  slots                        the keys that own a slot in the active (or --profile) profile;\n"
        "                               another profile is read and the active one switched back\n",
        SlotsCommand},
    KbdctlCommand{"assign",
        "  assign KEY key TARGET        give KEY another key\n"
        "  assign KEY media ENTRY       a media key of config.xml (name or position)\n"
        "  assign KEY chord ENTRY       a key chord of config.xml (name or position)\n"
        "  assign KEY macro GROUP [--from FILE.mcr] [--repeat 1-255]\n"
        "                               a macro group of the library (or of a .mcr file)\n",
        AssignCommand},
    KbdctlCommand{"clear",
        "  clear KEY                    take KEY's assignment away\n",
        ClearCommand},
    KbdctlCommand{"keys",
        "  keys                         the key names KEY and TARGET take\n",
        KeysCommand},
    KbdctlCommand{"modes",
        "  modes                        the LED modes and colours, with their names and settings\n",
        ModesCommand},
    KbdctlCommand{"light",
        "  light [MODE [--brightness 0-3] [--speed 0-3] [--direction left|right] [--colour COLOUR]\n"
        "        [--areas A,B,C,D,E,F]] set the lighting (MODE 0-9 or its name, COLOUR 0-7 or a name)\n",
        LightCommand},
    KbdctlCommand{"save",
        "  save FILE | load FILE        the keyboard setup file\n",
        SaveCommand},
    KbdctlCommand{"load",
        "  save FILE | load FILE        the keyboard setup file\n",
        LoadCommand},
    KbdctlCommand{"reset",
        "  reset --yes                  factory reset\n",
        ResetCommand},
    KbdctlCommand{"udev-rule",
        "  udev-rule                    print the udev rule that gives the seat user the keyboard\n",
        UdevRuleCommand},
};
// clang-format on

}  // namespace

// The table is a constexpr array with static storage, so the span stays valid for the whole
// program.
std::span<const KbdctlCommand> KbdctlCommands() { return kCommands; }

const KbdctlCommand* FindKbdctlCommand(std::string_view name) {
    // A linear scan with an exact, case-sensitive comparison; the first entry with the name wins.
    for (const KbdctlCommand& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<std::string> KbdctlCommandNames() {
    std::vector<std::string> names;
    // Names in table order, copied into owned strings.
    for (const KbdctlCommand& c : kCommands) names.emplace_back(c.name);
    return names;
}

std::string KbdctlHelp() {
    // The heading is English, like every usage line of the table.
    std::string help = "Usage: kbdctl [OPTIONS] COMMAND [ARGS]\nCommands:\n";
    std::string_view previous;
    for (const KbdctlCommand& c : kCommands) {
        // Only an entry whose usage equals the entry just before it is skipped, so save and load
        // print their shared line once; the same text on entries that are not adjacent would print
        // twice.
        if (c.usage != previous) help += c.usage;
        previous = c.usage;
    }
    // The options help follows the command list.
    return help + kKbdctlOptionsHelp;
}
