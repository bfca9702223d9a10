#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr const char* kTempMarker = ".tmp-";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The file a save of a path the user named replaces: symbolic links are followed (also dangling
// ones, which then name the file to create), so the link keeps pointing at the new content. An
// administrator does not follow another user's link to what is not that user's (false, EPERM):
// the link may have been planted to have a root-owned file replaced or created.
bool ResolveNamedFile(const std::string& path, std::string& target) {
    target = path;
    std::vector<uid_t> linkOwners;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buffer[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0) break;
        if (st.st_uid != 0) linkOwners.push_back(st.st_uid);
        const std::string link(buffer, static_cast<size_t>(n));
        target = link[0] == '/' ? link : Join(FolderOf(target), link);
    }
    if (geteuid() != 0 || linkOwners.empty()) return true;
    // What a missing file would be created in decides for it.
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 && stat(FolderOf(target).c_str(), &st) != 0) return true;
    for (const uid_t owner : linkOwners) {
        if (owner != st.st_uid) {
            errno = EPERM;
            return false;
        }
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (done == 0) {
            errno = EIO;
            return false;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// A temporary file whose writer is still alive holds a lock on it. One that can be locked and is
// not brand new (the writer locks it right after creating it) was left by a process that died.
void RemoveStaleTempFilesIn(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = "." + name + kTempMarker;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (std::string_view(entry->d_name).substr(0, prefix.size()) != prefix) continue;
        const std::string stale = Join(folder, entry->d_name);
        const int fd = open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= 2 &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlink(stale.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

namespace atomic_file_testing {
void (*beforeReplace)(const char* tempPath) = nullptr;
}

void RemoveStaleTempFiles(const std::string& path) {
    RemoveStaleTempFilesIn(FolderOf(path), NameOf(path));
}

bool WriteFileAtomically(const std::string& path, std::string_view data, FileRole role) {
    if (path.empty() || path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    std::string target = path;
    if (role == FileRole::NamedByUser && !ResolveNamedFile(path, target)) return false;
    // For an own file this may be a link: the file then replaces the link, whatever it leads to.
    struct stat old {};
    const bool exists = lstat(target.c_str(), &old) == 0;
    const bool replacesLink = exists && S_ISLNK(old.st_mode);
    // A file we may not write stays as it is, even where the folder would let us replace it.
    if (exists && !replacesLink && access(target.c_str(), W_OK) != 0) return false;
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    RemoveStaleTempFilesIn(folder, name);

    std::string temp = Join(folder, "." + name + kTempMarker + "XXXXXX");
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    flock(fd, LOCK_EX | LOCK_NB);

    fchmod(fd, exists && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0666 & ~CurrentUmask());
    // An administrator saving a user's file, or replacing a user's link, must not take it over.
    if (exists && (S_ISREG(old.st_mode) || replacesLink) && geteuid() == 0 &&
        (old.st_uid != 0 || old.st_gid != 0)) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) { /* the content matters more */
        }
    }

    bool ok = WriteAll(fd, data.data(), data.size()) && fsync(fd) == 0;
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && atomic_file_testing::beforeReplace) atomic_file_testing::beforeReplace(temp.c_str());
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = savedErrno;
        return false;
    }
    // The folder is not synced: that costs more than the whole save, and after a power cut the
    // worst outcome is the previous complete version.
    return true;
}

bool KeepFileAside(const std::string& path, std::string* keptAs) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;

    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".bad-" + stamp;

    for (int n = 1; n <= 100; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        // A second name keeps a file where it is, so a failing save still leaves it in place.
        // Anything else is moved: renaming a link or a pipe never opens what it leads to.
        int rc = -1;
        if (S_ISREG(st.st_mode)) rc = link(path.c_str(), aside.c_str());
        if (rc != 0 && (!S_ISREG(st.st_mode) || errno != EEXIST))
            rc = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (rc == 0) {
            SyncFolder(FolderOf(path));
            if (keptAs) *keptAs = aside;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}
