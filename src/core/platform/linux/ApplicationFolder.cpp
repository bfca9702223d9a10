/*
 * Finds the folder that holds the running executable, read through /proc/self/exe. It also finds a
 * per-user folder for runtime files: XDG_RUNTIME_DIR when it is a directory owned by the real
 * user, otherwise /tmp/kbdconf-<uid> with mode 0700.
 */
#include "platform/ApplicationFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

std::string ApplicationFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the returned length n sets the string's end.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // An executable directly under the root, such as "/prog", gives slash 0 and so "/" rather than
    // an empty folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        struct stat st {};
        if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return xdg;
    }
    const std::string dir = "/tmp/kbdconf-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    // A folder planted by someone else (or a link) must not be used for our locks.
    struct stat st {};
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        if ((st.st_mode & 0077) != 0) chmod(dir.c_str(), 0700);
        return dir;
    }
    // Empty means no usable folder, and callers then go on without a file there.
    return {};
}
