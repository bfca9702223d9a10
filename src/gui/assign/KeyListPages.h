#pragma once
#include <QPointer>

#include "base/KeyListEntry.h"

class AssignmentDialogState;
class QComboBox;
class UiHost;
struct UiEvent;

// The assignment dialog's media-key and function pages: a list each (cmb_media_keys,
// cmb_function_keys) of what config.xml offers there, the user's last choice kept in the settings.
class KeyListPages {
public:
    explicit KeyListPages(AssignmentDialogState& state) : state_(state) {}

    // Finds and fills the lists and shows the remembered choices.
    void Attach(UiHost& host);
    // The key's own choices; -1 leaves a list as it is.
    void Select(int mediaRow, int functionRow);
    // What the list of page (an AssignmentPage) chose; nullptr on the other pages or for none.
    const KeyListEntry* Chosen(int page) const;

private:
    bool OnChanged(UiEvent& event);

    AssignmentDialogState& state_;
    QPointer<QComboBox> media_;
    QPointer<QComboBox> function_;
};
