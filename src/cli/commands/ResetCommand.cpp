/*
 * Runs the reset command: after an explicit --yes it sends the factory reset, marks profile 1 as
 * the one left active, and reports profile 1's slots. Outside a dry run it then checks the
 * read-back owner tables and fails if any slot is still owned, since a reset should leave every
 * slot free.
 */
#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "commands/SlotReport.h"
#include "protocol/FactoryReset.h"

void ResetCommand(CommandRun& run, CliSession& session) {
    if (!run.NoMoreWords(0)) return;
    if (!run.options.yes) {
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("A factory reset clears every key of the three profiles and the "
                              "lighting. Run kbdctl reset --yes to do it."));
        return;
    }
    if (!Connect(run, session, true)) return;
    RestoreFactorySettings(session.ctx());
    run.changed = true;
    // Profile 1 is the one reported as left active after the reset.
    run.leftProfile = 1;

    if (!TransfersWentThrough(run, session)) return;
    ReportSlots(run, session, 1);
    if (session.dryRun()) return;
    const KeyboardState& s = session.state();
    // Any nonzero owner in either table means the reset was not taken.
    for (int i = 0; i < kSlotCount; ++i)
        if (s.macroKeyCodes_[i] || s.remapKeyCodes_[i]) {
            run.Fail(CliStatus::kNotTaken,
                     run.msg.Text(
                         "The keyboard did not take it: keys still own slots after the reset."));
            return;
        }
    // The confirmation goes in front of the slot lines ReportSlots already wrote.
    run.text = run.msg.Text("The keyboard has its factory settings.") + "\n" + run.text;
}
