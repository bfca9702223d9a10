#include "device/UdevRule.h"

#include <gtest/gtest.h>

namespace {

TEST(UdevRule, TagsTheKeyboardsHidrawNodesInLowerCaseHex) {
    const std::string text = UdevRuleText(DeviceIdentity{0x1A2C, 0x9C01, -1, 3});
    EXPECT_NE(text.find("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a2c\", ATTRS{idProduct}==\"9c01\", "
                        "TAG+=\"uaccess\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(UdevRuleText(DeviceIdentity{0x0001, 0x0a0b, 0, 0}).find("1A"), std::string::npos);
    EXPECT_NE(UdevRuleText(DeviceIdentity{1, 0xa0b, 0, 0}).find("\"0001\""), std::string::npos) << "four digits";
}

TEST(UdevRule, AnIdentityForAnyDeviceGrantsNothing) {
    for (const DeviceIdentity& any : {DeviceIdentity{0, 0x9c01, 0, 0}, DeviceIdentity{0x1a2c, -1, 0, 0},
                                      DeviceIdentity{0x12345, 0x9c01, 0, 0}})
        EXPECT_EQ(UdevRuleText(any).find("TAG+="), std::string::npos);
}

}  // namespace
