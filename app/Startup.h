#pragma once
// Start-up and shut-down. main runs RuntimeInit, _Main, finalize and RuntimeExit,
// in this order, and returns RuntimeExit's result as the exit status.

// Runs the start-up routine inside the framework's initialisation, then the event
// loop; an exception that escapes either goes to the framework's report.
void _Main();

// The start-up routine: its six steps, each after the one before.
void _Startup();
void _InitPluginEntrypoints();
void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
void _MakeDefaultView();

// Releases the program's globals: the two file types, then the menu bar.
void finalize();
