#include "cli/Kbdctl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "app/KeyCodeTable.h"
#include "cli/CliSession.h"
#include "cli/DryRunBackend.h"
#include "cli/EchoedArgument.h"
#include "cli/JsonWriter.h"
#include "cli/KeyNames.h"
#include "cli/LightingNames.h"
#include "cli/NameMatch.h"
#include "cli/WindowNotice.h"
#include "emulator/EmulatedKeyboard.h"
#include "device/HidPath.h"
#include "device/KeyboardInterface.h"
#include "device/UdevRule.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLibrary.h"
#include "macro/MacroLimits.h"
#include "platform/BoundedFileRead.h"
#include "platform/SystemReason.h"
#include "platform/linux/FlockDeviceGate.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "protocol/KeyAssignmentCodec.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "record/KeyboardId.h"
#include "record/AssignmentContent.h"
#include "record/RecordKeeper.h"
#include "record/SetupFile.h"
#include "record/SetupRestore.h"

namespace {

// What a command produces: the text for standard output, the members of the JSON document, and
// the failure, if any.
struct Run {
    const CliOptions& options;
    const KbdctlEnvironment& env;
    const AppConfig& config;
    const CliMessages& msg;
    std::string text;
    JsonWriter json;
    CliFailure failure;
    int leftProfile = 0;   // the profile the keyboard was left on (1-3), 0 when unknown
    bool changed = false;  // the keyboard was written to: tell the window
    // The keyboard record: what kbdconf wrote, kept beside what the keyboard reads back. The
    // keeper hears the protocol's commands and saves the record after every change.
    std::optional<RecordKeeper> keeper;
    KeyboardRecord* record = nullptr;
    bool recordUnsaved = false;
    int recordErrno = 0;  // why the record could not be saved
    std::optional<MacroLibrary> library;  // the library a macro assignment came from

