// The Mac volume and folder numbers of a file item, as the File Manager stand-in
// takes them.
#include <sys/stat.h>

#include <string>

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

// MacVRefNum and MacDirID are asked in turn for the same item, in either order:
// the device one of them found serves the other once, and is then forgotten.
struct FoundDevice {
    std::string path;
    dev_t device = 0;
};
thread_local FoundDevice foundDevice;

bool DeviceOf(const FolderItem& item, dev_t& device) {
    if (!foundDevice.path.empty() && foundDevice.path == item.NativePath()) {
        device = foundDevice.device;
        foundDevice.path.clear();
        return true;
    }
    if (!LookUpDevice(item, device)) return false;
    foundDevice.path = item.NativePath();
    foundDevice.device = device;
    return true;
}

}  // namespace

int32_t MacVRefNum(const FolderItem& item) {
    dev_t device = 0;
    if (!DeviceOf(item, device)) return 0;
    return static_cast<int16_t>(device);
}

int32_t MacDirID(const FolderItem& item) {
    const std::string parent = item.ParentPath();
    if (parent.empty()) return 1;  // the root's parent ID, as on the Mac
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0) return 0;
    auto dirID = static_cast<int32_t>(st.st_ino);
    // Noted under this item's volume number, which is the one a caller pairs it
    // with (a mount point's folder lies on another device than the mount).
    const auto vRefNum = static_cast<int16_t>(MacVRefNum(item));
    DirectoryIDs::Shared().Note(vRefNum, dirID, parent);
    DirectoryIDs::NoteSeen(vRefNum, dirID, parent, st);
    return dirID;
}

}  // namespace carbon
