#pragma once
// The framework's runtime: coming up and going down, the event loop, Quit, the
// report of an exception nobody handled, and the hand-over of work to the main
// thread.
#include <exception>
#include <functional>
#include <memory>

class Window;

// Brings the runtime up: makes the Qt application object unless one exists (the
// tests make their own). The program's command line is not passed on: the
// program takes none.
void RuntimeInit();

// Initialises the framework's external classes. Ours are plain C++ classes, so
// there is nothing to do; the step is kept so that start-up reads in its order.
void _RuntimeInitExternalClasses();

// Runs the start-up routine once, inside the framework's initialisation.
void _RunFrameworkInitialization(const std::function<void()>& startup);

// The event loop. Returns when the application quits (at once when Quit came
// before it started). Stops and joins every running thread before it returns.
void _RuntimeRun();

// Shuts the runtime down: stops and joins the threads, closes the windows still
// open, lets queued work run out, and gives the exit status (0 after Quit, not 0
// after an unhandled exception).
int RuntimeExit();

// Ends the event loop; the program then shuts down.
void Quit(int exitStatus = 0);
bool QuitRequested();

// Start-up names the program's main window: closing it quits the program, whatever
// other window is still open.
void _RuntimeSetMainWindow(const std::shared_ptr<Window>& window);

// A window that was on screen tells the runtime it has closed; noneShown when no
// window of the program is left on screen.
void _RuntimeWindowClosed(const Window& window, bool noneShown);

// The report of an exception that no handler caught: a critical alert naming the
// exception and a line on standard error; then the program shuts down as after
// Quit, with a non-zero exit status.
void _UnhandledException(std::exception_ptr e);

// Runs fn; an exception that escapes it goes to _UnhandledException. Every place
// where Qt calls into framework code goes through here: Qt's event dispatch must
// never see an exception.
void CallGuarded(const std::function<void()>& fn);

// True on the thread that runs the event loop.
bool OnMainThread();

// Runs fn on the main thread: at once when called there, otherwise queued, in
// the order of the calls. This is how changes made by a conversion thread reach
// windows and controls.
void RunOnMainThread(std::function<void()> fn);

// Resets the runtime's quit state and exit status, so that one test program can
// run the event loop more than once.
void _RuntimeResetForTesting();
