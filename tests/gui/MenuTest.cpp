// Menus: the item tree, shortcuts, the routing of a chosen item by its name, the
// bar inside a window, and the application's keys on a sheet.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menu.h"

using guitest::AddControl;
using guitest::TestWindow;

namespace {

class MenuTest : public ::testing::Test {
protected:
    // Some tests register an Application, which is released here after the windows are closed.
    void TearDown() override {
        guitest::CleanUp();
        _RuntimeReleaseAppObject();
    }
};

template <class T = MenuItem>
std::shared_ptr<T> item(const char* name, const char* text, const char* shortcut = "") {
    auto i = std::make_shared<T>();
    i->SetName(name);
    i->SetText(text);
    i->SetKeyboardShortcut(shortcut);
    return i;
}

// File (Quit) and Edit (Undo, a separator, Copy).
std::shared_ptr<MenuBar> sampleBar() {
    auto bar = std::make_shared<MenuBar>();
    auto file = item("FileMenu", "&File");
    file->Append(item<QuitMenuItem>("FileQuit", "Quit", "Cmd+Q"));
    auto edit = item("EditMenu", "&Edit");
    edit->Append(item("EditUndo", "&Undo", "Cmd+Z"));
    // Text "-" makes a separator, as IsSeparator shows below.
    edit->Append(item("Sep", "-"));
    edit->Append(item("EditCopy", "&Copy", "Cmd+C"));
    bar->Append(file);
    bar->Append(edit);
    return bar;
}

TEST_F(MenuTest, ItemsAreFoundAsChildrenByIndexAndAnywhereByName) {
    auto bar = sampleBar();
    // Count and Item see only top-level items, and an index out of range gives nullptr; Child
    // matches a direct child whatever the case, while _Lookup searches the whole tree.
    EXPECT_EQ(bar->Count(), 2);
    EXPECT_EQ(bar->Item(1)->Name(), "EditMenu");
    EXPECT_EQ(bar->Item(2), nullptr);
    EXPECT_EQ(bar->Item(-1), nullptr);
    EXPECT_EQ(bar->Child("filemenu"), bar->Item(0));
    EXPECT_EQ(bar->Child("FileQuit"), nullptr);  // a grandchild, not a child
    ASSERT_NE(bar->_Lookup("EditCopy"), nullptr);
    EXPECT_EQ(bar->_Lookup("EditCopy")->Parent(), bar->Item(1).get());
    EXPECT_EQ(bar->_Lookup("UntitledMenu1"), nullptr);
    EXPECT_TRUE(bar->_Lookup("Sep")->IsSeparator());
}

TEST_F(MenuTest, ShortcutsAreWrittenWithTheCommandKeyAndShownWithCtrl) {
    // Cmd becomes Ctrl and Option becomes Alt; a bare key gets Ctrl added, and an empty shortcut
    // stays empty.
    const std::pair<const char*, const char*> cases[] = {{"Cmd+Q", "Ctrl+Q"},
                                                         {"Cmd+Shift+Z", "Ctrl+Shift+Z"},
                                                         {"Q", "Ctrl+Q"},
                                                         {"", ""},
                                                         {"Option+Cmd+W", "Alt+Ctrl+W"}};
    for (auto [written, shown] : cases) EXPECT_EQ(_PlatformShortcut(written), shown) << written;
}

// Which handlers run for one chosen item, given what each level answers.
struct Route {
    // Each flag is what that level's handler returns; true ends the route there.
    bool controlHandles, windowHandles, appHandles;
    std::vector<std::string> expected;
};

class RecordingItem : public MenuItem {
public:
    std::vector<std::string>* log = nullptr;
    // The item's own Action is the last stop, and it only logs.
    bool Action() override {
        log->push_back("item");
        return true;
    }
};

TEST_F(MenuTest, ACommandGoesToTheFocusedControlThenTheWindowThenTheApplicationThenTheItem) {
    // For the second route, the control answers false and the window true, so only "control" and
    // "window" are logged.
    const Route routes[] = {
        {true, true, true, {"control"}},
        {false, true, true, {"control", "window"}},
        {false, false, true, {"control", "window", "app"}},
        {false, false, false, {"control", "window", "app", "item"}},
    };
    for (const Route& r : routes) {
        std::vector<std::string> log;
        auto app = std::make_shared<Application>();
        app->_AddMenuHandler("DoIt", [&] {
            log.push_back("app");
            return r.appHandles;
        });
        // The app is registered with the runtime for dispatch to reach it, and reset at the end of
        // each pass.
        _RuntimeRegisterAppObject(app);

        auto w = std::make_shared<TestWindow>();
        w->makeControls = [&](TestWindow& self) {
            // "doit" still matches the item "DoIt", so names are matched whatever their case; the
            // other button is not focused and must never appear in the log.
            AddControl<PushButton>(self, "btn", {{"Caption", "x"}})._AddMenuHandler("doit", [&] {
                log.push_back("control");
                return r.controlHandles;
            });
            AddControl<PushButton>(self, "other", {{"Caption", "y"}, {"Left", 90}})
                ._AddMenuHandler("DoIt", [&] {
                    log.push_back("unfocused control");
                    return true;
                });
        };
        w->Constructor();
        w->_AddMenuHandler("DoIt", [&] {
            log.push_back("window");
            return r.windowHandles;
        });
        // The window must be active and the button focused, or the route would not start at it;
        // the asserts stop the pass if not.
        w->FrameWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->FrameWidget()));
        w->ControlAs<PushButton>("btn").Widget()->setFocus();
        ASSERT_EQ(w->FocusedControl(), w->ControlByName("btn"));

