#include "platform/gui/MainThread.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/Thread.h"

namespace {

struct LoopState {
    std::atomic<bool> quitRequested{false};
    std::atomic<int> exitStatus{0};
    std::atomic<bool> looping{false};  // the event loop of _RuntimeRun runs
    bool reporting = false;            // main thread only
};

LoopState& loop() {
    static LoopState* s = new LoopState;  // used until the very end of the process
    return *s;
}

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// "NilObjectException", or the class and its message when they differ.
std::string describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        std::string cls = demangle(typeid(ex).name());
        std::string what = ex.what();
        if (what.empty() || what == cls) return cls;
        return cls + " (" + what + ")";
    } catch (...) {
        std::type_info* t = abi::__cxa_current_exception_type();
        return t ? demangle(t->name()) : std::string("unknown exception");
    }
}

// Work for the main thread is handed over in this queue, under a std::mutex, so
// that ThreadSanitizer sees every value a thread passes along. Qt's event queue,
// whose locks it cannot see, carries only a wake-up that nothing of ours reads.
void runNextHandedOver();

class MainThreadWaker : public QObject {
protected:
    void customEvent(QEvent*) override { runNextHandedOver(); }
};

struct Handover {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    MainThreadWaker* waker = nullptr;  // lives on the main thread, never deleted
    QCoreApplication* wakerApp = nullptr;
};

Handover& handover() {
    static Handover* h = new Handover;  // used until the very end of the process
    return *h;
}

// One wake-up runs one piece of work, the oldest.
void runNextHandedOver() {
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(handover().mutex);
        if (handover().work.empty()) return;
        fn = std::move(handover().work.front());
        handover().work.pop_front();
    }
    CallGuarded(fn);
}

QString alertText(const std::string& what) {
    return QStringLiteral("An exception of class %1 was not handled. The application must shut down.")
        .arg(QString::fromStdString(what));
}

}  // namespace

bool OnMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    if (OnMainThread()) {
        fn();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QObject* waker = nullptr;
    {
        Handover& h = handover();
        std::lock_guard<std::mutex> lock(h.mutex);
        h.work.push_back(std::move(fn));
        if (!h.waker || h.wakerApp != app) {
            h.waker = new MainThreadWaker;
            h.waker->moveToThread(app->thread());
            h.wakerApp = app;
        }
        waker = h.waker;
    }
    QCoreApplication::postEvent(waker, new QEvent(QEvent::User));
}

void RunOnMainThreadAfter(int milliseconds, std::function<void()> fn) {
    if (!fn) return;
    RunOnMainThread([milliseconds, fn = std::move(fn)]() mutable {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QTimer::singleShot(std::max(0, milliseconds), app, [fn = std::move(fn)] { CallGuarded(fn); });
    });
}

void CallGuarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        _UnhandledException(std::current_exception());
    }
}

void _UnhandledException(std::exception_ptr e) {
    const std::string what = describe(e);
    std::fprintf(stderr, "Ornitrel: unhandled exception %s; the application shuts down.\n", what.c_str());
    std::fflush(stderr);
    if (!OnMainThread()) {
        RunOnMainThread(
            [what] { QMessageBox::critical(nullptr, QStringLiteral("Ornitrel"), alertText(what)); });
        Quit(1);
        return;
    }
    // A second exception while the first is being reported only adds its line.
    if (!loop().reporting && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        loop().reporting = true;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ornitrel"), alertText(what), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("UnhandledExceptionAlert"));
        box.exec();
        loop().reporting = false;
    }
    Quit(1);
}

void _RuntimeRun() {
    if (!loop().quitRequested && QCoreApplication::instance()) {
        loop().looping = true;
        QCoreApplication::exec();
        loop().looping = false;
    }
    // A conversion still running stops at its next yield; its records stay whole.
    Thread::StopAllAndJoin();
}

void Quit(int exitStatus) {
    if (exitStatus != 0) loop().exitStatus = exitStatus;
    loop().quitRequested = true;
    // Only a running loop is told to end: Qt's exit outside of one would make
    // every later modal loop (an alert, say) return at once.
    RunOnMainThread([] {
        if (loop().looping) QCoreApplication::exit(loop().exitStatus);
    });
}

bool QuitRequested() { return loop().quitRequested; }

int _QuitStatus() { return loop().exitStatus; }

void _ResetQuit() {
    loop().quitRequested = false;
    loop().exitStatus = 0;
}