    CliFailure Fail(int status, std::string message) { return failure = CliFailure{status, std::move(message)}; }
    void Line(const std::string& line) { text += line + '\n'; }
    // A word of the command line as messages show it.
    static std::string Arg(std::string_view word) { return EchoedArgument(word); }
    // The system's reason for errno `error`, in the user's language.
    std::string Reason(int error) const { return msg.Text(SystemReasonText(error)); }
    // A line on standard error that is not a failure.
    void Note(const std::string& line) const { *env.err << "kbdctl: " << line << "\n"; }
};

// false (failure set) when the command was given more words than it takes.
bool NoMoreWords(Run& run, size_t taken) {
    if (run.options.args.size() <= taken) return true;
    run.Fail(CliStatus::kUsage,
             run.msg.Text("The extra word \"%1\" is not expected.", {Run::Arg(run.options.args[taken])}));
    return false;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Hex(uint8_t b) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

// Whose record this is: the configured identity and the serial number of the keyboard found, as
// the window names it, so that both programs keep one record of one keyboard.
KeyboardId KeyboardIdOf(const Run& run, CliSession& session) {
    return {run.config.identity.vid, run.config.identity.pid, session.opened().serial};
}

// Reads the record of the keyboard the session found. A dry run keeps no record.
void AttachRecord(Run& run, CliSession& session) {
    if (run.record || session.dryRun() || run.env.recordPath.empty()) return;
    RecordKeeper& keeper = run.keeper.emplace(run.env.recordPath, KeyboardIdOf(run, session), session.state());
    const RecordFile::LoadReport report = keeper.Load();
    if (report.keptAside && !report.keptAs.empty())
        run.Note(run.msg.Text("The keyboard record %1 was damaged; what was readable is used, and the file was kept "
                              "as %2.",
                              {Run::Arg(run.env.recordPath), Run::Arg(report.keptAs)}));
    else if (report.keptAside)
        run.Note(run.msg.Text("The keyboard record %1 was damaged and could not be kept aside (%2); what was "
                              "readable is used, and a later save may replace the file.",
                              {Run::Arg(run.env.recordPath), run.Reason(report.keepError)}));
    run.record = &keeper.record();
    keeper.changed = [&run](bool saved) {
        if (saved) return;
        if (!run.recordUnsaved) run.recordErrno = errno;
        run.recordUnsaved = true;
    };
    session.ctx().observer = &keeper;
}

// The profile the record says kbdconf last made active (1-3).
std::optional<int> RecordedProfile(const Run& run) {
    if (!run.record || run.record->activeProfile < 0 || run.record->activeProfile >= kProfileCount)
        return std::nullopt;
    return run.record->activeProfile + 1;
}

// --profile N (1-3); nothing when not given. A bad value fails the run.
std::optional<int> RequestedProfile(Run& run) {
    if (!run.options.profile) return std::nullopt;
    const std::optional<int> p = ParseNumberInRange(*run.options.profile, 1, kProfileCount);
    if (!p)
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("The profile must be 1, 2 or 3, not \"%1\".", {Run::Arg(*run.options.profile)}));
    return p;
}

// A media key or chord entry of config.xml by its name (any case), its position (1-based) or the
// unambiguous start of its name.
const KeyListEntry* FindEntry(const std::vector<KeyListEntry>& list, const std::string& wanted) {
    for (const KeyListEntry& e : list)
        if (e.name == wanted) return &e;
    for (const KeyListEntry& e : list)
        if (Lower(e.name) == Lower(wanted)) return &e;
    if (std::optional<int> n = ParseNumberInRange(wanted, 1, static_cast<int>(list.size())))
        return &list[static_cast<size_t>(*n - 1)];
    // The start of one name only ("copy" for "Copy (Ctrl+C)").
    const KeyListEntry* prefixed = nullptr;
    for (const KeyListEntry& e : list) {
        if (!Lower(e.name).starts_with(Lower(wanted))) continue;
        if (prefixed) return nullptr;
        prefixed = &e;
    }
    return prefixed;
}

std::string EntryNames(const std::vector<KeyListEntry>& list) {
    std::string names;
    for (size_t i = 0; i < list.size(); ++i) names += (i ? ", " : "") + std::to_string(i + 1) + " " + list[i].name;
    return names;
}

// What a slot does, as the record knows it: the "does" member of the slot's JSON object and the
// words for the text output.
std::string DescribeSlot(Run& run, const RecordedSlot* slot) {
    JsonWriter& j = run.json;
    j.Key("does").BeginObject();
    std::string words;
    if (!slot || slot->kind == SlotKind::Unknown) {
        j.Member("type", "unknown");
        if (slot && slot->writing) j.Member("writing", true);
        words = slot && slot->writing ? run.msg.Text("(details unknown: a write was cut short)")
                                      : run.msg.Text("(not written by kbdconf)");
    } else {
        j.Member("type", SlotKindName(slot->kind));
        switch (slot->kind) {
            case SlotKind::Macro: {
                // "events" stays for the scripts that read it; "keyPresses" is the unit every text uses.
                const int presses = KeysOfEvents(static_cast<int>(slot->events.size()));
                j.Member("name", slot->name)
                    .Member("repeat", slot->repeat)
                    .Member("events", static_cast<int>(slot->events.size()))
                    .Member("keyPresses", presses);
                words = run.msg.Text(presses == 1 ? "macro \"%1\", %2 key press, repeated %3x"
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
                j.Member("target", KeyDisplayName(slot->target)).Member("targetCode", static_cast<int>(slot->target));
                words = "-> " + KeyDisplayName(slot->target);
                break;
            case SlotKind::Media:
                j.Member("name", slot->name).Member("targetCode", static_cast<int>(slot->target));
                words = run.msg.Text("media key \"%1\"", {slot->name});
                break;
            default:
                break;
        }
    }
    j.EndObject();
    return words;
}

// The slot owners of the last read-back, in text and JSON.
void ReportSlots(Run& run, CliSession& session, std::optional<int> profile) {
    const KeyboardState& s = session.state();
    if (profile)
        run.json.Member("profile", *profile);
    else
        run.json.Key("profile").Null();
    run.json.Key("slots").BeginArray();
    if (!session.dryRun()) run.Line(profile ? "profile " + std::to_string(*profile) : std::string("profile ?"));
    bool any = false;
    auto list = [&](const char* kind, const std::array<uint8_t, kSlotCount>& table) {
        for (int i = 0; i < kSlotCount; ++i) {
            if (table[i] == 0) continue;
            any = true;
            run.json.BeginObject()
                .Member("kind", kind)
                .Member("slot", i + 1)
                .Member("code", static_cast<int>(table[i]))
                .Member("key", KeyDisplayName(table[i]));
            char line[64];
            std::snprintf(line, sizeof line, "%-5s %2d  ", kind, i + 1);
            std::string text = line + KeyDisplayName(table[i]);
            const RecordedSlot* slot = nullptr;
            if (run.record && profile) {
                const KeyboardRecord::Profile& p = run.record->profiles[static_cast<size_t>(*profile - 1)];
                const auto& recorded = std::string_view(kind) == "macro" ? p.macros[i] : p.remaps[i];
                if (recorded && recorded->owner == table[i]) slot = &*recorded;
            }
            text += "  " + DescribeSlot(run, slot);
            run.json.EndObject();
            run.Line(text);
        }
    };
    list("macro", s.m_macroKeyCodes);
    list("remap", s.m_remapKeyCodes);
    run.json.EndArray();
    if (!any && !session.dryRun()) run.Line(run.msg.Text("no key owns a slot"));
}

// Makes `profile` (0-based) the active one and reads its slot owners: the state every write
// starts from, as the window's profile selector leaves it.
void SelectProfile(Run& run, CliSession& session, int profile) {
    session.state().m_profileIndex = profile;
    session.profileCombo().Select(profile);
    SwitchProfile(session.ctx());
    run.leftProfile = profile + 1;
}

bool Owns(const KeyboardState& s, uint8_t key, bool macro) {
    const auto& table = macro ? s.m_macroKeyCodes : s.m_remapKeyCodes;
    for (uint8_t owner : table)
        if (owner == key) return true;
    return false;
}

// Before a command writes to the keyboard: a record that could not follow what is written would
// describe a keyboard that is no more, so it is tried first and the keyboard left alone.
bool RecordCanFollow(Run& run) {
    if (!run.keeper || run.keeper->Save()) return true;
    const int error = errno;
    run.Fail(CliStatus::kFile, run.msg.Text("The keyboard record %1 cannot be saved: %2. Nothing was sent to the "
                                            "keyboard.",
                                            {run.env.recordPath, run.Reason(error)}));
    return false;
}

// Connects and reads the keyboard's record (for a writing command, checks that it can be
// saved); false when that failed (run.failure set).
bool Connect(Run& run, CliSession& session, bool writes) {
    if (run.failure) return false;
    if (CliFailure f = session.Connect()) {
        run.failure = f;
        return false;
    }
    AttachRecord(run, session);
    return !writes || RecordCanFollow(run);
}

// The names of the keyboard's keys, in the order of the picture's table.
std::vector<std::string> KeyboardKeyNames() {
    std::vector<std::string> names;
    for (const KeyCodeEntry& e : KeyCodeTable) names.emplace_back(e.name);
    return names;
}

// KEY or TARGET: a key the keyboard has, by name or number; nothing (failure set) otherwise.
std::optional<uint8_t> KeyOfKeyboard(Run& run, std::string_view text) {
    const std::optional<uint8_t> code = ParseKeyName(text);
    if (code && NameForUsage(*code)) return code;
    const bool number = text.size() > 1 && text[0] >= '0' && text[0] <= '9';
    if (number)
        run.Fail(CliStatus::kUsage, run.msg.Text("The keyboard has no key numbered %1 (kbdctl keys lists its keys).",
                                                 {Run::Arg(text)}));
    else
        run.Fail(CliStatus::kUsage, run.msg.Text("Unknown key \"%1\"; the nearest names: %2 (kbdctl keys lists them "
                                                 "all).",
                                                 {Run::Arg(text), JoinedNames(NearestNames(text, KeyboardKeyNames()))}));
    return std::nullopt;
}

// Connects and switches to the profile a writing command works on: --profile, else the one the
// record says is active, else profile 1 (which the window also selects when it starts). 0 when
// that failed (run.failure set).
int Begin(Run& run, CliSession& session) {
    const std::optional<int> requested = RequestedProfile(run);
    if (!Connect(run, session, true)) return 0;
    const int profile = requested ? *requested : RecordedProfile(run).value_or(1);
    SelectProfile(run, session, profile - 1);
    return profile;
}

// After the writes: transfers that failed or waited in vain outweigh what the read-back says.
bool TransfersWentThrough(Run& run, CliSession& session) {
    if (CliFailure f = session.TransferProblems()) {
        run.failure = f;
        return false;
    }
    return true;
}

// ---- the commands

void CmdList(Run& run, CliSession& session) {
    if (!NoMoreWords(run, 0)) return;
    run.json.Key("keyboards").BeginArray();
    int count = 0;
    HidBackend* backend = &session.backend();
    std::ostringstream quiet;
    for (const FoundKeyboard& keyboard : FindKeyboards(*backend, run.config.identity, quiet)) {
        if (keyboard.devices > 1 && run.options.verbose)
            run.Note(run.msg.Text("%1 keyboards report the serial number %2: they are treated as one keyboard, with "
                                  "one record.",
                                  {std::to_string(keyboard.devices), keyboard.serial}));
        for (const HidInterfaceInfo& info : keyboard.interfaces) {
            const std::optional<HidInterfaceId> id = ParseHidPath(info.pathText);
            ++count;
            std::string access = "ok";
            if (!FlockDeviceGate(run.env.gatePath, std::chrono::milliseconds(200)).Pass()) {
                access = "busy";
            } else if (!backend->OpenPath(info.openPath)) {
                switch (OpenErrorFromErrno(backend->LastOpenErrno())) {
                    case OpenError::NoPermission: access = "no permission"; break;
                    case OpenError::Busy: access = "busy"; break;
                    default: access = "failed"; break;
                }
            }
            char identity[16];
            std::snprintf(identity, sizeof identity, "%04x:%04x", id->vid & 0xFFFF, id->pid & 0xFFFF);
            run.json.BeginObject().Member("identity", identity).Key("serial");
            if (info.serial.empty())
                run.json.Null();
            else
                run.json.String(info.serial);
            run.json.Member("path", info.pathText)
                .Member("node", info.openPath)
                .Member("access", access)
                .EndObject();
            run.Line(std::string(identity) + "  " + (info.serial.empty() ? "-" : info.serial) + "  " + info.openPath +
                     "  " + access + "  " + info.pathText);
        }
    }
    run.json.EndArray();
    if (count == 0) run.Fail(CliStatus::kNoKeyboard, run.msg.Text("No keyboard found."));
}

void CmdProfile(Run& run, CliSession& session) {
    if (run.options.args.empty()) {
        // The keyboard cannot say which profile is active; only the record of what was written knows.
        if (CliFailure f = session.Find()) {
            run.failure = f;
            return;
        }
        AttachRecord(run, session);
        if (const std::optional<int> p = RecordedProfile(run)) {
            run.json.Member("profile", *p);
            run.Line("profile " + std::to_string(*p));
        } else {
            run.json.Key("profile").Null();
            run.Line(run.msg.Text("The active profile is not known: the keyboard cannot tell it, and kbdconf has not "
                                  "switched it. Set it with kbdctl profile N."));
        }
        return;
    }
    if (!NoMoreWords(run, 1)) return;
    const std::optional<int> p = ParseNumberInRange(run.options.args[0], 1, kProfileCount);
    if (!p) {
        run.Fail(CliStatus::kUsage,
                 run.msg.Text("The profile must be 1, 2 or 3, not \"%1\".", {Run::Arg(run.options.args[0])}));
        return;
    }
    if (!Connect(run, session, true)) return;
    SelectProfile(run, session, *p - 1);
    run.changed = true;
    if (!TransfersWentThrough(run, session)) return;
    ReportSlots(run, session, *p);
}

void CmdSlots(Run& run, CliSession& session) {
    if (!NoMoreWords(run, 0)) return;
    const std::optional<int> requested = RequestedProfile(run);
    if (!Connect(run, session, false)) return;
    if (!requested) {
        // The keyboard answers for its active profile, whichever it is; the record may know which
        // (else the answer is shown without details and reconciled with no profile).
        const std::optional<int> profile = RecordedProfile(run);
        session.state().m_profileIndex = profile ? *profile - 1 : -1;
        ReadBack(session.ctx());
        if (!TransfersWentThrough(run, session)) return;
        ReportSlots(run, session, profile);
        return;
    }
    // The keyboard reads back only its active profile: another one is read by switching to it and
    // back, so that a read leaves the keyboard as it was.
    const std::optional<int> before = RecordedProfile(run);
    SelectProfile(run, session, *requested - 1);
    const bool read = TransfersWentThrough(run, session);
    if (read) ReportSlots(run, session, requested);
    if (!before) {
        run.changed = true;
        if (!session.dryRun())
            run.Note(run.msg.Text("The keyboard stays on profile %1: which profile was active before is not known "
                                  "(the keyboard cannot tell it).",
                                  {std::to_string(*requested)}));
    } else if (*before != *requested) {
        const int problems = session.problemCount();
        SelectProfile(run, session, *before - 1);
        if (session.problemCount() != problems) {
            // Unplugged or refusing on the way back: say where the keyboard may have been left.
            run.leftProfile = *requested;
            run.changed = true;
            const std::string changed = run.msg.Text("The active profile changed to %1: switching back to profile %2 "
                                                     "failed.",
                                                     {std::to_string(*requested), std::to_string(*before)});
            if (read)
                run.Fail(CliStatus::kNotTaken, changed);
            else
                run.failure.message += " " + changed;
        }
    }
}

// Fills the image for `assign KEY KIND VALUE`; false (failure set) on any bad input, before
// anything is sent.
bool BuildAssignment(Run& run, uint8_t key, KeyAssignment& image, std::string& what, ConfirmedChoice& choice) {
    const std::string& kind = run.options.args[1];
    const std::string& value = run.options.args[2];
    if (kind == "key") {
        const std::optional<uint8_t> target = KeyOfKeyboard(run, value);
        if (!target) return false;
        FillSingleKeyPage(image, key, *target);
        choice.page = AssignmentPageSingleKey;
        what = "key " + KeyDisplayName(*target);
        return true;
    }
    if (kind == "media" || kind == "chord") {
        const bool media = kind == "media";
        const std::vector<KeyListEntry>& list = media ? run.config.mediaKeys : run.config.functionKeys;
        const KeyListEntry* entry = FindEntry(list, value);
        if (!entry) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text(media ? "Unknown media key \"%1\". config.xml offers: %2."
                                        : "Unknown key chord \"%1\". config.xml offers: %2.",
                                  {Run::Arg(value), list.empty() ? "-" : EntryNames(list)}));
            return false;
        }
        if (entry->codes.empty() || (media && (entry->codes[0] & 0xFF) == 0)) {
            run.Fail(CliStatus::kUsage, run.msg.Text("The entry \"%1\" of config.xml has no code.", {entry->name}));
            return false;
        }
        choice.page = media ? AssignmentPageMediaKey : AssignmentPageFunction;
        choice.entry = entry;
        if (media)
            FillMediaKeyPage(image, key, entry);
        else if (FillFunctionKeyPage(image, key, entry).dropped > 0) {
            run.Fail(CliStatus::kUsage, run.msg.Text("The key chord \"%1\" has more keys than a slot holds.", {entry->name}));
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
                         run.msg.Text("The repeat count must be 1-255, not \"%1\".", {Run::Arg(*run.options.repeat)}));
                return false;
            }
            repeat = *r;
        }
        const std::string file = run.options.from.value_or(run.env.macroLibraryPath);
        MacroLibrary& library = run.library.emplace();
        std::string text;
        const FileReadResult read = ReadFileBounded(file, MacroLibrary::kMaxFileBytes, text);
        const int error = errno;
        if (read != FileReadResult::Ok || !library.LoadMacroText(std::move(text))) {
            const std::string why = read == FileReadResult::Missing  ? run.Reason(ENOENT)
                                    : read == FileReadResult::Failed ? run.Reason(error)
                                    : read == FileReadResult::TooLarge
                                        ? run.msg.Text("it is larger than a macro file can be")
                                        : run.msg.Text("it is not a macro file");
            run.Fail(CliStatus::kFile, run.msg.Text("The macro file %1 cannot be read: %2.", {Run::Arg(file), why}));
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
        std::vector<const MacroGroup*> found = named([&](const MacroGroup& g) { return g.name == value; });
        if (found.empty()) found = named([&](const MacroGroup& g) { return Lower(g.name) == Lower(value); });
        const MacroGroup* group = found.empty() ? nullptr : found.front();
        if (found.size() > 1) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text("%1 macro groups in %2 are named \"%3\"; rename all but one in kbdconf, or give the "
                                  "group's number.",
                                  {std::to_string(found.size()), Run::Arg(file), group->name}));
            return false;
        }
        if (!group)
            if (std::optional<int> n = ParseNumberInRange(value, 1, library.GroupCount())) group = library.Group(*n - 1);
        if (!group) {
            run.Fail(CliStatus::kUsage, run.msg.Text("No macro group \"%1\" in %2.", {Run::Arg(value), Run::Arg(file)}));
            return false;
        }
        if (group->events.size() > KeyAssignment::kMaxSteps) {
            run.Fail(CliStatus::kUsage,
                     run.msg.Text("The macro group \"%1\" has %2 key presses; a key holds at most %3.",
                                  {group->name, std::to_string(KeysOfEvents(static_cast<int>(group->events.size()))),
                                   std::to_string(kKeyboardKeys)}));
            return false;
        }
        std::vector<MacroStepText> steps;
        for (const MacroEvent& e : group->events) steps.push_back({e.code, e.state, e.delay});
        FillMacroPage(image, key, repeat, std::span<const MacroStepText>(steps));
        choice.page = AssignmentPageMacro;
        choice.group = group;
        what = "macro " + group->name;
        return true;
    }
    run.Fail(CliStatus::kUsage,
             run.msg.Text("Unknown kind of assignment \"%1\": use key, media, chord or macro.", {Run::Arg(kind)}));
    return false;
}

