/*
 * Gives each Window its Qt widgets and keeps the set of live windows. A window owns a top-level
 * frame widget whose zero-margin vertical layout holds an optional in-window menu bar above the
 * content widget; the widgets are kept through QPointer guards, which read null once Qt deletes
 * them. A file-local registry holds a strong reference to every constructed, unclosed window, the
 * class-name table of implicit windows, and the runtime's closed hook, and Close removes the
 * window from both lists. Constructor must run once on an object already owned by a shared_ptr: it
 * wires the frame and the resize callback, registers the window, raises the construction events,
 * sets the tab order, raises each control's Open and finally shows the window. Setters re-post
 * themselves to the main thread through Marshal and then push the fields into the widgets; menu
 * choices travel through _DispatchMenuCommand from the focused control to the window, the
 * application and the item's own Action.
 */
#include "platform/gui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menu.h"
#include "platform/gui/QtAccess.h"
#include "platform/gui/QtSupport.h"

namespace gui_detail {

// The top-level widget of a window. Closing it by the window manager's close box
// goes through Window::Close.
class WindowFrame : public QWidget {
public:
    // With this off, accepting a close event never deletes the frame; only Close and the
    // destructor delete it, both through deleteLater.
    WindowFrame() { setAttribute(Qt::WA_DeleteOnClose, false); }
    // Weak, so the frame never keeps its window alive. It is empty until Constructor sets it, and
    // closeEvent then just accepts.
    std::weak_ptr<Window> owner;

protected:
    void closeEvent(QCloseEvent* e) override {
        auto w = owner.lock();
        if (!w || w->closed_) {
            e->accept();
            return;
        }
        // The framework closes its windows itself (Window::Close); a close event
        // comes from outside, the close box say. A window without one only
        // closes when its program closes it.
        e->ignore();
        if (!w->closeButton_) return;
        // userClosed goes through Close, which sets closed_, so a later close event for the same
        // frame is accepted at the top.
        CallGuarded([&] { w->userClosed(); });
    }
};

// The content area; follows the window's size when the user may resize it.
class WindowContent : public QWidget {
public:
    // Set by Constructor; receives the content area's new size.
    std::function<void(QSize)> resized;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (resized) resized(e->size());
    }
};

}  // namespace gui_detail

using gui_detail::WindowContent;
using gui_detail::WindowFrame;

// Every user checks these pointers, because a guard reads null once its widget is gone (after
// deleteLater, say).
struct Window::Widgets {
    QPointer<WindowFrame> frame;
    QPointer<WindowContent> content;
    QPointer<QMenuBar> menuView;
    QPointer<QShortcut> returnKey, enterKey, escapeKey;
};

namespace {

struct Registry {
    // Strong references: a window no one else holds stays alive until Close calls forget.
    std::vector<std::shared_ptr<Window>> open;
    // Raw pointers, keyed by full class name. They stay valid because _RegisterImplicitWindow also
    // puts the window in open, and forget removes a window from both lists at once.
    std::vector<std::pair<String, Window*>> implicit;
    std::function<void(const Window&, bool)> closed;  // set by the runtime
};

// Never destroyed: windows still open when the process ends must not be torn
// down after the Qt application object is gone.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Erasing from open may drop the window's last reference, which is why Close holds a strong
// reference across this call.
void forget(Window* w) {
    auto& r = registry();
    r.implicit.erase(
        std::remove_if(r.implicit.begin(), r.implicit.end(), [w](const auto& e) { return e.second == w; }),
        r.implicit.end());
    r.open.erase(std::remove_if(r.open.begin(), r.open.end(), [w](const auto& p) { return p.get() == w; }),
                 r.open.end());
}

// A menu item chosen in a window's bar or by its key is routed with that window.
gui_detail::MenuChoice menuChoice(std::weak_ptr<Window> target) {
    // The choice captures a weak pointer, so once the window is gone it dispatches with a null
    // target and goes straight to the application and the item.
    return [target](const std::shared_ptr<MenuItem>& item) { _DispatchMenuCommand(item, target.lock()); };
}

// Close calls this after forget, so the closing window is not counted.
bool anyWindowShown() {
    for (const auto& w : registry().open)
        if (w->FrameWidget() && w->FrameWidget()->isVisible()) return true;
    return false;
}

}  // namespace

