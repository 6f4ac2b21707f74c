#pragma once
// The application object: its menu bar and its menu handlers by item name. One
// object is registered with the framework, which owns it from then on.
#include <functional>
#include <map>
#include <memory>

#include "platform/core/Text.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Property.h"

class Application {
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::shared_ptr<::MenuBar> MenuBar() const { return menuBar_; }
    void SetMenuBar(std::shared_ptr<::MenuBar> bar) { menuBar_ = std::move(bar); }

    // An application-level menu handler for the item of that name. The handler
    // returns true when it has handled the command.
    void _AddMenuHandler(const String& itemName, std::function<bool()> handler);
    // Runs the handler for the item's name; false when there is none or it did not
    // handle the command.
    bool _HandleMenuCommand(const String& itemName);

    // The event loop and Quit (see MainThread.h).
    void Run();
    void Quit();

private:
    std::shared_ptr<::MenuBar> menuBar_;
    std::map<String, std::function<bool()>, NameLess> menuHandlers_;
};

// The application object registry.
void _RuntimeRegisterAppObject(std::shared_ptr<Application> app);
std::shared_ptr<Application> _GetAppObject();
// Drops the registered object (the runtime's shut-down).
void _RuntimeReleaseAppObject();
