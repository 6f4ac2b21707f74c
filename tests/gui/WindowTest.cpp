// Windows: construction, size and frame, sheets, the registry of open windows,
// closing, and windows released on another thread.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "GuiTestSupport.h"

using guitest::AddControl;
using guitest::TestWindow;

namespace {

// Each test ends with guitest::CleanUp, the same call the centring test also makes between its own
// cases.
class WindowTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }
};

// The expected order is Layout, then CreateControls, then one Open per control in the order the
// controls were added, with the frame shown only after every Open has run.
TEST_F(WindowTest, ConstructionLaysOutCreatesControlsOpensThemOnceThenShows) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) {
        for (const char* name : {"first", "second"}) {
            // Each label gets its own name as Text and a Left of 10, so its Open handler can
            // report whether these properties were already in place when Open fired.
            StaticText& t = AddControl<StaticText>(self, name, {{"Text", name}, {"Left", 10}});
            // At Open the control has its properties and the user cannot act yet.
            t._InstallInstanceEventHandler(
                "Open", std::function<void()>([&self, &t] {
                    // A plain "Open <name>" entry is the passing case: the suffix " without
                    // properties" appears if Left is not yet 10, and " while shown" appears if the
                    // frame is already visible, so either suffix makes the expected list differ.
                    self.events.push_back("Open " + t.Text() + (t.Left() == 10 ? "" : " without properties") +
                                          (self.FrameWidget()->isVisible() ? " while shown" : ""));
                }));
        }
    };
    w->Constructor();
    EXPECT_EQ(w->events, (std::vector<std::string>{"Layout", "CreateControls", "Open first", "Open second"}));
    EXPECT_TRUE(w->FrameWidget()->isVisible());
    w->Constructor();  // a window is constructed once
    // Four events are Layout, CreateControls and the two Opens; any repeated step from the second
    // Constructor call would raise the count.
    EXPECT_EQ(w->events.size(), 4u);
}

// With Resizeable false the frame's minimum and maximum sizes are equal; the design's Title and
// button flags reach the frame's title and window flags.
TEST_F(WindowTest, AFixedSizeWindowKeepsItsContentSizeAndTitle) {
    auto w = std::make_shared<TestWindow>();
    w->design = {{"Width", 300},        {"Height", 482},           {"Title", "Untitled"},
                 {"Resizeable", false}, {"MaximizeButton", false}, {"CloseButton", true}};
    w->Constructor();
    QWidget* frame = w->FrameWidget();
    EXPECT_EQ(gui_detail::ContentWidget(*w)->size(), QSize(300, 482));
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_EQ(frame->windowTitle(), "Untitled");
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    // Resizing the frame directly to 500 by 600 must leave the content at the designed 300 by 482.
    frame->resize(500, 600);
    EXPECT_EQ(gui_detail::ContentWidget(*w)->size(), QSize(300, 482));
}

// Although its design says Visible true, a window with a Frame of 8 stays hidden after
// Constructor; only ShowWithin shows it, as a top-level window whose parent is the parent's frame,
// window-modal and the active modal widget.
TEST_F(WindowTest, ASheetWaitsForShowWithinThenHangsModallyOnItsParent) {
    auto parent = std::make_shared<TestWindow>();
    parent->Constructor();
    auto sheet = std::make_shared<TestWindow>();
    sheet->design = {{"Width", 300},    {"Height", 130},        {"Frame", 8},
                     {"Visible", true}, {"CloseButton", false}, {"Resizeable", false}};
    sheet->Constructor();
    EXPECT_FALSE(sheet->FrameWidget()->isVisible());

    sheet->ShowWithin(parent, -1);  // returns at once: no loop of its own
    QWidget* frame = sheet->FrameWidget();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(frame->parentWidget(), parent->FrameWidget());
    EXPECT_EQ(frame->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), frame);

    // Without a close box the user cannot close it; its program can.
    frame->windowHandle()->close();
    EXPECT_FALSE(sheet->IsClosed());
    EXPECT_TRUE(frame->isVisible());
    sheet->Close();
    EXPECT_TRUE(sheet->IsClosed());
    EXPECT_FALSE(frame->isVisible());
    // Closing the sheet leaves its parent on screen.
    EXPECT_TRUE(parent->FrameWidget()->isVisible());

    // A sheet goes with the window it hangs on.
    auto second = std::make_shared<TestWindow>();
    // The second sheet only adds Frame 8 to its design; closing the parent must close it as well
    // and leave the registry of open windows empty.
    second->design.push_back({"Frame", 8});
    second->Constructor();
    second->ShowWithin(parent);
    parent->Close();
    EXPECT_TRUE(second->IsClosed());
    EXPECT_TRUE(_OpenWindows().empty());
}

