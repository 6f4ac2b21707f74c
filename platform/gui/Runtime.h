#pragma once
// The framework's runtime: coming up and going down. The event loop, Quit, the
// hand-over of work to the main thread and the report of an exception nobody
// handled are the main thread's (MainThread.h, included here for the callers of
// both).
#include <functional>
#include <memory>

#include "platform/gui/MainThread.h"

class Window;

// Brings the runtime up: makes the Qt application object unless one exists (the
// tests make their own) and tells the window layer what a closing window means
// for the program. The program's command line is not passed on: the program
// takes none.
void RuntimeInit();

// Initialises the framework's external classes. Ours are plain C++ classes, so
// there is nothing to do; the step is kept so that start-up reads in its order.
void _RuntimeInitExternalClasses();

// Runs the start-up routine once, inside the framework's initialisation.
void _RunFrameworkInitialization(const std::function<void()>& startup);

// Shuts the runtime down: stops and joins the threads, closes the windows still
// open, lets queued work run out, and gives the exit status (0 after Quit, not 0
// after an unhandled exception).
int RuntimeExit();

// Start-up names the program's main window: closing it quits the program, whatever
// other window is still open.
void _RuntimeSetMainWindow(const std::shared_ptr<Window>& window);

// Resets the runtime's quit state and exit status, so that one test program can
// run the event loop more than once.
void _RuntimeResetForTesting();
