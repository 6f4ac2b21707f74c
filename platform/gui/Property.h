#pragma once
// Design-time property lists: a window's or a control's design values as data,
// applied one entry after the other in the list's order by one call.
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Text.h"

struct Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};

// The Index of a control that is not one of an indexed group of controls.
inline constexpr int32_t kNoIndex = INT32_MIN;

// One entry: the property's name and a typed value (Int32, Boolean, colour,
// String, or Single for font sizes).
struct Property {
    using Value = std::variant<int32_t, bool, Color, String, float>;

    Property(const char* n, int32_t v) : name(n), value(v) {}
    Property(const char* n, bool v) : name(n), value(v) {}
    Property(const char* n, Color v) : name(n), value(v) {}
    Property(const char* n, const char* v) : name(n), value(String(v)) {}
    Property(const char* n, String v) : name(n), value(std::move(v)) {}
    Property(const char* n, float v) : name(n), value(v) {}

    const char* name;
    Value value;

    // Property names compare ignoring ASCII letter case.
    bool Is(std::string_view other) const;

    // The value as the type the property needs; a design entry of the wrong type
    // is a fault of the design and raises DesignError.
    int32_t AsInt32() const;
    bool AsBoolean() const;
    Color AsColor() const;
    const String& AsString() const;
    float AsSingle() const;  // an Int32 entry is accepted too
};

using PropertyList = std::vector<Property>;

// Orders names ignoring ASCII letter case: the key order of maps by name.
struct NameLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

// A property list names a property the object does not have, or gives a value of
// the wrong type.
class DesignError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
