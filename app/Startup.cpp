#include "app/Startup.h"

#include <exception>
#include <memory>

#include "app/App.h"
#include "app/FileTypes.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Runtime.h"
#include "ui/MenuBar1.h"
#include "ui/Window1.h"

void _Main() {
    try {
        _RunFrameworkInitialization(&_Startup);
        _RuntimeRun();
    } catch (...) {
        _UnhandledException(std::current_exception());
    }
}

void _Startup() {
    _RuntimeInitExternalClasses();
    _InitPluginEntrypoints();
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    _MakeDefaultView();
}

// Our regular expressions are part of the framework layer itself: there are no
// plug-in entry points to look up.
void _InitPluginEntrypoints() {}

void _InitFileTypes() { FileTypes::_Initialize(); }

void _NewAppInstance() {
    auto app = std::make_shared<class App>();
    Deref(app).SetMenuBar(MenuBar1());
    // Registered only once it has its menu bar.
    _RuntimeRegisterAppObject(app);
}

void _ApplicationAddMenuHandlers() {
    std::shared_ptr<class App> app = App();
    std::weak_ptr<class App> weak = app;  // the framework owns the object; the handler does not
    Deref(app)._AddMenuHandler("AppleAbout", [weak] { return Deref(weak.lock())._AppleAbout_Action(); });
}

void _MakeDefaultView() {
    // Its design makes it visible; the framework keeps it. It is the program:
    // closing it quits.
    _RuntimeSetMainWindow(Window1());
}

void finalize() {
    FileTypes::pText.reset();
    FileTypes::pEmlx.reset();
    MenuBar1::_implicitInstance.reset();
}
