#pragma once
// The main thread: the one that runs the event loop and owns every window and
// control. Other threads (a conversion) change windows and controls by handing
// the change over to it; the hand-over keeps their order. Every call from Qt into
// framework code runs guarded: an exception that escapes is reported and the
// program shuts down. Quit ends the loop from any thread.
//
// This unit knows no window, control or application object: the layers above
// call into it, never the other way round.
#include <exception>
#include <functional>
#include <utility>

// True on the thread that runs the event loop (and before a Qt application
// object exists).
bool OnMainThread();

// Runs fn on the main thread: at once when called there, otherwise queued, in
// the order of the calls. Queued work runs guarded (see CallGuarded).
void RunOnMainThread(std::function<void()> fn);
// Runs fn on the main thread once at least that many milliseconds have passed,
// guarded; never when the application has gone by then.
void RunOnMainThreadAfter(int milliseconds, std::function<void()> fn);

// The hand-over behind every change of a window or control: off the main thread
// queues f, keeping owner (an enable_shared_from_this object) alive until f has
// run, and gives true; on the main thread gives false and the caller goes on.
// Windows and controls wrap it as their member Marshal:
//     if (Marshal([this, v] { SetValue(v); })) return;
template <class Owner, class F>
bool MarshalToMainThread(Owner& owner, F&& f) {
    if (OnMainThread()) return false;
    RunOnMainThread([keep = owner.shared_from_this(), f = std::forward<F>(f)]() mutable { f(); });
    return true;
}

// Runs fn; an exception that escapes it goes to _UnhandledException. Every place
// where Qt calls into framework code goes through here: Qt's event dispatch must
// never see an exception.
void CallGuarded(const std::function<void()>& fn);

// The report of an exception that no handler caught: a critical alert naming the
// exception and a line on standard error; then the program shuts down as after
// Quit, with a non-zero exit status.
void _UnhandledException(std::exception_ptr e);

// The event loop. Returns when the application quits (at once when Quit came
// before it started). Stops and joins every running thread before it returns.
void _RuntimeRun();

// Ends the event loop; the program then shuts down.
void Quit(int exitStatus = 0);
bool QuitRequested();
// The exit status Quit left: 0, or not 0 after an unhandled exception.
int _QuitStatus();
// Forgets an earlier Quit and its status (start-up; tests that run the loop again).
void _ResetQuit();
