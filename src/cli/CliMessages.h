#pragma once
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

// kbdctl's messages in the user's language. The English text is the key; the Chinese one comes
// from the program's translation file (context "kbdctl" of lang_cn.xml, then the window's context
// "kbdconf" for phrases both use), so the window and kbdctl share one place for their words. Arguments replace %1, %2, … in order.
class CliMessages {
public:
    // English, with no translation file.
    CliMessages() = default;
    // Reads the context "kbdctl" of the translation file; a missing or broken file leaves English.
    static CliMessages Load(const std::string& translationFile);

    std::string Text(std::string_view english,
                     std::initializer_list<std::string_view> args = {}) const;
    bool translated() const { return !table_.empty(); }

private:
    std::map<std::string, std::string, std::less<>> table_;
};