Window::Window() : qt_(std::make_unique<Widgets>()) {
    auto* frame = new WindowFrame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* content = new WindowContent;
    layout->addWidget(content);
    qt_->frame = frame;
    qt_->content = content;
    // Gives the new content its default 300 by 300 pixels, resizeable, before any property
    // arrives.
    applySize();
}

Window::~Window() {
    // Controls are then released by the ordinary destruction of controls_.
    if (!QCoreApplication::instance()) return;  // the process is ending
    // Controls and widgets go on the main thread, whichever thread lets go of the
    // window last (a conversion thread releasing its sheet, say). The guard is
    // copied, not made anew from the widget: that would touch a widget the main
    // thread may be deleting at this moment (a closed sheet's deleteLater).
    QPointer<WindowFrame> frame = qt_->frame;
    // controls_ is moved into the task, so the controls are destroyed on the main thread, not on
    // the releasing one.
    RunOnMainThread([controls = std::move(controls_), frame]() mutable {
        controls.clear();
        if (frame) frame->deleteLater();
    });
}

void Window::Constructor() {
    // A second call, or one made from inside the construction events, returns at once.
    if (constructing_ || constructed_) return;
    constructing_ = true;
    std::weak_ptr<Window> weak = weak_from_this();
    qt_->frame->owner = weak;
    qt_->content->resized = [weak](QSize s) {
        auto w = weak.lock();
        if (w && w->resizeable_) {
            w->width_ = s.width();
            w->height_ = s.height();
        }
    };
    // shared_from_this needs the window to be owned by a shared_ptr already, as make_shared gives.
    registry().open.push_back(shared_from_this());
    Layout();
    CreateControls();
    AddMenuHandlers(*this);

    // Tab order follows TabIndex, then creation order.
    std::vector<RectControl*> order;
    for (const auto& c : controls_) order.push_back(c.get());
    // stable_sort keeps creation order among equal indices: controls created as A(2), B(1), C(1)
    // are tabbed B, C, A.
    std::stable_sort(order.begin(), order.end(),
                     [](RectControl* a, RectControl* b) { return a->TabIndex() < b->TabIndex(); });
    QWidget* previous = nullptr;
    for (RectControl* c : order) {
        QWidget* w = c->Widget();
        // Widgets that take no focus are skipped without breaking the chain between the others.
        if (!w || w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }

    // Each control's Open event: it has its properties, and the user cannot act yet.
    const auto controls = controls_;
    for (const auto& c : controls) c->RaiseEvent("Open");

    constructing_ = false;
    constructed_ = true;
    // A sheet waits for ShowWithin.
    if (visible_ && frame_ != kSheetFrame && !closed_) Show();
}

void Window::_SetProperties(const PropertyList& list) {
    // The first unknown name throws; the entries applied before it remain.
    for (const Property& p : list)
        if (!setProperty(p)) throw DesignError(String("a window has no property ") + p.name);
}

// Unknown names return false before anything is applied. Every known entry, even Title, re-applies
// size and background, so the widgets match the fields after each entry.
bool Window::setProperty(const Property& p) {
    if (p.Is("Width"))
        SetWidth(p.AsInt32());
    else if (p.Is("Height"))
        SetHeight(p.AsInt32());
    else if (p.Is("MinWidth"))
        minWidth_ = p.AsInt32();
    else if (p.Is("MinHeight"))
        minHeight_ = p.AsInt32();
    else if (p.Is("MaxWidth"))
        maxWidth_ = p.AsInt32();
    else if (p.Is("MaxHeight"))
        maxHeight_ = p.AsInt32();
    else if (p.Is("Placement"))
        placement_ = p.AsInt32();
    else if (p.Is("Frame"))
        frame_ = p.AsInt32();
    else if (p.Is("Title"))
        SetTitle(p.AsString());
    else if (p.Is("Visible"))
        SetVisible(p.AsBoolean());
    else if (p.Is("Resizeable"))
        resizeable_ = p.AsBoolean();
    else if (p.Is("CloseButton"))
        closeButton_ = p.AsBoolean();
    else if (p.Is("MinimizeButton"))
        minimizeButton_ = p.AsBoolean();
    else if (p.Is("MaximizeButton"))
        maximizeButton_ = p.AsBoolean();
    else if (p.Is("MenuBarVisible"))
        menuBarVisible_ = p.AsBoolean();
    else if (p.Is("FullScreen"))
        fullScreen_ = p.AsBoolean();
    else if (p.Is("HasBackColor"))
        hasBackColor_ = p.AsBoolean();
    else if (p.Is("BackColor"))
        backColor_ = p.AsColor();
    else if (p.Is("Composite"))
        composite_ = p.AsBoolean();
    else if (p.Is("LiveResize"))
        liveResize_ = p.AsBoolean();
    else if (p.Is("MacProcID"))
        macProcID_ = p.AsInt32();
    else
        return false;
    applySize();
    applyBackground();
    if (p.Is("MenuBarVisible") || p.Is("Frame")) buildMenuView();
    return true;
}

void Window::SetWidth(int32_t w) {
    // On the main thread Marshal returns false and the setter runs here; elsewhere it has queued
    // this same call. Every public setter in this file starts this way.
    if (Marshal([this, w] { SetWidth(w); })) return;
    width_ = w;
    applySize();
}

void Window::SetHeight(int32_t h) {
    if (Marshal([this, h] { SetHeight(h); })) return;
    height_ = h;
    applySize();
}

void Window::SetTitle(const String& title) {
    if (Marshal([this, title] { SetTitle(title); })) return;
    title_ = title;
    if (qt_->frame) qt_->frame->setWindowTitle(gui_detail::ToQString(title));
}

void Window::SetVisible(bool visible) {
    if (Marshal([this, visible] { SetVisible(visible); })) return;
    // Before construction ends only the wish is kept; Constructor shows the window at its end.
    if (!constructed_) {
        visible_ = visible;  // construction shows it at its end
        return;
    }
    if (visible) {
        Show();
    } else {
        visible_ = false;
        if (qt_->frame) qt_->frame->hide();
    }
}

void Window::SetMenuBar(std::shared_ptr<::MenuBar> bar) {
    if (Marshal([this, bar] { SetMenuBar(bar); })) return;
    menuBar_ = std::move(bar);
    buildMenuView();
}

// Resizeable: the minimum is clamped at 0 and the maximum never below the minimum, so minWidth 400
// with maxWidth 200 pins the width to 400. Otherwise the content gets a fixed size, negatives
// becoming 0, and the frame's layout follows it.
void Window::applySize() {
    WindowContent* content = qt_->content;
    if (!content) return;
    if (resizeable_) {
        content->setMinimumSize(std::max(0, minWidth_), std::max(0, minHeight_));
        content->setMaximumSize(std::max(minWidth_, maxWidth_), std::max(minHeight_, maxHeight_));
        content->resize(width_, height_);
        if (qt_->frame) qt_->frame->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    } else {
        content->setFixedSize(std::max(0, width_), std::max(0, height_));
        if (qt_->frame) qt_->frame->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    if (qt_->frame) qt_->frame->adjustSize();
}

void Window::applyBackground() {
    WindowContent* content = qt_->content;
    if (!content) return;
    content->setAutoFillBackground(hasBackColor_);
    // Taken afresh from the application, so turning HasBackColor off brings back the default
    // colour.
    QPalette pal = QApplication::palette(content);
    if (hasBackColor_)
        pal.setColor(QPalette::Window, QColor(backColor_.red, backColor_.green, backColor_.blue));
    content->setPalette(pal);
}

void Window::buildMenuView() {
    WindowFrame* frame = qt_->frame;
    if (!frame) return;
    // A sheet never shows a bar inside itself.
    const bool shown = menuBar_ && menuBarVisible_ && frame_ != kSheetFrame;
    if (!shown) {
        if (qt_->menuView) {
            // The bar is detached from the layout before deletion; the guard then reads null, and
            // a later call builds a new view.
            static_cast<QVBoxLayout*>(frame->layout())->setMenuBar(nullptr);
            delete qt_->menuView.data();
        }
        return;
    }
    if (!qt_->menuView) {
        auto* view = new QMenuBar(frame);
        view->setNativeMenuBar(false);  // the bar lives inside the window
        static_cast<QVBoxLayout*>(frame->layout())->setMenuBar(view);
        qt_->menuView = view;
    }
    // The view's items are built again from menuBar_ on each call.
    gui_detail::BuildMenuBarView(qt_->menuView, menuBar_, menuChoice(weak_from_this()));
    if (frame) frame->adjustSize();
}

void Window::installShortcutsFromApp() {
    if (!qt_->frame) return;
    if (qt_->menuView) {
        // With its own bar in view, the frame gets no bar and no choice here.
        gui_detail::InstallMenuShortcuts(qt_->frame, nullptr, nullptr);
        return;
    }
    // No bar of its own (a sheet, say): the application's commands still reach it
    // by their keys, so Quit works while a sheet is up.
    std::shared_ptr<::MenuBar> bar = menuBar_;
    // The window's own bar first, then the application's; with neither, a null bar is passed.
    if (!bar)
        if (auto app = _GetAppObject()) bar = app->MenuBar();
    gui_detail::InstallMenuShortcuts(qt_->frame, bar, menuChoice(weak_from_this()));
}

void Window::applyFlags() {
    WindowFrame* frame = qt_->frame;
    if (!frame) return;
    Qt::WindowFlags flags;
    QWidget* parentWidget = nullptr;
    // A sheet becomes a Dialog child of its parent with only a title and an optional close box. A
    // top-level window also gets the system menu and minimise, and maximise only when resizeable.
    if (parent_ && parent_->FrameWidget()) {
        parentWidget = parent_->FrameWidget();
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (closeButton_) flags |= Qt::WindowCloseButtonHint;
    } else {
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (closeButton_) flags |= Qt::WindowCloseButtonHint;
        if (minimizeButton_) flags |= Qt::WindowMinimizeButtonHint;
        if (maximizeButton_ && resizeable_) flags |= Qt::WindowMaximizeButtonHint;
    }
    // setParent makes a new native window and hides the widget, so a visible frame is shown again.
    // A hidden frame with changed flags goes this way too, as nothing is on screen to blink.
    if (frame->parentWidget() != parentWidget || (!frame->isVisible() && frame->windowFlags() != flags)) {
        const bool wasVisible = frame->isVisible();
        frame->setParent(parentWidget, flags);
        if (wasVisible) frame->show();
    } else if (frame->windowFlags() != flags) {
        // Changed in place: a new native window would blink and could move.
        frame->overrideWindowFlags(flags);
        if (QWindow* handle = frame->windowHandle()) handle->setFlags(flags);
    }
    frame->setWindowTitle(gui_detail::ToQString(title_));
}

// A sheet is moved relative to its parent's content on every show. Other windows are placed on
// their first show only, then keep wherever the user moves them.
void Window::place(const Window* parent) {
    WindowFrame* frame = qt_->frame;
    if (!frame) return;
    frame->adjustSize();
    const QSize size = frame->size();
    if (parent && parent->qt_->content) {
        frame->move(gui_detail::SheetPosition(parent->qt_->content, frame));
        return;
    }
    if (placed_) return;
    placed_ = true;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // Placement 1 centres over the active window, or falls through to the screen when there is
    // none; 2 and 3 centre on the primary screen's available area. A 400 by 300 frame with that
    // area centred at (960, 540) moves to (760, 390).
    switch (placement_) {
        case 1: {  // over the frontmost window
            if (QWidget* active = QApplication::activeWindow()) {
                const QRect r = active->frameGeometry();
                frame->move(r.center() - QPoint(size.width() / 2, size.height() / 2));
                break;
            }
            [[fallthrough]];
        }
        case 2:  // the main screen, centred
        case 3: frame->move(avail.center() - QPoint(size.width() / 2, size.height() / 2)); break;
        default:  // the window manager's choice
            break;
    }
}

void Window::Show() {
    if (Marshal([this] { Show(); })) return;
    if (closed_ || !qt_->frame) return;
    visible_ = true;
    // Constructor shows it at its end.
    if (constructing_) return;  // construction shows it at its end
    // Read before applyFlags, which may reparent and re-show the frame.
    const bool wasShown = qt_->frame->isVisible();
    applyFlags();
    applySize();
    installShortcutsFromApp();
    place(parent_.get());
    // As on the Mac, showing a minimised window brings it back. Window managers may
    // minimise a window that asked for no minimise button.
    if (const Qt::WindowStates state = qt_->frame->windowState(); state & Qt::WindowMinimized)
        qt_->frame->setWindowState(state & ~Qt::WindowMinimized);
    if (fullScreen_)
        qt_->frame->showFullScreen();
    else
        qt_->frame->show();
    if (wasShown) qt_->frame->raise();  // a new window comes up in front anyway
    qt_->frame->activateWindow();
}

void Window::ShowWithin(const std::shared_ptr<Window>& parent, int32_t facing) {
    (void)facing;
    // facing is carried over to the main thread only to keep the call whole; it is not used.
    if (Marshal([this, parent, facing] { ShowWithin(parent, facing); })) return;
    if (closed_ || !qt_->frame) return;
    // A null, closed or widgetless parent, or the window itself, turns this into a plain Show.
    if (!parent || parent->IsClosed() || !parent->FrameWidget() || parent.get() == this) {
        Show();
        return;
    }
    parent_ = parent;
    // Set before Show; WindowModal blocks input only to the parent window chain.
    qt_->frame->setWindowModality(Qt::WindowModal);
    Show();
}

void Window::Close() {
    if (Marshal([this] { Close(); })) return;
    // closed_ is set first, so calls made while closing (a sheet closing its parent, a close
    // event) return here.
    if (closed_) return;
    closed_ = true;
    auto keep = weak_from_this().lock();  // the registry may hold the last reference
    // Taken before hiding; the hook only runs for a window that was on screen.
    const bool wasShown = qt_->frame && qt_->frame->isVisible();
    visible_ = false;
    // A sheet goes with the window it hangs on (its widgets are the window's children).
    for (const auto& w : _OpenWindows())
        if (w->parent_.get() == this) w->Close();
    // The sheet loop runs over the copy _OpenWindows returns, so sheets forgetting themselves do
    // not disturb it.
    forget(this);
    if (qt_->frame) {
        qt_->frame->hide();
        qt_->frame->deleteLater();
    }
    // A closed sheet no longer keeps its parent alive.
    parent_.reset();
    // After forget, so closing the last window on screen passes noneShown as true.
    if (wasShown && registry().closed) registry().closed(*this, !anyWindowShown());
}

void Window::userClosed() { Close(); }

void Window::Refresh(bool eraseBackground) {
    (void)eraseBackground;
    if (Marshal([this, eraseBackground] { Refresh(eraseBackground); })) return;
    // Only a visible frame is scheduled for a repaint.
    if (qt_->frame && qt_->frame->isVisible()) qt_->frame->update();
}

void Window::_AddControl(const String& name, std::shared_ptr<RectControl> control) {
    // Nothing is named or stored for a null control.
    if (!control) throw NilObjectException();
    control->SetName(name);
    controls_.push_back(control);
    std::weak_ptr<Window> weak = weak_from_this();
    // The callback holds only a weak reference to the window; roles are recomputed on every add as
    // well.
    control->attach(shared_from_this(), qt_->content, [weak] {
        if (auto w = weak.lock()) w->buttonRolesChanged();
    });
    buttonRolesChanged();
}

RectControl* Window::ControlByName(const String& name) const {
    for (const auto& c : controls_)
        if (StrEqual(c->Name(), name)) return c.get();
    return nullptr;
}

RectControl* Window::Control(int32_t index) const {
    // Any index outside 0 to ControlCount minus 1, negatives included, gives nullptr.
    if (index < 0 || index >= ControlCount()) return nullptr;
    return controls_[static_cast<size_t>(index)].get();
}

RectControl* Window::FocusedControl() const {
    // Walks up from the focus widget, stopping at the content, so focus in a control's inner
    // widget still finds the control; focus in another window finds none.
    for (QWidget* w = QApplication::focusWidget(); w && w != qt_->content; w = w->parentWidget())
        for (const auto& c : controls_)
            if (c->Widget() == w) return c.get();
    return nullptr;
}

void Window::_AddMenuHandler(const String& itemName, std::function<bool()> handler) {
    // A second handler for the same name replaces the first.
    menuHandlers_[itemName] = std::move(handler);
}

bool Window::_HandleMenuCommand(const String& itemName) {
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end() || !it->second) return false;
    // A copy, so the handler may replace itself while it runs.
    const auto handler = it->second;
    return handler();
}

QWidget* Window::FrameWidget() const { return qt_->frame; }
QWidget* gui_detail::ContentWidget(const Window& window) { return window.qt_->content; }

std::shared_ptr<Window> gui_detail::WindowFromWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    // The nearest WindowFrame ancestor decides; a closed window gives nullptr.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<const WindowFrame*>(w)) {
            auto window = frame->owner.lock();
            return window && !window->IsClosed() ? window : nullptr;
        }
    return nullptr;
}

