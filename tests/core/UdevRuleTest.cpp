/*
 * Checks the udev rule text built from a device identity. It tags hidraw nodes whose KERNELS name
 * has bus 0003 and upper-case four-digit vendor and product ids. A zero, negative or over-wide id
 * grants nothing.
 */
#include <gtest/gtest.h>

#include "device/UdevRule.h"

namespace {

TEST(UdevRule, TagsTheKeyboardsHidrawNodesByItsHidDeviceName) {
    const std::string text = UdevRuleText(DeviceIdentity{0x1a2c, 0x9c01, -1, 3});
    EXPECT_NE(text.find("SUBSYSTEM==\"hidraw\", KERNELS==\"0003:1A2C:9C01.*\", TAG+=\"uaccess\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(UdevRuleText(DeviceIdentity{1, 0xa0b, 0, 0}).find("\"0003:0001:0A0B.*\""),
              std::string::npos)
        << "four digits, as the kernel writes them";
}

TEST(UdevRule, AnIdentityForAnyDeviceGrantsNothing) {
    for (const DeviceIdentity& any :
         {DeviceIdentity{0, 0x9c01, 0, 0}, DeviceIdentity{0x1a2c, -1, 0, 0},
          DeviceIdentity{0x12345, 0x9c01, 0, 0}})
        EXPECT_EQ(UdevRuleText(any).find("TAG+="), std::string::npos);
}

}  // namespace
