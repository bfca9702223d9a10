#pragma once
#include <QObject>

// Return and keypad Enter as keyboard users expect them everywhere in the program: they press
// the focused push or tool button (the layouts turn the buttons' "auto default" off, so Qt alone
// presses nothing), and an edit inside a list (a row's inline editor) ends its editing there
// instead of passing the key on to the dialog's default button. Elsewhere the key goes on to the
// window, where a dialog presses its default button. Installed once, on the application.
class ReturnPressesButtons : public QObject {
public:
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
