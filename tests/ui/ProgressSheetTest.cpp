// The progress sheet: its design, the three calls of the conversion, Cancel, and
// a real conversion run under it that the user cancels.
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "engine/ConvertThread.h"
#include "gui/GuiTestSupport.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "ui/Window1.h"
#include "ui/winProgress.h"

namespace {

class ProgressSheetTest : public ::testing::Test {
protected:
    void SetUp() override { _RuntimeResetForTesting(); }
    void TearDown() override {
        // Threads started by a test are joined before the GUI is cleaned up, so no conversion
        // thread is still running at that point.
        Thread::JoinAll();
        guitest::CleanUp();
    }

    std::shared_ptr<winProgress> NewSheet() {
        auto s = std::make_shared<winProgress>();
        // The sheet is first made by make_shared, and Constructor then builds the design that the
        // tests read.
        s->Constructor();
        return s;
    }
    // Each helper casts the control's widget to the Qt class that stands behind it, so geometry
    // and text can be read directly.
    static QLabel* Label(winProgress& s, const char* name) {
        return static_cast<QLabel*>(s.ControlAs<StaticText>(name).Widget());
    }
    static QProgressBar* Bar(winProgress& s) {
        return static_cast<QProgressBar*>(s.ControlAs<ProgressBar>("ProgressBar1").Widget());
    }
    static QPushButton* CancelButton(winProgress& s) {
        return static_cast<QPushButton*>(s.ControlAs<PushButton>("PushButton1").Widget());
    }
};

TEST_F(ProgressSheetTest, ANewSheetShowsItsDesign) {
    auto s = NewSheet();
    EXPECT_EQ(s->Title(), "Progress");
    EXPECT_EQ(s->Frame(), Window::kSheetFrame);
    EXPECT_EQ(s->Placement(), 2);
    EXPECT_EQ(s->Width(), 300);
    EXPECT_EQ(s->Height(), 130);
    EXPECT_FALSE(s->CloseButton());
    EXPECT_FALSE(s->Resizeable());
    EXPECT_FALSE(s->MaximizeButton());
    EXPECT_TRUE(s->MinimizeButton());
    EXPECT_FALSE(s->FrameWidget()->isVisible());  // shown by ShowWithin only

    // The tab order follows the order of the controls, from 0 to 3.
    const char* order[] = {"StaticText1", "ProgressBar1", "StaticText2", "PushButton1"};
    ASSERT_EQ(s->ControlCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->Control(i)->Name(), order[i]);
        EXPECT_EQ(s->Control(i)->TabIndex(), i);
    }
    EXPECT_EQ(Label(*s, "StaticText1")->geometry(), QRect(20, 14, 260, 20));
    EXPECT_EQ(Label(*s, "StaticText1")->text(), "Converting emlx Files...");
    EXPECT_EQ(Label(*s, "StaticText1")->font().pixelSize(), 13);
    EXPECT_TRUE(Label(*s, "StaticText1")->font().bold());
    EXPECT_EQ(Label(*s, "StaticText2")->geometry(), QRect(20, 36, 260, 18));
    EXPECT_EQ(Label(*s, "StaticText2")->text(), "Starting conversion");
    EXPECT_EQ(Label(*s, "StaticText2")->font().pixelSize(), 11);
    EXPECT_FALSE(Label(*s, "StaticText2")->font().bold());
    EXPECT_EQ(Bar(*s)->geometry(), QRect(20, 61, 260, 20));
    EXPECT_EQ(s->ControlAs<ProgressBar>("ProgressBar1").Value(), 0);
    EXPECT_EQ(s->ControlAs<ProgressBar>("ProgressBar1").Maximum(), 100);
    EXPECT_EQ(CancelButton(*s)->geometry(), QRect(211, 90, 69, 20));
    EXPECT_EQ(CancelButton(*s)->text(), "Cancel");
    EXPECT_EQ(CancelButton(*s)->font().pixelSize(), 13);
    EXPECT_TRUE(s->ControlAs<PushButton>("PushButton1").Cancel());
    EXPECT_FALSE(s->ControlAs<PushButton>("PushButton1").Default());
    EXPECT_FALSE(s->Canceled());
}

