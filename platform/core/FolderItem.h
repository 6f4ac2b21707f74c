#pragma once
// A file-system item (file or folder), named by its path. Copies of the shared
// pointer denote the same item.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Text.h"

class BinaryStream;
class TextOutputStream;

class FolderItem {
    struct Native {
        explicit Native() = default;
    };

public:
    explicit FolderItem(std::filesystem::path path);
    static std::shared_ptr<FolderItem> FromPath(const std::filesystem::path& path);
    // The same for a path given as its bytes, taken as they are (no parsing: a
    // drop of many files makes one item per file).
    static std::shared_ptr<FolderItem> FromNativePath(String path);
    FolderItem(Native, String path);

    // The name with its extensions (the last component of the path), as bytes.
    String Name() const;
    // The name as a file manager shows it; on Linux the same as Name.
    String DisplayName() const;
    std::filesystem::path Path() const { return path_; }
    const String& NativePath() const { return path_; }

    bool Exists() const;
    bool Directory() const;

    // An item for name inside this one (it need not exist).
    std::shared_ptr<FolderItem> Child(const String& name) const;
    // The folder that holds this item; nullptr at the root.
    std::shared_ptr<FolderItem> Parent() const;
    // The path of that folder; empty at the root.
    String ParentPath() const;

    // Creates this item as a new folder; LastErrorCode tells the outcome (0 when it
    // worked). Anything of that name that exists already is an error and is left
    // untouched.
    void CreateAsFolder();
    // 0 after an operation that worked, else the error number (errno) it met.
    int LastErrorCode() const { return lastError_; }

    // Creates this item as an empty text file open for writing; nullptr on failure.
    std::shared_ptr<TextOutputStream> CreateTextFile();
    // Opens the item for reading (write must be false: input files are only ever
    // read); nullptr when it cannot be opened.
    std::shared_ptr<BinaryStream> OpenAsBinaryFile(bool write = false) const;

private:
    // Kept as its text: a parsed path costs several times the memory, and a long
    // file list holds one item per file.
    String path_;
    int lastError_ = 0;
};

using FolderItemPtr = std::shared_ptr<FolderItem>;
