#pragma once
// Threads of the framework. Run starts a real OS thread whose body is the handler
// of the "Run" event; the started thread keeps its object alive until the run
// returns. The yield is a stop point: when the application quits, every running
// thread stops at its next yield, unwinds and is joined.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class Thread : public std::enable_shared_from_this<Thread> {
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread and returns at once. The object must be owned by a
    // shared_ptr. A thread runs once.
    void Run();

    // Binds the handler of the "Run" event, the body of the thread.
    void SetRunHandler(std::function<void()> handler) { runHandler_ = std::move(handler); }

    // Asks every running thread to stop at its next yield and waits for all of them
    // (the application's shut-down).
    static void StopAllAndJoin();
    // Waits until every started thread has returned (tests and the headless driver).
    static void JoinAll();
    // An exception that escapes a run goes here (on the thread that ran it); by
    // default it is written to standard error.
    static void SetUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler);

private:
    std::function<void()> runHandler_;
    std::atomic<bool> started_{false};
};

// Thrown by the yield on a thread that has been asked to stop; Run catches it.
struct ThreadStopRequested {};

// The cooperative yield (the framework's RuntimeBackgroundTask): on the main
// thread it does nothing; on a framework thread it is the point where a stop
// request is honoured.
void YieldToScheduler();
