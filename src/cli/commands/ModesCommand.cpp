/*
 * Lists the LED modes with their settings, then the colour tables for --colour and --areas, each
 * as a JSON array of index and name objects and as one text line such as "--colour: 0 NAME, 1
 * NAME".
 */
#include "LightingNames.h"
#include "commands/Commands.h"
#include "commands/LightingReport.h"

void ModesCommand(CommandRun& run, CliSession&) {
    if (!run.NoMoreWords(0)) return;
    ListModes(run);
    auto colours = [&](const char* member, const char* words,
                       const std::vector<std::string>& names) {
        run.json.Key(member).BeginArray();
        std::string line = words;
        for (size_t i = 0; i < names.size(); ++i) {
            run.json.BeginObject()
                .Member("colour", static_cast<int>(i))
                .Member("name", names[i])
                .EndObject();
            line += (i ? ", " : " ") + std::to_string(i) + " " + names[i];
        }
        run.json.EndArray();
        run.Line(line);
    };
    colours("colours", "--colour:", ColourNames());
    colours("areaColours", "--areas:", AreaColourNames());
}
