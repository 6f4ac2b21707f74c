#pragma once
// Windows. A window is built from its design: Constructor raises the construction
// events (Layout applies the window's property list, CreateControls creates the
// controls from theirs), then every control's Open event, then shows the window
// when its design makes it visible. The window owns its controls by name.
//
// Windows are made with std::make_shared on the main thread. Their operations may
// be called from any thread: made elsewhere, a change is carried over to the main
// thread, queued behind the earlier ones. Reading a window's values is for the
// main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/gui/Cast.h"
#include "platform/gui/MainThread.h"
#include "platform/gui/Property.h"

class MenuBar;
class MenuItem;
class QWidget;
class RectControl;
class Window;
namespace gui_detail {
class WindowFrame;
QWidget* ContentWidget(const Window& window);
}  // namespace gui_detail
namespace carbon {
class WindowFrameButtons;
}

class Window : public std::enable_shared_from_this<Window> {
public:
    // Frame kinds.
    static constexpr int32_t kDocumentFrame = 0;
    static constexpr int32_t kSheetFrame = 8;

    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The framework's window constructor (see above).
    void Constructor();

    // Applies a design property list, entry after entry, in its order.
    void _SetProperties(const PropertyList& list);

    // Size of the content area, in pixels (the menu bar is not part of it).
    int32_t Width() const { return width_; }
    void SetWidth(int32_t w);
    int32_t Height() const { return height_; }
    void SetHeight(int32_t h);
    int32_t MinWidth() const { return minWidth_; }
    int32_t MinHeight() const { return minHeight_; }
    int32_t MaxWidth() const { return maxWidth_; }
    int32_t MaxHeight() const { return maxHeight_; }
    int32_t Placement() const { return placement_; }
    int32_t Frame() const { return frame_; }
    const String& Title() const { return title_; }
    void SetTitle(const String& title);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Resizeable() const { return resizeable_; }
    bool CloseButton() const { return closeButton_; }
    bool MinimizeButton() const { return minimizeButton_; }
    bool MaximizeButton() const { return maximizeButton_; }
    // A shown window gets its new frame buttons at once (WindowAttributes.cpp).
    void SetCloseButton(bool on);
    void SetMinimizeButton(bool on);
    void SetMaximizeButton(bool on);
    // The window reference the Carbon stand-in takes; valid while the window lives.
    carbon::WindowFrameButtons* Operator_Convert();
    bool MenuBarVisible() const { return menuBarVisible_; }
    bool FullScreen() const { return fullScreen_; }
    bool HasBackColor() const { return hasBackColor_; }
    Color BackColor() const { return backColor_; }
    bool Composite() const { return composite_; }
    bool LiveResize() const { return liveResize_; }
    int32_t MacProcID() const { return macProcID_; }

    std::shared_ptr<::MenuBar> MenuBar() const { return menuBar_; }
    void SetMenuBar(std::shared_ptr<::MenuBar> bar);

    // Makes the window visible, restored from minimised, in front and active.
    void Show();
    // Shows a sheet attached to parent, modal for that window only, and returns
    // at once. facing is not used.
    void ShowWithin(const std::shared_ptr<Window>& parent, int32_t facing = -1);
    // Closes the window: it disappears, is no longer found by its class name and
    // never shows again. The object lives on while it is referenced.
    virtual void Close();
    bool IsClosed() const { return closed_; }
    void Refresh(bool eraseBackground = true);

    // Controls, owned by the window under their names, in creation order.
    void _AddControl(const String& name, std::shared_ptr<RectControl> control);
    // The control of that name; nullptr when none (RuntimeWindowControlByName).
    RectControl* ControlByName(const String& name) const;
    // The control of that name as a T; a missing control raises NilObjectException,
    // one of another class IllegalCastException.
    template <class T>
    T& ControlAs(const String& name) const {
        RectControl* c = ControlByName(name);
        if (!c) throw NilObjectException("no control named " + name);
        T* t = dynamic_cast<T*>(c);
        if (!t) throw IllegalCastException("control " + name + " is of another class");
        return *t;
    }
    int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
    RectControl* Control(int32_t index) const;
    // The control that holds the keyboard focus; nullptr when none of this window.
    RectControl* FocusedControl() const;

