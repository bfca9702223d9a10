#include "cli/CliMessages.h"

#include <pugixml.hpp>

#include "platform/BoundedFileRead.h"

CliMessages CliMessages::Load(const std::string& translationFile) {
    CliMessages messages;
    std::string text;
    if (ReadFileBounded(translationFile, 4u << 20, text) != FileReadResult::Ok) return messages;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return messages;
    for (pugi::xml_node context : doc.child("language").children("context")) {
        if (std::string_view(context.attribute("name").value()) != "kbdctl") continue;
        for (pugi::xml_node m : context.children("message")) {
            const char* source = m.child_value("source");
            const char* translation = m.child_value("translation");
            if (*source && *translation) messages.table_[source] = translation;
        }
    }
    return messages;
}

std::string CliMessages::Text(std::string_view english, std::initializer_list<std::string_view> args) const {
    const auto it = table_.find(english);
    const std::string_view pattern = it == table_.end() ? english : std::string_view(it->second);
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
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
