#include "platform/core/Thread.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Started {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

// Every started thread, until it is joined. Never destroyed: a thread still
// registered at exit must not make a static destructor terminate the process.
struct Registry {
    std::mutex mutex;
    std::vector<Started> threads;
    std::function<void(std::exception_ptr)> unhandled;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

std::atomic<int> stopRequests{0};
thread_local bool onFrameworkThread = false;

void reportToStderr(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "Unhandled exception in thread: %s\n", ex.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception in thread\n");
    }
}

void handleUnhandled(std::exception_ptr e) {
    std::function<void(std::exception_ptr)> handler;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        handler = registry().unhandled;
    }
    try {
        if (handler)
            handler(e);
        else
            reportToStderr(e);
    } catch (...) {
        // Nothing may leave a thread's body.
    }
}

// Joins the threads taken out of the registry; the lock is not held, so a thread
// whose last owner runs a destructor that needs the registry cannot block this.
void joinAll(std::vector<Started>& taken) {
    for (auto& t : taken)
        if (t.thread.joinable()) t.thread.join();
}

}  // namespace

Thread::Thread() = default;
Thread::~Thread() = default;

void Thread::Run() {
    if (started_.exchange(true)) return;  // a thread runs once
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::vector<Started> done;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto& list = registry().threads;
        // Reap threads that have finished, so the registry does not grow.
        for (size_t i = 0; i < list.size();) {
            if (list[i].finished->load(std::memory_order_acquire)) {
                done.push_back(std::move(list[i]));
                list[i] = std::move(list.back());
                list.pop_back();
            } else {
                ++i;
            }
        }
        list.push_back(Started{std::thread([self = shared_from_this(), finished]() mutable {
                                   onFrameworkThread = true;
                                   try {
                                       if (self->runHandler_) self->runHandler_();
                                   } catch (const ThreadStopRequested&) {
                                   } catch (...) {
                                       handleUnhandled(std::current_exception());
                                   }
                                   // The run is over: let the object go here, on its thread.
                                   self.reset();
                                   finished->store(true, std::memory_order_release);
                               }),
                               finished});
    }
    joinAll(done);
}

void Thread::JoinAll() {
    const auto self = std::this_thread::get_id();
    for (;;) {
        std::vector<Started> taken;
        {
            std::lock_guard<std::mutex> lock(registry().mutex);
            auto& list = registry().threads;
            for (size_t i = 0; i < list.size();) {
                if (list[i].thread.get_id() != self) {
                    taken.push_back(std::move(list[i]));
                    list[i] = std::move(list.back());
                    list.pop_back();
                } else {
                    ++i;  // a framework thread cannot wait for itself
                }
            }
        }
        if (taken.empty()) return;
        joinAll(taken);
    }
}

void Thread::StopAllAndJoin() {
    stopRequests.fetch_add(1, std::memory_order_acq_rel);
    JoinAll();
    // Later threads (the next test, say) run normally again.
    stopRequests.fetch_sub(1, std::memory_order_acq_rel);
}

void Thread::SetUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().unhandled = std::move(handler);
}

void YieldToScheduler() {
    if (!onFrameworkThread) return;
    if (stopRequests.load(std::memory_order_acquire) > 0) throw ThreadStopRequested{};
}
