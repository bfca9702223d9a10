/*
 * Message helpers of CommandRun: words echoed as messages show them, errno reasons, and the check
 * for surplus command words.
 */
#include "CommandRun.h"

#include "EchoedArgument.h"
#include "platform/SystemReason.h"

std::string CommandRun::Arg(std::string_view word) { return EchoedArgument(word); }

std::string CommandRun::Reason(int error) const { return msg.Text(SystemReasonText(error)); }

bool CommandRun::NoMoreWords(size_t taken) {
    // With taken 2 and three words, the word at index 2 is named in the message and the status is
    // kUsage.
    if (options.args.size() <= taken) return true;
    Fail(CliStatus::kUsage,
         msg.Text("The extra word \"%1\" is not expected.", {Arg(options.args[taken])}));
    return false;
}