        auto chosen = std::make_shared<RecordingItem>();
        chosen->SetName("DoIt");
        chosen->log = &log;
        _DispatchMenuCommand(chosen, w);
        EXPECT_EQ(log, r.expected);
        w->Close();
        _RuntimeResetForTesting();
    }
}

TEST_F(MenuTest, QuitItemQuitsWhenNoHandlerTakesIt) {
    // A null window is passed: About, with no handler, requests no quit, while the Quit item ends
    // at its own action, which does.
    _DispatchMenuCommand(item<AppleMenuItem>("AppleAbout", "About..."), nullptr);
    EXPECT_FALSE(QuitRequested());
    _DispatchMenuCommand(item<QuitMenuItem>("FileQuit", "Quit"), nullptr);
    EXPECT_TRUE(QuitRequested());
}

TEST_F(MenuTest, AWindowShowsTheBarAboveItsContentWithPlatformShortcuts) {
    auto w = std::make_shared<TestWindow>();
    w->SetMenuBar(sampleBar());
    w->Constructor();
    auto* view = w->FrameWidget()->findChild<QMenuBar*>();
    ASSERT_NE(view, nullptr);
    // The bar is drawn inside the frame, above the content, and the content keeps the design's 200
    // x 100.
    EXPECT_FALSE(view->isNativeMenuBar());
    EXPECT_LE(view->geometry().bottom(), gui_detail::ContentWidget(*w)->geometry().top());
    EXPECT_EQ(gui_detail::ContentWidget(*w)->size(), QSize(200, 100));

    const auto menus = view->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "&File");
    const auto editItems = menus[1]->menu()->actions();
    ASSERT_EQ(editItems.size(), 3);
    EXPECT_TRUE(editItems[1]->isSeparator());
    // The action carries the item's name as its object name, and its shortcut is written Cmd+Q but
    // shown as Ctrl+Q.
    auto* quit = view->findChild<QAction*>("FileQuit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(quit->isEnabled());

    quit->trigger();
    EXPECT_TRUE(QuitRequested());
}

TEST_F(MenuTest, TheApplicationsKeysWorkWhileASheetIsShown) {
    auto app = std::make_shared<Application>();
    app->SetMenuBar(sampleBar());
    _RuntimeRegisterAppObject(app);
    auto main = std::make_shared<TestWindow>();
    // The main window shows the app's bar; the sheet's design adds Frame 8 and no bar of its own.
    main->SetMenuBar(app->MenuBar());
    main->Constructor();
    auto sheet = std::make_shared<TestWindow>();
    sheet->design.emplace_back("Frame", 8);
    sheet->Constructor();
    sheet->ShowWithin(main);
    QWidget* frame = sheet->FrameWidget();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // Ctrl+Q goes to the sheet's frame, which has no bar, yet it still reaches the Quit item.
    QTest::keyClick(frame, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QuitRequested());
}

}  // namespace
