#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "protocol/IKeyboardObserver.h"
#include "protocol/KeyboardState.h"
#include "record/KeyboardRecord.h"
#include "record/RecordFile.h"

// Keeps the record of the keyboard in use in step with what is sent and read back, and saves it
// after every change. It hears the keyboard commands as their observer; the window tells it the
// content of each confirmed assignment. state is the window's KeyboardState (must outlive it).
class RecordKeeper : public IKeyboardObserver {
public:
    // path "" keeps the record in memory only (nothing is read or written).
    RecordKeeper(std::string path, KeyboardId id, const KeyboardState& state);

    RecordFile::LoadReport Load();
    KeyboardRecord& record() { return file_.For(id_); }
    const KeyboardId& id() const { return id_; }
    // Writes the record to its file now; false (errno says why) when it cannot be saved. kbdctl
    // calls it before writing the keyboard, so a record that cannot follow is found in time.
    bool Save();

    // After ApplyAssignment: content is what each of keys was written with (the read-back in the
    // state says which writes arrived).
    void RecordAssignment(std::span<const uint8_t> keys, const RecordedSlot& content);
    // A slot written by a restore, confirmed by the read-back.
    void RecordRestored(uint8_t key, const RecordedSlot& content);

    // The record as it was before the last factory reset, when it held anything: what the window
    // offers to restore. Also kept as a setup file beside the record (SetupBeforeResetPath), so a
    // restart does not lose it.
    const std::optional<KeyboardRecord>& setupBeforeReset() const { return beforeReset_; }
    void ForgetSetupBeforeReset() { beforeReset_.reset(); }
    std::string SetupBeforeResetPath() const;

    // Called after every change of the record, and after every read-back (the picture's details
    // follow the read-back). saved: false when the record could not be written to its file.
    std::function<void(bool saved)> changed;

    // IKeyboardObserver
    void ProfileSelected(int profile) override;
    void LightingSent(int mode) override;
    void FactoryResetSent() override;
    void ReadBackDone(bool answered) override;
    void SlotWriteStarting(int profile, bool macroTable, int slot, uint8_t key) override;

private:
    void Changed(bool modified);

    RecordFile file_;
    KeyboardId id_;
    const KeyboardState& state_;
    std::optional<KeyboardRecord> beforeReset_;
};
