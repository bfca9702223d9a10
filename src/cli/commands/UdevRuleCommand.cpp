/*
 * Outputs the configured keyboard's udev rule as plain text and, with its file name, as JSON.
 */
#include "commands/Commands.h"
#include "device/UdevRule.h"

void UdevRuleCommand(CommandRun& run, CliSession&) {
    if (!run.NoMoreWords(0)) return;
    const std::string rule = UdevRuleText(run.config.identity);
    run.json.Member("file", kUdevRuleFileName).Member("rule", rule);
    run.text = rule;
}
