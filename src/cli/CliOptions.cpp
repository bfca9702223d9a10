/*
 * Holds kbdctl's option help and splits the argument words into CliOptions. Flags set booleans,
 * valued options fill their optional strings, the first other word becomes the command and the
 * rest its arguments. Parsing goes on past an unknown option or a missing value.
 */
#include "CliOptions.h"

const char kKbdctlOptionsHelp[] =
    "Options:\n"
    "  --demo                       the emulated keyboard, which keeps its memory between runs\n"
    "  --json                       one JSON document on standard output, also on failure\n"
    "  --dry-run                    print the reports instead of sending them\n"
    "  --profile N                  the profile (1-3) slots, assign and clear work on\n"
    "  --device SERIAL|PATH         the keyboard to use when several are plugged in: its serial\n"
    "                               number or its node (as kbdctl list shows them)\n"
    "  --yes, -y                    answer yes (reset; load of another model's setup)\n"
    "  --verbose, -v                the device layer's diagnostics on standard error\n"
    "  --help, -h | --version\n"
    "Files:\n"
    "  config.xml, macro.xml, record.xml (the keyboard record), setup-before-reset.xml,\n"
    "  the user's language (from kbdconf's menu), emulated-keyboard.state (--demo's memory; or\n"
    "  the file KBDCONF_EMULATOR_STATE names), the locks HidSequence and HidDevice in\n"
    "  $XDG_RUNTIME_DIR. Installed: record.xml and emulated-keyboard.state in\n"
    "  $XDG_STATE_HOME/kbdconf, macro.xml in $XDG_DATA_HOME/kbdconf, the rest in\n"
    "  $XDG_CONFIG_HOME/kbdconf; a build tree keeps them beside the program. See kbdctl(1).\n"
    "Exit status: 0 done, 1 the keyboard did not take it, 2 usage or a bad value, 3 no keyboard,\n"
    "4 no permission, 5 busy, 6 a file could not be read or written.\n";

CliOptionError ParseCliOptions(const std::vector<std::string>& argv, CliOptions& o) {
    CliOptionError error;
    struct Valued {
        const char* name;
        // A pointer to member, so that one table entry can fill any of the optional fields.
        std::optional<std::string> CliOptions::*field;
    };
    // --color and --colour fill the same field.
    static const Valued kValued[] = {
        {"--profile", &CliOptions::profile}, {"--from", &CliOptions::from},
        {"--repeat", &CliOptions::repeat},   {"--brightness", &CliOptions::brightness},
        {"--speed", &CliOptions::speed},     {"--direction", &CliOptions::direction},
        {"--colour", &CliOptions::colour},   {"--color", &CliOptions::colour},
        {"--areas", &CliOptions::areas},     {"--device", &CliOptions::device},
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A word counts as an option only if it is longer than "-" and its second character is not
        // a digit, so "-5" and "-" reach the command as arguments.
        if (!optionsEnded && a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            if (a == "--demo")
                o.demo = true;
            else if (a == "--json")
                o.json = true;
            else if (a == "--dry-run")
                o.dryRun = true;
            else if (a == "--verbose" || a == "-v")
                o.verbose = true;
            else if (a == "--yes" || a == "-y")
                o.yes = true;
            else if (a == "--help" || a == "-h")
                o.help = true;
            else if (a == "--version")
                o.version = true;
            else {
                const size_t eq = a.find('=');
                const std::string name = a.substr(0, eq);
                const Valued* v = nullptr;
                for (const Valued& k : kValued)
                    if (name == k.name) v = &k;
                if (!v) {
                    // The whole word, "=value" included, is kept as the unknown option.
                    if (!error) error = {a, false};
                    continue;
                }
                if (eq != std::string::npos) {
                    // "--profile=2" gives "2"; an empty value after '=' is kept as an empty
                    // string.
                    o.*(v->field) = a.substr(eq + 1);
                } else if (i + 1 < argv.size()) {
                    // Without '=', the next word is taken whatever it looks like: "--profile
                    // --json" sets profile to "--json". A repeated option keeps its last value.
                    o.*(v->field) = argv[++i];
                } else if (!error) {
                    // The value is missing only when the option is the last word.
                    error = {a, true};
                }
            }
            continue;
        }
        // Words after "--" land here too; the first becomes the command if none has been seen yet.
        if (o.command.empty())
            o.command = a;
        else
            o.args.push_back(a);
    }
    return error;
}