TEST_F(ProgressSheetTest, TheConversionsCallsSetTheStatusLineAndTheBar) {
    auto s = NewSheet();
    // ChangeText sets only the status line, StaticText2; the heading keeps its design text.
    s->ChangeText("Processing file 44 of 45: x.emlx");
    EXPECT_EQ(Label(*s, "StaticText2")->text(), "Processing file 44 of 45: x.emlx");
    EXPECT_EQ(Label(*s, "StaticText1")->text(), "Converting emlx Files...");
    // ChangeProgress(44, 45) sets the maximum to 45 and the value to 44, both on the control and
    // on its QProgressBar.
    s->ChangeProgress(44, 45);
    EXPECT_EQ(s->ControlAs<ProgressBar>("ProgressBar1").Maximum(), 45);
    EXPECT_EQ(s->ControlAs<ProgressBar>("ProgressBar1").Value(), 44);
    EXPECT_EQ(Bar(*s)->maximum(), 45);
    EXPECT_EQ(Bar(*s)->value(), 44);
    EXPECT_FALSE(s->Canceled());
}

TEST_F(ProgressSheetTest, CancelOnlyRaisesTheFlag) {
    auto main = Window1();
    auto s = NewSheet();
    s->ShowWithin(main, -1);
    s->Refresh(true);
    ASSERT_TRUE(s->FrameWidget()->isVisible());
    EXPECT_EQ(s->FrameWidget()->parentWidget(), main->FrameWidget());

    // Cancel only sets the flag: the sheet stays open and the button enabled, the status text is
    // unchanged, and a second click leaves the flag set.
    QTest::mouseClick(CancelButton(*s), Qt::LeftButton);
    EXPECT_TRUE(s->Canceled());
    EXPECT_FALSE(s->IsClosed());
    EXPECT_TRUE(s->FrameWidget()->isVisible());
    EXPECT_TRUE(CancelButton(*s)->isEnabled());
    EXPECT_EQ(Label(*s, "StaticText2")->text(), "Starting conversion");
    QTest::mouseClick(CancelButton(*s), Qt::LeftButton);
    EXPECT_TRUE(s->Canceled());

    // Closing is the conversion's: the close box does nothing.
    s->FrameWidget()->windowHandle()->close();
    EXPECT_FALSE(s->IsClosed());
    EXPECT_TRUE(s->FrameWidget()->isVisible());
    s->Close();
    EXPECT_TRUE(s->IsClosed());
    EXPECT_TRUE(s->Canceled());
    EXPECT_FALSE(main->IsClosed());
}

TEST_F(ProgressSheetTest, CallsFromTheConversionThreadArriveInOrder) {
    auto main = Window1();
    auto s = NewSheet();
    s->ShowWithin(main, -1);
    std::shared_ptr<ConversionProgress> p = s;
    // The thread is joined before any check, so all 45 reports and the Close call have been made
    // by then, but not yet applied.
    std::thread([p] {
        for (int n = 1; n <= 45; ++n) {
            p->ChangeText("Processing file " + Str(n) + " of 45");
            p->ChangeProgress(n, 45);
            if (p->Canceled()) break;
        }
        p->ChangeText("last");
        p->Close();
    }).join();
    // Calls from another thread are queued for the main thread, so the sheet is still open right
    // after the join.
    EXPECT_FALSE(s->IsClosed());  // queued for the main thread
    ASSERT_TRUE(guitest::WaitFor([&] { return s->IsClosed(); }));
    // "last" and value 45 show that the queued calls ran in the order they were made, with Close
    // after the final report.
    EXPECT_EQ(s->ControlAs<StaticText>("StaticText2").Text(), "last");
    EXPECT_EQ(s->ControlAs<ProgressBar>("ProgressBar1").Value(), 45);
    EXPECT_FALSE(main->IsClosed());
}

