/*
 * Gives the emulated keyboard's state file: the environment's path when set, else one in the user
 * state folder.
 */
#include "config/DemoKeyboardMemory.h"

#include "emulator/EmulatorMemory.h"
#include "platform/AppPaths.h"

std::string DemoKeyboardMemoryPath() {
    std::string path = EmulatorMemory::PathFromEnvironment();
    if (!path.empty()) return path;
    path = UserStateFolder() + "/emulated-keyboard.state";
    EnsureFolderFor(path);
    return path;
}
