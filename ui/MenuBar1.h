#pragma once
// The program's one menu bar: File (Quit) and Edit (Undo, Cut, Copy, Paste, Clear,
// About). One shared instance serves the application and the main window.
#include <memory>

#include "platform/gui/Menu.h"

class MenuBar1 : public MenuBar {
public:
    // Builds both menus; the accessor runs it once.
    void Constructor() override;
    // The File menu.
    void Untitled0();
    // The Edit menu.
    void Untitled2();

    // The shared instance; nil until the first request and after shut-down.
    static std::shared_ptr<MenuBar1> _implicitInstance;
};

// The shared instance, created and built on the first call.
std::shared_ptr<MenuBar1> MenuBar1();