void CmdAssign(Run& run, CliSession& session) {
    const auto& args = run.options.args;
    if (!NoMoreWords(run, 3)) return;
    if (args.size() != 3) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl assign KEY key|media|chord|macro VALUE."));
        return;
    }
    const std::optional<uint8_t> key = KeyOfKeyboard(run, args[0]);
    if (!key) return;
    if ((run.options.from || run.options.repeat) && args[1] != "macro") {
        run.Fail(CliStatus::kUsage, run.msg.Text("--from and --repeat belong to a macro assignment."));
        return;
    }
    KeyAssignment image;
    std::string what;
    ConfirmedChoice choice;
    RequestedProfile(run);
    if (run.failure || !BuildAssignment(run, *key, image, what, choice)) return;
    const bool macroSlot = image[3] != 0;
    const RecordedSlot content = ContentOfAssignment(image, choice);
    const int profile = Begin(run, session);
    if (!profile) return;
    const uint8_t keys[] = {*key};
    ApplyAssignment(session.ctx(), image, keys);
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
    run.changed = true;
    if (run.keeper) run.keeper->RecordAssignment(keys, content);
    if (!TransfersWentThrough(run, session)) return;
    run.json.Member("key", KeyDisplayName(*key)).Member("assignment", what);
    ReportSlots(run, session, profile);
    if (session.dryRun()) return;
    if (!Owns(session.state(), *key, macroSlot)) {
        run.Fail(CliStatus::kNotTaken, run.msg.Text("The keyboard did not take it: %1 owns no slot after the write.",
                                                    {KeyDisplayName(*key)}));
        return;
    }
    run.text = run.msg.Text("%1 now sends %2 (profile %3).", {KeyDisplayName(*key), what, std::to_string(profile)}) +
               "\n" + run.text;
}

