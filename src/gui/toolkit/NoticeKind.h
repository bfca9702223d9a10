#pragma once

// What a notice or message box tells the user, so that it looks like what it says: a success
// is never shown in the colours and with the icon of an error.
enum class NoticeKind { Success, Information, Warning, Error };

// The name the style sheet and the message box's icon go by.
constexpr const char* NoticeKindName(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Success: return "success";
        case NoticeKind::Information: return "information";
        case NoticeKind::Warning: return "warning";
        case NoticeKind::Error: return "error";
    }
    return "information";
}
