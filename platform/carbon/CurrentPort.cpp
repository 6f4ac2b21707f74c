// The current drawing port of each thread, and the forgetting of a port that
// goes away. A thread holds the picture it draws into: a port forgotten on
// another thread is safe between drawing calls, not during one, as with any
// object shared between threads.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/carbon/Carbon.h"

namespace carbon {

// A thread's current port, and its open scopes with the ports they put back.
// Another thread comes here only to forget a port that goes away.
struct ThreadPort {
    std::atomic<Port*> current{nullptr};
    PortScope* innermost = nullptr;  // under the registry's mutex
    ThreadPort();
    ~ThreadPort();
};

namespace {

struct PortRegistry {
    std::mutex mutex;
    std::vector<ThreadPort*> threads;
};

// Never destroyed: a picture held by a static object may go after every other one.
PortRegistry& Registry() {
    static auto* registry = new PortRegistry;
    return *registry;
}

thread_local bool threadPortGone = false;  // no destructor: readable to the thread's end

}  // namespace

ThreadPort::ThreadPort() {
    std::lock_guard lock(Registry().mutex);
    Registry().threads.push_back(this);
}

ThreadPort::~ThreadPort() {
    std::lock_guard lock(Registry().mutex);
    auto& threads = Registry().threads;
    threads.erase(std::find(threads.begin(), threads.end(), this));
    threadPortGone = true;
}

namespace {

// This thread's; null while the thread ends, once it has gone.
ThreadPort* ThisThread() {
    if (threadPortGone) return nullptr;
    thread_local ThreadPort port;
    return &port;
}

}  // namespace

void SetCurrentPort(Port* port) {
    if (ThreadPort* thread = ThisThread()) thread->current.store(port, std::memory_order_relaxed);
}

Port* CurrentPort() {
    ThreadPort* thread = ThisThread();
    return thread ? thread->current.load(std::memory_order_relaxed) : nullptr;
}

void ForgetPort(Port* port) {
    if (!port) return;
    std::lock_guard lock(Registry().mutex);
    for (ThreadPort* thread : Registry().threads) {
        Port* expected = port;
        thread->current.compare_exchange_strong(expected, nullptr, std::memory_order_relaxed);
        for (PortScope* scope = thread->innermost; scope; scope = scope->outer_)
            if (scope->previous_ == port) scope->previous_ = nullptr;
    }
}

PortScope::PortScope(Port& port) : thread_(ThisThread()) {
    if (!thread_) return;
    std::lock_guard lock(Registry().mutex);
    previous_ = thread_->current.load(std::memory_order_relaxed);
    outer_ = thread_->innermost;
    thread_->innermost = this;
    thread_->current.store(&port, std::memory_order_relaxed);
}

PortScope::~PortScope() {
    if (!thread_) return;
    std::lock_guard lock(Registry().mutex);
    thread_->innermost = outer_;
    thread_->current.store(previous_, std::memory_order_relaxed);
}

}  // namespace carbon
