#include "platform/gui/Runtime.h"

#include <QApplication>
#include <QEvent>
#include <QStyleFactory>
#include <exception>
#include <memory>

#include "platform/core/Thread.h"
#include "platform/gui/Application.h"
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

// Without the main window nothing of the program is left to use (the About
// window has no menu bar); with no window on screen the user could not reach
// Quit any more.
void windowClosed(const Window& window, bool noneShown) {
    const auto mainWindow = state().mainWindow.lock();
    if (noneShown || mainWindow.get() == &window) Quit();
}

}  // namespace

void RuntimeInit() {
    _ResetQuit();
    state().mainWindow.reset();
    _SetWindowClosedHook(&windowClosed);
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
    return _QuitStatus();
}

void _RuntimeSetMainWindow(const std::shared_ptr<Window>& window) { state().mainWindow = window; }

void _RuntimeResetForTesting() { _ResetQuit(); }
