/*
 * Turns errno values into short phrases for messages: common file errors get their own wording,
 * and the rest fall back to strerror.
 */
#include "platform/SystemReason.h"

#include <cerrno>
#include <cstring>

const char* SystemReasonText(int error) {
    switch (error) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EACCES:
        // EACCES and EPERM give the user the same phrase.
        case EPERM: return "permission denied";
        case EROFS: return "the file system is read-only";
        case ENOENT: return "the folder or file does not exist";
        case ENOTDIR: return "a part of the path is not a folder";
        case EISDIR: return "it is a folder";
        case EFBIG: return "the file is too large";
        case ELOOP: return "it is a symbolic link";
        case EIO: return "an input/output error";
        case ENAMETOOLONG: return "the name is too long";
        case EBUSY: return "it is in use";
        case EXDEV: return "it lies on another file system";
        // Zero means no error code was recorded, so it gets a neutral phrase.
        case 0: return "an unknown error";
        default: return std::strerror(error);
    }
}
