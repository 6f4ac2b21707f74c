/*
 * Implements the framework's byte-based text functions: 1-based slicing, ASCII-case-folded search
 * and comparison, exact-separator field cutting, splitting and joining, trimming, and number
 * parsing and formatting. Every search goes through the one findBytes template, which InStr uses
 * with folding and NthField and SplitViews use exactly. Split and Join are thin wrappers over the
 * view-based versions, so text is copied once. Each public function turns its 1-based positions
 * into 0-based offsets on entry and back on return.
 */
#include "platform/core/Text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Only A–Z are folded; other bytes, including any byte of 128 or more, come back unchanged, so
// multibyte UTF-8 text compares exactly.
constexpr unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Needles up to this length are searched directly; the worst case then stays a
// small multiple of the text's length. Longer ones go through KMP, which never
// looks at a byte of the text twice.
constexpr size_t kDirectSearchMax = 16;

// First occurrence of needle in hay at or after from, npos when absent. Linear in
// the length of hay for any needle. Fold says whether ASCII case is ignored.
template <bool Fold>
size_t findBytes(std::string_view hay, std::string_view needle, size_t from) {
    const size_t n = hay.size(), m = needle.size();
    // An empty needle gives npos, so InStr with an empty find gives 0. Writing n - from < m rather
    // than from + m > n keeps the test from overflowing.
    if (m == 0 || from > n || n - from < m) return std::string_view::npos;
    auto eq = [](char a, char b) {
        if constexpr (Fold)
            return foldAscii(static_cast<unsigned char>(a)) == foldAscii(static_cast<unsigned char>(b));
        else
            return a == b;
    };
    const unsigned char first = static_cast<unsigned char>(needle[0]);
    // memchr finds only one exact byte, so a folded letter needs the byte loop below to catch both
    // cases.
    const bool firstIsLetter = Fold && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'));
    // Next candidate position for the first needle byte at or after i, or n.
    auto nextFirst = [&](size_t i) -> size_t {
        if (!firstIsLetter) {
            const void* p = std::memchr(hay.data() + i, first, n - i);
            return p ? static_cast<size_t>(static_cast<const char*>(p) - hay.data()) : n;
        }
        const unsigned char lower = foldAscii(first);
        for (; i < n; ++i)
            if (foldAscii(static_cast<unsigned char>(hay[i])) == lower) return i;
        return n;
    };

    if (m <= kDirectSearchMax) {
        // Each candidate already matches the needle's first byte, so the comparison starts at k =
        // 1. When no candidate is left, nextFirst gives n, and i + m <= n fails because m is at
        // least 1. Example: hay "xAbab", needle "ab", folded, from 0: the first candidate is 1,
        // and hay[2] 'b' matches, so the result is 1.
        for (size_t i = nextFirst(from); i + m <= n; i = nextFirst(i + 1)) {
            size_t k = 1;
            while (k < m && eq(hay[i + k], needle[k])) ++k;
            if (k == m) return i;
        }
        return std::string_view::npos;
    }

    // fail[i] is the length of the longest proper prefix of needle[0..i] that is also its suffix,
    // under the same folding. Example: "aaba" gives 0, 1, 0, 1.
    std::vector<size_t> fail(m, 0);
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && !eq(needle[i], needle[k])) k = fail[k - 1];
        if (eq(needle[i], needle[k])) ++k;
        fail[i] = k;
    }
    size_t k = 0;
    for (size_t i = from; i < n; ++i) {
        // With no partial match, the scan skips straight to the next possible first byte, which
        // keeps the long-needle case as fast as the short one on sparse text.
        if (k == 0) {
            i = nextFirst(i);
            if (i >= n) break;
        }
        while (k > 0 && !eq(hay[i], needle[k])) k = fail[k - 1];
        if (eq(hay[i], needle[k])) ++k;
        // A full match that ends at i starts m - 1 bytes earlier.
        if (k == m) return i + 1 - m;
    }
    return std::string_view::npos;
}

// Only these four count as blanks; form feed, vertical tab and non-ASCII spaces are kept.
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int64_t Len(std::string_view s) { return static_cast<int64_t>(s.size()); }

String Mid(std::string_view s, int64_t start) {
    if (start < 1) start = 1;
    if (static_cast<uint64_t>(start) > s.size()) return String();
    return String(s.substr(static_cast<size_t>(start - 1)));
}