// A report from the thread still queued must not undo a later one made on the
// main thread, for the status line nor for the bar.
TEST_F(ProgressSheetTest, AQueuedReportDoesNotOverwriteALaterOne) {
    auto s = NewSheet();
    std::shared_ptr<ConversionProgress> p = s;
    std::thread([p] {
        p->ChangeText("from the thread");
        p->ChangeProgress(1, 45);
    }).join();
    // These calls on the main thread are applied at once, after the thread's reports were queued
    // but before they are delivered.
    s->ChangeText("on the main thread");
    s->ChangeProgress(2, 50);
    // Delivering the queued reports now must leave the later main-thread text and bar in place.
    QCoreApplication::processEvents();
    EXPECT_EQ(Label(*s, "StaticText2")->text(), "on the main thread");
    EXPECT_EQ(Bar(*s)->maximum(), 50);
    EXPECT_EQ(Bar(*s)->value(), 2);

    // A text alone leaves the bar as it is.
    std::thread([p] { p->ChangeText("text only"); }).join();
    ASSERT_TRUE(guitest::WaitFor([&] { return Label(*s, "StaticText2")->text() == "text only"; }));
    EXPECT_EQ(Bar(*s)->value(), 2);
    EXPECT_EQ(Bar(*s)->maximum(), 50);
}

