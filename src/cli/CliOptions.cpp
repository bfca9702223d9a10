#include "cli/CliOptions.h"

const char kKbdctlUsage[] =
    "Usage: kbdctl [--demo] [--json] [--dry-run] [--profile N] [--verbose] COMMAND [ARGS]\n"
    "  list                         the keyboards found: identity, node, access\n"
    "  profile [N]                  show the recorded active profile, or switch to N (1-3)\n"
    "  slots                        the keys that own a slot in the active (or --profile) profile\n"
    "  assign KEY key TARGET        give KEY another key\n"
    "  assign KEY media ENTRY       a media key of config.xml (name or position)\n"
    "  assign KEY chord ENTRY       a key chord of config.xml (name or position)\n"
    "  assign KEY macro GROUP [--from FILE.mcr] [--repeat N]\n"
    "                               a macro group of the library (or of a .mcr file)\n"
    "  clear KEY                    take KEY's assignment away\n"
    "  light [MODE [--brightness 0-3] [--speed 0-3] [--direction left|right] [--colour 0-7]\n"
    "        [--areas A,B,C,D,E,F]] set the lighting (MODE 0-9)\n"
    "  save FILE | load FILE        the keyboard setup file\n"
    "  reset --yes                  factory reset\n"
    "  udev-rule                    print the udev rule that gives the seat user the keyboard\n"
    "Exit status: 0 done, 1 the keyboard did not take it, 2 usage or a bad value, 3 no keyboard,\n"
    "4 no permission, 5 busy, 6 a file could not be read or written.\n";

bool ParseCliOptions(const std::vector<std::string>& argv, CliOptions& o, std::string& error) {
    struct Valued {
        const char* name;
        std::optional<std::string> CliOptions::*field;
    };
    static const Valued kValued[] = {
        {"--profile", &CliOptions::profile},       {"--from", &CliOptions::from},
        {"--repeat", &CliOptions::repeat},         {"--brightness", &CliOptions::brightness},
        {"--speed", &CliOptions::speed},           {"--direction", &CliOptions::direction},
        {"--colour", &CliOptions::colour},         {"--color", &CliOptions::colour},
        {"--areas", &CliOptions::areas},
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (!optionsEnded && a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            if (a == "--demo") o.demo = true;
            else if (a == "--json") o.json = true;
            else if (a == "--dry-run") o.dryRun = true;
            else if (a == "--verbose" || a == "-v") o.verbose = true;
            else if (a == "--yes" || a == "-y") o.yes = true;
            else if (a == "--help" || a == "-h") o.help = true;
            else if (a == "--version") o.version = true;
            else {
                const size_t eq = a.find('=');
                const std::string name = a.substr(0, eq);
                const Valued* v = nullptr;
                for (const Valued& k : kValued)
                    if (name == k.name) v = &k;
                if (!v) {
                    error = a;
                    return false;
                }
                if (eq != std::string::npos) {
                    o.*(v->field) = a.substr(eq + 1);
                } else if (i + 1 < argv.size()) {
                    o.*(v->field) = argv[++i];
                } else {
                    error = a;
                    return false;
                }
            }
            continue;
        }
        if (o.command.empty())
            o.command = a;
        else
            o.args.push_back(a);
    }
    return true;
}
