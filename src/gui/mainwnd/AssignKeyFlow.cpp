#include "mainwnd/AssignKeyFlow.h"

#include <vector>

#include "assign/MacroRecordDlg.h"
#include "config/AppConfig.h"
#include "mainwnd/IFlowWindow.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "picture/CoordButtonImage.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/IUserPrompt.h"
#include "toolkit/SpokenKeyName.h"
#include "toolkit/UiLanguage.h"

namespace {

// What the notice says when the keys were written, made when it is told (in the language shown
// then).
std::function<QString()> KeysWritten(const char* text, const SelectedKeySet& keys) {
    QStringList names;
    for (const SelectedKey& key : keys) names << SpokenKeyName(key.name.toStdString());
    return [text, names] { return UiLanguage::Tr(text).arg(names.join(QStringLiteral(", "))); };
}

}  // namespace

AssignKeyFlow::AssignKeyFlow(IFlowWindow& window, KeyboardRecordFlows& record,
                             const UiResources& resources, std::function<bool()> connected,
                             std::function<bool()> idle)
    : window_(window),
      record_(record),
      resources_(resources),
      connected_(std::move(connected)),
      idle_(std::move(idle)) {}

void AssignKeyFlow::Run(int32_t keyId, const QString& name) {
    // The rule while the keyboard works: the dialog opens at once, and what it confirms is
    // written after the running command (never in the middle of it).
    if (!idle_())
        window_.ShowNotice(UiLanguage::Tr(
            "The keyboard is busy: this key is written when the current write ends"));
    KeyboardState& state = window_.State();
    NormaliseProfileForClick(state);
    selectedKeys_.insert({static_cast<uint8_t>(keyId & 0xFF), name});
    KeyAssignment image;
    int result = MacroRecordDlg::kResultCancel;
    RecordedSlot content;
    std::vector<MacroRewrite> rewrites;
    {
        MacroRecordDlg dialog(selectedKeys_, image, window_.DialogParent());
        dialog.SetNoKeyboard(!connected_());
        // The dialog opens on what the key does now.
        const RecordedSlot* slot = record_.SlotOfKey(static_cast<uint8_t>(keyId & 0xFF));
        const AppConfig* config = AppConfig::instance();
        dialog.SetOpening(OpeningFor(slot, dialog.library(),
                                     config ? config->mediaKeys : std::vector<KeyListEntry>{},
                                     config ? config->functionKeys : std::vector<KeyListEntry>{}),
                          slot);
        dialog.SetMacroHolders(record_.MacroHolders(), state.profileIndex_);
        QString error;
        if (dialog.Create(resources_, &error))
            result = dialog.DoModal();
        else
            window_.Prompt().ShowMessage(error.toStdString(), "Warning");
        if (result == MacroRecordDlg::kResultConfirmed)
            content = ContentOfAssignment(image, dialog.Choice());
        rewrites = dialog.Rewrites();
        // The dialog and its keyboard hook are gone before the keyboard is written to, so that
        // no key pressed meanwhile (say, on a warning box) lands in a macro.
    }
    // The user goes on from the key, and hears its new assignment there once it is written.
    if (CoordButtonImage* picture = window_.Picture()) picture->FocusKey(keyId);
    std::vector<uint8_t> keys;
    for (const SelectedKey& key : selectedKeys_) keys.push_back(key.keyCode);
    const uint32_t pausesMs = static_cast<uint32_t>(keys.size()) * IFlowWindow::kMacroSlotPausesMs;
    if (result == MacroRecordDlg::kResultConfirmed) {
        window_.RunAnnounced(
            [this, image, keys, content](ProtocolContext& ctx) mutable {
                NormaliseProfileForClick(ctx.state);
                ApplyAssignment(ctx, image, keys);
                // After the read-back has reached the window: the record learns what was written.
                window_.RunInWindow(
                    [this, keys, content] { record_.keeper().RecordAssignment(keys, content); });
            },
            pausesMs, KeysWritten("%1 written to the keyboard.", selectedKeys_));
    } else if (result == MacroRecordDlg::kResultDelete && !keys.empty()) {
        window_.RunAnnounced(
            [image, keys](ProtocolContext& ctx) mutable { ClearAssignment(ctx, image, keys); },
            pausesMs, KeysWritten("%1 cleared on the keyboard.", selectedKeys_));
    }
    // Edited groups go to the other keys holding them after this key's own write.
    record_.RewriteMacros(rewrites);
    // The library may have changed under keys that were not written: their marks say so.
    record_.ShowDetails();
    selectedKeys_.clear();
}
