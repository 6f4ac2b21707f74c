#pragma once
// The whole program, started as main starts it and shut down after each test,
// with its event loop run under a guard.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>
#include <functional>

#include "app/Startup.h"
#include "platform/gui/Runtime.h"

namespace apptest {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's file dialog keeps its state in the user's settings; not the tester's.
        QStandardPaths::setTestModeEnabled(true);
        RuntimeInit();
        _RunFrameworkInitialization(&_Startup);
    }
    void TearDown() override {
        finalize();
        RuntimeExit();
    }

    // Runs the event loop with what; false when the loop had to be ended by force.
    // The guard is far beyond any run here (the longest converts 4000 files): it
    // only ends a loop that would not end.
    static bool RunLoop(const std::function<void()>& what) {
        QTimer::singleShot(0, what);
        bool forced = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            forced = true;
            QCoreApplication::exit(1);
        });
        guard.start(60000);
        _RuntimeRun();
        return !forced;
    }
};

}  // namespace apptest
