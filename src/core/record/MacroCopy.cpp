/*
 * Judges recorded macro copies against the macro library and prepares rewrites of older copies.
 * IsIntactMacroCopy gates every match, and MatchMacroCopy ties a copy to a group by name and by
 * steps. MacroHoldersOf and HoldersOfGroup list the keys whose current assignment is such a copy.
 * RewriteSetup turns the chosen holders into a record that a restore can write.
 */
#include "record/MacroCopy.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "protocol/KeyAssignment.h"

namespace {

bool DecimalIn(std::string_view text, long min, long max) {
    long value = 0;
    // The whole text must parse as a decimal within the bounds. Against 1-255, "12" passes, while
    // "12ms", " 12" and "256" fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

bool SameStep(const MacroEvent& x, const MacroEvent& y) {
    return x.code == y.code && x.state == y.state && x.delay == y.delay;
}

}  // namespace

bool IsIntactMacroCopy(const RecordedSlot& slot) {
    if (slot.kind != SlotKind::Macro || slot.writing || slot.events.empty() ||
        slot.events.size() > KeyAssignment::kMaxSteps)
        return false;
    return std::all_of(slot.events.begin(), slot.events.end(), [](const MacroEvent& e) {
        // Delays and states are kept as the library's text ("12ms" plays as 12): only the key
        // code has one form, and a copy without it is not the copy that was written.
        return DecimalIn(e.code, 1, 255);
    });
}

bool SameMacroSteps(const std::vector<MacroEvent>& copy, const std::vector<MacroEvent>& group) {
    const size_t written = std::min(group.size(), KeyAssignment::kMaxSteps);
    // The four-iterator form also requires equal lengths, so a copy must hold exactly the written
    // prefix of the group.
    return std::equal(copy.begin(), copy.end(), group.begin(),
                      group.begin() + static_cast<ptrdiff_t>(written), SameStep);
}

MacroCopyMatch MatchMacroCopy(const RecordedSlot& slot, const MacroLibrary& library) {
    if (!IsIntactMacroCopy(slot)) return {};
    int byName = -1;
    int byEvents = -1;
    for (int i = 0; i < library.GroupCount(); ++i) {
        const MacroGroup& g = *library.Group(i);
        const bool same = SameMacroSteps(slot.events, g.events);
        // Works in one pass. A group with the name and the same steps returns at once; otherwise
        // the first group with the name and the first with the steps are kept, and the name wins.
        // Example: for a copy named A, with row 0 "A" holding other steps and row 1 "B" holding
        // the same steps, the result is Older, row 0.
        if (g.name == slot.name) {
            if (same) return {MacroCopyState::Current, i};
            if (byName < 0) byName = i;
        } else if (same && byEvents < 0) {
            byEvents = i;
        }
    }
    if (byName >= 0) return {MacroCopyState::Older, byName};
    if (byEvents >= 0) return {MacroCopyState::Renamed, byEvents};
    return {MacroCopyState::Gone, -1};
}

std::vector<MacroHolder> MacroHoldersOf(const KeyboardRecord& record) {
    std::vector<MacroHolder> holders;
    for (int p = 0; p < kProfileCount; ++p) {
        for (const std::optional<RecordedSlot>& slot : record.profiles[p].macros) {
            // A key whose later remap slot is what it does now holds no macro the user sees.
            if (!slot || record.SlotOfKey(p, slot->owner) != &*slot || !IsIntactMacroCopy(*slot))
                continue;
            holders.push_back({p, slot->owner, {}, *slot});
        }
    }
    return holders;
}

std::vector<MacroHolder> HoldersOfGroup(const std::vector<MacroHolder>& holders,
                                        const MacroLibrary& library, int row) {
    std::vector<MacroHolder> of;
    if (row < 0) return of;
    for (const MacroHolder& h : holders)
        if (MatchMacroCopy(h.copy, library).groupRow == row) of.push_back(h);
    return of;
}

KeyboardRecord RewriteSetup(const KeyboardId& id, const std::vector<MacroRewrite>& rewrites,
                            int activeProfile) {
    KeyboardRecord setup;
    setup.id = id;
    setup.activeProfile = activeProfile;
    uint32_t seq = 1;
    for (const MacroRewrite& rewrite : rewrites) {
        const size_t n = std::min(rewrite.group.events.size(), KeyAssignment::kMaxSteps);
        for (const MacroHolder& h : rewrite.holders) {
            // The copy keeps the holder's owner and repeat count, taking only the group's name and
            // written events.
            RecordedSlot copy = h.copy;
            copy.name = rewrite.group.name;
            copy.events.assign(rewrite.group.events.begin(),
                               rewrite.group.events.begin() + static_cast<ptrdiff_t>(n));
            copy.seq = seq++;
            auto& macros = setup.profiles[static_cast<size_t>(h.profile)].macros;
            // Which slot does not matter: the restore writes each key into the slot it owns.
            const auto free = std::find(macros.begin(), macros.end(), std::nullopt);
            // If a profile's macro table has no free slot, this holder is not placed.
            if (free != macros.end()) *free = std::move(copy);
        }
    }
    setup.nextSeq = seq;
    return setup;
}
