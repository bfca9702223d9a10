#pragma once
#include <QStringList>
#include <string>

class QTabWidget;
class QWidget;
class UiHostDialog;

// What the key dialog gives keyboard and screen-reader users beyond its layout: its title (and
// so its accessible name) says which keys it sets, Return presses OK wherever no button has the
// focus, and it opens with the focus on the first control of the page it shows rather than on its
// own title-bar buttons, which come first in the Tab order.
namespace KeyDialogAccess {

// keyNames: the legends of the keys being set, as the picture names them.
void Prepare(UiHostDialog& dialog, const QStringList& keyNames, QTabWidget* tabs);

// The title for those keys, in the user's language: "Key settings — F1".
QString Title(const QStringList& keyNames);

// A key taken by "Press a key…" (`button`, which keeps the focus) is told to a screen reader as
// the button's new description ("Captured key: Left Ctrl"): Qt 6.4 cannot announce, and the
// description change of the focused object is spoken where it is. Nothing for "", where the
// description goes back to the button's own.
void TellCapturedKey(QWidget* button, const std::string& keyName);

}  // namespace KeyDialogAccess
