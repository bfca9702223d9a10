// A core file including the core: builds.
#include "protocol/AssignmentCommands.h"
