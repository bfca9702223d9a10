/*
 * Lists every HID interface of each keyboard matching the configured identity and tests whether it
 * could be used now. For each interface, the device gate is tried with a 200 ms wait, and only
 * once it is passed is the path opened; the outcome becomes "ok", "busy", "no permission" or
 * "failed". Each interface gives one JSON object and one text line, and finding none fails the run
 * with the no-keyboard status.
 */
#include <chrono>
#include <cstdio>
#include <sstream>

#include "commands/Commands.h"
#include "device/HidPath.h"
#include "device/KeyboardInterface.h"
#include "platform/linux/FlockDeviceGate.h"

void ListCommand(CommandRun& run, CliSession& session) {
    if (!run.NoMoreWords(0)) return;
    run.json.Key("keyboards").BeginArray();
    int count = 0;
    HidBackend* backend = &session.backend();
    // FindKeyboards' diagnostic text goes to a stream that is never read, so listing prints only
    // its own lines.
    std::ostringstream quiet;
    for (const FoundKeyboard& keyboard : FindKeyboards(*backend, run.config.identity, quiet)) {
        // Several devices sharing one serial number are mentioned only with --verbose.
        if (keyboard.devices > 1 && run.options.verbose)
            run.Note(run.msg.Text(
                "%1 keyboards report the serial number %2: they are treated as one keyboard, with "
                "one record.",
                {std::to_string(keyboard.devices), keyboard.serial}));
        for (const HidInterfaceInfo& info : keyboard.interfaces) {
            const std::optional<HidInterfaceId> id = ParseHidPath(info.pathText);
            ++count;
            std::string access = "ok";
            // A gate not passed within 200 ms counts as busy, and the open is not tried at all.
            if (!FlockDeviceGate(run.env.gatePath, std::chrono::milliseconds(200)).Pass()) {
                access = "busy";
            } else if (!backend->OpenPath(info.openPath)) {
                // Open errors are reduced to three words via the errno mapping; any error other
                // than permission or busy becomes "failed".
                switch (OpenErrorFromErrno(backend->LastOpenErrno())) {
                    case OpenError::NoPermission: access = "no permission"; break;
                    case OpenError::Busy: access = "busy"; break;
                    default: access = "failed"; break;
                }
            }
            char identity[16];
            // Masking with 0xFFFF keeps each id to four hex digits, so "1234:abcd" plus the null
            // fits in 16 chars.
            std::snprintf(identity, sizeof identity, "%04x:%04x", id->vid & 0xFFFF,
                          id->pid & 0xFFFF);
            run.json.BeginObject().Member("identity", identity).Key("serial");
            // An interface without a serial number gives JSON null and "-" in the text.
            if (info.serial.empty())
                run.json.Null();
            else
                run.json.String(info.serial);
            run.json.Member("path", info.pathText)
                .Member("node", info.openPath)
                .Member("access", access)
                .EndObject();
            run.Line(std::string(identity) + "  " + (info.serial.empty() ? "-" : info.serial) +
                     "  " + info.openPath + "  " + access + "  " + info.pathText);
        }
    }
    run.json.EndArray();
    if (count == 0) run.Fail(CliStatus::kNoKeyboard, run.msg.Text("No keyboard found."));
}
