/*
 * Keeps one keyboard's entry in a RecordFile current. Each observer event or confirmed write
 * updates that entry through record(), and then Changed saves the file if anything differed and
 * reports to the changed callback. An empty path turns every load and save into a no-op that
 * succeeds.
 */
#include "record/RecordKeeper.h"

#include "record/SetupFile.h"

RecordKeeper::RecordKeeper(std::string path, KeyboardId id, const KeyboardState& state)
    : file_(std::move(path)), id_(std::move(id)), state_(state) {}

RecordFile::LoadReport RecordKeeper::Load() {
    if (file_.path.empty()) return {};
    return file_.Load();
}

std::string RecordKeeper::SetupBeforeResetPath() const {
    if (file_.path.empty()) return {};
    const size_t slash = file_.path.rfind('/');
    // For "/a/b/record.xml" this gives "/a/b/setup-before-reset.xml"; a path without '/' gives the
    // bare file name.
    return (slash == std::string::npos ? std::string() : file_.path.substr(0, slash + 1)) +
           "setup-before-reset.xml";
}

bool RecordKeeper::Save() { return file_.path.empty() || file_.Save(); }

void RecordKeeper::Changed(bool modified) {
    // The save runs only when something changed, but the callback fires either way, so the window
    // also hears of read-backs that altered nothing.
    const bool saved = !modified || file_.path.empty() || file_.Save();
    if (changed) changed(saved);
}

void RecordKeeper::RecordAssignment(std::span<const uint8_t> keys, const RecordedSlot& content) {
    bool modified = false;
    // |= is used rather than || so that every key is recorded, not just those before the first
    // change.
    for (uint8_t key : keys) modified |= record().RecordWritten(state_, key, content);
    Changed(modified);
}

void RecordKeeper::RecordRestored(uint8_t key, const RecordedSlot& content) {
    Changed(record().RecordWritten(state_, key, content));
}

void RecordKeeper::ProfileSelected(int profile) {
    KeyboardRecord& r = record();
    // Compared before RecordActiveProfile overwrites the value, or the change would never be seen.
    const bool modified = r.activeProfile != profile;
    r.RecordActiveProfile(profile);
    Changed(modified);
}

void RecordKeeper::LightingSent(int mode) {
    KeyboardRecord& r = record();
    const bool modified = r.ledMode != mode || r.lighting != state_.lightingModes_;
    r.RecordLighting(mode, state_.lightingModes_);
    Changed(modified);
}

void RecordKeeper::FactoryResetSent() {
    KeyboardRecord& r = record();
    if (r.KnownSlotCount() > 0 || r.ledMode > 0 || r.lighting != InitialLightingModes()) {
        beforeReset_ = r;
        const std::string keep = SetupBeforeResetPath();
        if (!keep.empty()) SaveSetupFile(keep, r, FileRole::Own);
    }
    r.RecordFactoryReset();
    Changed(true);
}

void RecordKeeper::SlotWriteStarting(int profile, bool macroTable, int slot, uint8_t key) {
    Changed(record().MarkWriting(profile, macroTable, slot, key));
}

void RecordKeeper::ReadBackDone(bool answered) {
    // A read-back that did not reach the keyboard says nothing about it: the record stays.
    Changed(answered && record().Reconcile(state_));
}
