/*
 * Runs one kbdctl invocation end to end: loads config and messages, parses options, answers help
 * and version, and rejects a bad option or command with kUsage. Otherwise it hands a CommandRun
 * and a CliSession to the command's handler. It then adds dry-run reports and any unsaved-record
 * failure, releases the sequence lock, notifies the window of a change, and prints the JSON
 * document or the text, with any failure on standard error.
 */
#include "Kbdctl.h"

#include <sstream>

#include "CommandRun.h"
#include "EchoedArgument.h"
#include "KbdctlCommands.h"
#include "NameMatch.h"
#include "WindowNotice.h"

int RunKbdctl(const std::vector<std::string>& args, const KbdctlEnvironment& env) {
    std::ostream& out = *env.out;
    std::ostream& err = *env.err;
    const AppConfig config = AppConfig::Load(env.configPath);
    // A language given in the environment wins and only "cn" picks Chinese; an empty one falls
    // back to config.xml.
    const bool chinese = env.language.empty() ? config.isChinese : env.language == "cn";
    const CliMessages msg = chinese ? CliMessages::Load(env.translationFile) : CliMessages();

    CliOptions options;
    const CliOptionError optionError = ParseCliOptions(args, options);
    // Help and version are honoured only when the options parsed without error.
    if (options.help && !optionError) {
        out << KbdctlHelp();
        return CliStatus::kDone;
    }
    if (options.version && !optionError) {
        out << "kbdctl " KBDCONF_VERSION "\n";
        return CliStatus::kDone;
    }
    const KbdctlCommand* command = FindKbdctlCommand(options.command);
    if (optionError || !command) {
        // One line that says what is wrong, where to read more, and with --json the same as a
        // document, as for any other failure.
        std::string error;
        if (optionError.missingValue)
            error = msg.Text("The option %1 needs a value.", {EchoedArgument(optionError.option)});
        else if (optionError)
            error = msg.Text("Unknown option \"%1\".", {EchoedArgument(optionError.option)});
        else if (options.command.empty())
            error = msg.Text("No command given.");
        else
            error = msg.Text("Unknown command \"%1\"; the nearest: %2.",
                             {EchoedArgument(options.command),
                              JoinedNames(NearestNames(options.command, KbdctlCommandNames(), 2))});
        error += " " + msg.Text("See kbdctl --help.");
        if (options.json) {
            JsonWriter json;
            json.BeginObject().Key("command");
            if (options.command.empty())
                json.Null();
            else
                json.String(command ? options.command : EchoedArgument(options.command));
            out << json.Member("ok", false)
                       .Member("status", CliStatus::kUsage)
                       .Member("error", error)
                       .EndObject()
                       .text()
                << "\n";
        }
        err << "kbdctl: " << error << "\n";
        return CliStatus::kUsage;
    }

    CommandRun run{.options = options, .env = env, .config = config, .msg = msg};
    run.json.BeginObject().Member("command", options.command);
    if (options.dryRun) run.json.Member("dryRun", true);
    {
        // The session lives only in this block, so it is gone before the window is notified.
        CliSession session(options, env, config, msg);
        command->handler(run, session);

        if (options.dryRun) {
            std::istringstream reports(session.dryRunReports());
            run.json.Key("reports").BeginArray();
            // Each line reads "set 07 FC ..."; substr(4) drops "set " so the array holds "07 FC
            // ...".
            for (std::string line; std::getline(reports, line);) run.json.String(line.substr(4));
            run.json.EndArray();
            // In a dry run the text output is the reports, replacing whatever the handler wrote.
            run.text = session.dryRunReports();
        }
        // An earlier failure keeps its status; the unsaved record becomes kFile only when the
        // command otherwise succeeded.
        if (run.recordUnsaved && !run.failure)
            run.Fail(
                CliStatus::kFile,
                msg.Text("The keyboard took it, but the keyboard record %1 could not be saved: %2.",
                         {env.recordPath, run.Reason(run.recordErrno)}));
        session.EndSequence();
    }
    if (run.changed && !options.dryRun && !env.instanceSocketPath.empty())
        NotifyWindowOfChange(env.instanceSocketPath, run.leftProfile);

    run.json.Member("ok", !run.failure);
    if (run.failure)
        run.json.Member("status", run.failure.status).Member("error", run.failure.message);
    run.json.EndObject();
    if (options.json)
        out << run.json.text() << "\n";
    else if (!run.failure || options.dryRun)
        out << run.text;
    if (run.failure) err << "kbdctl: " << run.failure.message << "\n";
    out.flush();
    return run.failure.status;
}
