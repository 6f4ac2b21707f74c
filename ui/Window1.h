#pragma once
// The main window: the product's name, what the utility does, the problem-report
// and donation buttons, the file list, Clear and "Save mbox...". It has no state
// of its own: the files to convert are the rows of its list.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ConversionInterfaces.h"
#include "platform/core/FolderItem.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Window.h"

class DragItem;

class Window1 : public Window, public ConversionOwner {
public:
    // Construction events.
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();

    // The file list (Window1_FileList.cpp).
    void lstFiles_DropObject(DragItem& obj, int32_t action);
    void lstFiles_Open();
    // Save (Window1_Save.cpp).
    void btnSave_Action();
    void btnSave_Open();
    void btnClear_Action();
    void btnClear_Open();
    // Problem report and donation page (Window1_Report.cpp).
    void PushButton1_Action();
    void PushButton1_Open();
    void PushButton2_Action();
    void PushButton2_Open();
    void PushButton3_Open();
    void PushButton3_Action();

    // Items of the window's menu bar, looked up by name.
    std::shared_ptr<MenuItem> EditMenu();
    std::shared_ptr<AppleMenuItem> AppleAbout();
    std::shared_ptr<MenuItem> EditClear();
    std::shared_ptr<MenuItem> EditPaste();
    std::shared_ptr<MenuItem> EditCopy();
    std::shared_ptr<MenuItem> EditCut();
    std::shared_ptr<MenuItem> UntitledMenu0();
    std::shared_ptr<MenuItem> EditUndo();
    std::shared_ptr<MenuItem> UntitledMenu1();
    std::shared_ptr<MenuItem> FileMenu();
    std::shared_ptr<QuitMenuItem> FileQuit();

    // The conversion thread's calls, made on its own thread.
    void Done() override;
    void WriteFailed() override;

protected:
    std::shared_ptr<std::vector<FolderItemPtr>> SelectMultipleFiles(const std::shared_ptr<Window>& parent,
                                                                    const std::vector<String>& fileTypes);
};

// The open main window, created and constructed when there is none.
std::shared_ptr<Window1> Window1();
