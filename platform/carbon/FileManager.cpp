// File references of the stand-in. An FSRef holds an index into a process-wide
// table of paths plus the device and inode the path led to when the reference
// was made, so a reference to a file that has since been replaced is refused.
// A short last name is kept in the reference itself after the index of its
// folder: the table then grows by folders, not by every file ever looked at.
// An FSSpec holds (volume, folder ID, name) and names the folder itself when the
// name is empty; folder IDs are resolved through DirectoryIDs, or through the
// caller's ItemLookup for the folder it holds.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/carbon/Carbon.h"
#include "platform/carbon/DirectoryIDs.h"

namespace carbon {
namespace {

constexpr uint32_t kFSRefMagic = 0x6F465352;  // 'oFSR'

constexpr uint32_t kFSRefNamedMagic = 0x6F46534E;  // 'oFSN'

struct FSRefRecord {
    uint32_t magic;
    uint32_t index;  // 1-based into the path table: the item, or with 'oFSN' its folder
    uint64_t device;
    uint64_t inode;
    uint8_t nameLength;  // 'oFSN': the item's name in the folder, without a NUL
    uint8_t name[55];
};
static_assert(sizeof(FSRefRecord) == kFSRefSize);

struct FSSpecRecord {
    int16_t vRefNum;
    int32_t dirID;
    uint8_t name[64];  // length byte, then up to 63 bytes
};
// Written field by field: the record has no padding in the Mac layout.
constexpr int kSpecVRefOffset = 0;
constexpr int kSpecDirIDOffset = 2;
constexpr int kSpecNameOffset = 6;
constexpr int kSpecNameMax = 63;

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

class PathTable {
public:
    uint32_t Intern(std::string_view path) {
        std::lock_guard lock(mutex_);
        auto it = indexes_.find(path);
        if (it != indexes_.end()) return it->second;
        paths_.emplace_back(path);
        auto index = static_cast<uint32_t>(paths_.size());
        indexes_.emplace(paths_.back(), index);
        return index;
    }
    // The path at index, or with a name the path of that name inside it.
    std::optional<std::string> Find(uint32_t index, std::string_view name = {}) const {
        std::lock_guard lock(mutex_);
        if (index == 0 || index > paths_.size()) return std::nullopt;
        if (name.empty()) return paths_[index - 1];
        return JoinPath(paths_[index - 1], name);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> indexes_;
};

PathTable& Paths() {
    static PathTable table;
    return table;
}

// stat, or lstat for a link that leads nowhere: the item itself still exists.
bool StatItem(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0) return true;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ParentPath(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string_view LastComponent(std::string_view path) {
    if (path == "/") return path;
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name of one component: no separator, no NUL, not "." or "..".
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// known: the item's stat when the caller has just taken it.
OSErr MakeRef(const std::string& path, void* newRef, const struct stat* known = nullptr) {
    struct stat st {};
    if (known)
        st = *known;
    else if (!StatItem(path, st))
        return fnfErr;
    FSRefRecord rec{};
    const size_t slash = path.find_last_of('/');
    const size_t nameLength = slash == std::string::npos ? 0 : path.size() - slash - 1;
    if (slash != std::string::npos && nameLength > 0 && nameLength <= sizeof rec.name) {
        rec.magic = kFSRefNamedMagic;
        rec.index = Paths().Intern(std::string_view(path).substr(0, slash == 0 ? 1 : slash));
        rec.nameLength = static_cast<uint8_t>(nameLength);
        std::memcpy(rec.name, path.data() + slash + 1, nameLength);
    } else {
        rec.magic = kFSRefMagic;
        rec.index = Paths().Intern(path);
    }
    rec.device = st.st_dev;
    rec.inode = st.st_ino;
    std::memcpy(newRef, &rec, sizeof rec);
    return noErr;
}

bool IsNamedRecord(const FSRefRecord& rec) {
    return rec.magic == kFSRefNamedMagic && rec.nameLength > 0 && rec.nameLength <= sizeof rec.name;
}

// The path a record of ours names, whether or not the item is still there.
std::optional<std::string> PathOfRecord(const FSRefRecord& rec) {
    if (rec.magic == kFSRefMagic) return Paths().Find(rec.index);
    if (!IsNamedRecord(rec)) return std::nullopt;
    return Paths().Find(rec.index, std::string_view(reinterpret_cast<const char*>(rec.name), rec.nameLength));
}

// The path of the item called name beside the one a record of ours names, in the
// folder the record holds, whether or not either is still there; none for the root.
std::optional<std::string> PathBesideRecord(const FSRefRecord& rec, std::string_view name) {
    if (IsNamedRecord(rec)) return Paths().Find(rec.index, name);
    if (rec.magic != kFSRefMagic) return std::nullopt;
    auto path = Paths().Find(rec.index);
    if (!path || path->empty() || path->back() == '/' || path->find('/') == std::string::npos)
        return std::nullopt;
    return JoinPath(ParentPath(*path), name);
}

// The path of a reference of ours whose item is still the one it was made for.
std::optional<std::string> ResolveRef(const void* ref, struct stat* out = nullptr) {
    if (!ref) return std::nullopt;
    FSRefRecord rec;
    std::memcpy(&rec, ref, sizeof rec);
    auto path = PathOfRecord(rec);
    if (!path) return std::nullopt;
    struct stat st {};
    if (!StatItem(*path, st) || st.st_dev != rec.device || st.st_ino != rec.inode) return std::nullopt;
    if (out) *out = st;
    return path;
}

bool IsFSRefOfOurs(const void* ref) {
    if (!ref) return false;
    FSRefRecord rec;
    std::memcpy(&rec, ref, sizeof rec);
    return PathOfRecord(rec).has_value();
}

void WriteHFSUniStr255(void* out, std::string_view name) {
    const UTF16Name units(name);
    const auto length = static_cast<uint16_t>(std::min<size_t>(units.size(), 255));
    std::memset(out, 0, kHFSUniStr255Size);
    std::memcpy(out, &length, 2);
    std::memcpy(static_cast<uint8_t*>(out) + 2, units.data(), size_t{length} * 2);
}

// The folder an FSSpec's (volume, ID) stands for, if it is still that folder: the
// one the caller's lookup holds for that pair as MacDirID saw it, or else one
// from the table, looked at now and kept in found.
const std::string* FindFolder(int16_t vRefNum, int32_t dirID, std::string& found, struct stat* out,
                              const ItemLookup* lookup) {
    struct stat local {};
    struct stat& st = out ? *out : local;
    if (lookup && lookup->folder && lookup->folder->vRefNum == vRefNum && lookup->folder->dirID == dirID) {
        const ItemLookup::Folder& seen = *lookup->folder;
        st.st_dev = static_cast<dev_t>(seen.device);
        st.st_ino = static_cast<ino_t>(seen.inode);
        st.st_mode = seen.isDirectory ? S_IFDIR : 0;
        return seen.isDirectory ? &seen.path : nullptr;
    }
    auto path = DirectoryIDs::Shared().Find(vRefNum, dirID);
    if (!path) return nullptr;
    if (::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || static_cast<int32_t>(st.st_ino) != dirID)
        return nullptr;
    found = std::move(*path);
    return &found;
}

// 4 read, 2 write, 1 search/execute; st is the item's stat. Files are mostly
// readable and writable: one look answers both then.
uint32_t UserAccess(const std::string& path, const struct stat& st) {
    const char* p = path.c_str();
    uint32_t bits = ::access(p, R_OK | W_OK) == 0
                        ? 6u
                        : (::access(p, R_OK) == 0 ? 4u : 0u) | (::access(p, W_OK) == 0 ? 2u : 0u);
    // A regular file without an execute bit runs for nobody, root included.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return bits;
    return bits | (::access(p, X_OK) == 0 ? 1u : 0u);
}

struct Mount {
    uint64_t device;
    std::string path;
};

std::string UnescapeMountPath(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto octal = [&](size_t k) { return s[k] >= '0' && s[k] <= '7'; };
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] <= '3' && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::vector<Mount> Mounts() {
    std::vector<Mount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint)) continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) != 2) continue;
        mounts.push_back({static_cast<uint64_t>(makedev(major, minor)), UnescapeMountPath(mountPoint)});
    }
    struct stat st {};
    if (mounts.empty() && ::stat("/", &st) == 0) mounts.push_back({st.st_dev, "/"});
    return mounts;
}

}  // namespace

