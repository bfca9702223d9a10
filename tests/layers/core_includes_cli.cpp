// A core file including kbdctl's commands: must not compile.
#include "KbdctlCommands.h"
