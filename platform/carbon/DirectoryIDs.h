#pragma once
// The table through which the File Manager stand-in finds a folder by the
// (volume, folder ID) pair it handed out. Linux cannot open a folder by its
// inode, so MacDirID and FSGetCatalogInfo note the folder here when they give
// out its ID.
#include <sys/stat.h>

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

    // A folder ID MacDirID has just handed out, with what it saw of the folder: the
    // FSSpec made of it and the FSRef made of that FSSpec take it as seen instead
    // of looking again. Per thread, for those two looks only; whether the folder
    // is still the same is checked again by the call that goes into it.
    static void NoteSeen(int16_t vRefNum, int32_t dirID, const std::string& path, const struct stat& st) {
        Seen& s = seen();
        s.vRefNum = vRefNum;
        s.dirID = dirID;
        s.path.assign(path);  // into the buffer of the last one
        s.st = st;
        s.uses = 2;
    }
    // The path is MacDirID's own, good until its next note on this thread.
    static const std::string* TakeSeen(int16_t vRefNum, int32_t dirID, struct stat& st) {
        Seen& s = seen();
        if (s.uses == 0 || s.vRefNum != vRefNum || s.dirID != dirID) return nullptr;
        --s.uses;
        st = s.st;
        return &s.path;
    }

private:
    struct Seen {
        int16_t vRefNum = 0;
        int32_t dirID = 0;
        std::string path;
        struct stat st {};
        int uses = 0;
    };
    static Seen& seen() {
        static thread_local Seen s;
        return s;
    }

    mutable std::mutex mutex_;
    std::map<std::pair<int16_t, int32_t>, std::string> paths_;
};

}  // namespace carbon
