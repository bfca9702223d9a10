/*
 * Implements `kbdctl assign KEY KIND VALUE`. It first validates the key and arguments and builds a
 * complete KeyAssignment image for the kind: a single key, a media key or key chord from
 * config.xml, or a macro group from a macro file. It then sends the image through the session,
 * records it with the keeper, and checks in the read-back state that the key now owns a slot.
 * Every input error is found before Begin, so bad input sends nothing. After the write it tells
 * apart unanswered slot reads, a full profile, lost transfers and a keyboard that did not take the
 * write.
 */
#include <cerrno>
#include <span>

#include "KeyNames.h"
#include "commands/CommandArguments.h"
#include "commands/Commands.h"
#include "commands/KeyboardSteps.h"
#include "commands/SlotReport.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLimits.h"
#include "platform/BoundedFileRead.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/KeyAssignmentCodec.h"
#include "record/AssignmentContent.h"

namespace {

// A media key or chord entry of config.xml by its name (any case), its position (1-based) or the
// unambiguous start of its name.
const KeyListEntry* FindEntry(const std::vector<KeyListEntry>& list, const std::string& wanted) {
    // The order is exact name, then any case, then position, then a unique prefix. So an entry
    // literally named "2" beats entry number 2, and a position beats a name that merely starts
    // with the digits.
    for (const KeyListEntry& e : list)
        if (e.name == wanted) return &e;
    for (const KeyListEntry& e : list)
        if (Lower(e.name) == Lower(wanted)) return &e;
    if (std::optional<int> n = ParseNumberInRange(wanted, 1, static_cast<int>(list.size())))
        return &list[static_cast<size_t>(*n - 1)];
    // The start of one name only ("copy" for "Copy (Ctrl+C)").
    const KeyListEntry* prefixed = nullptr;
    for (const KeyListEntry& e : list) {
        // With two entries starting with the text the result is nothing. Empty text is a prefix of
        // every name, so it finds something only when the list has a single entry.
        if (!Lower(e.name).starts_with(Lower(wanted))) continue;
        if (prefixed) return nullptr;
        prefixed = &e;
    }
    return prefixed;
}

std::string EntryNames(const std::vector<KeyListEntry>& list) {
    std::string names;
    for (size_t i = 0; i < list.size(); ++i)
        names += (i ? ", " : "") + std::to_string(i + 1) + " " + list[i].name;
    return names;
}

// Fills the image for `assign KEY KIND VALUE`; false (failure set) on any bad input, before
// anything is sent.
bool BuildAssignment(CommandRun& run, uint8_t key, KeyAssignment& image, std::string& what,
                     ConfirmedChoice& choice) {
    // AssignCommand has already checked that there are exactly three arguments.
    const std::string& kind = run.options.args[1];
    const std::string& value = run.options.args[2];
    if (kind == "key") {
        // KeyOfKeyboard sets the failure message itself.
        const std::optional<uint8_t> target = KeyOfKeyboard(run, value);
        if (!target) return false;
        FillSingleKeyPage(image, key, *target);
        choice.page = AssignmentPageSingleKey;
        what = "key " + KeyDisplayName(*target);
        return true;
    }
    if (kind == "media" || kind == "chord") {
        const bool media = kind == "media";
        const std::vector<KeyListEntry>& list =
            media ? run.config.mediaKeys : run.config.functionKeys;
        const KeyListEntry* entry = FindEntry(list, value);
        if (!entry) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text(media ? "Unknown media key \"%1\". config.xml offers: %2."
                                        : "Unknown key chord \"%1\". config.xml offers: %2.",
                                  {CommandRun::Arg(value), list.empty() ? "-" : EntryNames(list)}));
            return false;
        }
        // A media entry needs a non-zero low byte in its first code; a chord entry only needs some
        // code.
        if (entry->codes.empty() || (media && (entry->codes[0] & 0xFF) == 0)) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text("The entry \"%1\" of config.xml has no code.", {entry->name}));
            return false;
        }
        choice.page = media ? AssignmentPageMediaKey : AssignmentPageFunction;
        choice.entry = entry;
        if (media)
            FillMediaKeyPage(image, key, entry);
        else if (FillFunctionKeyPage(image, key, entry).dropped > 0) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text("The key chord \"%1\" has more keys than a slot holds.",
                                  {entry->name}));
            return false;
        }
        what = kind + " " + entry->name;
        return true;
    }
    if (kind == "macro") {
        int repeat = 1;
        if (run.options.repeat) {
            const std::optional<int> r = ParseNumberInRange(*run.options.repeat, 1, 255);
            if (!r) {
                run.Fail(CliStatus::kUsage,
                         run.msg.Text("The repeat count must be 1-255, not \"%1\".",
                                      {CommandRun::Arg(*run.options.repeat)}));
                return false;
            }
            repeat = *r;
        }
        const std::string file = run.options.from.value_or(run.env.macroLibraryPath);
        MacroLibrary& library = run.library.emplace();
        std::string text;
        const FileReadResult read = ReadFileBounded(file, MacroLibrary::kMaxFileBytes, text);
        // errno is saved straight after the read, before the message building below can change it,
        // for the Failed case.
        const int error = errno;
        // A file that was read but does not load as a macro library is reported as "not a macro
        // file".
        if (read != FileReadResult::Ok || !library.LoadMacroText(std::move(text))) {
            const std::string why = read == FileReadResult::Missing  ? run.Reason(ENOENT)
                                    : read == FileReadResult::Failed ? run.Reason(error)
                                    : read == FileReadResult::TooLarge
                                        ? run.msg.Text("it is larger than a macro file can be")
                                        : run.msg.Text("it is not a macro file");
            run.Fail(CliStatus::kFile, run.msg.Text("The macro file %1 cannot be read: %2.",
                                                    {CommandRun::Arg(file), why}));
            return false;
        }
        // Names are unique in a library kbdconf writes; an older one may hold duplicates, and
        // picking one of them would write a macro the user did not mean.
        const auto named = [&](const auto& same) {
            std::vector<const MacroGroup*> found;
            for (const MacroGroup& g : library.groups)
                if (same(g)) found.push_back(&g);
            return found;
        };
        std::vector<const MacroGroup*> found =
            named([&](const MacroGroup& g) { return g.name == value; });
        // Names are matched case-insensitively only when none matches exactly. So with groups
        // "Copy" and "copy", the value "copy" finds one group and is not ambiguous.
        if (found.empty())
            found = named([&](const MacroGroup& g) { return Lower(g.name) == Lower(value); });
        const MacroGroup* group = found.empty() ? nullptr : found.front();
        // group is not null here, because found holds at least two entries.
        if (found.size() > 1) {
            run.Fail(CliStatus::kUsage, run.msg.Text("%1 macro groups in %2 are named \"%3\"; "
                                                     "rename all but one in kbdconf, or give the "
                                                     "group's number.",
                                                     {std::to_string(found.size()),
                                                      CommandRun::Arg(file), group->name}));
            return false;
        }
        // A group number is tried only when no name matched, so a group named "2" wins over the
        // second group.
        if (!group)
            if (std::optional<int> n = ParseNumberInRange(value, 1, library.GroupCount()))
                group = library.Group(*n - 1);
        if (!group) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text("No macro group \"%1\" in %2.",
                                  {CommandRun::Arg(value), CommandRun::Arg(file)}));
            return false;
        }
        // The limit is on events; the message turns the count into key presses with KeysOfEvents.
        if (group->events.size() > KeyAssignment::kMaxSteps) {
            run.Fail(
                CliStatus::kUsage,
                run.msg.Text("The macro group \"%1\" has %2 key presses; a key holds at most %3.",
                             {group->name,
                              std::to_string(KeysOfEvents(static_cast<int>(group->events.size()))),
                              std::to_string(kKeyboardKeys)}));
            return false;
        }
        std::vector<MacroStepText> steps;
        // Each event's code, state and delay are copied in the group's order.
        for (const MacroEvent& e : group->events) steps.push_back({e.code, e.state, e.delay});
        FillMacroPage(image, key, repeat, std::span<const MacroStepText>(steps));
        choice.page = AssignmentPageMacro;
        choice.group = group;
        what = "macro " + group->name;
        return true;
    }
    run.Fail(CliStatus::kUsage,
             run.msg.Text("Unknown kind of assignment \"%1\": use key, media, chord or macro.",
                          {CommandRun::Arg(kind)}));
    return false;
}

}  // namespace

