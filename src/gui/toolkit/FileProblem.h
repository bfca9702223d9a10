#pragma once
#include <QString>

// Why the file at path cannot be read, in the user's language ("permission denied", "the folder
// or file does not exist", "it is a folder"); empty when it can be opened for reading. Asked
// before a loader runs, whose own answer cannot tell a missing file from a broken one.
QString FileReadProblem(const QString& path);

// The reason for a failed file operation's errno, in the user's language.
QString FileErrorReason(int error);
