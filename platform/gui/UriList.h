#pragma once
// Reading a text/uri-list (a drag's file URLs) without a URL object per entry.
// Internal to platform/gui; tests include it too.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gui_detail {

// Calls visit with each URL of the list in order: lines end in LF or CR LF, are
// taken without blanks at either end, and empty lines and comments ("#") are
// left out. Stops early when visit returns false.
void ForEachUri(std::string_view list, const std::function<bool(std::string_view)>& visit);

// The path a file URL names on this machine, as the bytes it percent-encodes
// (names that are not UTF-8 come back as they were). nullopt for any other URL:
// another scheme, another host than none or "localhost", a path that is not
// absolute or holds a NUL.
std::optional<std::string> LocalPathOfUrl(std::string_view url);

}  // namespace gui_detail