// Shortcuts are only ever added here. Once installed they stay, and pressButton does nothing when
// no button holds the role any longer.
void Window::buttonRolesChanged() {
    WindowFrame* frame = qt_->frame;
    if (!frame) return;
    bool anyDefault = false, anyCancel = false;
    for (const auto& c : controls_)
        if (auto* b = dynamic_cast<PushButton*>(c.get())) {
            anyDefault = anyDefault || b->Default();
            anyCancel = anyCancel || b->Cancel();
        }
    std::weak_ptr<Window> weak = weak_from_this();
    auto make = [&](QKeySequence key, bool cancel) {
        // The frame owns the shortcut, so it goes with the frame, and the guards in Widgets then
        // read null.
        auto* s = new QShortcut(key, frame);
        QObject::connect(s, &QShortcut::activated, s, [weak, cancel] {
            if (auto w = weak.lock()) CallGuarded([&] { w->pressButton(cancel); });
        });
        return s;
    };
    // Only a window with such a button takes these keys from its controls.
    if (anyDefault && !qt_->returnKey) {
        qt_->returnKey = make(QKeySequence(Qt::Key_Return), false);
        qt_->enterKey = make(QKeySequence(Qt::Key_Enter), false);
    }
    if (anyCancel && !qt_->escapeKey) qt_->escapeKey = make(QKeySequence(Qt::Key_Escape), true);
}

