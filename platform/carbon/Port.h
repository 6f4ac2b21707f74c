#pragma once
// The drawing port of the stand-in: what PlotIconRef draws on and
// SetThemeBackground sets the background of. A Graphics is one; it makes itself
// its thread's current port (Carbon.h) when it draws.
#include <cstdint>
#include <memory>

namespace carbon {

// Pixels that stay as they are for as long as anyone holds them: a port may keep
// them and draw them later.
using SharedPixels = std::shared_ptr<const uint32_t>;

class Port {
public:
    // The colour the port erases to, 0xAARRGGBB.
    virtual void SetBackground(uint32_t argb) = 0;
    // width x height premultiplied 0xAARRGGBB pixels, rows stride pixels apart,
    // drawn over what is there with their top-left corner at x, y.
    virtual void DrawImage(int x, int y, const SharedPixels& pixels, int width, int height, int stride) = 0;

protected:
    ~Port() = default;
};

}  // namespace carbon
