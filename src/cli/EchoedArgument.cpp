#include "EchoedArgument.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Utf8Sequence.h"

namespace {

// Characters a terminal acts on or that change how the text around them reads: C1 controls,
// direction marks and overrides, the line and paragraph separators.
bool Hidden(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 ||
           cp == 0x2029;
}

}  // namespace

std::string EchoedArgument(std::string_view text) {
    // Each piece is one character as shown; the cut falls between pieces.
    std::vector<std::string> pieces;
    for (size_t i = 0; i < text.size() && pieces.size() <= kMaxEchoedLength;) {
        uint32_t cp = 0;
        const size_t n = DecodeUtf8(text, i, cp);
        char buf[12];
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
            pieces.emplace_back(buf);
            ++i;
            continue;
        }
        if (cp == '\n')
            pieces.emplace_back("\\n");
        else if (cp == '\r')
            pieces.emplace_back("\\r");
        else if (cp == '\t')
            pieces.emplace_back("\\t");
        else if (cp < 0x20 || cp == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", cp);
            pieces.emplace_back(buf);
        } else if (Hidden(cp)) {
            std::snprintf(buf, sizeof buf, "\\u%04x", cp);
            pieces.emplace_back(buf);
        } else {
            pieces.emplace_back(text.substr(i, n));
        }
        i += n;
    }
    // An escape is as wide as its text; any other piece is one character.
    const auto width = [](const std::string& p) {
        return p.size() > 1 && p[0] == '\\' ? p.size() : size_t{1};
    };
    size_t total = 0;
    for (const std::string& p : pieces) total += width(p);
    const bool cut = total > kMaxEchoedLength;
    std::string out;
    size_t shown = 0;
    for (const std::string& p : pieces) {
        if (cut && shown + width(p) > kMaxEchoedLength - 1) break;
        out += p;
        shown += width(p);
    }
    if (cut) out += "\xE2\x80\xA6";
    return out;
}
