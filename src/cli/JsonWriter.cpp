/*
 * Builds the JSON text in one string. Each value first calls BeforeValue, which reads a stack
 * holding one flag per open container to place commas, while afterKey_ lets the value after a Key
 * go without one. Begin and End push and pop that stack, so calls must nest in order.
 */
#include "JsonWriter.h"

#include <cstdio>

#include "Utf8Sequence.h"

// A value right after a key takes no comma; at the top level (empty stack) none is written;
// otherwise every member but the first of its container gets one. Key a, 1, Key b, 2 inside an
// object gives {"a":1,"b":2}.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) text_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    text_ += '}';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    text_ += ']';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    // The name goes through String, so the comma before the key is placed there and the name is
    // escaped like any other string.
    String(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    text_ += '"';
    for (size_t i = 0; i < value.size();) {
        const char c = value[i];
        uint32_t cp = 0;
        const size_t n = DecodeUtf8(value, i, cp);
        if (n == 0) {
            text_ += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (n > 1) {
            text_.append(value.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
            case '"': text_ += "\\\""; break;
            case '\\': text_ += "\\\\"; break;
            case '\n': text_ += "\\n"; break;
            case '\r': text_ += "\\r"; break;
            case '\t': text_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    text_ += buf;
                } else {
                    text_ += c;
                }
        }
        ++i;
    }
    text_ += '"';
    return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
}
