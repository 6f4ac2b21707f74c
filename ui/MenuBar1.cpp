/*
 * Builds the menu bar from rows of names, titles, shortcuts and parent menus. It keeps one shared
 * instance, which the accessor creates and builds on first use.
 */
#include "ui/MenuBar1.h"

#include "platform/core/Exceptions.h"

std::shared_ptr<class MenuBar1> MenuBar1::_implicitInstance;

namespace {

// One row of the bar's design: the item's class, name, title, shortcut, and the
// menu it goes into (empty: the bar itself).
struct ItemDesign {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* menu;
};

// Each row's parent is found by name among what the bar already holds. A menu's own row must
// therefore come before the items that go into it.
template <class Item>
void addItem(MenuBar& bar, const ItemDesign& d) {
    auto item = std::make_shared<Item>();
    item->Constructor();
    item->SetName(d.name);
    item->SetAutoEnable(true);
    item->SetText(d.text);
    item->SetKeyboardShortcut(d.shortcut);
    // An empty menu name puts the item on the bar itself.
    if (*d.menu == '\0')
        bar.Append(item);
    else
        Deref(bar.Child(d.menu)).Append(item);
}

}  // namespace

void MenuBar1::Constructor() {
    Untitled0();
    Untitled2();
}

void MenuBar1::Untitled0() {
    addItem<MenuItem>(*this, {"FileMenu", "&File", "", ""});
    addItem<QuitMenuItem>(*this, {"FileQuit", "Quit", "Cmd+Q", "FileMenu"});
}

void MenuBar1::Untitled2() {
    addItem<MenuItem>(*this, {"EditMenu", "&Edit", "", ""});
    addItem<MenuItem>(*this, {"EditUndo", "&Undo", "Cmd+Z", "EditMenu"});
    addItem<MenuItem>(*this, {"UntitledMenu0", "-", "", "EditMenu"});
    addItem<MenuItem>(*this, {"EditCut", "Cu&t", "Cmd+X", "EditMenu"});
    addItem<MenuItem>(*this, {"EditCopy", "&Copy", "Cmd+C", "EditMenu"});
    addItem<MenuItem>(*this, {"EditPaste", "&Paste", "Cmd+V", "EditMenu"});
    addItem<MenuItem>(*this, {"EditClear", "Clear", "", "EditMenu"});
    addItem<AppleMenuItem>(*this, {"AppleAbout", "About...", "", "EditMenu"});
}

// The instance is stored only after Constructor returns. If Constructor throws, the instance stays
// nil and the next call builds it again.
std::shared_ptr<class MenuBar1> MenuBar1() {
    if (!MenuBar1::_implicitInstance) {
        auto bar = std::make_shared<class MenuBar1>();
        bar->Constructor();
        MenuBar1::_implicitInstance = bar;
    }
    return MenuBar1::_implicitInstance;
}
