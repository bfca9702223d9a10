/*
 * Ties the media-key and function-key combo boxes to the config's key lists and to the saved
 * dialog state. Attach finds each box by its id, subscribes to its selection changes, fills it
 * with the translated names of the AppConfig entries and selects the remembered rows. A user's
 * change writes the row back into the state and saves it. Chosen maps a page's current row back to
 * the config entry at the same index, so the rows must keep the config list's order, and Attach
 * must run before Select or Chosen find any box.
 */
#include "assign/KeyListPages.h"

#include <QComboBox>
#include <vector>

#include "base/NamedIdTable.h"
#include "config/AppConfig.h"
#include "macro/AssignmentDialogState.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiHost.h"
#include "toolkit/UiLanguage.h"

namespace {

// The row is used directly as the entry index, since Fill adds one item per entry in order; -1 (no
// selection), a row past the list's end or a missing box gives nullptr.
const KeyListEntry* EntryAt(const std::vector<KeyListEntry>* list, const QComboBox* combo) {
    if (!list || !combo) return nullptr;
    const int row = combo->currentIndex();
    return row >= 0 && row < static_cast<int>(list->size()) ? &(*list)[static_cast<size_t>(row)]
                                                            : nullptr;
}

QComboBox* Find(const UiHost& host, const char* name) {
    return qobject_cast<QComboBox*>(host.FindById(NamedIdForName(name), "combobox"));
}

// Only the shown text goes through the translation table; the order stays the config's, which is
// what EntryAt relies on.
void Fill(QComboBox* combo, const std::vector<KeyListEntry>& entries) {
    if (!combo) return;
    for (const KeyListEntry& entry : entries) combo->addItem(UiLanguage::Tr(entry.name.c_str()));
}

}  // namespace

void KeyListPages::Attach(UiHost& host) {
    media_ = Find(host, "cmb_media_keys");
    function_ = Find(host, "cmb_function_keys");
    for (QComboBox* combo : {media_.data(), function_.data()})
        if (combo)
            host.hub().Subscribe(combo, EventCBSelChange,
                                 [this](UiEvent& e) { return OnChanged(e); });
    // Without a config the boxes stay empty, and Chosen then gives nullptr on both pages.
    if (const AppConfig* config = AppConfig::instance()) {
        Fill(media_, config->mediaKeys);
        Fill(function_, config->functionKeys);
    }
    // The remembered rows are applied only after Fill, since an empty box has no row to select.
    UiEventHub::SelectComboItem(function_, state_.functsel, false);
    UiEventHub::SelectComboItem(media_, state_.mediasel, false);
}

void KeyListPages::Select(int mediaRow, int functionRow) {
    if (mediaRow >= 0) UiEventHub::SelectComboItem(media_, mediaRow, false);
    if (functionRow >= 0) UiEventHub::SelectComboItem(function_, functionRow, false);
}

const KeyListEntry* KeyListPages::Chosen(int page) const {
    const AppConfig* config = AppConfig::instance();
    if (page == AssignmentPageMediaKey)
        return EntryAt(config ? &config->mediaKeys : nullptr, media_);
    if (page == AssignmentPageFunction)
        return EntryAt(config ? &config->functionKeys : nullptr, function_);
    return nullptr;
}

// Each change is stored and saved at once, before the dialog closes, so the choice is kept
// whatever button ends the dialog.
bool KeyListPages::OnChanged(UiEvent& event) {
    auto* combo = qobject_cast<QComboBox*>(event.sender.data());
    // A sender that is not a combo box is left unhandled.
    if (!combo) return false;
    if (combo == media_)
        state_.mediasel = combo->currentIndex();
    else if (combo == function_)
        state_.functsel = combo->currentIndex();
    state_.Save();
    return true;
}
