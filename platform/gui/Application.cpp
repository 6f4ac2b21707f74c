#include "platform/gui/Application.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Runtime.h"
#include "platform/gui/Window.h"

namespace {

std::shared_ptr<Application>& appObject() {
    static std::shared_ptr<Application> app;
    return app;
}

}  // namespace

void Application::_AddMenuHandler(const String& itemName, std::function<bool()> handler) {
    menuHandlers_[itemName] = std::move(handler);
}

bool Application::_HandleMenuCommand(const String& itemName) {
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end() || !it->second) return false;
    const auto handler = it->second;  // the handler may change the table
    return handler();
}

void Application::Run() { _RuntimeRun(); }
void Application::Quit() { ::Quit(); }

void _RuntimeRegisterAppObject(std::shared_ptr<Application> app) { appObject() = std::move(app); }
std::shared_ptr<Application> _GetAppObject() { return appObject(); }
void _RuntimeReleaseAppObject() { appObject().reset(); }

void _DispatchMenuCommand(const std::shared_ptr<MenuItem>& item, const std::shared_ptr<Window>& target) {
    if (!item) return;
    const String& name = item->Name();
    if (target && !target->IsClosed()) {
        if (RectControl* focused = target->FocusedControl())
            if (focused->_HandleMenuCommand(name)) return;
        if (target->_HandleMenuCommand(name)) return;
    }
    if (auto app = _GetAppObject())
        if (app->_HandleMenuCommand(name)) return;
    item->Action();
}
