#pragma once
// A small window for the framework tests: its design and its controls are given
// by the test, and it records its construction events.
#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/QtAccess.h"
#include "platform/gui/Runtime.h"
#include "platform/gui/Window.h"

namespace guitest {

class TestWindow : public Window {
public:
    PropertyList design = {{"Width", 200}, {"Height", 100}, {"Title", "Test"}, {"Resizeable", false}};
    std::function<void(TestWindow&)> makeControls;
    std::vector<std::string> events;

protected:
    void Layout() override {
        events.push_back("Layout");
        _SetProperties(design);
    }
    void CreateControls() override {
        events.push_back("CreateControls");
        if (makeControls) makeControls(*this);
    }
};

// A control of class T added under name, with its properties.
template <class T>
T& AddControl(Window& w, const char* name, const PropertyList& props = {}) {
    auto c = std::make_shared<T>();
    w._AddControl(name, c);
    T& t = w.ControlAs<T>(name);
    t._SetProperties(props);
    return t;
}

// Runs the event loop until done() or the time is up; true when done.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }

// Closes every window a test left open and clears the runtime's quit state.
inline void CleanUp() {
    _CloseAllWindows();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _RuntimeResetForTesting();
}

}  // namespace guitest
