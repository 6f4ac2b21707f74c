#include "platform/gui/Runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>
#include <QEvent>
#include <atomic>
#include <cstdio>
#include <cxxabi.h>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/Thread.h"
#include "platform/gui/Application.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

namespace {

// Qt must never unwind an exception through its own frames: whatever a Qt event
// handler lets escape ends here.
class FrameworkApplication : public QApplication {
public:
    FrameworkApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            _UnhandledException(std::current_exception());
            return true;
        }
    }
};

struct State {
    std::atomic<bool> quitRequested{false};
    std::atomic<int> exitStatus{0};
    std::atomic<bool> looping{false};  // the event loop of _RuntimeRun runs
    bool reporting = false;
    std::unique_ptr<QApplication> ownedApp;
    std::weak_ptr<Window> mainWindow;  // main thread only
};

State& state() {
    static State* s = new State;  // used until the very end of the process
    return *s;
}

// The program is started without a command line of its own; Qt gets only a
// program name, so nothing on the command line changes what the program does.
int qtArgc = 1;
char qtProgramName[] = "Ornitrel";
char* qtArgv[] = {qtProgramName, nullptr};

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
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

}  // namespace

void RuntimeInit() {
    state().quitRequested = false;
    state().exitStatus = 0;
    state().mainWindow.reset();
    if (!QCoreApplication::instance()) {
        state().ownedApp = std::make_unique<FrameworkApplication>(qtArgc, qtArgv);
        // The designs are drawn in fixed pixel sizes; a compact style keeps their
        // texts inside their controls on every desktop.
        if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    }
    // Closing the last window quits through Quit, which also stops the threads.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
}

void _RuntimeInitExternalClasses() {}

void _RunFrameworkInitialization(const std::function<void()>& startup) {
    if (startup) startup();
}

void _RuntimeRun() {
    if (!state().quitRequested && QCoreApplication::instance()) {
        state().looping = true;
        QCoreApplication::exec();
        state().looping = false;
    }
    // A conversion still running stops at its next yield; its records stay whole.
    Thread::StopAllAndJoin();
}

int RuntimeExit() {
    Thread::StopAllAndJoin();
    _CloseAllWindows();
    _RuntimeReleaseAppObject();
    if (QCoreApplication::instance()) {
        // Work queued by threads now stopped runs out against closed windows,
        // which it can no longer change; then the closed windows' widgets go.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state().ownedApp.reset();
    return state().exitStatus;
}

void Quit(int exitStatus) {
    if (exitStatus != 0) state().exitStatus = exitStatus;
    state().quitRequested = true;
    // Only a running loop is told to end: Qt's exit outside of one would make
    // every later modal loop (an alert, say) return at once.
    RunOnMainThread([] {
        if (state().looping) QCoreApplication::exit(state().exitStatus);
    });
}

bool QuitRequested() { return state().quitRequested; }

void _RuntimeSetMainWindow(const std::shared_ptr<Window>& window) { state().mainWindow = window; }

void _RuntimeWindowClosed(const Window& window, bool noneShown) {
    // Without the main window nothing of the program is left to use (the About
    // window has no menu bar); with no window on screen the user could not reach
    // Quit any more.
    const auto mainWindow = state().mainWindow.lock();
    if (noneShown || mainWindow.get() == &window) Quit();
}

void _UnhandledException(std::exception_ptr e) {
    const std::string what = describe(e);
    std::fprintf(stderr, "Ornitrel: unhandled exception %s; the application shuts down.\n", what.c_str());
    std::fflush(stderr);
    if (!OnMainThread()) {
        RunOnMainThread([what] {
            QMessageBox::critical(nullptr, QStringLiteral("Ornitrel"),
                                  QStringLiteral("An exception of class %1 was not handled. The application must shut down.")
                                      .arg(QString::fromStdString(what)));
        });
        Quit(1);
        return;
    }
    // A second exception while the first is being reported only adds its line.
    if (!state().reporting && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state().reporting = true;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ornitrel"),
                        QStringLiteral("An exception of class %1 was not handled. The application must shut down.")
                            .arg(QString::fromStdString(what)),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("UnhandledExceptionAlert"));
        box.exec();
        state().reporting = false;
    }
    Quit(1);
}

void CallGuarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        _UnhandledException(std::current_exception());
    }
}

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

void _RuntimeResetForTesting() {
    state().quitRequested = false;
    state().exitStatus = 0;
}
