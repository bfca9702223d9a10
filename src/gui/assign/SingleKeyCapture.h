#pragma once
#include <QPointer>
#include <cstdint>
#include <string>

class MacroRecorder;
class QCheckBox;
class QLabel;
class QObject;
class QPushButton;
class UiHost;

// The assignment dialog's single-key page: once "Press a key…" (btn_single_capture) is pressed,
// the next key is captured (and swallowed), edit_single_key shows its name and the key sends it
// when the dialog is confirmed; a screen reader hears it as the button's description. Until then
// the key remembered from last time is shown as a hint; only a key captured in this dialog counts.
class SingleKeyCapture {
public:
    // Finds the page's controls; context bounds the life of the connections.
    void Attach(const UiHost& host, QObject* context);
    // As the dialog opens: nothing captured, the remembered usage (0 for none) as the hint.
    void Reset(int rememberedUsage);
    // A key event while the page is shown; true when it is swallowed. One key only, and only once
    // it was asked for: otherwise Tab and Escape would never leave the page.
    bool OnKey(uint32_t message, uint32_t virtualKey, MacroRecorder& recorder);
    // The captured key, as the recorder names it.
    void Show(const std::string& name, uint8_t usage);
    // The captured usage is forgotten (0); the text stays.
    void Forget() { capturedUsage_ = 0; }
    // Leaving the page ends a capture that was asked for.
    void Cancel();
    // The usage captured in this dialog (0 for none).
    int Captured() const { return capturedUsage_; }

private:
    // The key is taken (or the capture was left): the button is up again and has the focus.
    void End();

    QPointer<QPushButton> button_;
    QPointer<QLabel> text_;
    QPointer<QCheckBox> recordCheck_;
    uint32_t captureKey_ = 0;  // the key being captured, until its release
    int capturedUsage_ = 0;
};
