#include "platform/carbon/WindowManager.h"

namespace carbon {

namespace {

using Button = WindowFrameButtons::Button;

// The zoom directions a window has; Linux frames only know "maximise", so both
// directions stand or fall together unless someone asks for just one.
WindowAttributes zoomOf(const WindowFrameButtons& w) {
    return w.HasButton(Button::Maximise) ? kWindowFullZoomAttribute : kWindowNoAttributes;
}

}  // namespace

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes) {
    if (!window) return errInvalidWindowRef;
    if (setTheseAttributes & clearTheseAttributes) return paramErr;

    if (setTheseAttributes & kWindowCloseBoxAttribute) window->SetButton(Button::Close, true);
    if (clearTheseAttributes & kWindowCloseBoxAttribute) window->SetButton(Button::Close, false);
    if (setTheseAttributes & kWindowCollapseBoxAttribute) window->SetButton(Button::Minimise, true);
    if (clearTheseAttributes & kWindowCollapseBoxAttribute) window->SetButton(Button::Minimise, false);

    const WindowAttributes zoom = zoomOf(*window);
    const WindowAttributes newZoom = (zoom | (setTheseAttributes & kWindowFullZoomAttribute)) &
                                     ~(clearTheseAttributes & kWindowFullZoomAttribute);
    if (newZoom != zoom) window->SetButton(Button::Maximise, newZoom != kWindowNoAttributes);
    return noErr;
}

}  // namespace carbon
