#pragma once
// The framework's text and number functions. Text is bytes (std::string with no
// encoding); lengths and positions count bytes; positions start at 1.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using String = std::string;

// Line ends: the engine's is LF; the platform's default (EndOfLine) is LF on Linux.
inline constexpr const char* EndOfLineUNIX = "\n";
inline constexpr const char* EndOfLine = "\n";

int64_t Len(std::string_view s);
// From position start (1-based) to the end, or for count bytes. A start below 1
// counts as 1; past the end gives "".
String Mid(std::string_view s, int64_t start);
String Mid(std::string_view s, int64_t start, int64_t count);
String Left(std::string_view s, int64_t count);   // whole text when shorter
String Right(std::string_view s, int64_t count);  // whole text when shorter

// Position (1-based) of the first occurrence of find at or after start, 0 when
// absent. Letters compare ignoring ASCII case, like every comparison of names
// and keywords; an empty find gives 0.
int64_t InStr(std::string_view s, std::string_view find);
int64_t InStr(int64_t start, std::string_view s, std::string_view find);

// The framework's string equality: ASCII letter case ignored.
bool StrEqual(std::string_view a, std::string_view b);

// Field n (from 1) of s cut at sep: the whole text as field 1 when sep does not
// occur, "" past the last field or for n < 1. The separator compares exactly.
String NthField(std::string_view s, std::string_view sep, int64_t n);

// The pieces of s between exact occurrences of sep, index 0 first; Join with the
// same separator gives s back. An empty separator cuts nothing: one piece, s.
std::vector<String> Split(std::string_view s, std::string_view sep);
// The same pieces as views into s, for callers that need no copies.
std::vector<std::string_view> SplitViews(std::string_view s, std::string_view sep);
String Join(const std::vector<String>& pieces, std::string_view sep);
// The same from views, as SplitViews gives them.
String JoinViews(const std::vector<std::string_view>& pieces, std::string_view sep);

// Without leading and trailing blanks, tabs, CR and LF.
String Trim(std::string_view s);
std::string_view TrimView(std::string_view s);

// The number at the start of s: leading blanks and tabs skipped, an optional sign,
// then the longest decimal number there (digits, an optional fraction); 0 when none.
double Val(std::string_view s);

// Decimal digits of n, with a leading "-" when negative.
String Str(int64_t n);

// Format with a pattern of zeros ("00", "0000"): at least that many digits,
// zero-padded; a negative value keeps its "-" in front.
String Format(int64_t n, std::string_view zeros);

// The framework's conversion of a double to a signed 32-bit integer: rounds half
// away from zero and clamps to the Int32 range (NaN gives 0).
int32_t CInt32(double d);