// Each parent is 300 by 400. The 200- and 460-wide sheets under a parent at (250, 100) must be
// centred on it; at (0, 0) and at x 10000 centring is not checked, only that the sheet stays on
// the screen and meets the top of the parent's content.
TEST_F(WindowTest, ASheetIsCentredUnderItsParentsTopButStaysWhollyOnTheScreen) {
    struct Case {
        const char* name;
        QPoint parentAt;
        int sheetWidth;
        bool centred;
    };
    for (const Case& c : {Case{"narrower", {250, 100}, 200, true}, Case{"wider", {250, 100}, 460, true},
                          Case{"wider, at the left edge", {0, 0}, 460, false},
                          Case{"wider, at the right edge", {10000, 0}, 460, false}}) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<TestWindow>();
        parent->design = {{"Width", 300}, {"Height", 400}};
        parent->Constructor();
        parent->FrameWidget()->move(c.parentAt);
        auto sheet = std::make_shared<TestWindow>();
        sheet->design = {{"Width", c.sheetWidth}, {"Height", 130}, {"Frame", 8}, {"Resizeable", false}};
        sheet->Constructor();
        sheet->ShowWithin(parent);

        const QRect screen = parent->FrameWidget()->screen()->availableGeometry();
        const QWidget* content = gui_detail::ContentWidget(*parent);
        const QRect client = sheet->FrameWidget()->geometry();
        // The frame's border is known only once the window is up; it may overhang.
        const int border = client.left() - sheet->FrameWidget()->frameGeometry().left();
        EXPECT_TRUE(screen.adjusted(-border, -border, border, border).contains(client))
            << "the sheet lies partly off the screen";
        if (c.centred) {
            // The sheet's centre is compared with the centre of the parent's content in global
            // coordinates, allowing border + 1 pixels.
            EXPECT_NEAR(client.center().x(), content->mapToGlobal(content->rect().center()).x(), border + 1);
        }
        // The top of the sheet's client area must lie within one border of the top of the parent's
        // content.
        EXPECT_NEAR(client.top(), content->mapToGlobal(QPoint(0, 0)).y(), border);
        // Cleaning up inside the loop ensures that each case starts without the previous case's
        // parent and sheet.
        guitest::CleanUp();
    }
}

// Lookup ignores case, so "testwindow.TESTWINDOW" finds the window registered as
// "TestWindow.TestWindow", and an unknown name gives nullptr. Once the window is closed, it leaves
// both the registry and _OpenWindows, and registering it again does not make it findable.
TEST_F(WindowTest, OpenWindowsAreFoundByClassNameUntilTheyClose) {
    auto w = std::make_shared<TestWindow>();
    w->Constructor();
    _RegisterImplicitWindow("TestWindow.TestWindow", w);
    EXPECT_EQ(_GetImplicitWindow("testwindow.TESTWINDOW"), w);
    EXPECT_EQ(_GetImplicitWindow("Other.Other"), nullptr);

    w->Close();
    EXPECT_EQ(_GetImplicitWindow("TestWindow.TestWindow"), nullptr);
    for (const auto& open : _OpenWindows()) EXPECT_NE(open, w);
    w->Show();  // a closed window never shows again
    EXPECT_FALSE(w->Visible());
    _RegisterImplicitWindow("TestWindow.TestWindow", w);
    EXPECT_EQ(_GetImplicitWindow("TestWindow.TestWindow"), nullptr);
}

