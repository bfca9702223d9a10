#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/DeviceIdentity.h"
#include "device/HidBackend.h"

// One plugged-in keyboard: its interfaces that match the identity, in enumeration order. The
// interfaces of one serial number are one keyboard; without a serial number, those of one
// physical device (or, where the backend cannot tell devices apart, all of them, as before serial
// numbers were read).
struct FoundKeyboard {
    std::string serial;
    std::vector<HidInterfaceInfo> interfaces;
    // How many physical devices report this serial number: more than one is cheap firmware that
    // gives every unit the same number; they are treated as one keyboard with one record.
    int devices = 1;

    // The interface the program talks to: the last match, as the Windows program chooses.
    const HidInterfaceInfo& chosen() const { return interfaces.back(); }
    // The serial number, else the node: what --device takes to choose this keyboard again.
    const std::string& name() const { return serial.empty() ? chosen().openPath : serial; }
};

// The keyboards that match the identity, in the order their first interface was enumerated.
// Writes the enumeration's diagnostic lines to `diagnostics`.
std::vector<FoundKeyboard> FindKeyboards(HidBackend& backend, const DeviceIdentity& identity,
                                         std::ostream& diagnostics);

// The keyboard `device` names by its serial number, one of its nodes or one of its path texts;
// an empty `device` chooses the first. nullptr when there is none.
const FoundKeyboard* ChooseKeyboard(const std::vector<FoundKeyboard>& keyboards,
                                    const std::string& device);

// The interface the program talks to on the keyboard `device` names (the first when empty).
std::optional<HidInterfaceInfo> FindKeyboardInterface(HidBackend& backend,
                                                      const DeviceIdentity& identity,
                                                      std::ostream& diagnostics,
                                                      const std::string& device = {});
