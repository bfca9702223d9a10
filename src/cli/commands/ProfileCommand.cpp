/*
 * Runs the profile command. With no words it reports the active profile from the record only,
 * after finding the keyboard without connecting, since the keyboard cannot tell it; it answers
 * null and a hint when the record does not know. With a number 1-3 it connects as a writer,
 * switches to that profile, and lists that profile's slots once the transfers went through.
 */
#include "KeyNames.h"
#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "commands/SlotReport.h"

void ProfileCommand(CommandRun& run, CliSession& session) {
    // The query needs only Find, not Connect, because nothing is read from or sent to the
    // keyboard.
    if (run.options.args.empty()) {
        // The keyboard cannot say which profile is active; only the record of what was written
        // knows.
        if (CliFailure f = session.Find()) {
            run.failure = f;
            return;
        }
        AttachRecord(run, session);
        if (const std::optional<int> p = RecordedProfile(run)) {
            run.json.Member("profile", *p);
            run.Line("profile " + std::to_string(*p));
        } else {
            run.json.Key("profile").Null();
            run.Line(run.msg.Text(
                "The active profile is not known: the keyboard cannot tell it, and kbdconf has not "
                "switched it. Set it with kbdctl profile N."));
        }
        return;
    }
    if (!run.NoMoreWords(1)) return;
    const std::optional<int> p = ParseNumberInRange(run.options.args[0], 1, kProfileCount);
    if (!p) {
        run.Fail(CliStatus::kUsage, run.msg.Text("The profile must be 1, 2 or 3, not \"%1\".",
                                                 {CommandRun::Arg(run.options.args[0])}));
        return;
    }
    if (!Connect(run, session, true)) return;
    // SelectProfile also reads the new profile's slot owners, which ReportSlots then lists.
    SelectProfile(run, session, *p - 1);
    run.changed = true;
    if (!TransfersWentThrough(run, session)) return;
    ReportSlots(run, session, *p);
}
