#pragma once
// The one way a window builds the controls of its design, one call per control,
// in tab order. Each control is made and constructed, added to the window under
// its name, given its text size where the design has one, then its property list
// (so a TextSize in the list wins), and only then are its events bound, so no
// handler of the window runs while the design is applied. The window keeps no
// pointer to the control; it finds it again by name.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/Text.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Property.h"
#include "platform/gui/Window.h"

// An event name and the window's handler for it:
// {"Action", RuntimeCreateDelegate(this, &Window1::btnSave_Action)}.
class EventBinding {
public:
    template <class... Args>
    EventBinding(String event, std::function<void(Args...)> handler)
        : install_([event = std::move(event), handler = std::move(handler)](RectControl& c) {
              c._InstallInstanceEventHandler(event, handler);
          }) {}

    void InstallOn(RectControl& control) const { install_(control); }

private:
    std::function<void(RectControl&)> install_;
};

// Makes the control of class T named name in window; events are bound in the
// order given. Gives the control, for what its window adds beyond events.
template <class T>
T& CreateControl(Window& window, const String& name, std::optional<float> textSize,
                 const PropertyList& design, std::initializer_list<EventBinding> events = {}) {
    auto control = std::make_shared<T>();
    control->Constructor();
    window._AddControl(name, control);
    T& c = window.ControlAs<T>(name);
    if (textSize) c.SetTextSize(*textSize);
    c._SetProperties(design);
    for (const EventBinding& e : events) e.InstallOn(c);
    return c;
}
