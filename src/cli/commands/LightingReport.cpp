/*
 * Describes lighting in both output forms at once: every fact goes into the JSON writer as a
 * member and into one text line. Which settings appear is decided by PanelsForMode, the same test
 * LightCommand uses to accept options, so a listed setting is one the command takes.
 * DescribeLighting reports one mode's record together with its first five bytes in hex; ListModes
 * gives each mode with the options it accepts.
 */
#include "commands/LightingReport.h"

#include <cstdio>

#include "LightingNames.h"

namespace {

std::string Hex(uint8_t b) {
    // Two hex digits plus the terminating null fit in four chars.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

}  // namespace

void DescribeLighting(CommandRun& run, int mode, const LightingRecord& r) {
    const LightingPanels panels = PanelsForMode(mode);
    // mode indexes the name table directly, so callers pass an in-range mode; LightCommand checks
    // it before calling.
    const std::string& modeName = LedModeNames()[static_cast<size_t>(mode)];
    run.json.Member("mode", mode).Member("name", modeName).Member("brightness", r.brightness());
    std::string line = "mode " + std::to_string(mode) + " " + modeName + ": brightness " +
                       std::to_string(r.brightness());
    if (panels.speed) {
        run.json.Member("speed", r.speed());
        line += ", speed " + std::to_string(r.speed());
    }
    if (panels.direction) {
        const char* d = r.directionRight() ? "right" : "left";
        run.json.Member("direction", d);
        line += std::string(", direction ") + d;
    }
    if (panels.colorRow1 || panels.colorRow2) {
        const int code = r.colourCode();
        const std::string& colourName = ColourNames()[static_cast<size_t>(code)];
        run.json.Member("colour", code).Member("colourName", colourName);
        line += ", colour " + std::to_string(code) + " " + colourName;
    }
    if (panels.areas) {
        run.json.Key("areas").BeginArray();
        line += ", areas";
        // Six areas, shown as area colours: the text reads ", areas 1,2,3,4,5,6", with a space
        // before the first and commas between the rest.
        for (int a = 0; a < 6; ++a) {
            const int colour = AreaColourOfValue(r.areaValue(a));
            run.json.Number(colour);
            line += (a ? "," : " ") + std::to_string(colour);
        }
        run.json.EndArray();
    }
    std::string bytes;
    // The first five bytes of the record, as in "0A 1B 00 03 FF".
    for (int i = 0; i < 5; ++i) bytes += (i ? " " : "") + Hex(r[i]);
    run.json.Member("record", bytes);
    run.Line(line);
}

void ListModes(CommandRun& run) {
    run.json.Key("modes").BeginArray();
    for (int m = 0; m < kLedModeCount; ++m) {
        const LightingPanels p = PanelsForMode(m);
        const std::string& name = LedModeNames()[static_cast<size_t>(m)];
        run.json.BeginObject().Member("mode", m).Member("name", name).Key("settings").BeginArray();
        std::string line = "mode " + std::to_string(m) + " " + name + ":";
        // Each accepted setting goes into the JSON array and into the text as an option, giving a
        // line like "mode 0 NAME: --brightness --speed".
        auto setting = [&](bool has, const char* option) {
            if (!has) return;
            run.json.String(option);
            line += std::string(" --") + option;
        };
        setting(true, "brightness");
        setting(p.speed, "speed");
        setting(p.direction, "direction");
        setting(p.colorRow1 || p.colorRow2, "colour");
        setting(p.areas, "areas");
        run.json.EndArray().EndObject();
        run.Line(line);
    }
    run.json.EndArray();
}
