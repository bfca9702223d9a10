/*
 * Builds a table from English texts to their translations out of the translation file, and fills
 * in placeholders when a text is asked for. Load returns an empty table, and so English, when the
 * file cannot be read within 4 MiB or does not parse.
 */
#include "CliMessages.h"

#include <pugixml.hpp>

#include "platform/BoundedFileRead.h"

CliMessages CliMessages::Load(const std::string& translationFile) {
    CliMessages messages;
    std::string text;
    if (ReadFileBounded(translationFile, 4u << 20, text) != FileReadResult::Ok) return messages;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return messages;
    for (pugi::xml_node context : doc.child("language").children("context")) {
        // kbdctl's own texts, and the window's texts from code (shared phrases such as the
        // reasons of SystemReasonText); kbdctl's own wording wins where both have a text.
        const std::string_view name = context.attribute("name").value();
        if (name != "kbdctl" && name != "kbdconf") continue;
        for (pugi::xml_node m : context.children("message")) {
            const char* source = m.child_value("source");
            const char* translation = m.child_value("translation");
            if (!*source || !*translation) continue;
            // insert_or_assign lets kbdctl's text replace one from kbdconf, while emplace keeps
            // any already there, so the order of the contexts in the file does not matter.
            if (name == "kbdctl")
                messages.table_.insert_or_assign(source, translation);
            else
                messages.table_.emplace(source, translation);
        }
    }
    return messages;
}

std::string CliMessages::Text(std::string_view english,
                              std::initializer_list<std::string_view> args) const {
    const auto it = table_.find(english);
    const std::string_view pattern = it == table_.end() ? english : std::string_view(it->second);
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            // Placeholders run from %1 to %9. One with no argument stays as written, and a '%'
            // before anything else is copied: "%2 of %1" with {"a","b"} gives "b of a".
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
