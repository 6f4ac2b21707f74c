/*
 * Parses text/uri-list data: ForEachUri walks its lines, trimming blanks and skipping comments,
 * and LocalPathOfUrl turns a file: URL into a decoded local path.
 */
#include "platform/gui/UriList.h"

namespace gui_detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// prefix must already be lower case: only s is folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != prefix[i]) return false;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void ForEachUri(std::string_view list, const std::function<bool(std::string_view)>& visit) {
    while (!list.empty()) {
        // Lines end at '\n', and the last one needs none; a '\r' left by CRLF endings goes with
        // the trimming below.
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        // Some senders end the list with a NUL.
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\0')) line.remove_suffix(1);
        // Lines starting with '#' are comments, and blank lines are skipped as well.
        if (line.empty() || line.front() == '#') continue;
        // A false from visit ends the walk, and the lines after it are not read.
        if (!visit(line)) return;
    }
}

std::optional<std::string> LocalPathOfUrl(std::string_view url) {
    if (!StartsWithNoCase(url, "file:")) return std::nullopt;
    // The 5 drops "file:", whose letters may be in any case.
    std::string_view rest = url.substr(5);
    // A query or fragment is not part of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        // Only a % followed by two hex digits is decoded, so "/a%20b" gives "/a b", while "%zz" or
        // a "%4" at the end stays as written.
        const bool escape =
            rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0;
        if (escape) {
            path.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // %00 decodes to a NUL byte, which no file path can hold, so the URL is refused.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace gui_detail
