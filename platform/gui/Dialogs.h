#pragma once
// The save dialog and the alert. Both are shown as sheets of a window: modal for
// that window only, and the call waits for the answer. Main thread only.
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/core/FolderItem.h"
#include "platform/core/Text.h"

class Window;

// Asks for the name and place of a new item. It never offers to replace an
// existing one: what to do with an existing name is the caller's to decide. The
// name of an existing folder opens that folder, as this desktop's save dialogs do,
// except a folder that is a document (its name ends in ".mbox", ASCII case
// ignored): typed or picked, that is the choice, like a file.
class SaveAsDialog {
public:
    const String& PromptText() const { return promptText_; }
    void SetPromptText(const String& text) { promptText_ = text; }
    const String& ActionButtonCaption() const { return actionButtonCaption_; }
    void SetActionButtonCaption(const String& caption) { actionButtonCaption_ = caption; }
    const String& SuggestedFileName() const { return suggestedFileName_; }
    void SetSuggestedFileName(const String& name) { suggestedFileName_ = name; }
    const String& Title() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }

    // Shows the dialog as a sheet of parent (application-modal when parent is nil
    // or closed) and waits; the chosen item, or nullptr when the user cancelled.
    FolderItemPtr ShowModalWithin(const std::shared_ptr<Window>& parent);

private:
    String promptText_, actionButtonCaption_, suggestedFileName_, title_;
};

class MessageDialogButton {
public:
    MessageDialogButton(String caption, bool visible) : caption_(std::move(caption)), visible_(visible) {}
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption) { caption_ = caption; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

private:
    String caption_;
    bool visible_;
};

using MessageDialogButtonPtr = std::shared_ptr<MessageDialogButton>;

// An alert: a bold message, an explanation below it, and up to three buttons.
// By default only the action button "OK" is shown.
class MessageDialog {
public:
    MessageDialog();

    const String& Message() const { return message_; }
    void SetMessage(const String& text) { message_ = text; }
    const String& Explanation() const { return explanation_; }
    void SetExplanation(const String& text) { explanation_ = text; }

    const MessageDialogButtonPtr& ActionButton() const { return actionButton_; }
    const MessageDialogButtonPtr& CancelButton() const { return cancelButton_; }
    const MessageDialogButtonPtr& AlternateActionButton() const { return alternateActionButton_; }

    // Shows the alert as a sheet of parent (application-modal when parent is nil
    // or closed) and waits; gives the button pressed, one of the three above.
    // Dismissed without a button (the application quits, say) counts as Cancel.
    MessageDialogButtonPtr ShowModalWithin(const std::shared_ptr<Window>& parent);

private:
    String message_, explanation_;
    MessageDialogButtonPtr actionButton_, cancelButton_, alternateActionButton_;
};
