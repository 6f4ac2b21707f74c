// The Mac volume and folder numbers of a file item. They live with the GUI
// layer, which is all that asks for them, beside the platform stand-in.
#include <sys/stat.h>

#include "platform/carbon/DirectoryIDs.h"
#include "platform/core/FolderItem.h"

namespace {

// The item's own entry (a link is not followed); an item that does not exist
// takes the device of the folder meant to hold it.
bool DeviceOf(const FolderItem& item, dev_t& device) {
    struct stat st {};
    if (::lstat(item.NativePath().c_str(), &st) == 0) {
        device = st.st_dev;
        return true;
    }
    auto parent = item.Parent();
    if (parent && ::stat(parent->NativePath().c_str(), &st) == 0) {
        device = st.st_dev;
        return true;
    }
    return false;
}

}  // namespace

int32_t FolderItem::MacVRefNum() const {
    dev_t device = 0;
    if (!DeviceOf(*this, device)) return 0;
    return static_cast<int16_t>(device);
}

int32_t FolderItem::MacDirID() const {
    auto parent = Parent();
    if (!parent) return 1;  // the root's parent ID, as on the Mac
    struct stat st {};
    if (::stat(parent->NativePath().c_str(), &st) != 0) return 0;
    auto dirID = static_cast<int32_t>(st.st_ino);
    // Noted under this item's volume number, which is the one a caller pairs it
    // with (a mount point's folder lies on another device than the mount).
    carbon::DirectoryIDs::Shared().Note(static_cast<int16_t>(MacVRefNum()), dirID,
                                        parent->NativePath());
    return dirID;
}
