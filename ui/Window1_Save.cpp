// "Save mbox...": the mbox folder and file, and the conversion under its sheet.
#include <any>
#include <memory>
#include <vector>

#include "engine/ConvertThread.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Thread.h"
#include "platform/gui/Cast.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Runtime.h"
#include "ui/Window1.h"
#include "ui/winProgress.h"

namespace {

void ShowAlert(const std::shared_ptr<Window>& parent, const String& message, const String& explanation) {
    auto alert = std::make_shared<MessageDialog>();
    alert->SetMessage(message);
    alert->SetExplanation(explanation);
    alert->ShowModalWithin(parent);
}

// The file item a row of the file list keeps in its tag.
FolderItemPtr RowFile(const std::any& tag) {
    if (!tag.has_value()) throw NilObjectException();
    const FolderItemPtr* item = std::any_cast<FolderItemPtr>(&tag);
    if (!item) throw IllegalCastException();
    return *item;
}

}  // namespace

void Window1::btnSave_Action() {
    const auto self = std::static_pointer_cast<class Window1>(shared_from_this());

    auto dialog = std::make_shared<SaveAsDialog>();
    dialog->SetPromptText("Select a location to save the mbox file.");
    dialog->SetActionButtonCaption("Save mbox");
    dialog->SetSuggestedFileName("Messages.mbox");
    dialog->SetTitle("Save mbox File");
    FolderItemPtr folder = dialog->ShowModalWithin(self);
    if (!folder) return;

    // Refuses any existing item of the name, so nothing already there is touched.
    folder->CreateAsFolder();
    if (folder->LastErrorCode() != 0) {
        ShowAlert(self, "Failed Creating Folder",
                  "The file you selected could not be created. Please try again with a different location.");
        return;
    }

    std::shared_ptr<TextOutputStream> stream = Deref(folder->Child("mbox")).CreateTextFile();
    if (!stream) {
        ShowAlert(self, "Failed Creating File",
                  "The text output for the file you selected could not be created. Please try again with a "
                  "different location.");
        return;
    }

    // The thread gets lists of its own: drops and Clear during the run change
    // nothing of what it converts. The row text is a display name and may lack the
    // extension, so the file's own name decides.
    auto files = std::make_shared<std::vector<FolderItemPtr>>();
    auto attachmentFiles = std::make_shared<std::vector<FolderItemPtr>>();
    Listbox& list = ControlAs<Listbox>("lstFiles");
    for (int32_t row = 0; row <= list.ListCount() - 1; ++row) {
        FolderItemPtr item = RowFile(list.CellTag(row, 0));
        if (StrEqual(Right(Deref(item).Name(), 9), ".emlxpart"))
            attachmentFiles->push_back(item);
        else
            files->push_back(item);
        YieldToScheduler();
    }

    if (files->empty()) {
        ShowAlert(self, "No messages selected",
                  "The utility was unable to detect any valid files for conversion.");
        return;
    }

    auto sheet = std::make_shared<winProgress>();
    sheet->Constructor();
    sheet->ShowWithin(self, -1);
    sheet->Refresh(true);

    auto thread = std::make_shared<ConvertThread>();
    thread->Constructor(files, attachmentFiles, sheet, stream, self);
    thread->Run();
}

// The run has stopped at a write that failed and closed its sheet; the user must
// not take the mbox for complete. The records before the failure stay whole.
void Window1::WriteFailed() {
    std::weak_ptr<Window> weak = weak_from_this();
    RunOnMainThread([weak] {
        auto window = weak.lock();
        if (!window || window->IsClosed() || QuitRequested()) return;
        ShowAlert(
            window, "Failed Writing File",
            "The mbox file could not be written completely. Please try again with a different location.");
    });
}
