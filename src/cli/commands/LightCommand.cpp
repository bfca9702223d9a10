/*
 * Runs the light command. With no words it lists the LED modes and, when a keyboard is found and
 * its record holds a valid mode, adds the settings last sent. With a mode given by number or name,
 * the options are first applied to a fresh record of the mode's start values, so a usage error
 * stops the run before connecting. After connecting as a writer, the recorded lighting table is
 * loaded into the session state, the same options are applied to that mode's entry, the mode is
 * selected and sent, and the result is described once the transfers went through.
 */
#include <sstream>

#include "KeyNames.h"
#include "LightingNames.h"
#include "commands/CommandArguments.h"
#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "commands/LightingReport.h"
#include "protocol/LightingCommands.h"

void LightCommand(CommandRun& run, CliSession& session) {
    const auto& args = run.options.args;
    const auto& o = run.options;
    if (!run.NoMoreWords(1)) return;
    if (args.empty()) {
        // Settings without a mode cannot be placed, so they fail even though a bare listing would
        // succeed.
        if (o.brightness || o.speed || o.direction || o.colour || o.areas) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text("Name the LED mode (0-9) the settings are for."));
            return;
        }
        ListModes(run);
        // The mode last sent, where the record of a present keyboard knows it.
        if (!session.Find()) {
            AttachRecord(run, session);
            // ledMode is checked against kLedModeCount before indexing the lighting table, since
            // the record may hold -1 or another value outside it.
            if (run.record && run.record->ledMode >= 0 && run.record->ledMode < kLedModeCount) {
                run.json.Key("current").BeginObject();
                run.text += run.msg.Text("last sent:") + " ";
                DescribeLighting(run, run.record->ledMode,
                                 run.record->lighting[static_cast<size_t>(run.record->ledMode)]);
                run.json.EndObject();
            }
        }
        return;
    }
    const std::optional<int> mode = NumberOrName(args[0], LedModeNames());
    if (!mode) {
        // The message depends on the first character: "12" gets the range message, while a word
        // such as "rainbo" gets the nearest mode names.
        if (!args[0].empty() && args[0][0] >= '0' && args[0][0] <= '9')
            run.Fail(CliStatus::kUsage, run.msg.Text("The LED mode must be 0-9, not \"%1\".",
                                                     {CommandRun::Arg(args[0])}));
        else
            FailUnknownName(
                run,
                "Unknown LED mode \"%1\"; the nearest names: %2 (kbdctl modes lists them all).",
                args[0], LedModeNames());
        return;
    }
    // The panels say which settings this mode takes; the same test decides what DescribeLighting
    // prints.
    const LightingPanels panels = PanelsForMode(*mode);
    const char* const kUnknownColour =
        "Unknown colour \"%1\"; the nearest names: %2 (kbdctl modes lists them all).";
    // The settings named on the command line, over the mode's record as last sent (or its start
    // values): checked once before anything is sent, applied again to the recorded one after.
    auto apply = [&](LightingRecord& r) -> bool {
        auto setting = [&](const std::optional<std::string>& value, bool applies, const char* name,
                           int max, auto store) -> bool {
            // An option not given leaves the record as it is; one given for a setting the mode
            // lacks is a usage error, not silently ignored.
            if (!value) return true;
            if (!applies) {
                run.Fail(CliStatus::kUsage, run.msg.Text("LED mode %1 has no %2 setting.",
                                                         {std::to_string(*mode), name}));
                return false;
            }
            const bool colour = std::string_view(name) == "colour";
            const std::optional<int> v =
                colour ? NumberOrName(*value, ColourNames()) : ParseNumberInRange(*value, 0, max);
            if (!v) {
                // A bad colour starting with a digit, such as "9", gets the 0-7 range message; a
                // word gets the nearest colour names.
                if (colour && !value->empty() && !(value->front() >= '0' && value->front() <= '9'))
                    FailUnknownName(run, kUnknownColour, *value, ColourNames());
                else
                    run.Fail(CliStatus::kUsage,
                             run.msg.Text("The %1 must be 0-%2, not \"%3\".",
                                          {name, std::to_string(max), CommandRun::Arg(*value)}));
                return false;
            }
            store(*v);
            return true;
        };
        // Brightness is taken by every mode, so its "applies" flag is always true; colour applies
        // when the mode has either colour row.
        if (!setting(o.brightness, true, "brightness", 3, [&](int v) { r.setBrightness(v); }) ||
            !setting(o.speed, panels.speed, "speed", 3, [&](int v) { r.setSpeed(v); }) ||
            !setting(o.colour, panels.colorRow1 || panels.colorRow2, "colour", 7,
                     [&](int v) { r.setColourCode(v); }))
            return false;
        if (o.direction) {
            if (!panels.direction) {
                run.Fail(CliStatus::kUsage, run.msg.Text("LED mode %1 has no %2 setting.",
                                                         {std::to_string(*mode), "direction"}));
                return false;
            }
            if (*o.direction != "left" && *o.direction != "right") {
                run.Fail(CliStatus::kUsage,
                         run.msg.Text("The direction must be left or right, not \"%1\".",
                                      {CommandRun::Arg(*o.direction)}));
                return false;
            }
            r.setDirectionRight(*o.direction == "right");
        }
        if (o.areas) {
            if (!panels.areas) {
                run.Fail(CliStatus::kUsage, run.msg.Text("LED mode %1 has no %2 setting.",
                                                         {std::to_string(*mode), "areas"}));
                return false;
            }
            // Each comma piece is a number or an area colour name; a bad piece is stored as 0 so
            // the count can still be checked, and the first bad word is kept for the suggestions.
            std::vector<int> colours;
            std::stringstream in(*o.areas);
            std::string piece, unknown;
            bool bad = false;
            while (std::getline(in, piece, ',')) {
                const std::optional<int> v = NumberOrName(piece, AreaColourNames());
                if (!v) {
                    bad = true;
                    if (unknown.empty() && !piece.empty() && !(piece[0] >= '0' && piece[0] <= '9'))
                        unknown = piece;
                }
                colours.push_back(v.value_or(0));
            }
            // An unknown word outranks the count: "1,2,x" lists names near "x", while "1,2,3" gets
            // the six-colours message.
            if (!unknown.empty()) {
                FailUnknownName(run, kUnknownColour, unknown, AreaColourNames());
                return false;
            }
            if (bad || colours.size() != 6) {
                run.Fail(CliStatus::kUsage,
                         run.msg.Text("--areas takes six colours 0-7, as 1,2,3,4,5,6, not \"%1\".",
                                      {CommandRun::Arg(*o.areas)}));
                return false;
            }
            // The record keeps area values, not colours, so each chosen colour is converted before
            // it is stored.
            for (int a = 0; a < 6; ++a)
                r.setAreaValue(a, AreaValueOfColour(colours[static_cast<size_t>(a)]));
        }
        return true;
    };
    // The scratch record starts from the mode's start values; a usage error returns here, before
    // Connect, so nothing is sent.
    LightingRecord checked = InitialLightingRecord(*mode);
    if (!apply(checked) || !Connect(run, session, true)) return;
    KeyboardState& state = session.state();
    // With a record, the whole table is replaced, so the other modes keep what was last sent;
    // without one, the state's own table stays.
    if (run.record) state.lightingModes_ = run.record->lighting;
    LightingRecord& r = state.lightingModes_[static_cast<size_t>(*mode)];
    apply(r);
    // The mode is selected before SendLighting, which sends from the session context.
    session.ledModeCombo().Select(*mode);
    SendLighting(session.ctx());
    // run.changed is set only once the transfers went through, and the description shows the entry
    // as sent.
    if (!TransfersWentThrough(run, session)) return;
    run.changed = true;
    DescribeLighting(run, *mode, r);
}
