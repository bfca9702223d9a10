/*
 * Implements `kbdctl clear KEY`. It empties the slots the key owns in the active profile, then
 * reports the slots and checks the read-back state that none is left.
 */
#include "KeyNames.h"
#include "commands/CommandArguments.h"
#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "commands/SlotReport.h"
#include "protocol/AssignmentCommands.h"

void ClearCommand(CommandRun& run, CliSession& session) {
    const auto& args = run.options.args;
    if (!run.NoMoreWords(1)) return;
    if (args.size() != 1) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl clear KEY."));
        return;
    }
    const std::optional<uint8_t> key = KeyOfKeyboard(run, args[0]);
    if (!key) return;
    const int profile = Begin(run, session);
    if (!profile) return;
    // A key may own a macro slot and a remap slot; one clear empties one of them.
    const uint8_t keys[] = {*key};
    // There are at most two rounds, one for each slot a key may own. The loop stops as soon as the
    // key owns none, so a key without an assignment sends nothing and leaves run.changed unset.
    for (int round = 0;
         round < 2 && (Owns(session.state(), *key, true) || Owns(session.state(), *key, false));
         ++round) {
        KeyAssignment image;
        ClearAssignment(session.ctx(), image, keys);
        run.changed = true;
    }
    if (!TransfersWentThrough(run, session)) return;
    run.json.Member("key", KeyDisplayName(*key));
    ReportSlots(run, session, profile);
    if (session.dryRun()) return;
    // Any slot still owned after the rounds means the keyboard did not take a clear.
    if (Owns(session.state(), *key, true) || Owns(session.state(), *key, false)) {
        run.Fail(CliStatus::kNotTaken,
                 run.msg.Text("The keyboard did not take it: %1 still owns a slot.",
                              {KeyDisplayName(*key)}));
        return;
    }
    run.text = run.msg.Text("%1 has no assignment (profile %2).",
                            {KeyDisplayName(*key), std::to_string(profile)}) +
               "\n" + run.text;
}
