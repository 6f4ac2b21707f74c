#pragma once
// Small helpers shared by the test programs: a scratch folder per test,
// whole-file reads and writes, and the mbox invariants.
#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& p, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& p);

// An .emlx file's bytes: the count line and the message.
std::string Emlx(const std::string& message);

// The folder of the fixtures kept with the tests.
std::filesystem::path Fixture(const std::string& name);

// The mbox invariants: every record begins with "From ", no line after a separator
// line begins with "From " unless it starts a record, every record ends with an empty
// line. Gives "" when they hold, else what broke.
std::string CheckMboxInvariants(const std::string& mbox);

}  // namespace testsupport
