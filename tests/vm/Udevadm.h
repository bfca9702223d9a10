#pragma once
// The access rule as udev itself reads it: `udevadm test`, copied into the guest beside the
// tests (no udev daemon runs there), on one hidraw node.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/UdevRule.h"

// What `udevadm test` prints for one hidraw node.
inline std::string UdevadmTest(const std::string& devnode) {
    const std::string sys = "/sys/class/hidraw/" + devnode.substr(devnode.rfind('/') + 1);
    std::string out;
    FILE* p = popen(("./udevadm test --action=add " + sys + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// The TAGS= line of the device's properties ("" when it has no tags).
inline std::string UdevTags(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("TAGS=", 0) == 0) return line;
    return "";
}

// udevadm test exits with 0 even when a rule file does not parse: the errors are lines that name
// the file and line ("/etc/udev/rules.d/x.rules:1 Invalid operator for KERNEL.").
inline std::vector<std::string> UdevParseErrors(const std::string& output,
                                                const std::string& ruleFile) {
    std::vector<std::string> errors;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(ruleFile + ":", 0) == 0) errors.push_back(line);
    return errors;
}

inline void WriteUdevRule(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Writes the project's rule for `identity` where udev reads local rules; its path.
inline std::string InstallUdevRule(const DeviceIdentity& identity) {
    mkdir("/etc", 0755);
    mkdir("/etc/udev", 0755);
    mkdir("/etc/udev/rules.d", 0755);
    const std::string path = std::string("/etc/udev/rules.d/") + kUdevRuleFileName;
    WriteUdevRule(path, UdevRuleText(identity));
    return path;
}
