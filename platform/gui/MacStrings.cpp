/*
 * Turns text into the byte forms Mac system calls take; each function is independent and keeps no
 * state.
 */
#include "platform/gui/MacStrings.h"

#include <string>

#include "platform/carbon/Carbon.h"

uint32_t StringToOSType(std::string_view s) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
        // Each byte shifts the earlier ones up: "PDF" gives 0x50444620.
        code = (code << 8) | c;
    }
    return code;
}

String StringToPString(std::string_view s) {
    size_t length = s.size() > 255 ? 255 : s.size();
    String out(1, static_cast<char>(length));
    out.append(s.substr(0, length));
    return out;
}

String ConvertToUTF16(std::string_view name) {
    const carbon::UTF16Name units(name);
    // Each UTF-16 code unit takes two bytes of the result.
    return String(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}
