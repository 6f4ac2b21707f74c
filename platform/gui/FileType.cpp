/*
 * Keeps one process-wide registry of file types by name, guarded by a mutex, holding for each name
 * the FileType that put it there and a copy of its settings. ToString registers the type or
 * replaces an entry of the same name. Every setter and the destructor first withdraw this type's
 * entry, so the registry never holds values that differ from the object's, and the type is
 * registered again only at its next ToString. LookupFileType hands out a copy, which stays usable
 * after the entry is withdrawn.
 */
#include "platform/gui/FileType.h"

#include <map>
#include <mutex>

#include "platform/gui/Property.h"

namespace {

struct Entry {
    // The owner is compared in IsRegistered and withdraw, so a second type registered under the
    // same name takes the entry over.
    const FileType* owner;
    FileTypeRegistration registration;
};

struct Registry {
    std::mutex mutex;
    std::map<String, Entry, NameLess> byName;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every FileType global
    return *r;
}

// ".emlx; .eml ;" gives ".emlx" and ".eml"; empty pieces are dropped.
std::vector<String> splitExtensions(const String& s) {
    std::vector<String> out;
    for (String& e : Split(s, ";")) {
        e = Trim(e);
        if (!e.empty()) out.push_back(e);
    }
    return out;
}

bool endsWithIgnoringCase(const String& s, const String& end) {
    return s.size() >= end.size() && StrEqual(std::string_view(s).substr(s.size() - end.size()), end);
}

}  // namespace

FileType::~FileType() { withdraw(); }

void FileType::SetName(const String& v) {
    withdraw();
    name_ = v;
}
void FileType::SetExtensions(const String& v) {
    withdraw();
    extensions_ = v;
}
void FileType::SetMacType(const String& v) {
    withdraw();
    macType_ = v;
}
void FileType::SetMacCreator(const String& v) {
    withdraw();
    macCreator_ = v;
}

String FileType::ToString() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().byName.insert_or_assign(
        name_, Entry{this, FileTypeRegistration{name_, splitExtensions(extensions_), macType_, macCreator_}});
    return name_;
}

bool FileType::IsRegistered() const {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().byName.find(name_);
    return it != registry().byName.end() && it->second.owner == this;
}

void FileType::withdraw() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto& map = registry().byName;
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.owner == this)
            it = map.erase(it);
        else
            ++it;
    }
}

bool FileTypeRegistration::Admits(const FolderItem& file) const {
    const String name = file.Name();
    for (const String& ext : extensions)
        if (endsWithIgnoringCase(name, ext)) return true;
    return false;
}

std::optional<FileTypeRegistration> LookupFileType(const String& name) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().byName.find(name);
    if (it == registry().byName.end()) return std::nullopt;
    return it->second.registration;
}
