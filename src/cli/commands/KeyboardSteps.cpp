/*
 * Shared steps for commands that work on a found keyboard: connecting, attaching that keyboard's
 * record, choosing and switching the profile, and checking the transfers afterwards. Connect calls
 * AttachRecord, which builds the RecordKeeper inside run.keeper, points run.record at the keeper's
 * record and hands the keeper to the session context as its observer. For a writing command,
 * Connect then tries one save before anything is sent. A writing command usually starts with Begin
 * (parse --profile, connect, switch profile) and calls TransfersWentThrough after its writes.
 */
#include "commands/KeyboardSteps.h"

#include <cerrno>

#include "KeyNames.h"
#include "protocol/ProfileCommands.h"

namespace {

// Before a command writes to the keyboard: a record that could not follow what is written would
// describe a keyboard that is no more, so it is tried first and the keyboard left alone.
bool RecordCanFollow(CommandRun& run) {
    // Without a keeper (dry run, no record path) there is nothing to keep in step, so writing may
    // go ahead; errno is copied at once because building the message can overwrite it.
    if (!run.keeper || run.keeper->Save()) return true;
    const int error = errno;
    run.Fail(CliStatus::kFile,
             run.msg.Text("The keyboard record %1 cannot be saved: %2. Nothing was sent to the "
                          "keyboard.",
                          {run.env.recordPath, run.Reason(error)}));
    return false;
}

}  // namespace

KeyboardId KeyboardIdOf(const CommandRun& run, CliSession& session) {
    return {run.config.identity.vid, run.config.identity.pid, session.opened().serial};
}

void AttachRecord(CommandRun& run, CliSession& session) {
    // The record is attached at most once per run; in a dry run or with no record path, run.record
    // stays null, and callers read that as "no record".
    if (run.record || session.dryRun() || run.env.recordPath.empty()) return;
    RecordKeeper& keeper =
        run.keeper.emplace(run.env.recordPath, KeyboardIdOf(run, session), session.state());
    const RecordFile::LoadReport report = keeper.Load();
    // keptAside with an empty keptAs means the damaged file could not be moved aside, which gets
    // its own note with the reason.
    if (report.keptAside && !report.keptAs.empty())
        run.Note(run.msg.Text(
            "The keyboard record %1 was damaged; what was readable is used, and the file was kept "
            "as %2.",
            {CommandRun::Arg(run.env.recordPath), CommandRun::Arg(report.keptAs)}));
    else if (report.keptAside)
        run.Note(run.msg.Text(
            "The keyboard record %1 was damaged and could not be kept aside (%2); what was "
            "readable is used, and a later save may replace the file.",
            {CommandRun::Arg(run.env.recordPath), run.Reason(report.keepError)}));
    // run.record points into the keeper held in run.keeper, so it is valid only while that keeper
    // lives.
    run.record = &keeper.record();
    // Only the first failed save's errno is kept, so a later failure cannot replace the first
    // reason; the lambda holds run by reference, so run must outlive the keeper.
    keeper.changed = [&run](bool saved) {
        if (saved) return;
        if (!run.recordUnsaved) run.recordErrno = errno;
        run.recordUnsaved = true;
    };
    session.ctx().observer = &keeper;
}

std::optional<int> RecordedProfile(const CommandRun& run) {
    // The record stores the profile 0-based, and -1 or any other out-of-range value yields
    // nothing; activeProfile 2 gives profile 3.
    if (!run.record || run.record->activeProfile < 0 || run.record->activeProfile >= kProfileCount)
        return std::nullopt;
    return run.record->activeProfile + 1;
}

std::optional<int> RequestedProfile(CommandRun& run) {
    if (!run.options.profile) return std::nullopt;
    const std::optional<int> p = ParseNumberInRange(*run.options.profile, 1, kProfileCount);
    // A bad value fails the run and still returns nothing; Begin can therefore go on to Connect,
    // which stops at once because run.failure is set.
    if (!p)
        run.Fail(CliStatus::kUsage, run.msg.Text("The profile must be 1, 2 or 3, not \"%1\".",
                                                 {CommandRun::Arg(*run.options.profile)}));
    return p;
}

void SelectProfile(CommandRun& run, CliSession& session, int profile) {
    // State index first, then the selector, then SwitchProfile, which works from the context these
    // set; leftProfile is 1-based, so index 0 is reported as profile 1.
    session.state().profileIndex_ = profile;
    session.profileCombo().Select(profile);
    SwitchProfile(session.ctx());
    run.leftProfile = profile + 1;
}

bool Owns(const KeyboardState& s, uint8_t key, bool macro) {
    // Linear scan of the last read-back owner table; each nonzero entry is the key owning that
    // slot.
    const auto& table = macro ? s.macroKeyCodes_ : s.remapKeyCodes_;
    for (uint8_t owner : table)
        if (owner == key) return true;
    return false;
}

bool Connect(CommandRun& run, CliSession& session, bool writes) {
    if (run.failure) return false;
    if (CliFailure f = session.Connect()) {
        run.failure = f;
        return false;
    }
    AttachRecord(run, session);
    // Only writing commands pay for the save test; read-only ones succeed once connected.
    return !writes || RecordCanFollow(run);
}

int Begin(CommandRun& run, CliSession& session) {
    const std::optional<int> requested = RequestedProfile(run);
    if (!Connect(run, session, true)) return 0;
    // No --profile and a record with activeProfile 1 gives profile 2; no record, or an unknown
    // active profile, gives 1; SelectProfile gets it 0-based.
    const int profile = requested ? *requested : RecordedProfile(run).value_or(1);
    SelectProfile(run, session, profile - 1);
    return profile;
}

bool TransfersWentThrough(CommandRun& run, CliSession& session) {
    // A failure here replaces any result from the read-back, so callers must check it before
    // reporting success.
    if (CliFailure f = session.TransferProblems()) {
        run.failure = f;
        return false;
    }
    return true;
}