std::string PathOfFSRef(const void* ref) {
    auto path = ResolveRef(ref);
    return path ? *path : std::string();
}

std::string PathBesideFSRef(const void* ref, std::u16string_view name) {
    std::string bytes;
    if (!ref || name.empty() || name.size() > 255 || !NameFromUTF16(name, bytes) || !IsPlainName(bytes))
        return {};
    FSRefRecord rec;
    std::memcpy(&rec, ref, sizeof rec);
    return PathBesideRecord(rec, bytes).value_or(std::string());
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap /*whichInfo*/, void* /*info*/, void* volumeName,
                      void* rootDirectory) {
    std::vector<Mount> mounts = Mounts();
    std::optional<Mount> found;
    if (volumeIndex > 0) {
        if (volumeIndex <= mounts.size()) found = mounts[volumeIndex - 1];
    } else {
        // Several mounts may share a device (bind mounts); the shortest path is its root.
        for (const Mount& m : mounts) {
            if (static_cast<int16_t>(m.device) != volume) continue;
            if (!found || m.path.size() < found->path.size()) found = m;
        }
        struct stat st {};
        if (!found && ::stat("/", &st) == 0 && static_cast<int16_t>(st.st_dev) == volume)
            found = Mount{st.st_dev, "/"};
    }
    if (!found) return nsvErr;
    if (rootDirectory) {
        OSErr err = MakeRef(found->path, rootDirectory);
        if (err != noErr) return nsvErr;
    }
    if (actualVolume) *actualVolume = static_cast<int16_t>(found->device);
    if (volumeName) WriteHFSUniStr255(volumeName, LastComponent(found->path));
    return noErr;
}

