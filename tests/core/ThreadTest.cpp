/*
 * Tests Thread, whose run handler, set before Run, runs on a new thread. That thread keeps the
 * shared object alive until the handler returns, so the destructor can run there. The static
 * JoinAll waits for every started thread, including threads started by other threads.
 * StopAllAndJoin ends looping handlers at their next YieldToScheduler and leaves no stop for
 * threads started later. An exception that escapes a handler goes to the handler set with
 * SetUnhandledExceptionHandler, except ThreadStopRequested.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/core/Thread.h"

namespace {

// Reports its destruction through pointers to the test's own variables, as the object is gone when
// they are read.
struct Watched : Thread {
    std::atomic<bool>* destroyed;
    std::thread::id* destroyedOn;
    Watched(std::atomic<bool>* d, std::thread::id* on) : destroyed(d), destroyedOn(on) {}
    ~Watched() override {
        *destroyedOn = std::this_thread::get_id();
        destroyed->store(true);
    }
};

TEST(Thread, RunKeepsObjectAliveUntilRunReturns) {
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    std::promise<void> go;
    // A shared future can be copied into the handler. Waiting on it keeps the thread running after
    // the test's pointer is gone.
    std::shared_future<void> goSignal = go.get_future().share();
    std::atomic<int> seenValue{0};
    {
        auto t = std::make_shared<Watched>(&destroyed, &destroyedOn);
        // A raw pointer is captured, not t, so the handler holds no ownership of its own.
        Watched* raw = t.get();
        t->SetRunHandler([raw, goSignal, &seenValue] {
            goSignal.wait();
            // The object is still there although the test has let it go.
            seenValue = raw->destroyed->load() ? -1 : 1;
        });
        t->Run();
    }
    // The test's shared_ptr ended with the block, so only the running thread keeps the object
    // alive.
    EXPECT_FALSE(destroyed.load());
    go.set_value();
    Thread::JoinAll();
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(seenValue.load(), 1);
    // The last reference was dropped on the worker thread, so the destructor ran there.
    EXPECT_NE(destroyedOn, std::this_thread::get_id());
}

TEST(Thread, StopAllAndJoinStopsAtTheNextYield) {
    std::atomic<bool> looping{false}, pastLoop{false}, destroyed{false};
    std::thread::id destroyedOn;
    {
        auto t = std::make_shared<Watched>(&destroyed, &destroyedOn);
        t->SetRunHandler([&] {
            for (;;) {
                looping = true;
                YieldToScheduler();
            }
            pastLoop = true;
        });
        t->Run();
    }
    while (!looping) std::this_thread::yield();
    Thread::StopAllAndJoin();
    // The loop never ends normally, so pastLoop staying false shows the stop ended the handler
    // without running the line after it.
    EXPECT_FALSE(pastLoop.load());
    EXPECT_TRUE(destroyed.load());

    // A stop is not left behind for the threads that come later.
    std::atomic<int> yields{0};
    // All 1000 yields finish only if the earlier stop was cleared.
    auto later = std::make_shared<Thread>();
    later->SetRunHandler([&] {
        for (int i = 0; i < 1000; ++i) {
            YieldToScheduler();
            ++yields;
        }
    });
    later->Run();
    Thread::JoinAll();
    EXPECT_EQ(yields.load(), 1000);
}

// Outside any Thread, a yield must not throw.
TEST(Thread, YieldOnTheMainThreadDoesNothing) { EXPECT_NO_THROW(YieldToScheduler()); }

TEST(Thread, EscapingExceptionReachesTheHandler) {
    std::mutex m;
    std::vector<std::string> reported;
    // Worker threads call this handler, so the vector is guarded.
    Thread::SetUnhandledExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            std::lock_guard<std::mutex> lock(m);
            reported.push_back(ex.what());
        }
    });
    auto failing = std::make_shared<Thread>();
    failing->SetRunHandler([] { throw std::runtime_error("boom"); });
    failing->Run();
    // A stop is not an error.
    auto stopping = std::make_shared<Thread>();
    stopping->SetRunHandler([] { throw ThreadStopRequested{}; });
    stopping->Run();
    Thread::JoinAll();
    // Clearing the handler keeps later tests from calling a lambda that captured this test's
    // locals.
    Thread::SetUnhandledExceptionHandler(nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "boom");
}

TEST(Thread, ManyThreadsEachRunOnce) {
    std::atomic<int> runs{0};
    std::vector<std::shared_ptr<Thread>> threads;
    for (int i = 0; i < 64; ++i) {
        auto t = std::make_shared<Thread>();
        t->SetRunHandler([&runs] { ++runs; });
        t->Run();
        // A second Run on the same object starts nothing, so the count is 64, not 128.
        t->Run();  // a thread runs once
        threads.push_back(t);
    }
    Thread::JoinAll();
    EXPECT_EQ(runs.load(), 64);
    // A thread may start threads of its own; JoinAll waits for those too.
    std::atomic<bool> innerRan{false};
    auto outer = std::make_shared<Thread>();
    outer->SetRunHandler([&innerRan] {
        auto inner = std::make_shared<Thread>();
        inner->SetRunHandler([&innerRan] {
            // The inner thread outlasts the outer one, so JoinAll must also wait for threads
            // started while it waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            innerRan = true;
        });
        inner->Run();
    });
    outer->Run();
    Thread::JoinAll();
    EXPECT_TRUE(innerRan.load());
}

}  // namespace