// A thread reporting as fast as it can is shown about once a frame, not once a
// report, and the sheet still ends on its last report.
TEST_F(ProgressSheetTest, AFloodOfReportsIsShownOnceAFrameAtMost) {
    auto s = NewSheet();
    int shown = 0;
    // Each valueChanged signal is counted as one time the bar was shown.
    QObject::connect(Bar(*s), &QProgressBar::valueChanged, [&shown] { ++shown; });
    std::shared_ptr<ConversionProgress> p = s;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> done{false};
    std::thread worker([p, &done] {
        // The worker sends 20000 reports and sleeps 1 ms after every 500, so the run spans at
        // least 40 ms.
        for (int n = 1; n <= 20000; ++n) {
            p->ChangeText("Processing file " + Str(n));
            p->ChangeProgress(n, 20000);
            if (n % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    // The main thread as busy showing as it can be: every hand-over is taken at once.
    const auto deadline = start + std::chrono::seconds(60);
    // Events are handed over as soon as they come, until the worker is done and the bar shows
    // 20000, or until 60 seconds have passed.
    while (!(done && Bar(*s)->value() == 20000) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    worker.join();
    ASSERT_EQ(Bar(*s)->value(), 20000);
    // Elapsed milliseconds divided by 16 give the number of frames at about 60 per second; 800 ms
    // gives 50 frames, so at most 52 showings.
    const auto frames =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        16;
    EXPECT_LE(shown, frames + 2);
    // The last text report wins, even when showings are merged.
    EXPECT_EQ(Label(*s, "StaticText2")->text(), "Processing file 20000");
}

// Holds the conversion at its first report until the user has pressed Cancel, so
// that the press comes in the middle of the run however fast the machine is.
class HoldAtFirstReport : public ConversionProgress {
public:
    explicit HoldAtFirstReport(std::shared_ptr<winProgress> s) : sheet(std::move(s)) {}
    void ChangeText(const String& text) override {
        sheet->ChangeText(text);
        // Only the first report waits, since the post-increment reads 0 just once; the text is set
        // before the wait, so the test can see it and press Cancel, and the wait gives up after 20
        // seconds.
        if (reports++ == 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!sheet->Canceled() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void ChangeProgress(int32_t value, int32_t maximum) override { sheet->ChangeProgress(value, maximum); }
    bool Canceled() override { return sheet->Canceled(); }
    void Close() override { sheet->Close(); }

    std::shared_ptr<winProgress> sheet;
    std::atomic<int> reports{0};
};

// Counts the owner's calls; the counters are atomic because the conversion thread calls them.
class CountingOwner : public ConversionOwner {
public:
    void Done() override { ++done; }
    void WriteFailed() override { ++failed; }
    std::atomic<int> done{0}, failed{0};
};

TEST_F(ProgressSheetTest, CancelDuringARealConversionKeepsWholeRecordsAndClosesTheSheet) {
    testsupport::TempDir dir;
    constexpr int kFiles = 300;  // a report every 15th file
    auto files = std::make_shared<std::vector<FolderItemPtr>>();
    for (int i = 1; i <= kFiles; ++i) {
        // Names run "m001" to "m300", and each message's sender address starts with "s" followed
        // by the same three digits.
        const std::string n = Format(i, "000");
        const auto path = dir / ("m" + n + ".emlx");
        // The body line "From the body of …" begins with "From ", which the mbox writer must
        // escape, as the check on ">From" below shows.
        testsupport::WriteFile(path, testsupport::Emlx("From: Sender <s" + n +
                                                       "@example.org>\n"
                                                       "Date: Tue, 3 Jan 2006 10:00:00 +0000\n"
                                                       "Subject: message " +
                                                       n +
                                                       "\n\n"
                                                       "From the body of " +
                                                       n + "\nlast line"));
        files->push_back(FolderItem::FromPath(path));
    }
    auto main = Window1();
    auto sheet = NewSheet();
    sheet->ShowWithin(main, -1);
    sheet->Refresh(true);
    auto progress = std::make_shared<HoldAtFirstReport>(sheet);
    auto owner = std::make_shared<CountingOwner>();
    const auto mboxPath = dir / "mbox";
    {
        // The block drops the test's only handle on the thread once Run has started it;
        // Thread::JoinAll later waits for it.
        auto thread = std::make_shared<ConvertThread>();
        thread->Constructor(files, std::make_shared<std::vector<FolderItemPtr>>(), progress,
                            TextOutputStream::Create(mboxPath.string()), owner);
        thread->Run();
    }
    QLabel* status = Label(*sheet, "StaticText2");
    // The conversion is held inside the first report, the one for file 15, when Cancel is pressed.
    ASSERT_TRUE(guitest::WaitFor([&] { return status->text().startsWith("Processing file 15 of 300"); }));
    // The click sets the flag that releases the hold, and the conversion stops after the file in
    // hand.
    QTest::mouseClick(CancelButton(*sheet), Qt::LeftButton);
    ASSERT_TRUE(guitest::WaitFor([&] { return sheet->IsClosed(); }));
    Thread::JoinAll();  // the thread object, and with it the mbox file, is let go

    // A cancelled run calls neither Done nor WriteFailed.
    EXPECT_EQ(owner->done, 0);
    EXPECT_EQ(owner->failed, 0);
    EXPECT_FALSE(main->IsClosed());
    // The file in hand when Cancel came is written whole; nothing after it.
    const std::string mbox = testsupport::ReadFile(mboxPath);
    int records = 0;
    // Counts "From s" only at the start of the file or of a line: envelope lines, one per record
    // written.
    for (size_t at = 0; (at = mbox.find("From s", at)) != std::string::npos; ++at)
        if (at == 0 || mbox[at - 1] == '\n') ++records;
    // Files 1 to 15 were written, so file 16 appears nowhere.
    EXPECT_EQ(records, 15);
    EXPECT_NE(mbox.find("Subject: message 015\n"), std::string::npos);
    EXPECT_EQ(mbox.find("message 016"), std::string::npos);
    // The body's "From " line is escaped as ">From", and record 15 ends with its last line and a
    // blank line.
    EXPECT_NE(mbox.find("\n>From the body of 015\nlast line\n\n"), std::string::npos);
    ASSERT_GE(mbox.size(), 2u);
    // The file ends with a blank line, so its last record is complete.
    EXPECT_EQ(mbox.substr(mbox.size() - 2), "\n\n");
}

}  // namespace
