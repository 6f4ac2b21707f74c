#pragma once
// The About window: the application icon, the name, the version and the notice of
// rights. Set up with credits it also shows a read-only, styled credits field,
// whose text is written in a small mark-up (<b>, <i>, <font size="n"> and their
// closing tags).
#include <memory>

#include "platform/core/Text.h"
#include "platform/gui/EditField.h"
#include "platform/gui/Picture.h"
#include "platform/gui/Window.h"

class AboutWindow : public Window {
public:
    // Construction events.
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();
    void AppIconCanvas_Paint(Graphics& g);
    void AddMenuHandlers(Window& w) override;
    // Menu handlers; each closes the window and leaves the command to others.
    bool _FileClose_Action();
    bool _FileCloseWindow_Action();

protected:
    // Puts text into the credits field. With isHTML the tags are taken out and
    // each styles the text from its place to the end: "b", "i" and "font" with a
    // size in double quotes turn their style on, "/b", "/i" and "/font" back (the
    // last one to the size before the latest "font"); other tags are only taken
    // out. A "<" with no ">" after it ends the reading, and it and what follows
    // stay as they are. Ends with the field scrolled to the top, nothing selected.
    void SetCreditsFieldText(const String& text, bool isHTML);

public:
    // Window's Show stays; this one sets the window up with or without its
    // credits first.
    using Window::Show;
    void Show(bool useCredits);

protected:
    // The texts, the window's frame buttons and the layout for UseCredits.
    void SetupWindow();

    bool UseCredits = false;
};

// The credits field: Select All as a menu command of its own.
class SAEditField : public EditField {
public:
    bool _EditSelectAll_Action();
};

// The open About window, created and constructed when there is none.
std::shared_ptr<AboutWindow> AboutWindow();

// The application icon and its mask, from the application's resources folder;
// loaded on first success and kept, nil (tried again next time) while the file
// cannot be read.
PicturePtr AppIcon();
PicturePtr AppIconMask();
