#pragma once
// A canvas: a control that the program paints. Its "Paint" event, taking a
// Graphics& whose origin is the canvas's top left corner, runs whenever the
// canvas needs drawing; the Graphics is only good during the event.
#include <functional>

#include "platform/gui/Controls.h"
#include "platform/gui/Picture.h"

class Canvas : public RectControl {
public:
    using PaintHandler = std::function<void(Graphics&)>;

    Canvas();
    ~Canvas() override;

    // Erase to the window's background before each Paint (otherwise whatever lies
    // under the canvas shows where Paint draws nothing).
    bool EraseBackground() const { return eraseBackground_; }
    void SetEraseBackground(bool on);
    // Whether the canvas takes the keyboard focus, and then also the Tab key.
    bool AcceptFocus() const { return acceptFocus_; }
    void SetAcceptFocus(bool on);
    bool AcceptTabs() const { return acceptTabs_; }
    void SetAcceptTabs(bool on);
    // A focus ring around the canvas while it has the focus.
    bool UseFocusRing() const { return useFocusRing_; }
    void SetUseFocusRing(bool on);

    // Asks for a Paint soon.
    void Refresh();

protected:
    bool SetProperty(const Property& p) override;

private:
    void applyFocus();

    bool eraseBackground_ = true;
    bool acceptFocus_ = false;
    bool acceptTabs_ = false;
    bool useFocusRing_ = true;
};
