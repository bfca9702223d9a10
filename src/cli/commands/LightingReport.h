#pragma once
#include "CommandRun.h"
#include "protocol/LightingRecord.h"

// Mode `mode`'s record in the settings kbdctl takes (and its bytes), in text and JSON.
void DescribeLighting(CommandRun& run, int mode, const LightingRecord& r);

// The LED modes with their names and the settings each takes.
void ListModes(CommandRun& run);
