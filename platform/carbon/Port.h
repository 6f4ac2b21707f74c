#pragma once
// The drawing port of the stand-in: what PlotIconRef draws on and
// SetThemeBackground sets the background of. A Graphics is one; it makes itself
// the current port (Carbon.h) when it draws.
#include <cstdint>

namespace carbon {

class Port {
public:
    // The colour the port erases to, 0xAARRGGBB.
    virtual void SetBackground(uint32_t argb) = 0;
    // width x height premultiplied 0xAARRGGBB pixels, rows stride pixels apart,
    // drawn over what is there with their top-left corner at x, y.
    virtual void DrawImage(int x, int y, const uint32_t* pixels, int width, int height, int stride) = 0;

protected:
    ~Port() = default;
};

}  // namespace carbon
