#include "app/App.h"

#include "platform/core/Exceptions.h"
#include "platform/gui/Cast.h"
#include "ui/AboutWindow.h"

// The About window, always without its credits.
bool App::_AppleAbout_Action() {
    Deref(AboutWindow()).Show(false);
    return false;
}

std::shared_ptr<class App> App() { return RuntimeCheckCast<class App>(_GetAppObject()); }
