/*
 * Reports the slots of one profile in JSON and text: every nonzero owner in the session's
 * read-back macro and remap tables is listed with its slot number and key. What the slot does
 * comes from the record's matching profile, but only when the recorded owner equals the read-back
 * owner; otherwise it is shown as unknown. DescribeSlot writes the "does" member inside the slot's
 * open JSON object and returns the words for the text line.
 */
#include "commands/SlotReport.h"

#include <cstdio>

#include "KeyNames.h"
#include "macro/MacroLimits.h"

namespace {

// What a slot does, as the record knows it: the "does" member of the slot's JSON object and the
// words for the text output.
std::string DescribeSlot(CommandRun& run, const RecordedSlot* slot) {
    JsonWriter& j = run.json;
    j.Key("does").BeginObject();
    std::string words;
    // No recorded slot, or an unknown kind, is "unknown"; the writing flag means a recorded write
    // was cut short, as opposed to a slot written by another program.
    if (!slot || slot->kind == SlotKind::Unknown) {
        j.Member("type", "unknown");
        if (slot && slot->writing) j.Member("writing", true);
        words = slot && slot->writing ? run.msg.Text("(details unknown: a write was cut short)")
                                      : run.msg.Text("(not written by kbdconf)");
    } else {
        j.Member("type", SlotKindName(slot->kind));
        switch (slot->kind) {
            case SlotKind::Macro: {
                // "events" stays for the scripts that read it; "keyPresses" is the unit every text
                // uses.
                const int presses = KeysOfEvents(static_cast<int>(slot->events.size()));
                j.Member("name", slot->name)
                    .Member("repeat", slot->repeat)
                    .Member("events", static_cast<int>(slot->events.size()))
                    .Member("keyPresses", presses);
                // One key press gets the singular text; any other count, zero included, the
                // plural.
                words = run.msg.Text(
                    presses == 1 ? "macro \"%1\", %2 key press, repeated %3x"
                                 : "macro \"%1\", %2 key presses, repeated %3x",
                    {slot->name, std::to_string(presses), std::to_string(slot->repeat)});
                break;
            }
            case SlotKind::Chord:
                j.Member("name", slot->name).Key("codes").BeginArray();
                for (int32_t c : slot->codes) j.Number(c);
                j.EndArray();
                words = run.msg.Text("chord \"%1\"", {slot->name});
                break;
            case SlotKind::Key:
                j.Member("target", KeyDisplayName(slot->target))
                    .Member("targetCode", static_cast<int>(slot->target));
                words = "-> " + KeyDisplayName(slot->target);
                break;
            case SlotKind::Media:
                j.Member("name", slot->name).Member("targetCode", static_cast<int>(slot->target));
                words = run.msg.Text("media key \"%1\"", {slot->name});
                break;
            // Other kinds write only their type and give no words.
            default: break;
        }
    }
    j.EndObject();
    return words;
}

}  // namespace

void ReportSlots(CommandRun& run, CliSession& session, std::optional<int> profile) {
    const KeyboardState& s = session.state();
    if (profile)
        run.json.Member("profile", *profile);
    else
        run.json.Key("profile").Null();
    run.json.Key("slots").BeginArray();
    // The header line is left out in a dry run; JSON always gets the profile, or null when
    // unknown.
    if (!session.dryRun())
        run.Line(profile ? "profile " + std::to_string(*profile) : std::string("profile ?"));
    bool any = false;
    auto list = [&](const char* kind, const std::array<uint8_t, kSlotCount>& table) {
        for (int i = 0; i < kSlotCount; ++i) {
            // An owner of 0 marks a free slot.
            if (table[i] == 0) continue;
            any = true;
            run.json.BeginObject()
                .Member("kind", kind)
                .Member("slot", i + 1)
                .Member("code", static_cast<int>(table[i]))
                .Member("key", KeyDisplayName(table[i]));
            char line[64];
            // The kind is padded to five columns and the slot number to two, giving lines like
            // "macro  3  KEY" that line up.
            std::snprintf(line, sizeof line, "%-5s %2d  ", kind, i + 1);
            std::string text = line + KeyDisplayName(table[i]);
            const RecordedSlot* slot = nullptr;
            // Recorded details need both a record and a known profile (1-based, hence -1); a slot
            // whose recorded owner differs from the read-back owner is shown as unknown.
            if (run.record && profile) {
                const KeyboardRecord::Profile& p =
                    run.record->profiles[static_cast<size_t>(*profile - 1)];
                const auto& recorded =
                    std::string_view(kind) == "macro" ? p.macros[i] : p.remaps[i];
                if (recorded && recorded->owner == table[i]) slot = &*recorded;
            }
            text += "  " + DescribeSlot(run, slot);
            run.json.EndObject();
            run.Line(text);
        }
    };
    list("macro", s.macroKeyCodes_);
    list("remap", s.remapKeyCodes_);
    run.json.EndArray();
    // The "no key owns a slot" line is also left out in a dry run.
    if (!any && !session.dryRun()) run.Line(run.msg.Text("no key owns a slot"));
}
