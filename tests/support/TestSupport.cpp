/*
 * Implements the shared test helpers. TempDir makes a uniquely named folder under the system's
 * temporary folder and removes it with its whole contents; WriteFile and ReadFile move whole files
 * as raw bytes. Emlx and Fixture build test inputs, and CheckMboxInvariants walks an mbox once,
 * line by line.
 */
#include "TestSupport.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    // A name is built from the process id and a random number; create_directory returns false when
    // the name already exists, so up to 100 names are tried before the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("ornitrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only items behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        if (!it->is_symlink(e2))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, e2);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    // Errors only go into ec, so the destructor never throws when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so a failed open or a short write throws with the
    // file's name.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The count line is the message's size in bytes; for example, "ab\n" becomes "3\nab\n".
std::string Emlx(const std::string& message) { return std::to_string(message.size()) + "\n" + message; }

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(ORNITREL_FIXTURES) / name;
}

std::string CheckMboxInvariants(const std::string& mbox) {
    // An empty mbox holds no records and passes.
    if (mbox.empty()) return "";
    if (mbox.compare(0, 5, "From ") != 0) return "the file does not begin with a separator line";
    // Records are separated by an empty line followed by a "From " line; any other
    // line that begins with "From " is a fault.
    size_t pos = 0;
    bool previousEmpty = false;
    bool first = true;
    while (pos < mbox.size()) {
        size_t end = mbox.find('\n', pos);
        if (end == std::string::npos) return "the last line has no line end";
        std::string_view line(mbox.data() + pos, end - pos);
        // For "From a\nFrom b\n\n" the second line begins with "From " but no empty line comes
        // before it, so the check fails "at byte 7".
        if (line.substr(0, 5) == "From ") {
            if (!first && !previousEmpty)
                return "a line after a separator begins with \"From \" at byte " + std::to_string(pos);
        }
        first = false;
        previousEmpty = line.empty();
        pos = end + 1;
    }
    // "From a\nx\n" fails here, because its last line is not empty.
    if (!previousEmpty) return "the last record does not end with an empty line";
    return "";
}

}  // namespace testsupport