void CmdClear(Run& run, CliSession& session) {
    const auto& args = run.options.args;
    if (!NoMoreWords(run, 1)) return;
    if (args.size() != 1) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl clear KEY."));
        return;
    }
    const std::optional<uint8_t> key = KeyOfKeyboard(run, args[0]);
    if (!key) return;
    const int profile = Begin(run, session);
    if (!profile) return;
    // A key may own a macro slot and a remap slot; one clear empties one of them.
    const uint8_t keys[] = {*key};
    for (int round = 0; round < 2 && (Owns(session.state(), *key, true) || Owns(session.state(), *key, false)); ++round) {
        KeyAssignment image;
        ClearAssignment(session.ctx(), image, keys);
        run.changed = true;
    }
    if (!TransfersWentThrough(run, session)) return;
    run.json.Member("key", KeyDisplayName(*key));
    ReportSlots(run, session, profile);
    if (session.dryRun()) return;
    if (Owns(session.state(), *key, true) || Owns(session.state(), *key, false)) {
        run.Fail(CliStatus::kNotTaken, run.msg.Text("The keyboard did not take it: %1 still owns a slot.",
                                                    {KeyDisplayName(*key)}));
        return;
    }
    run.text = run.msg.Text("%1 has no assignment (profile %2).", {KeyDisplayName(*key), std::to_string(profile)}) +
               "\n" + run.text;
}

