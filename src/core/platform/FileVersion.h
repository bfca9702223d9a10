#pragma once
#include <string>

// A text that changes whenever the file at path is replaced or rewritten (an atomic save renames
// a new file over it): its inode, size and modification time. "" when there is no file. Lets a
// reader keep what it parsed until the file really changed.
std::string FileVersion(const std::string& path);