namespace {

OSErr MakeSpec(SInt16 vRefNum, SInt32 dirID, const void* fileName, void* spec, const ItemLookup* lookup) {
    if (!spec) return paramErr;
    std::string name;
    if (fileName) {
        auto bytes = static_cast<const uint8_t*>(fileName);
        name.assign(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    }
    std::string found;
    const std::string* folder = FindFolder(vRefNum, dirID, found, nullptr, lookup);
    if (!folder) return dirNFErr;
    if (!name.empty() && (!IsPlainName(name) || name.size() > kSpecNameMax)) return bdNamErr;

    auto out = static_cast<uint8_t*>(spec);
    std::memset(out, 0, kFSSpecSize);
    std::memcpy(out + kSpecVRefOffset, &vRefNum, 2);
    std::memcpy(out + kSpecDirIDOffset, &dirID, 4);
    out[kSpecNameOffset] = static_cast<uint8_t>(name.size());
    std::memcpy(out + kSpecNameOffset + 1, name.data(), name.size());

    struct stat st {};
    if (!name.empty() && !StatItem(JoinPath(*folder, name), st)) return fnfErr;
    return noErr;
}

OSErr MakeRefOfSpec(const void* source, void* newRef, const ItemLookup* lookup) {
    if (!source || !newRef) return paramErr;
    auto in = static_cast<const uint8_t*>(source);
    int16_t vRefNum;
    int32_t dirID;
    std::memcpy(&vRefNum, in + kSpecVRefOffset, 2);
    std::memcpy(&dirID, in + kSpecDirIDOffset, 4);
    size_t length = in[kSpecNameOffset];
    if (length > kSpecNameMax) return paramErr;
    std::string name(reinterpret_cast<const char*>(in + kSpecNameOffset + 1), length);
    struct stat st {};
    std::string found;
    const std::string* folder = FindFolder(vRefNum, dirID, found, &st, lookup);
    if (!folder) return dirNFErr;
    if (name.empty()) return MakeRef(*folder, newRef, &st);
    if (!IsPlainName(name)) return bdNamErr;
    return MakeRef(JoinPath(*folder, name), newRef);
}

}  // namespace

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const void* fileName, void* spec) {
    return MakeSpec(vRefNum, dirID, fileName, spec, nullptr);
}

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const void* fileName, void* spec, const ItemLookup& lookup) {
    return MakeSpec(vRefNum, dirID, fileName, spec, &lookup);
}

OSErr FSpMakeFSRef(const void* source, void* newRef) { return MakeRefOfSpec(source, newRef, nullptr); }

OSErr FSpMakeFSRef(const void* source, void* newRef, const ItemLookup& lookup) {
    return MakeRefOfSpec(source, newRef, &lookup);
}