void DescribeLighting(Run& run, int mode, const LightingRecord& r) {
    const LightingPanels panels = PanelsForMode(mode);
    const std::string& modeName = LedModeNames()[static_cast<size_t>(mode)];
    run.json.Member("mode", mode).Member("name", modeName).Member("brightness", r[3] & 3);
    std::string line = "mode " + std::to_string(mode) + " " + modeName + ": brightness " + std::to_string(r[3] & 3);
    if (panels.speed) {
        run.json.Member("speed", r[2] & 3);
        line += ", speed " + std::to_string(r[2] & 3);
    }
    if (panels.direction) {
        const char* d = (r[1] & 3) == 2 ? "right" : "left";
        run.json.Member("direction", d);
        line += std::string(", direction ") + d;
    }
    if (panels.colorRow1 || panels.colorRow2) {
        const std::string& colourName = ColourNames()[r[0] & 7];
        run.json.Member("colour", r[0] & 7).Member("colourName", colourName);
        line += ", colour " + std::to_string(r[0] & 7) + " " + colourName;
    }
    if (panels.areas) {
        run.json.Key("areas").BeginArray();
        line += ", areas";
        for (int a = 0; a < 6; ++a) {
            const int v = (a % 2 == 0 ? r[a / 2] >> 4 : r[a / 2]) & 0xF;
            const int colour = v == 0xF ? 0 : v + 1;  // the first colour button stands for 0xF
            run.json.Number(colour);
            line += (a ? "," : " ") + std::to_string(colour);
        }
        run.json.EndArray();
    }
    std::string bytes;
    for (int i = 0; i < 5; ++i) bytes += (i ? " " : "") + Hex(r[i]);
    run.json.Member("record", bytes);
    run.Line(line);
}