    // Window-level menu handlers by item name; true from a handler means handled.
    void _AddMenuHandler(const String& itemName, std::function<bool()> handler);
    bool _HandleMenuCommand(const String& itemName);

    // The top-level Qt widget, for the framework layer and for tests (the rest of
    // the Qt side is in QtAccess.h).
    QWidget* FrameWidget() const;

protected:
    // Construction events.
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void AddMenuHandlers(Window& w) { (void)w; }

    // Off the main thread: queues f (keeping the window alive) and returns true.
    template <class F>
    bool Marshal(F&& f) {
        return MarshalToMainThread(*this, std::forward<F>(f));
    }

private:
    friend class gui_detail::WindowFrame;
    friend QWidget* gui_detail::ContentWidget(const Window& window);
    // A push button changed its Default or Cancel role (Return and Escape press it).
    void buttonRolesChanged();
    bool setProperty(const Property& p);
    void applyFlags();
    void applyFrameButtons();
    void applySize();
    void applyBackground();
    void buildMenuView();
    void installShortcutsFromApp();
    void place(const Window* parent);
    void pressButton(bool cancel);
    void userClosed();

    int32_t width_ = 300, height_ = 300;
    int32_t minWidth_ = 64, minHeight_ = 64, maxWidth_ = 32000, maxHeight_ = 32000;
    int32_t placement_ = 0;
    int32_t frame_ = kDocumentFrame;
    String title_;
    bool visible_ = true;
    bool resizeable_ = true;
    bool closeButton_ = true, minimizeButton_ = true, maximizeButton_ = true;
    bool menuBarVisible_ = true, fullScreen_ = false;
    bool hasBackColor_ = false;
    Color backColor_ = kWhite;
    bool composite_ = false, liveResize_ = true;
    int32_t macProcID_ = 0;
    std::shared_ptr<::MenuBar> menuBar_;

    bool constructing_ = false, constructed_ = false, closed_ = false, placed_ = false;
    std::shared_ptr<Window> parent_;  // the window a sheet is shown within

    struct Widgets;
    std::unique_ptr<Widgets> qt_;
    std::shared_ptr<carbon::WindowFrameButtons> windowRef_;

    std::vector<std::shared_ptr<RectControl>> controls_;
    std::map<String, std::function<bool()>, NameLess> menuHandlers_;
};

// A delegate: a method of a window bound to that window. It does nothing once
// the window is gone.
template <class W, class R, class... Args>
std::function<R(Args...)> RuntimeCreateDelegate(W* self, R (W::*method)(Args...)) {
    std::weak_ptr<Window> weak = self->weak_from_this();
    return [weak, self, method](Args... args) -> R {
        auto keep = weak.lock();
        if (!keep) return R();
        return (self->*method)(std::forward<Args>(args)...);
    };
}

// The registry of open implicit windows, by full class name ("Window1.Window1").
std::shared_ptr<Window> _GetImplicitWindow(const String& fullClassName);
void _RegisterImplicitWindow(const String& fullClassName, const std::shared_ptr<Window>& window);
// Every window constructed and not yet closed, oldest first.
std::vector<std::shared_ptr<Window>> _OpenWindows();
// Closes every open window (the runtime's shut-down).
void _CloseAllWindows();

// What the program does when a window that was on screen has closed; noneShown
// when no window of the program is left on screen. The runtime sets it as it
// comes up; until then a closing window only closes.
void _SetWindowClosedHook(std::function<void(const Window& window, bool noneShown)> hook);

// Routes a chosen menu item by its name: the focused control of target, then
// target, then the application, then the item's own Action. target may be nil.
void _DispatchMenuCommand(const std::shared_ptr<MenuItem>& item, const std::shared_ptr<Window>& target);