OSErr FSMakeFSRefUnicode(const void* parentRef, UniCharCount nameLength, const void* name,
                         TextEncoding /*textEncodingHint*/, void* newRef) {
    if (!newRef || !name) return paramErr;
    struct stat st {};
    auto folder = ResolveRef(parentRef, &st);
    if (!folder) return IsFSRefOfOurs(parentRef) ? fnfErr : paramErr;
    if (!S_ISDIR(st.st_mode)) return dirNFErr;
    if (nameLength == 0 || nameLength > 255) return bdNamErr;
    char16_t units[255];
    std::memcpy(units, name, nameLength * 2);
    std::string bytes;
    if (!NameFromUTF16(std::u16string_view(units, nameLength), bytes) || !IsPlainName(bytes)) return bdNamErr;
    return MakeRef(JoinPath(*folder, bytes), newRef);
}

OSErr FSGetCatalogInfo(const void* ref, FSCatalogInfoBitmap whichInfo, void* catalogInfo, void* outName,
                       void* fsSpec, void* parentRef) {
    struct stat st {};
    auto path = ResolveRef(ref, &st);
    if (!path) return IsFSRefOfOurs(ref) ? fnfErr : paramErr;
    const bool isRoot = *path == "/";
    const bool wantParent = (catalogInfo && (whichInfo & kFSCatInfoParentDirID)) || fsSpec || parentRef;
    const std::string parent = wantParent && !isRoot ? ParentPath(*path) : std::string();
    struct stat parentStat {};
    const bool haveParent = !parent.empty() && ::stat(parent.c_str(), &parentStat) == 0;

    if (catalogInfo) {
        FSCatalogInfo info{};
        if (whichInfo & kFSCatInfoNodeFlags)
            info.nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
        if (whichInfo & kFSCatInfoVolume) info.volume = static_cast<int16_t>(st.st_dev);
        if (whichInfo & kFSCatInfoParentDirID)
            info.parentDirID = haveParent ? static_cast<uint32_t>(parentStat.st_ino) : 1;
        if (whichInfo & kFSCatInfoNodeID) info.nodeID = static_cast<uint32_t>(st.st_ino);
        if (whichInfo & kFSCatInfoUserAccess) {
            info.permissions = st.st_mode;
            info.userAccess = UserAccess(*path, st);
        }
        info.dataLogicalSize = static_cast<uint64_t>(st.st_size);
        std::memcpy(catalogInfo, &info, sizeof info);
    }
    if (outName) WriteHFSUniStr255(outName, LastComponent(*path));
    if (fsSpec) {
        std::memset(fsSpec, 0, kFSSpecSize);
        const std::string_view name = LastComponent(*path);
        if (haveParent && name.size() <= kSpecNameMax) {
            auto vRefNum = static_cast<int16_t>(st.st_dev);
            auto dirID = static_cast<int32_t>(parentStat.st_ino);
            DirectoryIDs::Shared().Note(vRefNum, dirID, parent);
            auto out = static_cast<uint8_t*>(fsSpec);
            std::memcpy(out + kSpecVRefOffset, &vRefNum, 2);
            std::memcpy(out + kSpecDirIDOffset, &dirID, 4);
            out[kSpecNameOffset] = static_cast<uint8_t>(name.size());
            std::memcpy(out + kSpecNameOffset + 1, name.data(), name.size());
        }
    }
    if (parentRef) {
        std::memset(parentRef, 0, kFSRefSize);
        if (haveParent) MakeRef(parent, parentRef);
    }
    return noErr;
}

// ---- names ------------------------------------------------------------------

size_t NameToUTF16(std::string_view bytes, char16_t* out) {
    size_t n = 0;
    size_t i = 0;
    auto escape = [&](unsigned char b) { out[n++] = static_cast<char16_t>(0xDC00 | b); };
    while (i < bytes.size()) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out[n++] = b0;
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0, min = 0;
        if ((b0 & 0xE0) == 0xC0)
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        else if ((b0 & 0xF0) == 0xE0)
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        else if ((b0 & 0xF8) == 0xF0)
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        bool ok = extra > 0 && i + static_cast<size_t>(extra) < bytes.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            escape(b0);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 | (cp >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return n;
}

UTF16Name::UTF16Name(std::string_view bytes) {
    char16_t* units = short_;
    if (bytes.size() > std::size(short_)) {
        long_.resize(bytes.size());
        units = long_.data();
    }
    units_ = units;
    size_ = NameToUTF16(bytes, units);
}

std::u16string NameToUTF16(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    out.resize(NameToUTF16(bytes, out.data()));
    return out;
}

bool NameFromUTF16(std::u16string_view units, std::string& out) {
    out.clear();
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        uint32_t cp = u;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(static_cast<char>(u & 0xFF));  // a byte that was not UTF-8
            continue;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

}  // namespace carbon
