#pragma once
#include <string>

// Where the program's files live. Every file path of the program goes through here.
//
// Portable mode: the executable's folder holds config.xml and is writable (the build tree, an
// unpacked folder). Everything stays beside the executable.
// Installed mode: resources in <exe>/../share/kbdconf (relocatable: found from the executable,
// no compiled-in prefix; beside the executable when a read-only folder holds config.xml there),
// the user's files in the XDG folders. Nothing is written beside an
// installed executable.
// Decided once, at the first call.
bool IsPortableMode();
// Portable: the executable's folder, for all four. Installed: <exe>/../share/kbdconf;
// $XDG_CONFIG_HOME/kbdconf (unset or relative: ~/.config/kbdconf); $XDG_DATA_HOME/kbdconf
// (~/.local/share/kbdconf); $XDG_STATE_HOME/kbdconf (~/.local/state/kbdconf).
std::string ResourceFolder();
std::string UserConfigFolder();
std::string UserDataFolder();
std::string UserStateFolder();

// Creates the folder (and its missing parents) with mode 0700; true when it is a folder then.
// errno tells why when false.
bool EnsureFolder(const std::string& folder);

// Before a save of one of the user's files: creates its folder (0700) when it is one of the user
// folders above. true when the folder is there.
bool EnsureFolderFor(const std::string& filePath);

// Empty when files can be saved in folder (it exists and is writable, or it can be created);
// else why not, in a few words ("is a file", "is not writable").
std::string FolderSaveProblem(const std::string& folder);

// The decision itself, apart from the process's environment, so that it can be checked.
struct AppPathsInput {
    std::string exeFolder;
    std::string home;           // $HOME, or the password database's home when unset
    std::string xdgConfigHome;  // the raw variables; empty when unset
    std::string xdgDataHome;
    std::string xdgStateHome;
};

struct AppPathsLayout {
    bool portable = true;
    std::string resources;
    std::string config;
    std::string data;
    std::string state;
};

AppPathsInput CurrentAppPathsInput();
AppPathsLayout DecideAppPaths(const AppPathsInput& input);

namespace app_paths_testing {
// Replaces the layout the functions above report (tests only).
void Override(const AppPathsLayout& layout);
}  // namespace app_paths_testing
