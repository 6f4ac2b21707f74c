// Quitting while a conversion runs, with the whole program started as main
// starts it: files dropped, "Save mbox..." clicked and its sheet answered, then
// Quit chosen while the progress sheet is up. The event loop ends at once, the
// run stops at its next stop point, the mbox holds whole records only, and
// shut-down releases the globals and every window in order.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/App.h"
#include "app/FileTypes.h"
#include "app/Startup.h"
#include "platform/gui/Controls.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Runtime.h"
#include "support/TestSupport.h"
#include "ui/MenuBar1.h"
#include "ui/UiTestSupport.h"
#include "ui/Window1.h"
#include "ui/winProgress.h"

namespace fs = std::filesystem;
using testsupport::CheckMboxInvariants;
using testsupport::Emlx;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string Message(int i) {
    std::string body;
    while (body.size() < 2000) body += "line " + std::to_string(i) + " of the body\n";
    return "From: <s@example.org>\nDate: Mon, 1 Jan 2007 12:00:00 +0000\nSubject: " + std::to_string(i) +
           "\n\n" + body;
}

struct QuitWay {
    const char* name;
    // Chooses Quit as a person would while the sheet is up over the main window.
    std::function<void(Window& main, Window& sheet)> quit;
};

void PrintTo(const QuitWay& w, std::ostream* os) { *os << w.name; }

class QuitDuringConversion : public apptest::ProgramTest, public ::testing::WithParamInterface<QuitWay> {};

TEST_P(QuitDuringConversion, EndsTheLoopAtOnceLeavesWholeRecordsAndShutsDownInOrder) {
    TempDir dir;
    constexpr int kFiles = 4000, kSlowFile = 200;
    std::vector<fs::path> paths;
    std::vector<std::string> records;
    fs::create_directory(dir / "in");
    for (int i = 0; i < kFiles; ++i) {
        const std::string message = Message(i);
        paths.push_back(dir / "in" / (std::to_string(i) + ".emlx"));
        // One file early in the list takes the run a long while (its count line is
        // read byte by byte, with a stop point after each), so the run is still
        // going when Quit comes, however busy the machine keeps the main thread.
        WriteFile(paths.back(), i == kSlowFile ? std::string(64 << 20, ' ') + Emlx(message) : Emlx(message));
        records.push_back(uitest::RecordOf(message));
    }

    std::weak_ptr<Window> mainSeen, sheetSeen;
    bool dropped = false, answered = false, underWay = false;
    QElapsedTimer sinceQuit;
    const bool ended = RunLoop([&] {
        std::shared_ptr<class Window1> main = Window1();
        mainSeen = main;
        dropped = uitest::DropFiles(main->ControlAs<Listbox>("lstFiles"), paths);
        {
            uitest::Answers answers;
            answers.SaveAs((dir / "Out.mbox").string());
            QTest::mouseClick(main->ControlAs<PushButton>("btnSave").Widget(), Qt::LeftButton);
            answered = answers.AllAnswered() && answers.unexpected.empty();
        }
        for (const auto& w : _OpenWindows())
            if (std::dynamic_pointer_cast<winProgress>(w)) sheetSeen = w;
        auto sheet = sheetSeen.lock();
        if (!sheet) return;  // the guard ends the loop, and the test fails
        // Quit as soon as the sheet shows the run under way (its first report is for
        // the 30th file), so records have been written when the stop comes.
        const StaticText& status = sheet->ControlAs<StaticText>("StaticText2");
        QElapsedTimer waited;
        waited.start();
        while (!(underWay = status.Text().rfind("Processing file ", 0) == 0) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sinceQuit.start();
        GetParam().quit(*main, *sheet);
    });
    const qint64 loopEndedAfter = sinceQuit.isValid() ? sinceQuit.elapsed() : -1;

    ASSERT_TRUE(dropped);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(underWay);
    ASSERT_TRUE(ended) << "the loop did not end after Quit";
    EXPECT_TRUE(QuitRequested());
    EXPECT_GE(loopEndedAfter, 0);
    EXPECT_LT(loopEndedAfter, 10000) << "the loop ended only after the run";

    // The run was stopped, not finished, and its stream has been let go.
    const std::string mbox = ReadFile(dir / "Out.mbox" / "mbox");
    const int whole = uitest::WholeRecords(mbox, records);
    EXPECT_GE(whole, 29) << "the mbox is not a run of whole records";
    EXPECT_LT(whole, kFiles) << "the run went on to its end";
    EXPECT_EQ(CheckMboxInvariants(mbox), "");

    std::weak_ptr<FileType> text = FileTypes::pText, emlx = FileTypes::pEmlx;
    std::weak_ptr<MenuBar> bar = MenuBar1::_implicitInstance;
    finalize();
    EXPECT_TRUE(text.expired());
    EXPECT_TRUE(emlx.expired());
    EXPECT_FALSE(bar.expired()) << "the windows hold the bar until they close";
    EXPECT_EQ(RuntimeExit(), 0);
    EXPECT_TRUE(bar.expired());
    EXPECT_TRUE(sheetSeen.expired()) << "the stopped run let its sheet go";
    EXPECT_TRUE(mainSeen.expired()) << "the stopped run let the main window go";
    EXPECT_TRUE(_OpenWindows().empty());
    EXPECT_EQ(App(), nullptr);
    // Nothing was added to the file after shut-down.
    EXPECT_EQ(ReadFile(dir / "Out.mbox" / "mbox"), mbox);
}

INSTANTIATE_TEST_SUITE_P(QuitDuringConversion, QuitDuringConversion,
                         ::testing::Values(QuitWay{"ByTheFileMenu",
                                                   // The sheet is modal for the main window and blocks its
                                                   // menu bar to the mouse; the item is chosen as its menu
                                                   // chooses it.
                                                   [](Window& main, Window&) {
                                                       auto* quit = main.FrameWidget()->findChild<QAction*>(
                                                           "FileQuit");
                                                       ASSERT_NE(quit, nullptr);
                                                       quit->trigger();
                                                   }},
                                           QuitWay{"ByCtrlQOnTheSheet",
                                                   [](Window&, Window& sheet) {
                                                       QWidget* frame = sheet.FrameWidget();
                                                       frame->activateWindow();
                                                       (void)QTest::qWaitForWindowActive(frame);
                                                       QTest::keyClick(frame, Qt::Key_Q, Qt::ControlModifier);
                                                   }}),
                         [](const ::testing::TestParamInfo<QuitWay>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
