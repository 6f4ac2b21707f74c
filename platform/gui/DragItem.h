#pragma once
// One drag, walked item by item, as a drop handler sees it.
#include <memory>
#include <vector>

#include "platform/core/FolderItem.h"

class DragItem {
public:
    // One entry per item of the drag; nullptr for an item that carries no file.
    explicit DragItem(std::vector<FolderItemPtr> items) : items_(std::move(items)) {}

    bool FolderItemAvailable() const { return current() != nullptr; }
    // The current item's file; nullptr when it carries none.
    FolderItemPtr FolderItem() const { return current(); }
    // Moves to the next item; false when there is none.
    bool NextItem() {
        if (index_ + 1 >= items_.size()) return false;
        ++index_;
        return true;
    }

private:
    FolderItemPtr current() const { return index_ < items_.size() ? items_[index_] : nullptr; }
    std::vector<FolderItemPtr> items_;
    size_t index_ = 0;
};
