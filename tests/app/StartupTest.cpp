// Start-up and shut-down: the file types, the application object with its menu
// bar, the main window; Quit ends the event loop; the globals go in order.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/App.h"
#include "app/FileTypes.h"
#include "app/Startup.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Runtime.h"
#include "ui/MenuBar1.h"
#include "ui/Window1.h"
#include "ui/winProgress.h"

namespace {

using StartupTest = apptest::ProgramTest;

TEST_F(StartupTest, StartUpRegistersTheTypesTheApplicationAndOpensTheMainWindow) {
    // Set-up has already run start-up as main runs it, so this test only checks what was left
    // behind: the two file types, the application with its bar, and the main window.
    auto emlx = LookupFileType("emlx");
    ASSERT_TRUE(emlx);
    // The emlx type is found by its extension and has no Mac type; the text type has a Mac type
    // and creator but no extension.
    EXPECT_EQ(emlx->extensions, std::vector<String>{".emlx"});
    EXPECT_EQ(emlx->macType, "");
    auto text = LookupFileType("text");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->extensions.empty());
    EXPECT_EQ(text->macType, "TEXT");
    EXPECT_EQ(text->macCreator, "R*ch");

    auto app = App();
    ASSERT_NE(app, nullptr);
    // The application, the bar class and the main window all hand back one and the same bar
    // object.
    EXPECT_EQ(app->MenuBar(), MenuBar1());
    auto main = _GetImplicitWindow("Window1.Window1");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, Window1());
    EXPECT_TRUE(main->FrameWidget()->isVisible());
    EXPECT_EQ(main->MenuBar(), app->MenuBar());
    // The main window is the only window.
    EXPECT_EQ(_OpenWindows().size(), 1u);
    // About answers False.
    EXPECT_FALSE(app->_AppleAbout_Action());
}

TEST_F(StartupTest, QuitInTheFileMenuEndsTheLoopAndShutDownReleasesTheGlobals) {
    auto* quit = Window1()->FrameWidget()->findChild<QAction*>("FileQuit");
    ASSERT_NE(quit, nullptr);
    // The menu item is triggered rather than clicked; RunLoop answers true only if Quit ended the
    // loop before the guard did.
    ASSERT_TRUE(RunLoop([quit] { quit->trigger(); }));

    // Weak pointers taken before finalize show that the objects themselves died, not just that the
    // globals were reset.
    std::weak_ptr<FileType> text = FileTypes::pText, emlx = FileTypes::pEmlx;
    std::weak_ptr<MenuBar> bar = MenuBar1::_implicitInstance;
    finalize();
    EXPECT_EQ(FileTypes::pText, nullptr);
    EXPECT_EQ(FileTypes::pEmlx, nullptr);
    EXPECT_EQ(MenuBar1::_implicitInstance, nullptr);
    EXPECT_TRUE(text.expired());
    EXPECT_TRUE(emlx.expired());
    EXPECT_FALSE(LookupFileType("emlx"));
    EXPECT_FALSE(bar.expired());  // the windows still hold the bar until they close
    // Closing the windows lets go of their hold on the bar, its last owner.
    EXPECT_EQ(RuntimeExit(), 0);
    EXPECT_TRUE(bar.expired());
    EXPECT_TRUE(_OpenWindows().empty());
    EXPECT_EQ(App(), nullptr);
}

TEST_F(StartupTest, QuitByKeyWorksWhileAProgressSheetIsShown) {
    auto sheet = std::make_shared<winProgress>();
    sheet->Constructor();
    // The sheet is shown over the main window directly, with no conversion behind it.
    sheet->ShowWithin(Window1(), -1);
    QWidget* frame = sheet->FrameWidget();
    ASSERT_TRUE(RunLoop([frame] {
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame);
        QTest::keyClick(frame, Qt::Key_Q, Qt::ControlModifier);
    }));
    EXPECT_TRUE(QuitRequested());
}

// The main window is the program. Closing another window leaves it running;
// closing the main window quits, even with the About window still open.
TEST_F(StartupTest, ClosingTheMainWindowQuitsWhateverElseIsOpen) {
    auto main = Window1();
    auto* about = main->FrameWidget()->findChild<QAction*>("AppleAbout");
    ASSERT_NE(about, nullptr);
    // Starts true so the check fails if the step that sets it never runs.
    bool quitAfterAboutClosed = true;
    std::shared_ptr<Window> aboutWindow;
    ASSERT_TRUE(RunLoop([&] {
        about->trigger();
        if (auto w = _GetImplicitWindow("AboutWindow.AboutWindow")) w->FrameWidget()->close();
        // Closing the first About window must not have asked to quit.
        quitAfterAboutClosed = QuitRequested();
        // A second About window is opened and left open while the main window closes.
        about->trigger();
        aboutWindow = _GetImplicitWindow("AboutWindow.AboutWindow");
        main->FrameWidget()->close();  // its close box
    }));
    EXPECT_FALSE(quitAfterAboutClosed);
    ASSERT_NE(aboutWindow, nullptr);
    EXPECT_TRUE(main->IsClosed());
    EXPECT_TRUE(QuitRequested());
    finalize();
    // RuntimeExit closes the About window that was still open.
    EXPECT_EQ(RuntimeExit(), 0);
    EXPECT_TRUE(aboutWindow->IsClosed());
    EXPECT_TRUE(_OpenWindows().empty());
}

TEST_F(StartupTest, ShutDownReleasesTheFileTypesThenTheMenuBar) {
    std::vector<std::string> released;
    auto noting = [&released](const char* what) {
        return [&released, what](auto* p) {
            released.push_back(what);
            delete p;
        };
    };
    // Each global gets an owner whose deleter notes its name before deleting, so the order
    // finalize releases them in is recorded.
    FileTypes::pText = std::shared_ptr<FileType>(new FileType, noting("pText"));
    FileTypes::pEmlx = std::shared_ptr<FileType>(new FileType, noting("pEmlx"));
    MenuBar1::_implicitInstance = std::shared_ptr<class MenuBar1>(new class MenuBar1, noting("MenuBar1"));
    finalize();
    EXPECT_EQ(released, (std::vector<std::string>{"pText", "pEmlx", "MenuBar1"}));
}

}  // namespace