// The LED modes with their names and the settings each takes.
void ListModes(Run& run) {
    run.json.Key("modes").BeginArray();
    for (int m = 0; m < kLedModeCount; ++m) {
        const LightingPanels p = PanelsForMode(m);
        const std::string& name = LedModeNames()[static_cast<size_t>(m)];
        run.json.BeginObject().Member("mode", m).Member("name", name).Key("settings").BeginArray();
        std::string line = "mode " + std::to_string(m) + " " + name + ":";
        auto setting = [&](bool has, const char* setting) {
            if (!has) return;
            run.json.String(setting);
            line += std::string(" --") + setting;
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

void CmdModes(Run& run) {
    if (!NoMoreWords(run, 0)) return;
    ListModes(run);
    auto colours = [&](const char* member, const char* words, const std::vector<std::string>& names) {
        run.json.Key(member).BeginArray();
        std::string line = words;
        for (size_t i = 0; i < names.size(); ++i) {
            run.json.BeginObject().Member("colour", static_cast<int>(i)).Member("name", names[i]).EndObject();
            line += (i ? ", " : " ") + std::to_string(i) + " " + names[i];
        }
        run.json.EndArray();
        run.Line(line);
    };
    colours("colours", "--colour:", ColourNames());
    colours("areaColours", "--areas:", AreaColourNames());
}

void CmdKeys(Run& run) {
    if (!NoMoreWords(run, 0)) return;
    run.json.Key("keys").BeginArray();
    for (const KeyCodeEntry& e : KeyCodeTable) {
        // A usage named twice (the table's later rows) is reached by its first name only.
        if (NameForUsage(e.usage()) != std::string_view(e.name)) continue;
        run.json.BeginObject().Member("name", e.name).Member("code", static_cast<int>(e.usage())).EndObject();
        run.Line(std::string(e.name) + "  " + std::to_string(e.usage()));
    }
    run.json.EndArray();
}

// An unknown name among `names`: the nearest of them, and where all are listed.
void FailUnknownName(Run& run, const char* message, std::string_view wanted, const std::vector<std::string>& names) {
    run.Fail(CliStatus::kUsage, run.msg.Text(message, {Run::Arg(wanted), JoinedNames(NearestNames(wanted, names))}));
}

void CmdLight(Run& run, CliSession& session) {
    const auto& args = run.options.args;
    const auto& o = run.options;
    if (!NoMoreWords(run, 1)) return;
    if (args.empty()) {
        if (o.brightness || o.speed || o.direction || o.colour || o.areas) {
            run.Fail(CliStatus::kUsage, run.msg.Text("Name the LED mode (0-9) the settings are for."));
            return;
        }
        ListModes(run);
        // The mode last sent, where the record of a present keyboard knows it.
        if (!session.Find()) {
            AttachRecord(run, session);
            if (run.record && run.record->ledMode >= 0 && run.record->ledMode < kLedModeCount) {
                run.json.Key("current").BeginObject();
                run.text += run.msg.Text("last sent:") + " ";
                DescribeLighting(run, run.record->ledMode, run.record->lighting[static_cast<size_t>(run.record->ledMode)]);
                run.json.EndObject();
            }
        }
        return;
    }
    const std::optional<int> mode = NumberOrName(args[0], LedModeNames());
    if (!mode) {
        if (!args[0].empty() && args[0][0] >= '0' && args[0][0] <= '9')
            run.Fail(CliStatus::kUsage, run.msg.Text("The LED mode must be 0-9, not \"%1\".", {Run::Arg(args[0])}));
        else
            FailUnknownName(run, "Unknown LED mode \"%1\"; the nearest names: %2 (kbdctl modes lists them all).",
                            args[0], LedModeNames());
        return;
    }
    const LightingPanels panels = PanelsForMode(*mode);
    const char* const kUnknownColour = "Unknown colour \"%1\"; the nearest names: %2 (kbdctl modes lists them all).";
    // The settings named on the command line, over the mode's record as last sent (or its start
    // values): checked once before anything is sent, applied again to the recorded one after.
    auto apply = [&](LightingRecord& r) -> bool {
        auto setting = [&](const std::optional<std::string>& value, bool applies, const char* name, int max,
                           auto store) -> bool {
            if (!value) return true;
            if (!applies) {
                run.Fail(CliStatus::kUsage, run.msg.Text("LED mode %1 has no %2 setting.", {std::to_string(*mode), name}));
                return false;
            }
            const bool colour = std::string_view(name) == "colour";
            const std::optional<int> v = colour ? NumberOrName(*value, ColourNames()) : ParseNumberInRange(*value, 0, max);
            if (!v) {
                if (colour && !value->empty() && !(value->front() >= '0' && value->front() <= '9'))
                    FailUnknownName(run, kUnknownColour, *value, ColourNames());
                else
                    run.Fail(CliStatus::kUsage, run.msg.Text("The %1 must be 0-%2, not \"%3\".",
                                                             {name, std::to_string(max), Run::Arg(*value)}));
                return false;
            }
            store(*v);
            return true;
        };
        if (!setting(o.brightness, true, "brightness", 3, [&](int v) { r[3] = static_cast<uint8_t>((r[3] & ~3) | v); }) ||
            !setting(o.speed, panels.speed, "speed", 3, [&](int v) { r[2] = static_cast<uint8_t>((r[2] & ~3) | v); }) ||
            !setting(o.colour, panels.colorRow1 || panels.colorRow2, "colour", 7,
                     [&](int v) { r[0] = static_cast<uint8_t>((r[0] & ~7) | v); }))
            return false;
        if (o.direction) {
            if (!panels.direction) {
                run.Fail(CliStatus::kUsage,
                         run.msg.Text("LED mode %1 has no %2 setting.", {std::to_string(*mode), "direction"}));
                return false;
            }
            if (*o.direction != "left" && *o.direction != "right") {
                run.Fail(CliStatus::kUsage,
                         run.msg.Text("The direction must be left or right, not \"%1\".", {Run::Arg(*o.direction)}));
                return false;
            }
            r[1] = static_cast<uint8_t>((r[1] & ~3) | (*o.direction == "right" ? 2 : 1));
        }
        if (o.areas) {
            if (!panels.areas) {
                run.Fail(CliStatus::kUsage, run.msg.Text("LED mode %1 has no %2 setting.", {std::to_string(*mode), "areas"}));
                return false;
            }
            std::vector<int> colours;
            std::stringstream in(*o.areas);
            std::string piece, unknown;
            bool bad = false;
            while (std::getline(in, piece, ',')) {
                const std::optional<int> v = NumberOrName(piece, AreaColourNames());
                if (!v) {
                    bad = true;
                    if (unknown.empty() && !piece.empty() && !(piece[0] >= '0' && piece[0] <= '9')) unknown = piece;
                }
                colours.push_back(v.value_or(0));
            }
            if (!unknown.empty()) {
                FailUnknownName(run, kUnknownColour, unknown, AreaColourNames());
                return false;
            }
            if (bad || colours.size() != 6) {
                run.Fail(CliStatus::kUsage,
                         run.msg.Text("--areas takes six colours 0-7, as 1,2,3,4,5,6, not \"%1\".", {Run::Arg(*o.areas)}));
                return false;
            }
            for (size_t a = 0; a < 6; ++a) {
                // The first colour button of an area stands for 0xF, the others for 0-6.
                const uint8_t v = static_cast<uint8_t>(colours[a] == 0 ? 0xF : colours[a] - 1);
                uint8_t& b = r[a / 2];
                b = a % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | v << 4) : static_cast<uint8_t>((b & 0xF0) | v);
            }
        }
        return true;
    };
    LightingRecord checked = InitialLightingRecord(*mode);
    if (!apply(checked) || !Connect(run, session, true)) return;
    KeyboardState& state = session.state();
    if (run.record) state.m_lightingModes = run.record->lighting;
    LightingRecord& r = state.m_lightingModes[static_cast<size_t>(*mode)];
    apply(r);
    session.ledModeCombo().Select(*mode);
    SendLighting(session.ctx());
    if (!TransfersWentThrough(run, session)) return;
    run.changed = true;
    DescribeLighting(run, *mode, r);
}

void CmdReset(Run& run, CliSession& session) {
    if (!NoMoreWords(run, 0)) return;
    if (!run.options.yes) {
        run.Fail(CliStatus::kUsage, run.msg.Text("A factory reset clears every key of the three profiles and the "
                                                 "lighting. Run kbdctl reset --yes to do it."));
        return;
    }
    if (!Connect(run, session, true)) return;
    RestoreFactorySettings(session.ctx());
    run.changed = true;
    run.leftProfile = 1;

    if (!TransfersWentThrough(run, session)) return;
    ReportSlots(run, session, 1);
    if (session.dryRun()) return;
    const KeyboardState& s = session.state();
    for (int i = 0; i < kSlotCount; ++i)
        if (s.m_macroKeyCodes[i] || s.m_remapKeyCodes[i]) {
            run.Fail(CliStatus::kNotTaken, run.msg.Text("The keyboard did not take it: keys still own slots after the reset."));
            return;
        }
    run.text = run.msg.Text("The keyboard has its factory settings.") + "\n" + run.text;
}

void CmdSave(Run& run, CliSession& session) {
    if (!NoMoreWords(run, 1)) return;
    if (run.options.args.size() != 1) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl save FILE."));
        return;
    }
    if (CliFailure f = session.Find()) {
        run.failure = f;
        return;
    }
    AttachRecord(run, session);
    KeyboardRecord empty;
    const KeyboardRecord& record = run.record ? *run.record : empty;
    const std::string& file = run.options.args[0];
    if (!SaveSetupFile(file, record, FileRole::NamedByUser)) {
        const int error = errno;
        run.Fail(CliStatus::kFile,
                 run.msg.Text("The setup file %1 could not be written: %2.", {Run::Arg(file), run.Reason(error)}));
        return;
    }
    run.json.Member("file", file).Member("slots", static_cast<int64_t>(record.KnownSlotCount()));
    run.Line(run.msg.Text("Saved the keyboard setup (%1 slots) to %2.",
                          {std::to_string(record.KnownSlotCount()), Run::Arg(file)}));
}

void CmdLoad(Run& run, CliSession& session) {
    if (!NoMoreWords(run, 1)) return;
    if (run.options.args.size() != 1) {
        run.Fail(CliStatus::kUsage, run.msg.Text("Usage: kbdctl load FILE."));
        return;
    }
    const std::string& file = run.options.args[0];
    const SetupLoad loaded = LoadSetupFile(file);
    const int error = errno;
    if (loaded.status != SetupLoad::Status::Ok || !loaded.keyboard) {
        using S = SetupLoad::Status;
        const std::string why = loaded.status == S::Missing      ? run.Reason(ENOENT)
                                : loaded.status == S::Unreadable ? run.Reason(error)
                                : loaded.status == S::TooLarge   ? run.msg.Text("it is larger than a setup file can be")
                                : loaded.status == S::OtherVersion
                                    ? run.msg.Text("it is a setup file of another version of kbdconf")
                                    : run.msg.Text("it is not a keyboard setup, or it is damaged");
        run.Fail(CliStatus::kFile, run.msg.Text("The setup file %1 cannot be read: %2.", {Run::Arg(file), why}));
        return;
    }
    const KeyboardRecord& setup = *loaded.keyboard;
    if (!Connect(run, session, true)) return;
    const KeyboardId here = KeyboardIdOf(run, session);
    if (!setup.id.SameModel(here) && !run.options.yes && !session.dryRun()) {
        char model[16];
        std::snprintf(model, sizeof model, "%04x:%04x", setup.id.vid & 0xFFFF, setup.id.pid & 0xFFFF);
        run.Fail(CliStatus::kUsage, run.msg.Text("The setup file is of another keyboard model (%1). Run again with "
                                                 "--yes to write it anyway.",
                                                 {model}));
        return;
    }
    class NoCancel : public IRestoreProgress {
    public:
        bool Continue(int, int) override { return true; }
    } progress;
    SlotRestored restored;
    if (run.keeper) restored = [&k = *run.keeper](uint8_t key, const RecordedSlot& slot) { k.RecordRestored(key, slot); };
    // What the keyboard holds by the record before the restore: slots it holds already are skipped.
    const std::optional<KeyboardRecord> before =
        run.record && !session.dryRun() ? std::optional<KeyboardRecord>(*run.record) : std::nullopt;
    const RestoreSummary summary =
        RestoreSetup(session.ctx(), setup, progress, restored, before ? &*before : nullptr);
    run.changed = true;
    const int active = setup.activeProfile >= 0 && setup.activeProfile < kProfileCount ? setup.activeProfile : 0;
    run.leftProfile = session.state().m_profileIndex + 1;
    run.json.Key("notWritten").BeginArray();
    for (const RestoreSummary::Failure& f : summary.failures) {
        const char* why = f.why == RestoreSummary::Failure::Why::NoSpace ? "no free slot" : "not read back";
        run.json.BeginObject()
            .Member("profile", f.profile + 1)
            .Member("key", KeyDisplayName(f.key))
            .Member("reason", why)
            .EndObject();
        run.Line(run.msg.Text("not written: profile %1, %2 (%3)",
                              {std::to_string(f.profile + 1), KeyDisplayName(f.key), run.msg.Text(why)}));
    }
    run.json.EndArray();
    run.json.Member("written", summary.written)
        .Member("alreadyInPlace", summary.alreadyInPlace)
        .Member("lightingInPlace", summary.lightingInPlace)
        .Member("unknownLeftOut", summary.unknownLeftOut);
    if (summary.keyboardGone) {
        run.Fail(CliStatus::kNotTaken, run.msg.Text("The keyboard stopped answering after %1 of %2 slots.",
                                                    {std::to_string(summary.written), std::to_string(summary.slotCount)}));
        return;
    }
    if (!TransfersWentThrough(run, session)) return;
    if (session.dryRun()) return;
    if (!summary.failures.empty()) {
        run.Fail(CliStatus::kNotTaken, run.msg.Text("%1 of %2 slots were not written (no free slot, or the keyboard "
                                                    "did not take them).",
                                                    {std::to_string(summary.failures.size()),
                                                     std::to_string(summary.slotCount)}));
        return;
    }
    std::string done = run.msg.Text("Wrote %1 slots and the lighting from %2; profile %3 is active.",
                                    {std::to_string(summary.written), Run::Arg(run.options.args[0]),
                                     std::to_string(active + 1)});
    if (summary.alreadyInPlace > 0 || summary.lightingInPlace)
        done += " " + run.msg.Text("Already in place, not sent again: %1 of the slots%2.",
                                   {std::to_string(summary.alreadyInPlace),
                                    summary.lightingInPlace ? run.msg.Text(" and the lighting") : ""});
    run.text = done + "\n" + run.text;
}

void CmdUdevRule(Run& run) {
    if (!NoMoreWords(run, 0)) return;
    const std::string rule = UdevRuleText(run.config.identity);
    run.json.Member("file", kUdevRuleFileName).Member("rule", rule);
    run.text = rule;
}


}  // namespace

