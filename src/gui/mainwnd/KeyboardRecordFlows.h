#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "record/MacroCopy.h"
#include "record/RecordKeeper.h"
#include "record/SetupRestore.h"

class IFlowWindow;
class MacroLibrary;
class QComboBox;

// The main window's side of the keyboard record: the picture's marks and words, the start as
// the user left the keyboard, saving and loading a keyboard setup, and the offer to restore the
// setup held before a factory reset. Works on the window's state, picture and keyboard worker as
// IFlowWindow gives them.
class KeyboardRecordFlows {
public:
    explicit KeyboardRecordFlows(IFlowWindow& window);
    ~KeyboardRecordFlows();

    // Keeps the record in path (read now) for the keyboard with that serial number; "" keeps it
    // in memory only. Returns a problem to tell the user ("" when none).
    QString UseRecord(const std::string& path, const std::string& serial);
    RecordKeeper& keeper() { return *keeper_; }
    // The keyboard opened has this serial number: its own record is kept from now on.
    void FollowSerial(const std::string& serial);
    // Reads the record file again: another program (kbdctl) has written the keyboard and saved it.
    void ReloadRecord();

    // Marks and words of every key that owns a slot by the last read-back.
    void ShowDetails();
    // Before the first profile switch: the recorded profile and lighting into the selectors and
    // the state, without sending anything.
    void StartAsLeft(QComboBox* profileCombo, QComboBox* ledModeCombo);
    // The words for the key, "" when it owns no slot.
    const RecordedSlot* SlotOfKey(uint8_t key) const;
    // Every key holding a macro copy by the record, with its name as the picture shows it.
    std::vector<MacroHolder> MacroHolders() const;
    // Writes each edited group to the keys chosen for it (only those not holding it already),
    // as a restore does, and ends in the profile shown.
    void RewriteMacros(const std::vector<MacroRewrite>& rewrites);

    void SaveSetup();
    void LoadSetup();
    // After a factory reset: asks whether to write back the setup held before it.
    void OfferRestoreAfterReset();
    // Writes setup onto the keyboard, on the keyboard's worker, with a progress dialog (Cancel stops
    // it before its next step) and ends with the summary.
    void Restore(const KeyboardRecord& setup);

private:
    class RestoreProgress;
    void ShowSummary(const RestoreSummary& summary);
    QString KeyName(int profile, uint8_t code) const;
    QString SummaryText(const RestoreSummary& summary) const;
    void KeeperChanged(bool saved);
    // The macro library as its file now holds it: the picture's words follow every read-back, and
    // the file (up to megabytes) is parsed again only when it changed. Null when it cannot be read.
    const MacroLibrary* CurrentLibrary();

    IFlowWindow& window_;
    std::unique_ptr<RecordKeeper> keeper_;
    std::string path_;
    bool saveFailureShown_ = false;
    std::unique_ptr<MacroLibrary> library_;
    std::optional<std::string> libraryVersion_;  // of the file library_ was read from
};