// ControlByName ignores case and gives nullptr for a missing name, while ControlAs throws
// IllegalCastException on the wrong class and NilObjectException on a missing name.
TEST_F(WindowTest, ControlsAreFoundByNameAndCheckedForTheirClass) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) {
        AddControl<StaticText>(self, "label");
        AddControl<PushButton>(self, "button");
    };
    w->Constructor();
    EXPECT_EQ(w->ControlCount(), 2);
    EXPECT_EQ(w->ControlByName("LABEL"), w->Control(0));
    EXPECT_EQ(&w->ControlAs<PushButton>("button"), w->Control(1));
    EXPECT_THROW(w->ControlAs<PushButton>("label"), IllegalCastException);
    EXPECT_THROW(w->ControlAs<StaticText>("missing"), NilObjectException);
    EXPECT_EQ(w->ControlByName("missing"), nullptr);
}

// Closing a from the program requests no quit while b is still shown; closing b through its window
// handle, as the close box would, closes it and requests the quit.
TEST_F(WindowTest, ClosingTheLastShownWindowQuits) {
    auto a = std::make_shared<TestWindow>();
    auto b = std::make_shared<TestWindow>();
    a->Constructor();
    b->Constructor();
    a->Close();
    EXPECT_FALSE(QuitRequested());
    // The close box: the user closes the other one.
    b->FrameWidget()->windowHandle()->close();
    EXPECT_TRUE(b->IsClosed());
    EXPECT_TRUE(QuitRequested());
}

// Only a window that was on screen tells the program it has closed, and whether
// any other is left: a hidden window closing must not end the program.
TEST_F(WindowTest, OnlyAWindowThatWasShownTellsItHasClosed) {
    std::vector<std::pair<const Window*, bool>> told;
    // The hook records each notice as the window and whether no shown window is left; the expected
    // list has no entry for the hidden window, false for a (b is still shown) and true for b.
    _SetWindowClosedHook([&](const Window& w, bool noneShown) { told.emplace_back(&w, noneShown); });
    auto hidden = std::make_shared<TestWindow>();
    hidden->design.emplace_back("Visible", false);
    auto a = std::make_shared<TestWindow>();
    auto b = std::make_shared<TestWindow>();
    for (const auto& w : {hidden, a, b}) w->Constructor();
    hidden->Close();
    a->Close();
    b->Close();
    RuntimeInit();  // the runtime's own hook again
    const std::vector<std::pair<const Window*, bool>> expected = {{a.get(), false}, {b.get(), true}};
    EXPECT_EQ(told, expected);
    // No quit is requested, because the test's hook stood in for the runtime's hook during every
    // close.
    EXPECT_FALSE(QuitRequested());
}

// Return presses the Default button once and Escape presses the Cancel button twice; the window
// stays open, so Escape only presses the button.
TEST_F(WindowTest, ReturnAndEscapePressTheDefaultAndCancelButtons) {
    int saved = 0, cancelled = 0;
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [&](TestWindow& self) {
        AddControl<PushButton>(self, "save", {{"Caption", "Save"}, {"Default", true}})
            ._InstallInstanceEventHandler("Action", std::function<void()>([&] { ++saved; }));
        AddControl<PushButton>(self, "cancel", {{"Caption", "Cancel"}, {"Cancel", true}, {"Left", 100}})
            ._InstallInstanceEventHandler("Action", std::function<void()>([&] { ++cancelled; }));
    };
    w->Constructor();
    QWidget* frame = w->FrameWidget();
    frame->activateWindow();
    // Key clicks go to the active window, so the test stops here if activation never arrives.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_Return);
    QTest::keyClick(frame, Qt::Key_Escape);
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(cancelled, 2);
    EXPECT_FALSE(w->IsClosed());
}

