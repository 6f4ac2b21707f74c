#include "platform/gui/MacStrings.h"

#include <iterator>
#include <string>

#include "platform/carbon/Carbon.h"

uint32_t StringToOSType(std::string_view s) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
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
    // A file's name has at most 255 bytes: converted on the stack, copied once.
    char16_t shortName[255];
    std::u16string longName;
    char16_t* units = shortName;
    if (name.size() > std::size(shortName)) {
        longName.resize(name.size());
        units = longName.data();
    }
    const size_t length = carbon::NameToUTF16(name, units);
    return String(reinterpret_cast<const char*>(units), length * 2);
}
