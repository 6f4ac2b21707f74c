// The menu bar: one shared instance built once, its ten items, and the main
// window's accessors for them.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "platform/gui/Listbox.h"
#include "ui/MenuBar1.h"
#include "ui/Window1.h"

namespace {

class MenuBarTest : public ::testing::Test {
protected:
    // Each test starts from a reset runtime.
    void SetUp() override { _RuntimeResetForTesting(); }
    void TearDown() override { guitest::CleanUp(); }
};

// Expected design of one item: its name, its kind as kindOf reports it, its text with "&"
// mnemonics, its shortcut text and the name of its menu.
struct ItemDesign {
    const char* name;
    const char* kind;
    const char* text;
    const char* shortcut;
    const char* menu;
};

// Items are in menu order; the separator shows as "-" under the name UntitledMenu0, and the About
// item sits in the Edit menu.
const ItemDesign kFile[] = {{"FileQuit", "QuitMenuItem", "Quit", "Cmd+Q", "FileMenu"}};
const ItemDesign kEdit[] = {
    {"EditUndo", "MenuItem", "&Undo", "Cmd+Z", "EditMenu"},
    {"UntitledMenu0", "MenuItem", "-", "", "EditMenu"},
    {"EditCut", "MenuItem", "Cu&t", "Cmd+X", "EditMenu"},
    {"EditCopy", "MenuItem", "&Copy", "Cmd+C", "EditMenu"},
    {"EditPaste", "MenuItem", "&Paste", "Cmd+V", "EditMenu"},
    {"EditClear", "MenuItem", "Clear", "", "EditMenu"},
    {"AppleAbout", "AppleMenuItem", "About...", "", "EditMenu"},
};

// The casts are tried in order and the first that matches names the kind; anything else is
// reported as a plain "MenuItem".
std::string kindOf(const std::shared_ptr<MenuItem>& i) {
    if (std::dynamic_pointer_cast<QuitMenuItem>(i)) return "QuitMenuItem";
    if (std::dynamic_pointer_cast<AppleMenuItem>(i)) return "AppleMenuItem";
    if (std::dynamic_pointer_cast<MenuBar>(i)) return "MenuBar";
    return "MenuItem";
}

void expectMenu(const std::shared_ptr<MenuItem>& menu, const char* name, const char* text,
                const ItemDesign* items, int count) {
    // An ASSERT failure here returns only from this helper, so the calling test continues with its
    // next check.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Name(), name);
    EXPECT_EQ(menu->Text(), text);
    EXPECT_EQ(kindOf(menu), "MenuItem");
    EXPECT_TRUE(menu->AutoEnable());
    EXPECT_EQ(menu->KeyboardShortcut(), "");
    ASSERT_EQ(menu->Count(), count);
    for (int i = 0; i < count; ++i) {
        // Tags every failure inside the loop with the item's name.
        SCOPED_TRACE(items[i].name);
        auto item = menu->Item(i);
        EXPECT_EQ(item->Name(), items[i].name);
        EXPECT_EQ(kindOf(item), items[i].kind);
        EXPECT_EQ(item->Text(), items[i].text);
        EXPECT_EQ(item->KeyboardShortcut(), items[i].shortcut);
        EXPECT_TRUE(item->AutoEnable());
        // Every item is a leaf: no item in either menu has items of its own.
        EXPECT_EQ(item->Count(), 0);
    }
}

TEST_F(MenuBarTest, TheSharedBarIsBuiltOnceWithFileAndEdit) {
    auto bar = MenuBar1();
    // A second call returns the same bar object, so it is built once and shared.
    EXPECT_EQ(MenuBar1(), bar);
    ASSERT_EQ(bar->Count(), 2);
    expectMenu(bar->Item(0), "FileMenu", "&File", kFile, 1);
    expectMenu(bar->Item(1), "EditMenu", "&Edit", kEdit, 7);
    // Nothing for the names the About window handles.
    for (const char* name : {"FileClose", "FileCloseWindow", "EditSelectAll"})
        EXPECT_EQ(bar->_Lookup(name), nullptr);
}

TEST_F(MenuBarTest, TheMainWindowSharesTheBarAndFindsItsItemsByName) {
    auto w = Window1();
    EXPECT_EQ(w->MenuBar(), MenuBar1());
    auto bar = MenuBar1();
    const std::pair<std::shared_ptr<MenuItem>, const char*> accessors[] = {
        {w->EditMenu(), "EditMenu"},           {w->AppleAbout(), "AppleAbout"}, {w->EditClear(), "EditClear"},
        {w->EditPaste(), "EditPaste"},         {w->EditCopy(), "EditCopy"},     {w->EditCut(), "EditCut"},
        {w->UntitledMenu0(), "UntitledMenu0"}, {w->EditUndo(), "EditUndo"},     {w->FileMenu(), "FileMenu"},
        {w->FileQuit(), "FileQuit"},
    };
    // Each accessor must return the very object that the bar's lookup by name finds, compared as
    // pointers.
    for (const auto& [item, name] : accessors) EXPECT_EQ(item, bar->_Lookup(name)) << name;
    EXPECT_EQ(w->UntitledMenu1(), nullptr);
    // Parent returns a raw pointer, so it is compared with the Edit menu's get().
    EXPECT_EQ(w->AppleAbout()->Parent(), w->EditMenu().get());
}

TEST_F(MenuBarTest, TheAccessorsNeedAMenuBar) {
    // Made with make_shared instead of the Window1() factory, the window is never laid out and has
    // no bar, so an accessor throws NilObjectException.
    auto w = std::make_shared<class Window1>();  // never laid out: no bar
    EXPECT_THROW(w->FileQuit(), NilObjectException);
}

TEST_F(MenuBarTest, TheBarStandsAboveTheContentWithCtrlShortcuts) {
    auto w = Window1();
    auto* view = w->FrameWidget()->findChild<QMenuBar*>();
    ASSERT_NE(view, nullptr);
    // The bar's bottom edge may not pass the content widget's top edge: the bar stands above the
    // content, never over it.
    EXPECT_LE(view->geometry().bottom(), gui_detail::ContentWidget(*w)->geometry().top());
    const auto menus = view->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&Edit");
    // The design's Cmd shortcuts show as Qt's Ctrl key sequences, which Qt maps to Command on
    // macOS.
    const std::pair<const char*, const char*> keys[] = {
        {"FileQuit", "Ctrl+Q"},  {"EditUndo", "Ctrl+Z"}, {"EditCut", "Ctrl+X"}, {"EditCopy", "Ctrl+C"},
        {"EditPaste", "Ctrl+V"}, {"EditClear", ""},      {"AppleAbout", ""}};
    for (auto [name, key] : keys) {
        // The QActions are found by object names equal to the items' names.
        auto* a = view->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->shortcut(), QKeySequence(key)) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    // The Edit menu holds all seven actions, and the second of them is the separator.
    EXPECT_EQ(menus[1]->menu()->actions().size(), 7);
    EXPECT_TRUE(menus[1]->menu()->actions()[1]->isSeparator());
}

TEST_F(MenuBarTest, EditClearLeavesTheFileListAlone) {
    auto w = Window1();
    Listbox& list = w->ControlAs<Listbox>("lstFiles");
    list.AddRow("a.emlx");
    // Triggering Edit > Clear must neither empty the file list, which is the Clear button's job,
    // nor ask the application to quit.
    w->FrameWidget()->findChild<QAction*>("EditClear")->trigger();
    EXPECT_EQ(list.ListCount(), 1);
    EXPECT_FALSE(QuitRequested());
    // The row is removed so the window holds nothing of this test's.
    list.DeleteAllRows();
}

}  // namespace
