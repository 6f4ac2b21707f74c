#pragma once
// Controls. A control is made with std::make_shared on the main thread, added to
// its window under its name, and given its design values by one property list.
// Its events are bound by name: the control holds one handler per event name.
// Positions and sizes are pixels within the window's content area; TextSize is
// in pixels too. Changes made off the main thread are queued to it, in order;
// reading a control's values is for the main thread.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/core/Text.h"
#include "platform/gui/MainThread.h"
#include "platform/gui/Property.h"

class QObject;
class QWidget;
class Window;

class RectControl : public std::enable_shared_from_this<RectControl> {
public:
    virtual ~RectControl();
    RectControl(const RectControl&) = delete;
    RectControl& operator=(const RectControl&) = delete;

    // The framework's control constructor: nothing beyond making the object.
    void Constructor() {}

    // Applies a design property list, entry after entry, in its order.
    void _SetProperties(const PropertyList& list);

    const String& Name() const { return name_; }
    void SetName(const String& name);
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void SetWidth(int32_t v);
    void SetHeight(int32_t v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int32_t TabIndex() const { return tabIndex_; }
    void SetTabIndex(int32_t v) { tabIndex_ = v; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    const String& HelpTag() const { return helpTag_; }
    void SetHelpTag(const String& v);

    // Text style. "System" is the desktop's UI font; 0 is the default size.
    float TextSize() const { return textSize_; }
    void SetTextSize(float pixels);
    const String& TextFont() const { return textFont_; }
    void SetTextFont(const String& family);
    bool Bold() const { return bold_; }
    void SetBold(bool v);
    bool Italic() const { return italic_; }
    void SetItalic(bool v);
    bool Underline() const { return underline_; }
    void SetUnderline(bool v);
    Color TextColor() const { return textColor_; }
    void SetTextColor(Color c);
    // 0 left, 1 centre, 2 right.
    int32_t TextAlign() const { return textAlign_; }
    void SetTextAlign(int32_t v);

    // A design value the framework keeps without acting on it (AutoDeactivate,
    // the Lock properties, DataSource, ...); empty when never set.
    std::any DesignValue(const String& name) const;

    // The window the control was added to; nil before that and after it is gone.
    std::shared_ptr<::Window> Window() const { return window_.lock(); }

    // Events by name. A control holds one handler per event; installing another
    // replaces it. Raising an event that has no handler does nothing and gives
    // false.
    void _InstallInstanceEventHandler(const String& event, std::function<void()> handler) {
        events_[event] = std::move(handler);
    }
    template <class... Args>
    void _InstallInstanceEventHandler(const String& event, std::function<void(Args...)> handler) {
        events_[event] = std::move(handler);
    }
    // Arguments are given as the handler takes them:
    // RaiseEvent<DragItem&, int32_t>("DropObject", item, 0).
    template <class... Args>
    bool RaiseEvent(const String& event, Args... args) {
        auto it = events_.find(event);
        if (it == events_.end()) return false;
        using Fn = std::function<void(Args...)>;
        const Fn* fn = std::any_cast<Fn>(&it->second);
        if (!fn)
            throw std::logic_error("event " + event + " raised with other arguments than its handler takes");
        const Fn handler = *fn;  // the handler may install another
        if (handler) handler(static_cast<Args>(args)...);
        return true;
    }
    bool HasEventHandler(const String& event) const { return events_.count(event) > 0; }

    // Control-level menu handlers by item name.
    void _AddMenuHandler(const String& itemName, std::function<bool()> handler);
    bool _HandleMenuCommand(const String& itemName);

    // The Qt widget, for the framework layer and for tests.
    QWidget* Widget() const;

protected:
    // widget: the control's Qt widget, made by the subclass; the control owns it
    // until it is added to a window.
    explicit RectControl(QWidget* widget);

    // Sets one design property; false when the class has no such property.
    virtual bool SetProperty(const Property& p);
    // Keeps a design value the control does not act on (see DesignValue).
    void KeepDesignValue(const Property& p);
    // Hands font (gui_detail::BaseFont), colour and alignment to the widget.
    virtual void ApplyTextStyle();
    // The context object for the widget's signal connections (they end with the
    // control).
    QObject* Receiver() const;

    // Off the main thread: queues f (keeping the control alive) and returns true.
    template <class F>
    bool Marshal(F&& f) {
        return MarshalToMainThread(*this, std::forward<F>(f));
    }
    // Tells the window that the control's Default or Cancel role changed.
    void ButtonRolesChanged() const;

private:
    friend class ::Window;
    // rolesChanged: how the control tells its window of a role change.
    void attach(const std::shared_ptr<::Window>& window, QWidget* content,
                std::function<void()> rolesChanged);
    void applyGeometry();

    struct Widgets;
    std::unique_ptr<Widgets> qt_;
    std::weak_ptr<::Window> window_;
    std::function<void()> rolesChanged_;
    String name_;
    int32_t left_ = 0, top_ = 0, width_ = 80, height_ = 20;
    bool visible_ = true, enabled_ = true, tabStop_ = true;
    int32_t tabIndex_ = 0;
    String helpTag_;
    float textSize_ = 0;
    String textFont_ = "System";
    bool bold_ = false, italic_ = false, underline_ = false;
    Color textColor_ = kBlack;
    int32_t textAlign_ = 0;
    std::map<String, std::any, NameLess> events_;
    std::map<String, std::function<bool()>, NameLess> menuHandlers_;
    std::map<String, std::any, NameLess> designValues_;
};

class StaticText : public RectControl {
public:
    StaticText();
    const String& Text() const { return text_; }
    void SetText(const String& text);
    bool Multiline() const { return multiline_; }
    void SetMultiline(bool on);

protected:
    bool SetProperty(const Property& p) override;
    void ApplyTextStyle() override;

private:
    String text_;
    bool multiline_ = false;
};

class PushButton : public RectControl {
public:
    PushButton();
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    // The default button is pressed by Return, the cancel button by Escape.
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    // Raises the Action event, as a press does.
    void Push();

protected:
    bool SetProperty(const Property& p) override;
    void ApplyTextStyle() override;

private:
    String caption_;
    bool default_ = false;
    bool cancel_ = false;
};

class ProgressBar : public RectControl {
public:
    ProgressBar();
    int32_t Value() const { return value_; }
    void SetValue(int32_t v);
    int32_t Maximum() const { return maximum_; }
    void SetMaximum(int32_t m);

protected:
    bool SetProperty(const Property& p) override;

private:
    void show();
    int32_t value_ = 0;
    int32_t maximum_ = 100;
};
