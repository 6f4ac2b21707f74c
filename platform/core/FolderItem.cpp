#include "platform/core/FolderItem.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/core/Streams.h"

namespace fs = std::filesystem;

namespace {

// "/a/b/" names the same item as "/a/b"; without the trailing separators the last
// component is the item's name and the parent is one step up.
std::string withoutTrailingSeparators(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

FolderItem::FolderItem(fs::path path) : path_(withoutTrailingSeparators(path.string())) {}

FolderItem::FolderItem(Native, String path) : path_(withoutTrailingSeparators(std::move(path))) {}

std::shared_ptr<FolderItem> FolderItem::FromPath(const fs::path& path) {
    return std::make_shared<FolderItem>(path);
}

std::shared_ptr<FolderItem> FolderItem::FromNativePath(String path) {
    return std::make_shared<FolderItem>(Native(), std::move(path));
}

String FolderItem::Name() const {
    if (path_ == "/") return path_;  // the root is named by itself
    const size_t slash = path_.rfind('/');
    return slash == String::npos ? path_ : path_.substr(slash + 1);
}

String FolderItem::DisplayName() const { return Name(); }

bool FolderItem::Exists() const {
    // Anything of that name counts, a dangling link included.
    std::error_code ec;
    return fs::exists(fs::symlink_status(path_, ec));
}

bool FolderItem::Directory() const {
    std::error_code ec;
    return fs::is_directory(path_, ec);
}

std::shared_ptr<FolderItem> FolderItem::Child(const String& name) const {
    return std::make_shared<FolderItem>(fs::path(path_) / fs::path(name));
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
    String parent = ParentPath();
    if (parent.empty()) return nullptr;
    return FromNativePath(std::move(parent));
}

String FolderItem::ParentPath() const {
    // An absolute path (every dropped file's) is cut at its last separator.
    if (!path_.empty() && path_[0] == '/') {
        if (path_ == "/") return {};
        const size_t slash = path_.rfind('/');
        return slash == 0 ? String("/") : path_.substr(0, slash);
    }
    fs::path p(path_);
    if (p.is_relative()) {
        std::error_code ec;
        fs::path abs = fs::absolute(p, ec);
        if (!ec) p = abs;
    }
    if (!p.has_relative_path()) return {};
    fs::path parent = p.parent_path();
    if (parent.empty() || parent == p) return {};
    return withoutTrailingSeparators(parent.string());
}

void FolderItem::CreateAsFolder() {
    // mkdir fails on any existing item of the name and leaves it as it was.
    lastError_ = ::mkdir(path_.c_str(), 0777) == 0 ? 0 : errno;
}

std::shared_ptr<TextOutputStream> FolderItem::CreateTextFile() {
    errno = 0;
    auto stream = TextOutputStream::Create(path_);
    lastError_ = stream ? 0 : (errno ? errno : EIO);
    return stream;
}

std::shared_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool write) const {
    if (write) return nullptr;  // input files are only ever read
    return BinaryStream::OpenForReading(path_);
}
