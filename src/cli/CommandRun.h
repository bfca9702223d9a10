#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "CliMessages.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "JsonWriter.h"
#include "KbdctlEnvironment.h"
#include "config/AppConfig.h"
#include "macro/MacroLibrary.h"
#include "record/RecordKeeper.h"

// One run of a kbdctl command: what it was given, and what it produces (the text for standard
// output, the members of the JSON document, and the failure, if any). Built with named fields:
//   CommandRun run{.options = options, .env = env, .config = config, .msg = msg};
struct CommandRun {
    const CliOptions& options;
    const KbdctlEnvironment& env;
    const AppConfig& config;
    const CliMessages& msg;
    std::string text{};
    JsonWriter json{};
    CliFailure failure{};
    int leftProfile = 0;   // the profile the keyboard was left on (1-3), 0 when unknown
    bool changed = false;  // the keyboard was written to: tell the window
    // The keyboard record: what kbdconf wrote, kept beside what the keyboard reads back. The
    // keeper hears the protocol's commands and saves the record after every change.
    std::optional<RecordKeeper> keeper{};
    KeyboardRecord* record = nullptr;
    bool recordUnsaved = false;
    int recordErrno = 0;                    // why the record could not be saved
    std::optional<MacroLibrary> library{};  // the library a macro assignment came from

    CliFailure Fail(int status, std::string message) {
        return failure = CliFailure{status, std::move(message)};
    }
    void Line(const std::string& line) { text += line + '\n'; }
    // A word of the command line as messages show it.
    static std::string Arg(std::string_view word);
    // The system's reason for errno `error`, in the user's language.
    std::string Reason(int error) const;
    // A line on standard error that is not a failure.
    void Note(const std::string& line) const { *env.err << "kbdctl: " << line << "\n"; }
    // false (failure set) when the command was given more words than it takes.
    bool NoMoreWords(size_t taken);
};
