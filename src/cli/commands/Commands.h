/*
 * Declares the entry point of each kbdctl command. All of them share one signature: the run, with
 * its options and output, and the session that reaches the keyboard.
 */
#pragma once
#include "CommandRun.h"

// The commands of kbdctl, one file each; KbdctlCommands names them.
void ListCommand(CommandRun& run, CliSession& session);
void ProfileCommand(CommandRun& run, CliSession& session);
void SlotsCommand(CommandRun& run, CliSession& session);
void AssignCommand(CommandRun& run, CliSession& session);
void ClearCommand(CommandRun& run, CliSession& session);
void KeysCommand(CommandRun& run, CliSession& session);
void ModesCommand(CommandRun& run, CliSession& session);
void LightCommand(CommandRun& run, CliSession& session);
void SaveCommand(CommandRun& run, CliSession& session);
void LoadCommand(CommandRun& run, CliSession& session);
void ResetCommand(CommandRun& run, CliSession& session);
void UdevRuleCommand(CommandRun& run, CliSession& session);
