#pragma once
// File types. A type is registered with the framework under its name when its
// text form is taken, with its extensions, Mac type and creator; setting one of
// its properties or destroying it withdraws that registration. Drop targets
// name the types they accept.
#include <optional>
#include <vector>

#include "platform/core/FolderItem.h"
#include "platform/core/Text.h"

class FileType {
public:
    FileType() = default;
    ~FileType();
    FileType(const FileType&) = delete;
    FileType& operator=(const FileType&) = delete;

    const String& Name() const { return name_; }
    void SetName(const String& v);
    // One or more extensions, each with its dot, separated by ";" (".emlx").
    const String& Extensions() const { return extensions_; }
    void SetExtensions(const String& v);
    const String& MacType() const { return macType_; }
    void SetMacType(const String& v);
    const String& MacCreator() const { return macCreator_; }
    void SetMacCreator(const String& v);

    // The text form: the type's name. Taking it registers the type.
    String ToString();
    bool IsRegistered() const;

private:
    void withdraw();
    String name_, extensions_, macType_, macCreator_;
};

// What the framework keeps of a registered type.
struct FileTypeRegistration {
    String name;
    std::vector<String> extensions;  // each with its dot
    String macType;
    String macCreator;

    // The drop filter: whether a file of this name counts as of this type (its
    // name ends in one of the extensions, letter case ignored).
    bool Admits(const FolderItem& file) const;
};

// The registered type of that name (letter case ignored); nothing when none.
std::optional<FileTypeRegistration> LookupFileType(const String& name);
