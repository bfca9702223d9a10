#pragma once
#include <QObject>
#include <functional>

#include "protocol/IKeyPicture.h"
#include "protocol/ILightingControls.h"
#include "protocol/IUserPrompt.h"
#include "worker/WindowSnapshot.h"

// The window's picture, message boxes and lighting controls as the keyboard worker's commands
// see them. Each call is handed to the window's thread: queued, in order, except a question,
// which waits for its answer. Reads come from the command's snapshot, which writes keep current,
// so the worker never reads a widget.
class WindowCallbacks : public IKeyPicture, public IUserPrompt, public ILightingControls {
public:
    // `window` receives the calls and must outlive the worker thread that makes them (calls still
    // queued when it goes are dropped with it); `abandoned` says when a question should stop
    // waiting (the worker is being stopped) and count as Cancel.
    WindowCallbacks(QObject* window, IKeyPicture& picture, IUserPrompt& prompt,
                    ILightingControls& lighting, WindowSnapshot& view,
                    std::function<bool()> abandoned);

    void UncheckAllKeys() override;
    void CheckKey(uint8_t code) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskOkCancel(const std::string& text, const std::string& caption) override;
    LightingControlValues Values() const override;
    void SetValues(const LightingControlValues& values) override;
    void ShowPanels(const LightingPanels& panels) override;

    // Runs `call` on the window's thread, after every call handed over before it.
    void ToWindow(std::function<void()> call) const;
    // The same, and waits until it has run; false (it may still run) when the wait was abandoned.
    bool ToWindowAndWait(std::function<void()> call) const;

private:
    QObject* window_;
    IKeyPicture& picture_;
    IUserPrompt& prompt_;
    ILightingControls& lighting_;
    WindowSnapshot& view_;
    std::function<bool()> abandoned_;
};
