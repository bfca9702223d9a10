/*
 * Runs the save command, writing the keyboard's record to a setup file. It only finds the
 * keyboard, without connecting, because the file is written from the record, not read from the
 * keyboard. With no record (dry run, no record path) an empty record is written.
 */
#include <cerrno>

#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "record/SetupFile.h"

void SaveCommand(CommandRun& run, CliSession& session) {
    if (!run.NoMoreWords(1)) return;
    if (run.options.args.size() != 1) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl save FILE."));
        return;
    }
    // The keyboard must be found so that the record of that keyboard can be attached.
    if (CliFailure f = session.Find()) {
        run.failure = f;
        return;
    }
    AttachRecord(run, session);
    KeyboardRecord empty;
    const KeyboardRecord& record = run.record ? *run.record : empty;
    const std::string& file = run.options.args[0];
    if (!SaveSetupFile(file, record, FileRole::NamedByUser)) {
        // errno is copied before the message is built, which may change it.
        const int error = errno;
        run.Fail(CliStatus::kFile, run.msg.Text("The setup file %1 could not be written: %2.",
                                                {CommandRun::Arg(file), run.Reason(error)}));
        return;
    }
    // The count is of the slots the record knows, so it can be lower than the slots the keyboard
    // holds.
    run.json.Member("file", file).Member("slots", static_cast<int64_t>(record.KnownSlotCount()));
    run.Line(run.msg.Text("Saved the keyboard setup (%1 slots) to %2.",
                          {std::to_string(record.KnownSlotCount()), CommandRun::Arg(file)}));
}
