// The buttons of a window's frame, and the window reference through which the
// Carbon stand-in changes them.
#include <QWidget>

#include "platform/carbon/WindowManager.h"
#include "platform/gui/Window.h"

namespace {

class FrameButtons final : public carbon::WindowFrameButtons {
public:
    explicit FrameButtons(Window& w) : window_(w) {}

    bool HasButton(Button b) const override {
        switch (b) {
            case Button::Close: return window_.CloseButton();
            case Button::Minimise: return window_.MinimizeButton();
            case Button::Maximise: return window_.MaximizeButton();
        }
        return false;
    }

    void SetButton(Button b, bool on) override {
        switch (b) {
            case Button::Close: window_.SetCloseButton(on); break;
            case Button::Minimise: window_.SetMinimizeButton(on); break;
            case Button::Maximise: window_.SetMaximizeButton(on); break;
        }
    }

private:
    Window& window_;  // the reference lives inside its window
};

}  // namespace

void Window::SetCloseButton(bool on) {
    if (Marshal([this, on] { SetCloseButton(on); })) return;
    closeButton_ = on;
    applyFrameButtons();
}

void Window::SetMinimizeButton(bool on) {
    if (Marshal([this, on] { SetMinimizeButton(on); })) return;
    minimizeButton_ = on;
    applyFrameButtons();
}

void Window::SetMaximizeButton(bool on) {
    if (Marshal([this, on] { SetMaximizeButton(on); })) return;
    maximizeButton_ = on;
    applyFrameButtons();
}

carbon::WindowFrameButtons* Window::Operator_Convert() {
    if (!windowRef_) windowRef_ = std::make_shared<FrameButtons>(*this);
    return windowRef_.get();
}

void Window::applyFrameButtons() {
    // A hidden window gets its frame buttons when it is shown.
    if (QWidget* frame = FrameWidget(); frame && frame->isVisible()) applyFlags();
}
