/*
 * Serialises a pugixml document to a UTF-8 string by appending each chunk the writer receives, in
 * order, to one std::string.
 */
#include "base/XmlText.h"

namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

}  // namespace

std::string XmlText(const pugi::xml_document& doc, const char* indent, unsigned flags) {
    StringWriter writer;
    doc.save(writer, indent, flags, pugi::encoding_utf8);
    return std::move(writer.text);
}
