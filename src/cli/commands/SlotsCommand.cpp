#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "commands/SlotReport.h"
#include "protocol/ProfileCommands.h"

void SlotsCommand(CommandRun& run, CliSession& session) {
    if (!run.NoMoreWords(0)) return;
    const std::optional<int> requested = RequestedProfile(run);
    if (!Connect(run, session, false)) return;
    if (!requested) {
        // The keyboard answers for its active profile, whichever it is; the record may know which
        // (else the answer is shown without details and reconciled with no profile).
        const std::optional<int> profile = RecordedProfile(run);
        session.state().profileIndex_ = profile ? *profile - 1 : -1;
        ReadBack(session.ctx());
        if (!TransfersWentThrough(run, session)) return;
        ReportSlots(run, session, profile);
        return;
    }
    // The keyboard reads back only its active profile: another one is read by switching to it and
    // back, so that a read leaves the keyboard as it was.
    const std::optional<int> before = RecordedProfile(run);
    SelectProfile(run, session, *requested - 1);
    const bool read = TransfersWentThrough(run, session);
    if (read) ReportSlots(run, session, requested);
    if (!before) {
        run.changed = true;
        if (!session.dryRun())
            run.Note(run.msg.Text(
                "The keyboard stays on profile %1: which profile was active before is not known "
                "(the keyboard cannot tell it).",
                {std::to_string(*requested)}));
    } else if (*before != *requested) {
        const int problems = session.problemCount();
        SelectProfile(run, session, *before - 1);
        if (session.problemCount() != problems) {
            // Unplugged or refusing on the way back: say where the keyboard may have been left.
            run.leftProfile = *requested;
            run.changed = true;
            const std::string changed = run.msg.Text(
                "The active profile changed to %1: switching back to profile %2 "
                "failed.",
                {std::to_string(*requested), std::to_string(*before)});
            if (read)
                run.Fail(CliStatus::kNotTaken, changed);
            else
                run.failure.message += " " + changed;
        }
    }
}
