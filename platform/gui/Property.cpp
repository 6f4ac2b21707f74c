/*
 * Reads a design entry's variant value as the type a property needs, raising DesignError naming
 * the property and the type when the entry holds another, and orders names ignoring ASCII case for
 * maps keyed by name.
 */
#include "platform/gui/Property.h"

namespace {

// The reference points into p.value, so it is good only while the Property lives and its value is
// not replaced.
template <class T>
const T& need(const Property& p, const char* type) {
    if (const T* v = std::get_if<T>(&p.value)) return *v;
    throw DesignError(String("property ") + p.name + " needs a value of type " + type);
}

}  // namespace

bool Property::Is(std::string_view other) const { return StrEqual(name, other); }

int32_t Property::AsInt32() const { return need<int32_t>(*this, "Int32"); }
bool Property::AsBoolean() const { return need<bool>(*this, "Boolean"); }
Color Property::AsColor() const { return need<Color>(*this, "Color"); }
const String& Property::AsString() const { return need<String>(*this, "String"); }

float Property::AsSingle() const {
    // An Int32 entry is turned into a float, so a font size may be written as 12; any other type
    // goes on to need and raises.
    if (const int32_t* i = std::get_if<int32_t>(&value)) return static_cast<float>(*i);
    return need<float>(*this, "Single");
}

bool NameLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        // Only A to Z are folded; bytes compare unsigned, so bytes of 128 and up sort after all
        // ASCII.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    // With a common prefix the shorter name is less, so "Font" comes before "FontSize".
    return a.size() < b.size();
}
