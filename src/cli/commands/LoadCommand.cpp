/*
 * Runs the load command, restoring a setup file to the keyboard. The file is loaded and checked
 * before connecting, so a bad file sends nothing; after connecting as a writer, a setup of another
 * model is refused unless --yes or a dry run. RestoreSetup writes the slots and lighting, skips
 * what the record says the keyboard already holds, and reports each restored slot to the keeper.
 * The unwritten slots and the counts are reported, then the run fails on a lost keyboard, transfer
 * problems or unwritten slots, and on success a summary line is put in front of the text.
 */
#include <cerrno>
#include <cstdio>

#include "KeyNames.h"
#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "record/SetupFile.h"
#include "record/SetupRestore.h"

void LoadCommand(CommandRun& run, CliSession& session) {
    if (!run.NoMoreWords(1)) return;
    if (run.options.args.size() != 1) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl load FILE."));
        return;
    }
    const std::string& file = run.options.args[0];
    const SetupLoad loaded = LoadSetupFile(file);
    // errno is copied right after the load because it gives the reason for an unreadable file and
    // later calls may change it.
    const int error = errno;
    // A load reported as ok but without a keyboard is treated like a damaged file.
    if (loaded.status != SetupLoad::Status::Ok || !loaded.keyboard) {
        using S = SetupLoad::Status;
        const std::string why =
            loaded.status == S::Missing      ? run.Reason(ENOENT)
            : loaded.status == S::Unreadable ? run.Reason(error)
            : loaded.status == S::TooLarge   ? run.msg.Text("it is larger than a setup file can be")
            : loaded.status == S::OtherVersion
                ? run.msg.Text("it is a setup file of another version of kbdconf")
                : run.msg.Text("it is not a keyboard setup, or it is damaged");
        run.Fail(CliStatus::kFile, run.msg.Text("The setup file %1 cannot be read: %2.",
                                                {CommandRun::Arg(file), why}));
        return;
    }
    const KeyboardRecord& setup = *loaded.keyboard;
    if (!Connect(run, session, true)) return;
    const KeyboardId here = KeyboardIdOf(run, session);
    // A dry run writes nothing, so the model check does not stop it.
    if (!setup.id.SameModel(here) && !run.options.yes && !session.dryRun()) {
        char model[16];
        std::snprintf(model, sizeof model, "%04x:%04x", setup.id.vid & 0xFFFF,
                      setup.id.pid & 0xFFFF);
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("The setup file is of another keyboard model (%1). Run again with "
                              "--yes to write it anyway.",
                              {model}));
        return;
    }
    // Nothing here can cancel, so the restore always runs to its end.
    class NoCancel : public IRestoreProgress {
    public:
        bool Continue(int, int) override { return true; }
    } progress;
    SlotRestored restored;
    // Without a keeper (dry run, no record path) restored stays empty, so restored slots are not
    // recorded.
    if (run.keeper)
        restored = [&k = *run.keeper](uint8_t key, const RecordedSlot& slot) {
            k.RecordRestored(key, slot);
        };
    // What the keyboard holds by the record before the restore: slots it holds already are skipped.
    const std::optional<KeyboardRecord> before =
        run.record && !session.dryRun() ? std::optional<KeyboardRecord>(*run.record) : std::nullopt;
    const RestoreSummary summary =
        RestoreSetup(session.ctx(), setup, progress, restored, before ? &*before : nullptr);
    run.changed = true;
    // The setup's active profile, with an out-of-range value read as 0; the message shows it
    // 1-based.
    const int active =
        setup.activeProfile >= 0 && setup.activeProfile < kProfileCount ? setup.activeProfile : 0;
    // The profile left active is read from the state after the restore, not from the setup file.
    run.leftProfile = session.state().profileIndex_ + 1;
    run.json.Key("notWritten").BeginArray();
    for (const RestoreSummary::Failure& f : summary.failures) {
        const char* why =
            f.why == RestoreSummary::Failure::Why::NoSpace ? "no free slot" : "not read back";
        run.json.BeginObject()
            .Member("profile", f.profile + 1)
            .Member("key", KeyDisplayName(f.key))
            .Member("reason", why)
            .EndObject();
        run.Line(run.msg.Text(
            "not written: profile %1, %2 (%3)",
            {std::to_string(f.profile + 1), KeyDisplayName(f.key), run.msg.Text(why)}));
    }
    run.json.EndArray();
    run.json.Member("written", summary.written)
        .Member("alreadyInPlace", summary.alreadyInPlace)
        .Member("lightingInPlace", summary.lightingInPlace)
        .Member("unknownLeftOut", summary.unknownLeftOut);
    // Checks run in order: keyboard gone, then transfer problems, then a dry run ends without
    // judging the slots, then unwritten slots.
    if (summary.keyboardGone) {
        run.Fail(
            CliStatus::kNotTaken,
            run.msg.Text("The keyboard stopped answering after %1 of %2 slots.",
                         {std::to_string(summary.written), std::to_string(summary.slotCount)}));
        return;
    }
    if (!TransfersWentThrough(run, session)) return;
    if (session.dryRun()) return;
    if (!summary.failures.empty()) {
        run.Fail(CliStatus::kNotTaken,
                 run.msg.Text(
                     "%1 of %2 slots were not written (no free slot, or the keyboard "
                     "did not take them).",
                     {std::to_string(summary.failures.size()), std::to_string(summary.slotCount)}));
        return;
    }
    std::string done =
        run.msg.Text("Wrote %1 slots and the lighting from %2; profile %3 is active.",
                     {std::to_string(summary.written), CommandRun::Arg(run.options.args[0]),
                      std::to_string(active + 1)});
    // The note is added when any slot or the lighting was skipped as already in place.
    if (summary.alreadyInPlace > 0 || summary.lightingInPlace)
        done +=
            " " + run.msg.Text("Already in place, not sent again: %1 of the slots%2.",
                               {std::to_string(summary.alreadyInPlace),
                                summary.lightingInPlace ? run.msg.Text(" and the lighting") : ""});
    // The summary goes in front of the "not written" lines already collected in run.text.
    run.text = done + "\n" + run.text;
}
