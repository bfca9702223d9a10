/*
 * Builds the rule file's text: two comment lines, then one hidraw line tagging the configured
 * vendor and product, or only a comment when these name no single USB device.
 */
#include "device/UdevRule.h"

#include <cstdio>

std::string UdevRuleText(const DeviceIdentity& identity) {
    std::string text =
        "# kbdconf: lets the user at the seat open the keyboard's hidraw nodes, to configure it\n"
        "# without root. The number sorts before 73-seat-late.rules, which applies the uaccess tag.\n";
    // Zero or below, or past 0xFFFF (four hex digits), is no single USB id, so no match line is
    // written.
    if (identity.vid <= 0 || identity.pid <= 0 || identity.vid > 0xFFFF || identity.pid > 0xFFFF) {
        text += "# config.xml names no single USB vendor and product: no device is matched.\n";
        return text;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"\n",
                  static_cast<unsigned>(identity.vid), static_cast<unsigned>(identity.pid));
    return text + line;
}