void AssignCommand(CommandRun& run, CliSession& session) {
    const auto& args = run.options.args;
    if (!run.NoMoreWords(3)) return;
    if (args.size() != 3) {
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("Usage: kbdctl assign KEY key|media|chord|macro VALUE."));
        return;
    }
    const std::optional<uint8_t> key = KeyOfKeyboard(run, args[0]);
    if (!key) return;
    // These options are refused for the other kinds, before anything else is read.
    if ((run.options.from || run.options.repeat) && args[1] != "macro") {
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("--from and --repeat belong to a macro assignment."));
        return;
    }
    KeyAssignment image;
    std::string what;
    ConfirmedChoice choice;
    // RequestedProfile may set a failure, which is checked on the next line before the image is
    // built.
    RequestedProfile(run);
    if (run.failure || !BuildAssignment(run, *key, image, what, choice)) return;
    // Byte 3 of the image decides which slot kind the messages and the ownership check below are
    // about.
    const bool macroSlot = image[3] != 0;
    // The record's content is taken from the image and the choice before anything is sent.
    const RecordedSlot content = ContentOfAssignment(image, choice);
    // Begin returns the active profile, or 0 when it failed.
    const int profile = Begin(run, session);
    if (!profile) return;
    const uint8_t keys[] = {*key};
    ApplyAssignment(session.ctx(), image, keys);
    // The specific unknown-slots message is checked first. Any other message from the prompt means
    // the profile has no free slot.
    if (session.prompt().message() == kSlotsUnknownMessage) {
        // The slot is chosen from the read-back: one that went unanswered is not a full keyboard.
        run.Fail(CliStatus::kNotTaken, run.msg.Text(kSlotsUnknownMessage));
        return;
    }
    if (!session.prompt().message().empty()) {
        run.Fail(CliStatus::kNotTaken,
                 run.msg.Text(macroSlot ? "No free macro slot in profile %1: clear a key first."
                                        : "No free slot in profile %1: clear a key first.",
                              {std::to_string(profile)}));
        return;
    }
    // The change is marked as soon as the write was issued, before TransfersWentThrough, and the
    // keeper records it when there is one.
    run.changed = true;
    if (run.keeper) run.keeper->RecordAssignment(keys, content);
    if (!TransfersWentThrough(run, session)) return;
    run.json.Member("key", KeyDisplayName(*key)).Member("assignment", what);
    ReportSlots(run, session, profile);
    // A dry run stops after the report, since no write reached the keyboard to be checked.
    if (session.dryRun()) return;
    // The state here is the session's read-back after the write.
    if (!Owns(session.state(), *key, macroSlot)) {
        run.Fail(CliStatus::kNotTaken,
                 run.msg.Text("The keyboard did not take it: %1 owns no slot after the write.",
                              {KeyDisplayName(*key)}));
        return;
    }
    // The summary goes in front of the text ReportSlots already wrote.
    run.text = run.msg.Text("%1 now sends %2 (profile %3).",
                            {KeyDisplayName(*key), what, std::to_string(profile)}) +
               "\n" + run.text;
}