String Mid(std::string_view s, int64_t start, int64_t count) {
    if (count <= 0) return String();
    if (start < 1) start = 1;
    if (static_cast<uint64_t>(start) > s.size()) return String();
    // substr shortens a count that runs past the end. Example: Mid("abc", 2, 10) gives "bc";
    // Mid("abc", 4, 1) gives "" because 4 is past the end.
    return String(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

String Left(std::string_view s, int64_t count) {
    if (count <= 0) return String();
    return String(s.substr(0, static_cast<size_t>(count)));
}

String Right(std::string_view s, int64_t count) {
    if (count <= 0) return String();
    // Example: Right("abc", 2) gives "bc", and any count of 3 or more gives "abc".
    if (static_cast<uint64_t>(count) >= s.size()) return String(s);
    return String(s.substr(s.size() - static_cast<size_t>(count)));
}

int64_t InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

int64_t InStr(int64_t start, std::string_view s, std::string_view find) {
    if (start < 1) start = 1;
    if (static_cast<uint64_t>(start) > s.size()) return 0;
    size_t at = findBytes<true>(s, find, static_cast<size_t>(start - 1));
    // Example: InStr("Hello", "L") finds offset 2 and gives 3.
    return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

bool StrEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(static_cast<unsigned char>(a[i])) != foldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

String NthField(std::string_view s, std::string_view sep, int64_t n) {
    if (n < 1) return String();
    if (sep.empty()) return n == 1 ? String(s) : String();
    size_t begin = 0;
    // Skips n - 1 separators; when they run out, field n lies past the last field. Example:
    // NthField("a,b,c", ",", 2) finds a comma at 1, so begin becomes 2, and the next comma at 3
    // gives "b".
    for (int64_t field = 1; field < n; ++field) {
        size_t at = findBytes<false>(s, sep, begin);
        if (at == std::string_view::npos) return String();
        begin = at + sep.size();
    }
    size_t end = findBytes<false>(s, sep, begin);
    if (end == std::string_view::npos) end = s.size();
    return String(s.substr(begin, end - begin));
}

std::vector<std::string_view> SplitViews(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> pieces;
    if (sep.empty()) {
        pieces.push_back(s);
        return pieces;
    }
    size_t begin = 0;
    for (;;) {
        size_t at = findBytes<false>(s, sep, begin);
        if (at == std::string_view::npos) break;
        pieces.push_back(s.substr(begin, at - begin));
        begin = at + sep.size();
    }
    // The last piece is always added, so "a,,b," gives "a", "", "b", "" and an empty s gives one
    // empty piece. This keeps Join giving s back.
    pieces.push_back(s.substr(begin));
    return pieces;
}

std::vector<String> Split(std::string_view s, std::string_view sep) {
    const std::vector<std::string_view> views = SplitViews(s, sep);
    return std::vector<String>(views.begin(), views.end());
}

namespace {
template <class Piece>
String JoinPieces(const std::vector<Piece>& pieces, std::string_view sep) {
    if (pieces.empty()) return String();
    // pieces.size() - 1 cannot wrap, because an empty list has already returned. Summing the sizes
    // first lets out be reserved once.
    size_t total = sep.size() * (pieces.size() - 1);
    for (const auto& p : pieces) total += p.size();
    String out;
    out.reserve(total);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out.append(sep);
        out.append(pieces[i]);
    }
    return out;
}
}  // namespace

String Join(const std::vector<String>& pieces, std::string_view sep) { return JoinPieces(pieces, sep); }

String JoinViews(const std::vector<std::string_view>& pieces, std::string_view sep) {
    return JoinPieces(pieces, sep);
}

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

String Trim(std::string_view s) { return String(TrimView(s)); }

double Val(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    // The sign is taken even when no digits follow, so "-" and "+x" give 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t start = i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1, frac = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++frac;
        // A lone "." is no number, but "5." and ".5" are. Example: "12.5kg" stops before 'k' and
        // gives 12.5.
        if (frac > 0 || digits > 0) i = j, digits += frac;
    }
    if (digits == 0) return 0.0;
    // from_chars is independent of the C locale (Qt sets it from the
    // environment, and a German locale would read "1.5" as 1).
    double v = 0.0;
    // Parsing starts after the sign, which is applied at the end. Only the digits and the dot
    // already scanned are passed, so an exponent is never read.
    auto r = std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) {
        // Too many digits: either too big for a double or too small to be told from 0.
        size_t k = start;
        while (k < i && (s[k] == '0' || s[k] == '.')) ++k;
        // Leading zeros and dots are skipped. If a dot was among them before the first nonzero
        // digit, the value is below 1, so out of range means too small and gives 0.
        bool tiny = k < i && s.substr(start, k - start).find('.') != std::string_view::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        v = 0.0;
    }
    return negative ? -v : v;
}

String Str(int64_t n) { return std::to_string(n); }

String Format(int64_t n, std::string_view zeros) {
    size_t width = 0;
    for (char c : zeros)
        if (c == '0') ++width;
    const bool negative = n < 0;
    // Subtracting in unsigned arithmetic gives the magnitude even for the most negative int64_t,
    // where negating the signed value would overflow.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    String digits = std::to_string(magnitude);
    String out;
    if (negative) out.push_back('-');
    // Padding goes after the sign. Example: Format(-5, "000") gives "-005"; only the '0'
    // characters of the pattern count toward the width, and the pattern's other characters are not
    // copied.
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out.append(digits);
    return out;
}

int32_t CInt32(double d) {
    if (std::isnan(d)) return 0;
    // Example: 2.5 gives 3 and -2.5 gives -3. Infinities reach the clamps below.
    double r = std::round(d);  // halves away from zero
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}
