// The runtime: work handed over from other threads, the report of an exception
// that escaped a handler, and quitting while a thread runs.
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "GuiTestSupport.h"
#include "platform/core/Thread.h"

using guitest::AddControl;
using guitest::TestWindow;

namespace {

class RuntimeTest : public ::testing::Test {
protected:
    // Several tests leave a quit request or a failure status behind, so the runtime is reset
    // before each one.
    void SetUp() override { _RuntimeResetForTesting(); }
    void TearDown() override { guitest::CleanUp(); }
};

TEST_F(RuntimeTest, ProgressFromAnotherThreadReachesTheBarInOrder) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) { AddControl<ProgressBar>(self, "bar", {{"Width", 180}}); };
    w->Constructor();
    auto* widget = static_cast<QProgressBar*>(w->ControlAs<ProgressBar>("bar").Widget());
    std::vector<int> seen;
    QObject::connect(widget, &QProgressBar::valueChanged, widget, [&](int v) { seen.push_back(v); });

    constexpr int kSteps = 500;
    // The worker calls SetMaximum and SetValue 500 times, and join makes sure every call has been
    // made before the main thread checks anything.
    std::thread([w] {
        ProgressBar& bar = w->ControlAs<ProgressBar>("bar");
        for (int i = 1; i <= kSteps; ++i) {
            bar.SetMaximum(kSteps);
            bar.SetValue(i);
        }
    }).join();
    EXPECT_TRUE(seen.empty());  // the other thread never touched the widget
    // WaitFor lets the queued updates run on the main thread, and the bar reads 500 only after the
    // last of them has run.
    ASSERT_TRUE(guitest::WaitFor([&] { return widget->value() == kSteps; }));
    std::vector<int> expected(kSteps);
    for (int i = 0; i < kSteps; ++i) expected[i] = i + 1;
    // seen must be exactly 1 to 500, so each SetValue became its own update, in order, and none
    // was merged or dropped.
    EXPECT_EQ(seen, expected);
}

TEST_F(RuntimeTest, RunOnMainThreadRunsAtOnceOnTheMainThreadAndQueuedFromOthers) {
    std::vector<int> order;
    // On the main thread the work runs before RunOnMainThread returns, so order already holds 1 on
    // the next line.
    RunOnMainThread([&] { order.push_back(1); });
    EXPECT_EQ(order, std::vector<int>{1});
    std::thread([&] {
        // i is captured by value because each lambda runs later on the main thread, after the loop
        // has moved on.
        for (int i = 2; i <= 50; ++i) RunOnMainThread([&order, i] { order.push_back(i); });
    }).join();
    // After the join the 49 calls are only queued, since the main thread has not yet processed
    // events.
    EXPECT_EQ(order.size(), 1u);
    ASSERT_TRUE(guitest::WaitFor([&] { return order.size() == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i + 1);
}

// Answers the alert that is open, keeping its text.
QString answerAlert() {
    QString text;
    // Polls until a QMessageBox is the active modal widget, then copies its text and accepts it so
    // its dialog returns; if none appears, the text stays empty.
    guitest::WaitFor([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
            return true;
        }
        return false;
    });
    return text;
}

TEST_F(RuntimeTest, AnExceptionEscapingAHandlerIsReportedAndEndsTheEventLoop) {
    auto w = std::make_shared<TestWindow>();
    int afterwards = 0;
    w->makeControls = [&](TestWindow& self) {
        AddControl<PushButton>(self, "btn", {{"Caption", "Go"}})
            ._InstallInstanceEventHandler("Action",
                                          std::function<void()>([] { throw NilObjectException(); }));
    };
    w->Constructor();
    QString alert;
    // The outer timer fires once the loop starts, and the inner one is armed before the click so
    // it can find and accept the alert that the throw brings up.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { alert = answerAlert(); });
        static_cast<QPushButton*>(w->ControlAs<PushButton>("btn").Widget())->click();
        ++afterwards;  // the click returned normally: Qt never saw the exception
    });
    // Should the loop not end, this ends the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    // After ten seconds the guard ends the loop with status 99; guard.isActive() below tells
    // whether the loop ended on its own first.
    guard.start(10000);

    // The report is expected on stderr as well as in the alert, so stderr is captured for the
    // whole run.
    testing::internal::CaptureStderr();
    _RuntimeRun();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(guard.isActive()) << "the event loop did not end";
    EXPECT_EQ(afterwards, 1);
    EXPECT_TRUE(alert.contains("NilObjectException")) << alert.toStdString();
    EXPECT_NE(err.find("NilObjectException"), std::string::npos) << err;
    EXPECT_TRUE(QuitRequested());
    EXPECT_NE(RuntimeExit(), 0);  // shut down as after Quit, with a failure status
    EXPECT_TRUE(_OpenWindows().empty());
}

TEST_F(RuntimeTest, QueuedWorkThatThrowsIsReportedToo) {
    // The worker only queues the work; the throw happens later, when it runs on the main thread.
    std::thread([] { RunOnMainThread([] { throw std::runtime_error("lost file"); }); }).join();
    QString alert;
    QTimer::singleShot(0, [&] { alert = answerAlert(); });
    testing::internal::CaptureStderr();
    // WaitFor drives events until the queued work has run, been reported and requested a quit.
    guitest::WaitFor([] { return QuitRequested(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(alert.contains("lost file")) << alert.toStdString();
    // stderr names the exception type, while the alert shows its message.
    EXPECT_NE(err.find("runtime_error"), std::string::npos) << err;
}

// A thread that works until it is asked to stop, as a conversion does.
class BusyThread : public Thread {
public:
    // Atomic because the run handler sets these flags while the main thread reads them.
    std::atomic<bool> started{false}, unwound{false};
    BusyThread() {
        SetRunHandler([this] {
            // The loop below has no exit, so Mark's destructor sets unwound only if control leaves
            // the handler by unwinding out of a call inside it.
            struct Mark {
                std::atomic<bool>& flag;
                ~Mark() { flag = true; }
            } mark{unwound};
            started = true;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Per the test name, a quit takes effect at this yield.
                YieldToScheduler();
            }
        });
    }
};

TEST_F(RuntimeTest, QuitStopsARunningThreadAtItsYieldBeforeTheLoopReturns) {
    auto t = std::make_shared<BusyThread>();
    t->Run();
    QTimer::singleShot(0, [t] {
        while (!t->started) std::this_thread::yield();
        Quit();
    });
    _RuntimeRun();
    EXPECT_TRUE(t->unwound);
    // A count of 1 means only t still holds the object.
    EXPECT_EQ(t.use_count(), 1);  // the run is over and let go of its object
}

TEST_F(RuntimeTest, QuitBeforeTheLoopStartsMeansItNeverRuns) {
    // The quit comes before the loop starts, so the zero timer queued below must not fire inside
    // _RuntimeRun.
    Quit();
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    _RuntimeRun();
    EXPECT_FALSE(ran);
    // Gives the pending timer a chance to run now, while ran, which it captures by reference, is
    // still alive.
    QCoreApplication::processEvents();
}

}  // namespace
