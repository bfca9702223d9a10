/*
 * Reports, in the user's language, why a path cannot be read, checking existence, kind and read
 * permission in that order.
 */
#include "toolkit/FileProblem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/SystemReason.h"
#include "toolkit/UiLanguage.h"

QString FileErrorReason(int error) { return UiLanguage::Tr(SystemReasonText(error)); }

QString FileReadProblem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // For example, a missing path gives errno ENOENT.
    if (::stat(native.constData(), &st) != 0) return FileErrorReason(errno);
    if (S_ISDIR(st.st_mode)) return FileErrorReason(EISDIR);
    // Read permission is checked after stat, so a folder is reported as a folder rather than as
    // readable.
    if (::access(native.constData(), R_OK) != 0) return FileErrorReason(errno);
    return {};
}
