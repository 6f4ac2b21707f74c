#pragma once
// The table through which the File Manager stand-in finds a folder by the
// (volume, folder ID) pair it handed out. Linux cannot open a folder by its
// inode, so MacDirID and FSGetCatalogInfo note the folder here when they give
// out its ID.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace carbon {

class DirectoryIDs {
public:
    static DirectoryIDs& Shared() {
        static DirectoryIDs table;
        return table;
    }

    // The last folder noted under a key wins; a key whose folder has gone is
    // caught when the path no longer leads to an existing folder.
    void Note(int16_t vRefNum, int32_t dirID, const std::string& path) {
        std::lock_guard lock(mutex_);
        std::string& noted = paths_[{vRefNum, dirID}];
        if (noted != path) noted = path;  // most notes repeat the one before
    }

    std::optional<std::string> Find(int16_t vRefNum, int32_t dirID) const {
        std::lock_guard lock(mutex_);
        auto it = paths_.find({vRefNum, dirID});
        if (it == paths_.end()) return std::nullopt;
        return it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<int16_t, int32_t>, std::string> paths_;
};

}  // namespace carbon
