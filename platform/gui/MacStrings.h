#pragma once
// The framework's conversions for Mac system calls: four-character codes,
// length-prefixed strings and UTF-16 text.
#include <cstdint>
#include <string_view>

#include "platform/core/Text.h"

// The four-character code of s, first byte highest ('TEXT' is 0x54455854). A
// shorter text is padded with blanks ("PDF" is 'PDF '); bytes past four are ignored.
uint32_t StringToOSType(std::string_view s);

// s as a length byte followed by its bytes, cut at 255 bytes.
String StringToPString(std::string_view s);

// A file-system name (bytes, UTF-8 where valid) as UTF-16 in native byte order.
// Bytes that are not UTF-8 are kept as the code units U+DC80..U+DCFF, so the
// File Manager finds the same name again.
String ConvertToUTF16(std::string_view name);