// A minimised window that is shown again comes back, in front of the active
// window and active itself.
TEST_F(WindowTest, ShowBringsAMinimisedWindowBack) {
    // In the second case the window is first minimised and then hidden through SetVisible(false).
    // Before each Show the other window is made active, so Show has to bring w in front of an
    // active window.
    struct Case {
        const char* what;
        std::function<void(Window&)> before;
    } cases[] = {
        {"minimised", [](Window& w) { w.FrameWidget()->showMinimized(); }},
        {"minimised, then hidden", [](Window& w) { w.FrameWidget()->showMinimized(), w.SetVisible(false); }},
    };
    auto other = std::make_shared<TestWindow>();
    other->Constructor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = std::make_shared<TestWindow>();
        w->Constructor();
        QWidget* frame = w->FrameWidget();
        c.before(*w);
        other->FrameWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other->FrameWidget()));

        w->Show();
        EXPECT_FALSE(frame->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        // Closing w leaves only the other window for the next case.
        w->Close();
    }
}

// The worker thread sets the label 200 times and then the title. After join nothing has reached
// the widgets yet, and the test waits until the title reads "done".
TEST_F(WindowTest, ChangesMadeOnAnotherThreadArriveOnTheMainThreadInOrder) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) { AddControl<StaticText>(self, "status"); };
    w->Constructor();
    auto* label = static_cast<QLabel*>(w->ControlAs<StaticText>("status").Widget());
    std::vector<QString> shown;

    std::thread([w] {
        for (int i = 1; i <= 200; ++i) w->ControlAs<StaticText>("status").SetText(Str(i));
        w->SetTitle("done");
    }).join();
    // Nothing reached the widgets on the other thread.
    EXPECT_EQ(label->text(), "");
    // The frame still has the title "Test" because the queued "done" has not run yet.
    EXPECT_EQ(w->FrameWidget()->windowTitle(), "Test");
    // Queued work runs in the order it was made: the title, set last, comes last.
    ASSERT_TRUE(guitest::WaitFor([&] {
        // Every label text seen before the title arrives comes from the numbered updates, because
        // the title change was queued after all of them.
        if (label->text() != "" && w->Title() != "done") shown.push_back(label->text());
        return w->Title() == "done";
    }));
    EXPECT_EQ(label->text(), "200");
    // Each recorded value must be larger than the one before it, which shows that the queued
    // updates ran in the order they were made.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1].toInt(), shown[i].toInt());
}

// The window is moved into the thread, so the thread holds the only strong reference; the main
// thread watches for destruction through a QPointer to the frame and a weak_ptr to the window.
TEST_F(WindowTest, AWindowClosedAndReleasedOnAnotherThreadLeavesNothingBehind) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) { AddControl<StaticText>(self, "status"); };
    w->Constructor();
    QPointer<QWidget> frame = w->FrameWidget();
    std::weak_ptr<Window> weak = w;

    // The other thread updates the window, closes it, updates it again and lets
    // go of the last reference: what it queued must not touch what is gone.
    std::thread([w = std::move(w)]() mutable {
        for (int i = 0; i < 50; ++i) w->ControlAs<StaticText>("status").SetText("before " + Str(i));
        w->Close();
        for (int i = 0; i < 50; ++i) w->ControlAs<StaticText>("status").SetText("after " + Str(i));
        // The last reference to the window is dropped on the worker thread, not on the main
        // thread.
        w.reset();
    }).join();
    ASSERT_TRUE(guitest::WaitFor([&] {
        // Pending deferred deletions, the events that deleteLater posts, are delivered on each
        // poll; the wait ends once both the window object and its frame widget are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return weak.expired() && frame.isNull();
    }));
    // Nothing is left in the registry under the window's class name.
    EXPECT_EQ(_GetImplicitWindow("TestWindow.TestWindow"), nullptr);
}

}  // namespace
