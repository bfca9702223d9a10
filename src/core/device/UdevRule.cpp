/*
 * Builds the udev rule text for the keyboard's identity: explanatory comments, then one matching
 * line or a note that nothing is matched.
 */
#include "device/UdevRule.h"

#include <cstdio>

std::string UdevRuleText(const DeviceIdentity& identity) {
    std::string text =
        "# kbdconf: lets the user at the seat open the keyboard's hidraw nodes, to configure it\n"
        "# without root. The number sorts before 73-seat-late.rules, which applies the uaccess "
        "tag.\n"
        "# The HID device's name is bus:vendor:product.instance (bus 0003: USB); unlike the USB\n"
        "# attributes it is there however the keyboard is attached.\n";
    // Only a single vendor and product in 1..0xFFFF get a matching line; wildcards or out-of-range
    // ids leave comments only.
    if (identity.vid <= 0 || identity.pid <= 0 || identity.vid > 0xFFFF || identity.pid > 0xFFFF) {
        text += "# config.xml names no single USB vendor and product: no device is matched.\n";
        return text;
    }
    char line[160];
    // %04X writes upper-case hex, so vid 0x1a2c, pid 0x9c01 give KERNELS=="0003:1A2C:9C01.*". The
    // .* covers every instance number.
    std::snprintf(line, sizeof line,
                  "SUBSYSTEM==\"hidraw\", KERNELS==\"0003:%04X:%04X.*\", TAG+=\"uaccess\"\n",
                  static_cast<unsigned>(identity.vid), static_cast<unsigned>(identity.pid));
    return text + line;
}
