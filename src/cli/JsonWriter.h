#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small writer of one compact JSON document: the caller opens and closes objects and arrays in
// order, names members with Key, and the writer places commas and escapes strings (UTF-8 passes
// through; control characters, quotes and backslashes are escaped, invalid UTF-8 bytes become
// U+FFFD so the document stays valid).
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view value);
    JsonWriter& Number(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // Key and value in one call.
    template <typename T>
    JsonWriter& Member(std::string_view name, const T& value) {
        Key(name);
        return Value(value);
    }

    const std::string& text() const { return text_; }

private:
    JsonWriter& Value(std::string_view v) { return String(v); }
    JsonWriter& Value(const std::string& v) { return String(v); }
    JsonWriter& Value(const char* v) { return String(v); }
    JsonWriter& Value(bool v) { return Bool(v); }
    JsonWriter& Value(int v) { return Number(v); }
    JsonWriter& Value(int64_t v) { return Number(v); }
    JsonWriter& Value(unsigned v) { return Number(v); }
    void BeforeValue();

    std::string text_;
    std::vector<bool> first_;  // per open container: no member written yet
    bool afterKey_ = false;
};
