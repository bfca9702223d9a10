#pragma once
#include <string>
#include <string_view>

// Saving a file so that a reader never sees half of it and a failure never costs the old content.

// Who chose the path, which decides what a symbolic link there means.
enum class FileRole {
    // One of the program's own files, at the name the program gives it in its folder. A link
    // there was not made by the program and may lead anywhere, also to a file of another user
    // when an administrator runs the program over a user's folder: it is never followed. A save
    // replaces the link itself, and what it led to stays as it was.
    Own,
    // A file the user named (save as, export): a link is followed, as editors do, so the file it
    // names is replaced and the link keeps pointing at the new content. An administrator is still
    // refused (EPERM) a link of another user that leads to a file, or into a folder, not that
    // user's.
    NamedByUser,
};

// WriteFileAtomically writes data to a temporary file beside the file it replaces, named
// ".<name>.tmp-XXXXXX", checks every write, flushes and syncs it, and renames it over that file.
// On any failure (full disk, file-size limit, no permission, folder gone, folder is a file) the
// temporary file is removed, the old file stays byte-identical and false is returned; errno then
// tells why. A file this process may not write is refused like that, even in a writable folder.
// An existing file's permission bits are kept, and when an administrator saves it, its owner; a
// new file gets 0666 less the umask (and, replacing a user's link, that user as owner).
//
// Temporary files left by a process that died while saving are harmless (hidden, never read) and
// are removed by the next save of the same file, or by RemoveStaleTempFiles.
bool WriteFileAtomically(const std::string& path, std::string_view data, FileRole role);

// Removes the temporary files that writers of the program's own file at path died leaving behind,
// in path's folder only (a link at path is not followed). A temporary file whose writer is alive
// is kept (the writer holds it locked), and so is one younger than two seconds (its writer may not
// have locked it yet). Start-up calls this for the files the program owns, so a save cut short by
// a crash leaves nothing behind once the program has started again.
void RemoveStaleTempFiles(const std::string& path);

namespace atomic_file_testing {
// When set, called with the temporary file's path once it is completely written and synced, just
// before it replaces the target: the moment at which tests kill a saving process. Null otherwise.
extern void (*beforeReplace)(const char* tempPath);
}  // namespace atomic_file_testing

// Gives what stands at path, one of the program's own files, a second name beside it in its
// folder, "<name>.bad-YYYYMMDD-HHMMSS" (local time, "-2", "-3", … appended when taken), so that a
// later save over path cannot lose what it held. A regular file keeps its name too (a hard link;
// moved where the file system has none); anything else — a symbolic link, a pipe, a folder — is
// moved to the new name as it is, never followed, so nothing outside the folder is touched.
// Returns true when the content is safe: the copy exists, or nothing stands at path. The name
// given is stored in *keptAs when keptAs is not null; on failure errno tells why.
bool KeepFileAside(const std::string& path, std::string* keptAs = nullptr);
