#pragma once
// The application object. Its one handler answers the About menu item.
#include <memory>

#include "platform/gui/Application.h"

class App : public Application {
public:
    // The About item's handler.
    bool _AppleAbout_Action();
};

// The application object registered with the framework; nil before start-up
// registers it.
std::shared_ptr<App> App();