// The first button in creation order that has the role and is visible and enabled is pushed.
void Window::pressButton(bool cancel) {
    for (const auto& c : controls_)
        if (auto* b = dynamic_cast<PushButton*>(c.get()))
            if ((cancel ? b->Cancel() : b->Default()) && b->Visible() && b->Enabled()) {
                b->Push();
                return;
            }
}

std::shared_ptr<Window> _GetImplicitWindow(const String& fullClassName) {
    for (const auto& [name, w] : registry().implicit)
        if (StrEqual(name, fullClassName) && !w->IsClosed()) return w->shared_from_this();
    return nullptr;
}

void _RegisterImplicitWindow(const String& fullClassName, const std::shared_ptr<Window>& window) {
    // Null or closed windows are not registered. An earlier entry under the same name is dropped,
    // so lookup finds the latest.
    if (!window || window->IsClosed()) return;
    auto& list = registry().implicit;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& e) { return StrEqual(e.first, fullClassName); }),
               list.end());
    list.emplace_back(fullClassName, window.get());
    // A registered window is held by the framework while it is open.
    auto& open = registry().open;
    if (std::none_of(open.begin(), open.end(), [&](const auto& p) { return p == window; }))
        open.push_back(window);
}

// A copy, so callers may close windows while walking it.
std::vector<std::shared_ptr<Window>> _OpenWindows() { return registry().open; }

void _CloseAllWindows() {
    // Sheets first, so that no window closes under a sheet still attached to it.
    auto open = registry().open;
    // stable_partition keeps the order inside each group: A, S1, B, S2 close as S1, S2, A, B.
    std::stable_partition(open.begin(), open.end(),
                          [](const auto& w) { return w->Frame() == Window::kSheetFrame; });
    for (const auto& w : open) w->Close();
}

void _SetWindowClosedHook(std::function<void(const Window& window, bool noneShown)> hook) {
    // Replaces any earlier hook.
    registry().closed = std::move(hook);
}

void _DispatchMenuCommand(const std::shared_ptr<MenuItem>& item, const std::shared_ptr<Window>& target) {
    if (!item) return;
    const String& name = item->Name();
    // Each step stops routing as soon as a handler returns true; a null or closed target goes
    // straight to the application.
    if (target && !target->IsClosed()) {
        if (RectControl* focused = target->FocusedControl())
            if (focused->_HandleMenuCommand(name)) return;
        if (target->_HandleMenuCommand(name)) return;
    }
    if (auto app = _GetAppObject())
        if (app->_HandleMenuCommand(name)) return;
    item->Action();
}
