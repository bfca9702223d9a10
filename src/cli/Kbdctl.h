#pragma once
#include <string>
#include <vector>

#include "KbdctlEnvironment.h"

// kbdctl's whole run, in-process: `args` without the program name. Writes the promised output to
// env.out and messages to env.err, and returns the exit status (CliStatus).
int RunKbdctl(const std::vector<std::string>& args, const KbdctlEnvironment& env);
