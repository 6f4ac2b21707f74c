#pragma once
// The arithmetic of drawing on a picture's pixels without a painter: filling,
// blending an image over them and drawing a picture into them at its size or
// halved. Pixels are 32-bit 0xAARRGGBB, plain (not premultiplied) unless named
// premultiplied; the results agree with a painter's to within one per channel.
// The row routines take four pixels at a time where the processor has SSE2; each
// has a scalar twin that gives the same pixels. Internal to platform/gui.
#include <cstddef>
#include <cstdint>

namespace pixelmath {

// A rectangle cut to a width x height picture: columns [x0, x1) of rows [y0, y1),
// all zero when nothing is left.
struct Span {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Span Clipped(int x, int y, int w, int h, int width, int height);

// One premultiplied pixel over a plain one; one plain pixel over another.
uint32_t OverPremultiplied(uint32_t source, uint32_t dest);
uint32_t OverPlain(uint32_t source, uint32_t dest);
// The mean of the 2 x 2 plain pixels top[0..1] and bottom[0..1] over a plain pixel.
uint32_t HalfOver(const uint32_t* top, const uint32_t* bottom, uint32_t dest);

// count premultiplied source pixels over count plain ones.
void BlendRow(const uint32_t* source, uint32_t* dest, int count);
void BlendRowScalar(const uint32_t* source, uint32_t* dest, int count);
// The means of the 2 x 2 blocks of two rows of 2 x count plain pixels, over count
// plain ones.
void HalveRow(const uint32_t* top, const uint32_t* bottom, uint32_t* dest, int count);
void HalveRowScalar(const uint32_t* top, const uint32_t* bottom, uint32_t* dest, int count);

// The span of a picture width pixels wide filled with one colour.
void Fill(uint32_t* pixels, int width, const Span& s, uint32_t argb);

// width x height pixels; an image's w x h premultiplied pixels (rows stride apart)
// drawn over them with its top-left corner at x, y.
void BlendImage(uint32_t* pixels, int width, int height, int x, int y, const uint32_t* source, int w, int h,
                int stride);

// Where and how a picture is drawn into another: the source rectangle into the
// destination one, at the same size or halved.
struct Scaling {
    int x, y, destW, destH, srcX, srcY;
    bool half;
};

// width x height pixels; plain source pixels (rows stride apart) drawn over them
// as scaling says.
void DrawScaled(uint32_t* pixels, int width, int height, const uint32_t* source, size_t stride,
                const Scaling& k);

}  // namespace pixelmath
