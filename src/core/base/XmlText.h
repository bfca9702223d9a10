#pragma once
#include <pugixml.hpp>
#include <string>

// The text of a document built with pugixml, as the program's own files hold it: UTF-8, the
// declaration <?xml version="1.0"?> first unless the document has its own or flags say
// format_no_declaration, then each element on a line of its own indented by `indent`, a line
// break at the end (with format_raw: all on one line, none at the end).
std::string XmlText(const pugi::xml_document& doc, const char* indent = "\t",
                    unsigned flags = pugi::format_default);
