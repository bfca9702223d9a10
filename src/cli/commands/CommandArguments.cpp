/*
 * Shared argument helpers for the commands. They lower-case ASCII, resolve a key the keyboard
 * actually has, and fail with nearest-name suggestions for an unknown name.
 */
#include "commands/CommandArguments.h"

#include "KeyNames.h"
#include "NameMatch.h"
#include "base/KeyCodeTable.h"

namespace {

// The names of the keyboard's keys, in the order of the picture's table.
std::vector<std::string> KeyboardKeyNames() {
    // The list is rebuilt on each call; it is only needed on a failure path.
    std::vector<std::string> names;
    for (const KeyCodeEntry& e : KeyCodeTable) names.emplace_back(e.name);
    return names;
}

}  // namespace

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::optional<uint8_t> KeyOfKeyboard(CommandRun& run, std::string_view text) {
    const std::optional<uint8_t> code = ParseKeyName(text);
    // ParseKeyName accepts any number from 1 to 255. The NameForUsage check narrows this to codes
    // the table names, so "200" fails here unless code 200 is named.
    if (code && NameForUsage(*code)) return code;
    // Text of two or more characters starting with a digit gets the "no key numbered" message,
    // including "0x41". A single digit gets the name suggestions.
    const bool number = text.size() > 1 && text[0] >= '0' && text[0] <= '9';
    if (number)
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("The keyboard has no key numbered %1 (kbdctl keys lists its keys).",
                              {CommandRun::Arg(text)}));
    else
        run.Fail(CliStatus::kUsage,
                 run.msg.Text(
                     "Unknown key \"%1\"; the nearest names: %2 (kbdctl keys lists them "
                     "all).",
                     {CommandRun::Arg(text), JoinedNames(NearestNames(text, KeyboardKeyNames()))}));
    return std::nullopt;
}

void FailUnknownName(CommandRun& run, const char* message, std::string_view wanted,
                     const std::vector<std::string>& names) {
    run.Fail(CliStatus::kUsage, run.msg.Text(message, {CommandRun::Arg(wanted),
                                                       JoinedNames(NearestNames(wanted, names))}));
}
