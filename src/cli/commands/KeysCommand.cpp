#include "KeyNames.h"
#include "base/KeyCodeTable.h"
#include "commands/Commands.h"

void KeysCommand(CommandRun& run, CliSession&) {
    if (!run.NoMoreWords(0)) return;
    run.json.Key("keys").BeginArray();
    for (const KeyCodeEntry& e : KeyCodeTable) {
        // A usage named twice (the table's later rows) is reached by its first name only.
        if (NameForUsage(e.usage()) != std::string_view(e.name)) continue;
        run.json.BeginObject()
            .Member("name", e.name)
            .Member("code", static_cast<int>(e.usage()))
            .EndObject();
        run.Line(std::string(e.name) + "  " + std::to_string(e.usage()));
    }
    run.json.EndArray();
}
