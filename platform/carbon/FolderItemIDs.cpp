// The Mac volume and folder numbers of a file item, as the File Manager stand-in
// takes them.
#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/carbon/Carbon.h"
#include "platform/carbon/DirectoryIDs.h"
#include "platform/core/FolderItem.h"

namespace carbon {
namespace {

// The item's own entry (a link is not followed); an item that does not exist
// takes the device of the folder meant to hold it.
bool LookUpDevice(const FolderItem& item, dev_t& device) {
    struct stat st {};
    if (::lstat(item.NativePath().c_str(), &st) == 0) {
        device = st.st_dev;
        return true;
    }
    const std::string parent = item.ParentPath();
    if (!parent.empty() && ::stat(parent.c_str(), &st) == 0) {
        device = st.st_dev;
        return true;
    }
    return false;
}

}  // namespace

int32_t MacVRefNum(ItemLookup& lookup) {
    if (!lookup.device) {
        dev_t device = 0;
        if (!LookUpDevice(lookup.item, device)) return 0;
        lookup.device = device;
    }
    return static_cast<int16_t>(*lookup.device);
}

int32_t MacDirID(ItemLookup& lookup) {
    std::string parent = lookup.item.ParentPath();
    if (parent.empty()) return 1;  // the root's parent ID, as on the Mac
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0) return 0;
    auto dirID = static_cast<int32_t>(st.st_ino);
    // Noted under this item's volume number, which is the one a caller pairs it
    // with (a mount point's folder lies on another device than the mount).
    const auto vRefNum = static_cast<int16_t>(MacVRefNum(lookup));
    DirectoryIDs::Shared().Note(vRefNum, dirID, parent);
    lookup.folder =
        ItemLookup::Folder{vRefNum, dirID, std::move(parent), st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
    return dirID;
}

int32_t MacVRefNum(const FolderItem& item) {
    ItemLookup lookup(item);
    return MacVRefNum(lookup);
}

int32_t MacDirID(const FolderItem& item) {
    ItemLookup lookup(item);
    return MacDirID(lookup);
}

}  // namespace carbon
