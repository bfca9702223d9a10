/*
 * Tests CoordinateFile, the reader of the key layout XML. Parse takes raw bytes and requires a
 * root named exactly "positions". It makes one CoordKey per element child, in order and whatever
 * the child's tag, using ReadRect and ReadColor for the attribute texts. Load reads a file with a
 * size limit and refuses special files, and PathFor joins the application folder with a stored
 * name. The shipped keyboard.xml is checked against the key code table, and ParseHexU32 is tested
 * last.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/KeyCodeTable.h"
#include "base/NumberText.h"
#include "config/CoordinateFile.h"

namespace {

// Passes the byte count explicitly, so Parse never depends on a terminating zero.
std::vector<CoordKey> ParseText(const std::string& text) {
    return CoordinateFile::Parse(text.data(), text.size());
}

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// Reads only the rect text into a fresh key and returns its four edges.
Rect RectOf(const std::string& text) {
    CoordKey key;
    CoordinateFile::ReadRect(text, key);
    return {key.left, key.top, key.right, key.bottom};
}

}  // namespace

// The rect is left, top, width and height, so "10, 20, 30, 40" gives right 40 and bottom 60. A
// missing id gives -1, a missing color kDefaultColor and a missing rect zeros. " -7xyz" reads as
// -7, and comments and extra attributes are skipped.
TEST(CoordinateFile, ReadsEveryChildOfPositionsInOrder) {
    const auto keys = ParseText(R"(<?xml version="1.0"?>
<positions>
  <key id="41" name="Esc" color="#FF0000FF" rect="10, 20, 30, 40"/>
  <!-- a comment is no key -->
  <anything name="no id"/>
  <k id=" -7xyz" rect="1,2,3,4" extra="ignored"/>
</positions>)");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].id, 41);
    EXPECT_EQ(keys[0].name, "Esc");
    EXPECT_EQ(keys[0].color, 0xFF0000FFu);
    EXPECT_EQ((Rect{keys[0].left, keys[0].top, keys[0].right, keys[0].bottom}),
              (Rect{10, 20, 40, 60}));
    EXPECT_EQ(keys[0].checked | keys[0].hover | keys[0].pressed, 0);
    EXPECT_EQ(keys[1].id, -1);
    EXPECT_EQ(keys[1].color, CoordinateFile::kDefaultColor);
    EXPECT_EQ((Rect{keys[1].left, keys[1].top, keys[1].right, keys[1].bottom}), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(keys[2].id, -7);
    EXPECT_EQ(keys[2].name, "");
}

// Spaces inside a number are dropped ("1 0" is 10), two numbers give a zero size, and numbers
// after the fourth are ignored. Reading stops at the first bad token and leaves the rest 0. Values
// clamp to the int32 range and sums saturate: 2147483647 + 100 stays at INT32_MAX, and INT32_MIN -
// 10 stays at INT32_MIN.
TEST(CoordinateFile, RectRules) {
    const struct {
        const char* text;
        Rect rect;
    } cases[] = {
        {"10, 20, 30, 40", {10, 20, 40, 60}},
        {"10,20", {10, 20, 10, 20}},
        {" 1 0 , 2 0 ,3,4", {10, 20, 13, 24}},
        {"-5,-5,10,10", {-5, -5, 5, 5}},
        {"1,2,3,4,5,6", {1, 2, 4, 6}},
        {"10;20,30,40", {10, 0, 10, 0}},  // reading stops at the first bad separator
        {"10,abc,30,40", {10, 0, 10, 0}},
        {"", {0, 0, 0, 0}},
        {"2147483647,0,100,99999999999", {2147483647, 0, 2147483647, 2147483647}},
        {"-2147483648,0,-10,0", {-2147483647 - 1, 0, -2147483647 - 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(RectOf(c.text), c.rect) << c.text;
}

// A leading '#' or "0x" is accepted and spaces are ignored. Six digits leave the top byte 0.
// "1FFFFFFFF" and "-1" both give 0xFFFFFFFF, and text with no digits gives the fallback.
TEST(CoordinateFile, ColorRules) {
    const uint32_t fallback = 0x12345678;
    const struct {
        const char* text;
        uint32_t color;
    } cases[] = {
        {"#FF0000FF", 0xFF0000FF},  // opaque red
        {"FF0000", 0x00FF0000},     // six digits: invisible
        {"0xff00ff00", 0xFF00FF00}, {" # ff 00 00 ff ", 0xFF0000FF},
        {"1FFFFFFFF", 0xFFFFFFFF},  {"-1", 0xFFFFFFFF},
        {"xyz", fallback},          {"", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoordinateFile::ReadColor(c.text, fallback), c.color) << c.text;
    EXPECT_EQ(ParseText(R"(<positions><k/></positions>)")[0].color, CoordinateFile::kDefaultColor);
}

// Each text is empty, not XML, unterminated, has a wrongly cased root, has positions nested below
// the root, or has no children, and none yields a key. A null buffer, a missing file and a folder
// yield none as well.
TEST(CoordinateFile, BadInputGivesNoKeys) {
    const char* cases[] = {
        "",
        "not xml at all",
        "<positions><k id='1'>",               // unterminated
        "<Positions><k id='1'/></Positions>",  // root name is case-sensitive
        "<root><positions><k id='1'/></positions></root>",
        "<positions/>",
    };
    for (const char* text : cases) EXPECT_TRUE(ParseText(text).empty()) << text;
    EXPECT_TRUE(CoordinateFile::Parse(nullptr, 0).empty());
    EXPECT_TRUE(CoordinateFile::Load("/nonexistent/folder/keyboard.xml").empty());
    EXPECT_TRUE(CoordinateFile::Load("/").empty());
}

// The size passed is in bytes, two per UTF-16 unit. The byte-order mark selects the encoding, and
// U+00C4 comes back as its two-byte UTF-8 form.
TEST(CoordinateFile, LoadsUtf16WithAutomaticEncodingDetection) {
    const std::u16string text =
        u"\uFEFF<positions><k id=\"4\" name=\"\u00C4\" rect=\"1,1,2,2\"/></positions>";
    const auto keys = CoordinateFile::Parse(text.data(), text.size() * sizeof(char16_t));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].name, "\xC3\x84");
}

// A hundred thousand keys all load, in file order.
TEST(CoordinateFile, ManyKeysLoad) {
    std::string text = "<positions>";
    for (int i = 0; i < 100000; ++i)
        text += "<k id=\"" + std::to_string(i) + "\" rect=\"0,0,1,1\"/>";
    text += "</positions>";
    const auto keys = ParseText(text);
    ASSERT_EQ(keys.size(), 100000u);
    EXPECT_EQ(keys.back().id, 99999);
}

// More than 17 MiB of padding inside a comment makes a well-formed file too large, so Load gives
// no keys.
TEST(CoordinateFile, OversizedOrSpecialFilesGiveNoKeys) {
    const std::string path = ::testing::TempDir() + "/coord_huge.xml";
    {
        std::ofstream out(path);
        out << "<positions><k id='1'/><!--";
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 17; ++i) out << chunk;
        out << "--></positions>";
    }
    EXPECT_TRUE(CoordinateFile::Load(path).empty());
    std::remove(path.c_str());

    // A pipe would block the reader until someone writes to it.
    const std::string fifo = ::testing::TempDir() + "/coord_fifo.xml";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(CoordinateFile::Load(fifo).empty());
    std::remove(fifo.c_str());
}

// The name is joined to the folder with a single '/'. A leading slash is dropped and backslashes
// become slashes.
TEST(CoordinateFile, PathFollowsTheApplicationFolder) {
    EXPECT_EQ(CoordinateFile::PathFor("/opt/app", "keyboard.xml"), "/opt/app/keyboard.xml");
    EXPECT_EQ(CoordinateFile::PathFor("/opt/app", "/keyboard.xml"), "/opt/app/keyboard.xml");
    EXPECT_EQ(CoordinateFile::PathFor("/opt/app", "\\data\\keyboard.xml"),
              "/opt/app/data/keyboard.xml");
}

TEST(CoordinateFile, LoadReadsAFile) {
    const std::string path = ::testing::TempDir() + "/coord_load.xml";
    std::ofstream(path) << "<positions><k id='30' name='1' rect='0,0,10,10'/></positions>";
    const auto keys = CoordinateFile::Load(path);
    std::remove(path.c_str());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].id, 30);
}

// The shipped coordinate file is data the program depends on: it must name every key of the key
// code table once, by its usage, without overlaps.
TEST(ShippedCoordinateFile, HoldsEveryKeyOfTheTableOnce) {
    // The file must list exactly kKeyCodeCount keys, and each table entry's usage must appear once
    // under the table's name. Each rect must have a positive size and lie within 980 by 340. No
    // two rects may overlap, though shared edges are allowed because the comparisons use <=.
    const auto keys = CoordinateFile::Load(KBDCONF_TEST_DATA "/../../res/keyboard.xml");
    ASSERT_EQ(keys.size(), static_cast<size_t>(kKeyCodeCount));
    for (const KeyCodeEntry& entry : KeyCodeTable) {
        int found = 0;
        for (const CoordKey& key : keys)
            if (key.id == entry.usage()) {
                ++found;
                EXPECT_EQ(key.name, entry.name);
            }
        EXPECT_EQ(found, 1) << entry.name;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const CoordKey& a = keys[i];
        EXPECT_LT(a.left, a.right);
        EXPECT_LT(a.top, a.bottom);
        EXPECT_GE(a.left, 0);
        EXPECT_GE(a.top, 0);
        EXPECT_LE(a.right, 980);
        EXPECT_LE(a.bottom, 340);
        for (size_t j = i + 1; j < keys.size(); ++j) {
            const CoordKey& b = keys[j];
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
    }
}

// Leading spaces are skipped, and the 0 in "0x" is read as the number. "-2" wraps to 0xFFFFFFFE,
// and text with no leading hex digit gives no value.
TEST(NumberText, ParseHexU32) {
    EXPECT_EQ(ParseHexU32("ff"), 0xFFu);
    EXPECT_EQ(ParseHexU32("  0x"), 0u);  // the 0 is the number
    EXPECT_EQ(ParseHexU32("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseHexU32("-2"), 0xFFFFFFFEu);
    EXPECT_FALSE(ParseHexU32("g1").has_value());
    EXPECT_FALSE(ParseHexU32("").has_value());
}
