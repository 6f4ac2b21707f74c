/*
 * Walks the menu tree and builds Qt actions from a MenuBar model. BuildMenuBarView fills a menu
 * bar; InstallMenuShortcuts adds each item with a shortcut to a window as an action of its own.
 * Both go through makeAction, whose trigger passes the item to the given MenuChoice under
 * CallGuarded.
 */
#include "platform/gui/Menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/gui/MainThread.h"
#include "platform/gui/QtSupport.h"

void MenuItem::Append(std::shared_ptr<MenuItem> item) {
    if (!item) return;
    item->parent_ = this;
    children_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> MenuItem::Item(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

std::shared_ptr<MenuItem> MenuItem::Child(const String& name) const {
    for (const auto& c : children_)
        if (StrEqual(c->Name(), name)) return c;
    return nullptr;
}

// Depth first: each child, then its whole subtree, before the next sibling, so a deeper match
// under an earlier child wins over a later direct child.
std::shared_ptr<MenuItem> MenuItem::_Lookup(const String& name) const {
    for (const auto& c : children_) {
        if (StrEqual(c->Name(), name)) return c;
        if (auto found = c->_Lookup(name)) return found;
    }
    return nullptr;
}

bool QuitMenuItem::Action() {
    Quit();
    return true;
}

String _PlatformShortcut(const String& s) {
    if (s.empty()) return s;
    // A single key such as "Q" becomes "Ctrl+Q".
    if (s.size() == 1) return "Ctrl+" + s;  // a lone key goes with the command key
    // Longer shortcuts are mapped part by part: "Cmd+Option+S" becomes "Ctrl+Alt+S" and unlisted
    // parts stay; Qt on macOS shows Ctrl as the command key and Meta as the control key.
    std::vector<String> parts = Split(s, "+");
    for (String& p : parts) {
        if (StrEqual(p, "Cmd") || StrEqual(p, "Command"))
            p = "Ctrl";
        else if (StrEqual(p, "Option"))
            p = "Alt";
        else if (StrEqual(p, "Control"))
            p = "Meta";
    }
    return Join(parts, "+");
}

namespace gui_detail {

namespace {

QAction* makeAction(QObject* owner, const std::shared_ptr<MenuItem>& item, const MenuChoice& choose) {
    auto* action = new QAction(ToQString(item->Text()), owner);
    action->setObjectName(ToQString(item->Name()));
    // NoRole keeps Qt from moving an item into the macOS application menu because of its text.
    action->setMenuRole(QAction::NoRole);
    action->setEnabled(item->AutoEnable() || item->Enabled());
    if (!item->KeyboardShortcut().empty())
        action->setShortcut(
            QKeySequence(ToQString(_PlatformShortcut(item->KeyboardShortcut())), QKeySequence::PortableText));
    // The action holds the item weakly: once the model drops it, a trigger does nothing.
    std::weak_ptr<MenuItem> weakItem = item;
    QObject::connect(action, &QAction::triggered, action, [weakItem, choose] {
        CallGuarded([&] {
            if (auto i = weakItem.lock(); i && choose) choose(i);
        });
    });
    return action;
}

void fillMenu(QMenu* menu, const std::shared_ptr<MenuItem>& model, const MenuChoice& choose) {
    for (int32_t i = 0; i < model->Count(); ++i) {
        auto item = model->Item(i);
        if (item->IsSeparator()) {
            menu->addSeparator();
        } else if (item->Count() > 0) {
            fillMenu(menu->addMenu(ToQString(item->Text())), item, choose);
        } else {
            menu->addAction(makeAction(menu, item, choose));
        }
    }
}

void collectShortcutItems(const std::shared_ptr<MenuItem>& model,
                          std::vector<std::shared_ptr<MenuItem>>& out) {
    for (int32_t i = 0; i < model->Count(); ++i) {
        auto item = model->Item(i);
        if (!item->KeyboardShortcut().empty() && !item->IsSeparator()) out.push_back(item);
        collectShortcutItems(item, out);
    }
}

}  // namespace

void BuildMenuBarView(QMenuBar* view, const std::shared_ptr<MenuBar>& model, const MenuChoice& choose) {
    // Clearing first makes a rebuild replace the old menus; a null model leaves the bar empty.
    view->clear();
    if (!model) return;
    for (int32_t i = 0; i < model->Count(); ++i) {
        auto menuItem = model->Item(i);
        if (menuItem->Count() > 0) {
            QMenu* menu = view->addMenu(ToQString(menuItem->Text()));
            menu->setObjectName(ToQString(menuItem->Name()));
            fillMenu(menu, menuItem, choose);
        } else if (!menuItem->IsSeparator()) {
            view->addAction(makeAction(view, menuItem, choose));
        }
    }
}

void InstallMenuShortcuts(QWidget* frame, const std::shared_ptr<MenuBar>& model, const MenuChoice& choose) {
    // Only actions marked by an earlier call are removed and deleted, so calling again replaces
    // the shortcuts instead of doubling them.
    for (QAction* old : frame->actions())
        if (old->property("ornitrelMenuShortcut").toBool()) {
            frame->removeAction(old);
            delete old;
        }
    if (!model) return;
    std::vector<std::shared_ptr<MenuItem>> items;
    collectShortcutItems(model, items);
    for (const auto& item : items) {
        QAction* a = makeAction(frame, item, choose);
        a->setProperty("ornitrelMenuShortcut", true);
        // WindowShortcut makes the key work whenever the frame's window is active.
        a->setShortcutContext(Qt::WindowShortcut);
        frame->addAction(a);
    }
}

}  // namespace gui_detail
