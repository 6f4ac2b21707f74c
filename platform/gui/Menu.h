#pragma once
// Menus: a tree of menu items whose root is a menu bar. The tree is the model;
// each window that shows the bar builds its own Qt view of it. A chosen item is
// routed by its name: the focused control's handlers, then the window's, then
// the application's, and last the item's own Action (_DispatchMenuCommand,
// Window.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Text.h"

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem() = default;
    virtual ~MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // The argument-less constructor of the framework; builds nothing.
    virtual void Constructor() {}

    const String& Name() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    // "&" stands before the mnemonic letter; a lone "-" is a separator.
    const String& Text() const { return text_; }
    void SetText(const String& text) { text_ = text; }
    // Written "Cmd+" and a capital letter; shown with the platform's Ctrl key.
    const String& KeyboardShortcut() const { return shortcut_; }
    void SetKeyboardShortcut(const String& s) { shortcut_ = s; }
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool on) { autoEnable_ = on; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

    bool IsSeparator() const { return text_ == "-"; }

    void Append(std::shared_ptr<MenuItem> item);
    int32_t Count() const { return static_cast<int32_t>(children_.size()); }
    // The child at index (from 0); nullptr outside the range.
    std::shared_ptr<MenuItem> Item(int32_t index) const;
    // The direct child of that name; nullptr when none.
    std::shared_ptr<MenuItem> Child(const String& name) const;
    // The item of that name anywhere below this one (depth first, in order);
    // nullptr when no item bears it.
    std::shared_ptr<MenuItem> _Lookup(const String& name) const;
    MenuItem* Parent() const { return parent_; }

    // What choosing the item does when no menu handler took the command.
    virtual bool Action() { return false; }

private:
    String name_;
    String text_;
    String shortcut_;
    bool autoEnable_ = true;
    bool enabled_ = true;
    MenuItem* parent_ = nullptr;
    std::vector<std::shared_ptr<MenuItem>> children_;
};

// The root of a menu tree; its children are the menus.
class MenuBar : public MenuItem {};

// Quits the application when chosen.
class QuitMenuItem : public MenuItem {
public:
    bool Action() override;
};

// Marks the application's About item.
class AppleMenuItem : public MenuItem {};

// The Qt key-sequence text for a framework shortcut ("Cmd+Q" gives "Ctrl+Q").
String _PlatformShortcut(const String& frameworkShortcut);
