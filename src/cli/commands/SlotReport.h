#pragma once
#include <optional>

#include "CommandRun.h"

// The slot owners of the last read-back, in text and JSON.
void ReportSlots(CommandRun& run, CliSession& session, std::optional<int> profile);