int RunKbdctl(const std::vector<std::string>& args, const KbdctlEnvironment& env) {
    std::ostream& out = *env.out;
    std::ostream& err = *env.err;
    const AppConfig config = AppConfig::Load(env.configPath);
    const bool chinese = env.language.empty() ? config.isChinese : env.language == "cn";
    const CliMessages msg = chinese ? CliMessages::Load(env.translationFile) : CliMessages();

    CliOptions options;
    const CliOptionError optionError = ParseCliOptions(args, options);
    if (options.help && !optionError) {
        out << kKbdctlUsage;
        return CliStatus::kDone;
    }
    if (options.version && !optionError) {
        out << "kbdctl 1.0.0\n";
        return CliStatus::kDone;
    }
    static const std::vector<std::string> kCommands = {"list",  "profile", "slots", "assign", "clear", "keys",
                                                       "modes", "light",   "save",  "load",   "reset", "udev-rule"};
    const bool known = std::find(kCommands.begin(), kCommands.end(), options.command) != kCommands.end();
    if (optionError || !known) {
        // One line that says what is wrong, where to read more, and with --json the same as a
        // document, as for any other failure.
        std::string error;
        if (optionError.missingValue)
            error = msg.Text("The option %1 needs a value.", {EchoedArgument(optionError.option)});
        else if (optionError)
            error = msg.Text("Unknown option \"%1\".", {EchoedArgument(optionError.option)});
        else if (options.command.empty())
            error = msg.Text("No command given.");
        else
            error = msg.Text("Unknown command \"%1\"; the nearest: %2.",
                             {EchoedArgument(options.command), JoinedNames(NearestNames(options.command, kCommands, 2))});
        error += " " + msg.Text("See kbdctl --help.");
        if (options.json) {
            JsonWriter json;
            json.BeginObject().Key("command");
            if (options.command.empty())
                json.Null();
            else
                json.String(known ? options.command : EchoedArgument(options.command));
            out << json.Member("ok", false).Member("status", CliStatus::kUsage).Member("error", error).EndObject().text()
                << "\n";
        }
        err << "kbdctl: " << error << "\n";
        return CliStatus::kUsage;
    }

    Run run{options, env, config, msg, {}, {}, {}, 0, false, std::nullopt, nullptr, false, 0, std::nullopt};
    run.json.BeginObject().Member("command", options.command);
    if (options.dryRun) run.json.Member("dryRun", true);
    {
        CliSession session(options, env, config, msg);
        const std::string& c = options.command;
        if (c == "list") {
            CmdList(run, session);
        } else if (c == "profile") CmdProfile(run, session);
        else if (c == "slots") CmdSlots(run, session);
        else if (c == "assign") CmdAssign(run, session);
        else if (c == "clear") CmdClear(run, session);
        else if (c == "keys") CmdKeys(run);
        else if (c == "modes") CmdModes(run);
        else if (c == "light") CmdLight(run, session);
        else if (c == "reset") CmdReset(run, session);
        else if (c == "save") CmdSave(run, session);
        else if (c == "load") CmdLoad(run, session);
        else if (c == "udev-rule") CmdUdevRule(run);
        else run.Fail(CliStatus::kUsage, msg.Text("The command \"%1\" is not available in this build.", {c}));

        if (options.dryRun) {
            std::istringstream reports(session.dryRunReports());
            run.json.Key("reports").BeginArray();
            for (std::string line; std::getline(reports, line);) run.json.String(line.substr(4));
            run.json.EndArray();
            run.text = session.dryRunReports();
        }
        if (run.recordUnsaved && !run.failure)
            run.Fail(CliStatus::kFile, msg.Text("The keyboard took it, but the keyboard record %1 could not be saved: %2.",
                                                {env.recordPath, run.Reason(run.recordErrno)}));
        session.EndSequence();
    }
    if (run.changed && !options.dryRun && !env.instanceSocketPath.empty())
        NotifyWindowOfChange(env.instanceSocketPath, run.leftProfile);

    run.json.Member("ok", !run.failure);
    if (run.failure) run.json.Member("status", run.failure.status).Member("error", run.failure.message);
    run.json.EndObject();
    if (options.json)
        out << run.json.text() << "\n";
    else if (!run.failure || options.dryRun)
        out << run.text;
    if (run.failure) err << "kbdctl: " << run.failure.message << "\n";
    out.flush();
    return run.failure.status;
}
