/*
 * Decides where the program's files live and prepares folders for saving. DecideAppPaths computes
 * the layout from the executable's folder, the home folder and the XDG variables. Layout caches
 * the first result behind a mutex, every folder query reads that copy, and the testing Override
 * replaces it under the same mutex. EnsureFolder creates missing parents first, EnsureFolderFor
 * applies it only to the user folders, and FolderSaveProblem says why a save would fail without
 * creating anything.
 */
#include "platform/AppPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/ApplicationFolder.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The XDG rules: a variable that is unset, empty or not absolute is ignored.
std::string XdgFolder(const std::string& variable, const std::string& home, const char* fallback) {
    if (!variable.empty() && variable[0] == '/') return variable;
    return home + fallback;
}

std::string ParentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    // No slash, or only the leading one, gives the root; ParentOf("/") is "/" itself, which ends
    // the upward walks below.
    if (slash == std::string::npos || slash == 0) return "/";
    return folder.substr(0, slash);
}

std::string Under(const std::string& folder, const char* name) {
    // Avoids a double slash at the root: Under("/", "share") is "/share".
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

std::mutex& LayoutMutex() {
    static std::mutex m;
    return m;
}

std::optional<AppPathsLayout>& Stored() {
    static std::optional<AppPathsLayout> layout;
    return layout;
}

const AppPathsLayout& Layout() {
    std::lock_guard<std::mutex> lock(LayoutMutex());
    std::optional<AppPathsLayout>& layout = Stored();
    if (!layout) layout = DecideAppPaths(CurrentAppPathsInput());
    return *layout;
}

}  // namespace

AppPathsInput CurrentAppPathsInput() {
    AppPathsInput in;
    in.exeFolder = ApplicationFolder();
    in.home = Env("HOME");
    // A relative or empty HOME gives way to the password database's home when that one is
    // absolute.
    if (in.home.empty() || in.home[0] != '/') {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            in.home = pw->pw_dir;
    }
    if (in.home.empty()) in.home = "/";
    in.xdgConfigHome = Env("XDG_CONFIG_HOME");
    in.xdgDataHome = Env("XDG_DATA_HOME");
    in.xdgStateHome = Env("XDG_STATE_HOME");
    return in;
}

AppPathsLayout DecideAppPaths(const AppPathsInput& in) {
    AppPathsLayout out;
    const std::string config = Under(in.exeFolder, "config.xml");
    struct stat st {};
    const bool besideExecutable = stat(config.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Portable needs both a regular config.xml beside the executable and a writable folder; a
    // read-only folder with config.xml only keeps the resources there.
    out.portable = besideExecutable && access(in.exeFolder.c_str(), W_OK) == 0;
    if (out.portable) {
        out.resources = out.config = out.data = out.state = in.exeFolder;
        return out;
    }
    // A read-only unpacked folder keeps its resources beside the executable; only the user's
    // files move to the XDG folders.
    const std::string home = in.home == "/" ? std::string() : in.home;
    out.resources =
        besideExecutable ? in.exeFolder : Under(Under(ParentOf(in.exeFolder), "share"), "kbdconf");
    out.config = Under(XdgFolder(in.xdgConfigHome, home, "/.config"), "kbdconf");
    out.data = Under(XdgFolder(in.xdgDataHome, home, "/.local/share"), "kbdconf");
    out.state = Under(XdgFolder(in.xdgStateHome, home, "/.local/state"), "kbdconf");
    return out;
}

bool IsPortableMode() { return Layout().portable; }
std::string ResourceFolder() { return Layout().resources; }
std::string UserConfigFolder() { return Layout().config; }
std::string UserDataFolder() { return Layout().data; }
std::string UserStateFolder() { return Layout().state; }

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    const std::string parent = ParentOf(folder);
    // Missing parents are created first through the recursion; the parent != folder check stops it
    // at the root.
    if (parent != folder && !EnsureFolder(parent)) return false;
    // EEXIST is accepted because another process may create the folder after the stat; the stat
    // that follows confirms it is a folder.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (stat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool EnsureFolderFor(const std::string& filePath) {
    const size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) return true;
    const std::string folder = slash == 0 ? "/" : filePath.substr(0, slash);
    const AppPathsLayout& layout = Layout();
    // Any other folder, such as an export target the user chose, is not created here and counts as
    // present.
    if (folder != layout.config && folder != layout.data && folder != layout.state) return true;
    return EnsureFolder(folder);
}

std::string FolderSaveProblem(const std::string& folder) {
    // The nearest folder that exists decides: the rest would be created in it.
    std::string existing = folder;
    struct stat st {};
    // Climbs while the path is missing; any other stat error, such as no permission on a parent,
    // means the folder cannot be reached.
    while (stat(existing.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return "cannot be reached";
        const std::string parent = ParentOf(existing);
        if (parent == existing) return "cannot be reached";
        existing = parent;
    }
    // Names the nearest existing path when it is an ancestor: for a target /home/u/x/y where
    // /home/u/x is a file, "/home/u/x is a file".
    if (!S_ISDIR(st.st_mode)) return existing == folder ? "is a file" : existing + " is a file";
    if (access(existing.c_str(), W_OK | X_OK) != 0)
        return existing == folder ? "is not writable" : existing + " is not writable";
    return {};
}

namespace app_paths_testing {
void Override(const AppPathsLayout& layout) {
    std::lock_guard<std::mutex> lock(LayoutMutex());
    Stored() = layout;
}
}  // namespace app_paths_testing
