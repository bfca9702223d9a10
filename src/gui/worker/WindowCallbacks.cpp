#include "worker/WindowCallbacks.h"

#include <chrono>
#include <future>
#include <memory>

WindowCallbacks::WindowCallbacks(QObject* window, IKeyPicture& picture, IUserPrompt& prompt,
                                 ILightingControls& lighting, WindowSnapshot& view,
                                 std::function<bool()> abandoned)
    : window_(window),
      picture_(picture),
      prompt_(prompt),
      lighting_(lighting),
      view_(view),
      abandoned_(std::move(abandoned)) {}

void WindowCallbacks::ToWindow(std::function<void()> call) const {
    if (window_) QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
}

void WindowCallbacks::UncheckAllKeys() {
    ToWindow([&p = picture_] { p.UncheckAllKeys(); });
}

void WindowCallbacks::CheckKey(uint8_t code) {
    ToWindow([&p = picture_, code] { p.CheckKey(code); });
}

void WindowCallbacks::ShowMessage(const std::string& text, const std::string& caption) {
    // Nothing waits on a message: the command goes on (or ends) while it is read.
    ToWindow([&p = prompt_, text, caption] { p.ShowMessage(text, caption); });
}

bool WindowCallbacks::ToWindowAndWait(std::function<void()> call) const {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> future = done->get_future();
    ToWindow([call = std::move(call), done] {
        call();
        done->set_value();
    });
    // A window that closes meanwhile, or a worker told to stop, must not leave us waiting.
    using namespace std::chrono_literals;
    while (future.wait_for(10ms) != std::future_status::ready)
        if (abandoned_()) return false;
    return true;
}

bool WindowCallbacks::AskOkCancel(const std::string& text, const std::string& caption) {
    // Shared: an abandoned question may still be answered after we have gone.
    auto answer = std::make_shared<bool>(false);
    return ToWindowAndWait(
               [&p = prompt_, answer, text, caption] { *answer = p.AskOkCancel(text, caption); }) &&
           *answer;
}

LightingControlValues WindowCallbacks::Values() const { return view_.controls; }

void WindowCallbacks::SetValues(const LightingControlValues& values) {
    view_.controls = values;
    ToWindow([&l = lighting_, values] { l.SetValues(values); });
}

void WindowCallbacks::ShowPanels(const LightingPanels& panels) {
    ToWindow([&l = lighting_, panels] { l.ShowPanels(panels); });
}
