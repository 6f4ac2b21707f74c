#pragma once
// The Qt side of windows and controls beyond their widgets, for the framework
// layer and its tests. Code above the framework layer does not include it
// (scripts/check-layers): there, windows and controls are reached through their
// own operations.
#include <memory>

class QFont;
class QWidget;
class RectControl;
class Window;

namespace gui_detail {

// A window's content area: the parent of its controls' widgets (the menu bar is
// not part of it).
QWidget* ContentWidget(const Window& window);

// The open window a widget belongs to; nullptr when none.
std::shared_ptr<Window> WindowFromWidget(const QWidget* widget);

// The font of a control's text as its style properties give it.
QFont BaseFont(const RectControl& control);

}  // namespace gui_detail
