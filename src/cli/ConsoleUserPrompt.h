#pragma once
#include <string>

#include "protocol/IUserPrompt.h"

// The message boxes of kbdctl: a question is answered by the command line (--yes) and a message
// is kept for the command to report, never shown while the sequence runs.
class ConsoleUserPrompt : public IUserPrompt {
public:
    explicit ConsoleUserPrompt(bool yes) : yes_(yes) {}
    void ShowMessage(const std::string& text, const std::string&) override { message_ = text; }
    bool AskOkCancel(const std::string&, const std::string&) override { return yes_; }
    // The last message the protocol wanted to show (empty when none).
    const std::string& message() const { return message_; }
    void ClearMessage() { message_.clear(); }

private:
    bool yes_;
    std::string message_;
};
