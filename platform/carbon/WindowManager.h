#pragma once
// The Window Manager's ChangeWindowAttributes for the stand-in. A window
// reference is the window layer's own frame object: the stand-in reads and sets
// the buttons of a window's frame through it and knows nothing else of windows.
#include "platform/carbon/Carbon.h"

namespace carbon {

using WindowAttributes = UInt32;

inline constexpr WindowAttributes kWindowNoAttributes = 0;
inline constexpr WindowAttributes kWindowCloseBoxAttribute = 1u << 0;
inline constexpr WindowAttributes kWindowHorizontalZoomAttribute = 1u << 1;
inline constexpr WindowAttributes kWindowVerticalZoomAttribute = 1u << 2;
inline constexpr WindowAttributes kWindowFullZoomAttribute =
    kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute;
inline constexpr WindowAttributes kWindowCollapseBoxAttribute = 1u << 3;

inline constexpr OSStatus errInvalidWindowRef = -5600;

// What a window reference gives access to: the three buttons of the frame.
class WindowFrameButtons {
public:
    enum class Button { Close, Minimise, Maximise };
    virtual bool HasButton(Button b) const = 0;
    virtual void SetButton(Button b, bool on) = 0;

protected:
    ~WindowFrameButtons() = default;
};

using WindowRef = WindowFrameButtons*;

// Sets, then clears, the attributes that have a meaning for a Linux window frame:
// the close box (the close button), the collapse box (the minimise button) and
// the zoom box (the maximise button, there while either zoom direction is set).
// Other bits are ignored. A nil window gives errInvalidWindowRef; a bit both to
// set and to clear gives paramErr and changes nothing.
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);

}  // namespace carbon
