/*
 * Tests how HID interface path text is parsed, formatted and matched, and how enumerated
 * interfaces are grouped into keyboards. ParseHidPath pulls vendor, product and optional interface
 * and collection from the first lowercase hid#vid_ pattern, FormatHidPath and FormatHidInterface
 * write that form, and IdentityMatches compares a wanted DeviceIdentity with a parsed id.
 * FindKeyboardInterface, FindKeyboards and ChooseKeyboard work on a backend's enumerated list;
 * DescribeHidapiEntries turns hidapi entries into Windows-style path text per collection, and
 * HidrawPhysicalDevice finds the device above a hidraw node in a sysfs tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <tuple>

#include "TestFiles.h"
#include "device/HidPath.h"
#include "device/KeyboardInterface.h"
#include "device/hidapi/HidapiBackend.h"

namespace {

// One expected parse; -1 in interface or collection means that part was absent from the text.
struct ParseCase {
    const char* path;
    bool matches;
    HidInterfaceId id;
};

TEST(HidPath, ParsesThePattern) {
    // The pattern is lowercase only and needs four characters after vid_ and pid_ and two after
    // mi_ or col; hex conversion stops at the first non-hex character, so 12zz gives 0x12, zzzz
    // gives 0 and 0z gives 0.
    const ParseCase cases[] = {
        {R"(\\?\hid#vid_1234&pid_abcd&mi_01&col02#7&1a&0&0001#{4d1e55b2})",
         true,
         {0x1234, 0xABCD, 1, 2}},
        {"hid#vid_1234&pid_abcd", true, {0x1234, 0xABCD, -1, -1}},
        {"hid#vid_1234&pid_abcd&mi_10", true, {0x1234, 0xABCD, 0x10, -1}},
        {"hid#vid_1234&pid_abcd&col1a", true, {0x1234, 0xABCD, -1, 0x1A}},
        {"HID#VID_1234&PID_ABCD&MI_01", false, {}},
        {"hid#vid_12&pid_abcd", false, {}},
        {"", false, {}},
        // Letters beyond f are allowed by the pattern; conversion stops at them.
        {"hid#vid_12zz&pid_zzzz&mi_0z", true, {0x12, 0, 0, -1}},
        // The first occurrence is used.
        {"x hid#vid_0001&pid_0002 hid#vid_0003&pid_0004&mi_00", true, {1, 2, -1, -1}},
        // "&mi_" with only one character after it is not part of the match.
        {"hid#vid_0001&pid_0002&mi_1", true, {1, 2, -1, -1}},
    };
    for (const ParseCase& c : cases) {
        const auto id = ParseHidPath(c.path);
        ASSERT_EQ(id.has_value(), c.matches) << c.path;
        if (!id) continue;
        EXPECT_EQ(id->vid, c.id.vid) << c.path;
        EXPECT_EQ(id->pid, c.id.pid) << c.path;
        EXPECT_EQ(id->interface, c.id.interface) << c.path;
        EXPECT_EQ(id->collection, c.id.collection) << c.path;
    }
}

TEST(HidPath, LongAndOddPathsAreHandled) {
    // A long run of # with no match and a match after 50000 characters are both handled, and NUL
    // bytes where the vid digits belong do not fit the pattern.
    EXPECT_FALSE(ParseHidPath(std::string(100000, '#')));
    EXPECT_TRUE(ParseHidPath(std::string(50000, 'x') + "hid#vid_0001&pid_0002"));
    EXPECT_FALSE(ParseHidPath(std::string("hid#vid_\0\0\0\0&pid_0002", 21)));
}

TEST(HidPath, FormattedPathsReadBack) {
    // Formatting writes lowercase hex and two-digit mi and col, leaves out mi or col when it is
    // -1, and puts the given text after the last #.
    EXPECT_EQ(FormatHidPath({0x1A2C, 0x9C01, 1, 3}, "emu1"),
              R"(\\?\hid#vid_1a2c&pid_9c01&mi_01&col03#emu1)");
    EXPECT_EQ(FormatHidInterface({0x1A2C, 0x9C01, -1, -1}), "hid#vid_1a2c&pid_9c01");
    // Numbers wider than their digits keep their low bits, so the text stays in the parser's pattern.
    EXPECT_EQ(FormatHidInterface({0x12345, 0xABCDE, 0x123, 0x1FF}),
              "hid#vid_2345&pid_bcde&mi_23&colff");
    const HidInterfaceId ids[] = {
        {0, 0, -1, -1}, {0xFFFF, 0x0001, 0, -1}, {0x1A2C, 0x9C01, -1, 2}, {1, 2, 0xFF, 0xFF}};
    // The round trip holds for zero, all-ones and absent fields, since every formatted value fits
    // the parser's fixed widths.
    for (const HidInterfaceId& id : ids) {
        const auto back = ParseHidPath(FormatHidPath(id, "7&1a&0&0001"));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::tie(back->vid, back->pid, back->interface, back->collection),
                  std::tie(id.vid, id.pid, id.interface, id.collection));
    }
}

// A wanted vendor or product of 0 or below matches any; an interface or collection of -1 matches
// any, while 0 and above must equal the parsed value, so the bare id, with neither part, matches
// only wanted -1 in both.
TEST(HidPath, MatchingRule) {
    const HidInterfaceId full{0x1A2C, 0x9C01, 1, 3};
    const HidInterfaceId bare{0x1A2C, 0x9C01, -1, -1};
    const struct {
        DeviceIdentity wanted;
        bool full, bare;
    } cases[] = {
        {{0x1A2C, 0x9C01, 1, 3}, true, false},
        {{0, 0, -1, -1}, true, true},
        {{-5, -5, -1, -1}, true, true},
        {{0x1A2C, 0x9C01, 0, -1}, false, false},  // 0 is a real interface number
        {{0x1A2C, 0x9C01, -1, 0}, false, false},
        {{0x1A2D, 0, -1, -1}, false, false},
        {{0, 0x9C02, -1, -1}, false, false},
        {{0, 0, 1, -1}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdentityMatches(c.wanted, full), c.full);
        EXPECT_EQ(IdentityMatches(c.wanted, bare), c.bare);
    }
}

// Returns a fixed list and never opens anything, for tests that only look at enumeration and
// choice.
class ListBackend : public HidBackend {
public:
    std::vector<HidInterfaceInfo> list;
    std::vector<HidInterfaceInfo> Enumerate() override { return list; }
    std::unique_ptr<HidHandle> OpenPath(const std::string&) override { return nullptr; }
};

TEST(KeyboardInterface, LastMatchWinsAndDiagnosticsAreWritten) {
    ListBackend backend;
    // The non-hid entry is skipped, both mi_01 entries match interface 1 with collection -1, and
    // the later col03 entry wins over col01.
    backend.list = {{"hid#vid_1a2c&pid_9c01&mi_00", "/dev/hidraw0", {}, {}},
                    {"bluetooth device", "/dev/hidraw9", {}, {}},
                    {"hid#vid_1a2c&pid_9c01&mi_01&col01", "/dev/hidraw1", {}, {}},
                    {"hid#vid_1a2c&pid_9c01&mi_01&col03", "/dev/hidraw1", {}, {}}};
    std::ostringstream diag;
    auto found = FindKeyboardInterface(backend, {0x1A2C, 0x9C01, 1, -1}, diag);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pathText, "hid#vid_1a2c&pid_9c01&mi_01&col03");
    // One class line, then one enum line per listed entry numbered from 0 whether or not it
    // matched; an empty list writes only the class line.
    EXPECT_EQ(diag.str(),
              "got classs: guid={4d1e55b2-f16f-11cf-88cb001111000030}\n"
              "enum interface: guid={4d1e55b2-f16f-11cf-88cb001111000030} index=0\n"
              "enum interface: guid={4d1e55b2-f16f-11cf-88cb001111000030} index=1\n"
              "enum interface: guid={4d1e55b2-f16f-11cf-88cb001111000030} index=2\n"
              "enum interface: guid={4d1e55b2-f16f-11cf-88cb001111000030} index=3\n");

    std::ostringstream none;
    backend.list.clear();
    EXPECT_FALSE(FindKeyboardInterface(backend, {}, none));
    EXPECT_EQ(none.str(), "got classs: guid={4d1e55b2-f16f-11cf-88cb001111000030}\n");
}

TEST(HidapiPathText, WritesTheWindowsFormPerCollection) {
    // Entries sharing a node are numbered col01, col02 and so on in order, while a node with a
    // single entry gets no col; interface -1 leaves out mi, and the node path becomes the text
    // after the last #.
    const std::vector<HidapiEntry> entries = {
        {"/dev/hidraw0", 0x1A2C, 0x9C01, 0, {}, {}},  // typing keys: one collection on its node
        {"/dev/hidraw1", 0x1A2C, 0x9C01, 1, {}, {}},  // three collections on one node
        {"/dev/hidraw1", 0x1A2C, 0x9C01, 1, {}, {}},  {"/dev/hidraw1", 0x1A2C, 0x9C01, 1, {}, {}},
        {"/dev/hidraw2", 0x0001, 0xABCD, -1, {}, {}},  // virtual device: no USB interface
        {"/dev/hidraw3", 0x0001, 0xABCD, -1, {}, {}}, {"/dev/hidraw3", 0x0001, 0xABCD, -1, {}, {}},
    };
    const auto infos = DescribeHidapiEntries(entries);
    const char* expected[] = {
        R"(\\?\hid#vid_1a2c&pid_9c01&mi_00#/dev/hidraw0)",
        R"(\\?\hid#vid_1a2c&pid_9c01&mi_01&col01#/dev/hidraw1)",
        R"(\\?\hid#vid_1a2c&pid_9c01&mi_01&col02#/dev/hidraw1)",
        R"(\\?\hid#vid_1a2c&pid_9c01&mi_01&col03#/dev/hidraw1)",
        R"(\\?\hid#vid_0001&pid_abcd#/dev/hidraw2)",
        R"(\\?\hid#vid_0001&pid_abcd&col01#/dev/hidraw3)",
        R"(\\?\hid#vid_0001&pid_abcd&col02#/dev/hidraw3)",
    };
    ASSERT_EQ(infos.size(), std::size(expected));
    for (size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(infos[i].pathText, expected[i]);
        EXPECT_EQ(infos[i].openPath, entries[i].path);
    }
    // An identity written for the Windows program picks the same collection here.
    ListBackend backend;
    backend.list = infos;
    std::ostringstream diag;
    // Interface 1 with collection 2 matches only the col02 entry, the second of the three on
    // hidraw1.
    auto found = FindKeyboardInterface(backend, {0x1A2C, 0x9C01, 1, 2}, diag);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pathText, expected[2]);
}

// Interfaces group into keyboards by serial number, else by physical device; the last match of a
// keyboard is the one talked to; --device names a keyboard by serial, node or path text.
TEST(KeyboardInterface, KeyboardsAreToldApartBySerialThenByDevice) {
    const std::string p = "hid#vid_1a2c&pid_9c01&mi_01";
    struct Case {
        const char* what;
        std::vector<HidInterfaceInfo> list;
        std::vector<std::string> keyboards;  // each keyboard's name(), in order
        std::vector<int> devices;
    };
    // Serials group first; when serials are empty the device field groups; when both are empty all
    // entries form one keyboard named by its last node. devices counts distinct device fields in a
    // group, and name() is the serial, else the chosen node.
    const Case cases[] = {
        {"one keyboard, its collections on one node",
         {{p + "&col01", "/dev/hidraw1", "A1", "usb1"},
          {p + "&col03", "/dev/hidraw1", "A1", "usb1"}},
         {"A1"},
         {1}},
        {"two serials",
         {{p + "&col03", "/dev/hidraw1", "A1", "usb1"},
          {p + "&col03", "/dev/hidraw4", "B2", "usb2"}},
         {"A1", "B2"},
         {1, 1}},
        {"one serial on two devices (cheap firmware): one keyboard",
         {{p + "&col03", "/dev/hidraw1", "SAME", "usb1"},
          {p + "&col03", "/dev/hidraw4", "SAME", "usb2"}},
         {"SAME"},
         {2}},
        {"no serials, two devices",
         {{p + "&col03", "/dev/hidraw1", "", "usb1"}, {p + "&col03", "/dev/hidraw4", "", "usb2"}},
         {"/dev/hidraw1", "/dev/hidraw4"},
         {1, 1}},
        {"no serials, devices unknown: one keyboard as before serial numbers",
         {{p + "&col03", "/dev/hidraw1", "", ""}, {p + "&col03", "/dev/hidraw4", "", ""}},
         {"/dev/hidraw4"},
         {1}},
        {"another model is no keyboard of ours",
         {{"hid#vid_0001&pid_0002", "/dev/hidraw0", "X", "usb0"},
          {p + "&col03", "/dev/hidraw1", "A1", "usb1"}},
         {"A1"},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListBackend backend;
        backend.list = c.list;
        std::ostringstream diag;
        const std::vector<FoundKeyboard> found =
            FindKeyboards(backend, {0x1A2C, 0x9C01, -1, -1}, diag);
        ASSERT_EQ(found.size(), c.keyboards.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].name(), c.keyboards[i]);
            EXPECT_EQ(found[i].devices, c.devices[i]);
        }
    }

    // A1's two hidraw1 entries form keyboard 0 and the serial-less usb2 entry forms keyboard 1.
    ListBackend backend;
    backend.list = {{p + "&col01", "/dev/hidraw1", "A1", "usb1"},
                    {p + "&col03", "/dev/hidraw1", "A1", "usb1"},
                    {p + "&col03", "/dev/hidraw4", "", "usb2"}};
    std::ostringstream diag;
    const std::vector<FoundKeyboard> found = FindKeyboards(backend, {0x1A2C, 0x9C01, -1, -1}, diag);
    // An empty choice takes the first keyboard; otherwise a keyboard is picked by exact serial, by
    // node, or by the path text of any of its entries, not only the chosen one, and no match gives
    // nullptr.
    EXPECT_EQ(ChooseKeyboard(found, ""), &found[0]);
    EXPECT_EQ(ChooseKeyboard(found, "A1"), &found[0]);
    EXPECT_EQ(ChooseKeyboard(found, "/dev/hidraw4"), &found[1]);
    EXPECT_EQ(ChooseKeyboard(found, p + "&col01"), &found[0]);
    EXPECT_EQ(ChooseKeyboard(found, "a1"), nullptr);  // serial numbers are compared exactly
    EXPECT_EQ(found[0].chosen().pathText, p + "&col03");
    // With a choice, FindKeyboardInterface returns that keyboard's chosen interface, or nothing
    // for a name that matches no keyboard.
    EXPECT_EQ(
        FindKeyboardInterface(backend, {0x1A2C, 0x9C01, -1, -1}, diag, "/dev/hidraw4")->openPath,
        "/dev/hidraw4");
    EXPECT_FALSE(FindKeyboardInterface(backend, {0x1A2C, 0x9C01, -1, -1}, diag, "nothing"));
}

// The serial number and device travel from hidapi's entries into the path list.
TEST(HidapiPathText, CarriesSerialAndDevice) {
    // Serial and device are carried over unchanged from the hidapi entry into the path list.
    const auto infos = DescribeHidapiEntries(
        {{"/dev/hidraw1", 0x1A2C, 0x9C01, 1, "KB-0001", "/sys/devices/usb1/1-1"}});
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].serial, "KB-0001");
    EXPECT_EQ(infos[0].device, "/sys/devices/usb1/1-1");
}

// The USB device above a hidraw node is the folder with idVendor; a node without a USB parent
// (uhid) is its own HID device; an unknown node is nothing.
TEST(HidapiPathText, FindsTheUsbDeviceAboveANode) {
    namespace fs = std::filesystem;
    // Builds a sysfs tree: hidraw3 sits under a USB folder holding idVendor, hidraw7 under a uhid
    // folder with no idVendor above it, class/hidraw links point at both, and each node's device
    // link leads back to its HID folder.
    TempFolder dir;
    const fs::path sys = fs::path(dir.path()) / "sys";
    const fs::path usb = sys / "devices/pci0/usb1/1-1";
    const fs::path usbHid = usb / "1-1:1.1/0003:1A2C:9C01.0002";
    const fs::path virt = sys / "devices/virtual/misc/uhid/0003:1A2C:9C01.0005";
    fs::create_directories(usbHid / "hidraw/hidraw3");
    fs::create_directories(virt / "hidraw/hidraw7");
    WriteTextFile(usb / "idVendor", "1a2c\n");
    fs::create_directories(sys / "class/hidraw");
    fs::create_directory_symlink(usbHid / "hidraw/hidraw3", sys / "class/hidraw/hidraw3");
    fs::create_directory_symlink(virt / "hidraw/hidraw7", sys / "class/hidraw/hidraw7");
    fs::create_directory_symlink("../../../0003:1A2C:9C01.0002", usbHid / "hidraw/hidraw3/device");
    fs::create_directory_symlink("../../../0003:1A2C:9C01.0005", virt / "hidraw/hidraw7/device");
    // The USB node resolves to the idVendor folder, the virtual node to its own HID folder and a
    // node absent from class/hidraw to an empty string; results are compared as canonical paths.
    EXPECT_EQ(HidrawPhysicalDevice("/dev/hidraw3", sys.string()), fs::canonical(usb).string());
    EXPECT_EQ(HidrawPhysicalDevice("/dev/hidraw7", sys.string()), fs::canonical(virt).string());
    EXPECT_EQ(HidrawPhysicalDevice("/dev/hidraw9", sys.string()), "");
}

}  // namespace
