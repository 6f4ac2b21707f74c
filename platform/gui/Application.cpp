/*
 * Keeps the one registered application object in a function-local static shared_ptr and dispatches
 * menu commands to handlers looked up by item name. Run and Quit forward to the event loop and
 * quit functions declared in MainThread.h.
 */
#include "platform/gui/Application.h"

#include "platform/gui/MainThread.h"

namespace {

std::shared_ptr<Application>& appObject() {
    static std::shared_ptr<Application> app;
    return app;
}

}  // namespace

void Application::_AddMenuHandler(const String& itemName, std::function<bool()> handler) {
    // Adding a second handler under an equal name replaces the first one.
    menuHandlers_[itemName] = std::move(handler);
}

bool Application::_HandleMenuCommand(const String& itemName) {
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end() || !it->second) return false;
    // If the handler replaces or removes its own entry, the copy keeps the running function alive.
    const auto handler = it->second;  // the handler may change the table
    return handler();
}

void Application::Run() { _RuntimeRun(); }
void Application::Quit() { ::Quit(); }

void _RuntimeRegisterAppObject(std::shared_ptr<Application> app) { appObject() = std::move(app); }
std::shared_ptr<Application> _GetAppObject() { return appObject(); }
void _RuntimeReleaseAppObject() { appObject().reset(); }
