#include "platform/gui/PixelMath.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pixelmath {
namespace {

// A source pixel for compositing: its alpha is alpha / Q and each channel,
// premultiplied, channel / (255 Q), where Q is 255 for one pixel and 1020 for the
// sum of four. Kept unrounded so that the result is rounded once.
struct Source {
    uint32_t alpha = 0;
    uint32_t channel[3] = {};  // red, green, blue
};

constexpr int kShift[3] = {16, 8, 0};

uint32_t Channel(uint32_t argb, int i) { return (argb >> kShift[i]) & 0xFFu; }

// Adds a plain (not premultiplied) pixel.
void Add(Source& s, uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    s.alpha += alpha;
    for (int i = 0; i < 3; ++i) s.channel[i] += alpha * Channel(argb, i);
}

Source FromPremultiplied(uint32_t argb) {
    Source s;
    s.alpha = argb >> 24;
    for (int i = 0; i < 3; ++i) s.channel[i] = 255 * Channel(argb, i);
    return s;
}

// The source over a plain pixel, the result plain: exact and then rounded, as the
// painter's 16-bit pipeline gives it to within one.
template <uint32_t Q>
uint32_t Over(const Source& s, uint32_t dest) {
    if (s.alpha == 0) return dest;
    const uint32_t below = dest >> 24;
    uint32_t out = 0;
    if (s.alpha == Q || below == 255) {  // an opaque result: nothing to divide out
        out = 0xFF000000u;
        for (int i = 0; i < 3; ++i)
            out |= std::min((s.channel[i] + Channel(dest, i) * (Q - s.alpha) + Q / 2) / Q, 255u) << kShift[i];
        return out;
    }
    const uint32_t weight = below * (Q - s.alpha);  // of the pixel below
    const uint32_t total = 255 * s.alpha + weight;  // the result's alpha, times Q
    out = ((total + Q / 2) / Q) << 24;
    for (int i = 0; i < 3; ++i) {
        const uint32_t sum = 255 * s.channel[i] + Channel(dest, i) * weight;
        out |= std::min((2 * sum + total) / (2 * total), 255u) << kShift[i];
    }
    return out;
}

// The shortcuts below work on two channels at once, in the 16-bit lanes of a word.
constexpr uint32_t kLanes = 0x00FF00FFu;

// Each lane divided by 255 and rounded; exact for lanes up to 255 * 255.
uint32_t Div255(uint32_t lanes) {
    lanes += 0x00800080u;
    return ((lanes + ((lanes >> 8) & kLanes)) >> 8) & kLanes;
}

// Each channel of x times a / 255, rounded.
uint32_t Scaled(uint32_t x, uint32_t a) {
    return Div255(((x >> 8) & kLanes) * a) << 8 | Div255((x & kLanes) * a);
}

// Whether all of count pixels are opaque: a file list's pictures are, and then the
// loops below run without a branch per pixel.
bool AllOpaque(const uint32_t* pixels, int count) {
    uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) all &= pixels[i];
    return all >> 24 == 255;
}

#ifdef __SSE2__
// Each 16-bit lane divided by 255 and rounded, as Div255 does.
__m128i Div255Lanes(__m128i lanes) {
    lanes = _mm_add_epi16(lanes, _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(lanes, _mm_srli_epi16(lanes, 8)), 8);
}
#endif

// Premultiplied pixels over opaque ones. Four at a time where the processor has
// the lanes for it: every row of the list draws 1,024 of them.
void OverOpaque(const uint32_t* source, uint32_t* dest, int count) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        // An icon is mostly clear margin and opaque body: those need no arithmetic.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        __m128i below = _mm_sub_epi32(_mm_set1_epi32(255), alpha);
        below = _mm_or_si128(below, _mm_slli_epi32(below, 16));  // in both halves of each pixel
        const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(below, below));
        const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(below, below));
        const __m128i scaled = _mm_packus_epi16(Div255Lanes(lo), Div255Lanes(hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_adds_epu8(s, scaled));
    }
#endif
    for (; i < count; ++i) dest[i] = source[i] + Scaled(dest[i], 255 - (source[i] >> 24));
}

// The means of the 2 x 2 blocks of two rows of opaque pixels.
void HalveOpaque(const uint32_t* top, const uint32_t* bottom, uint32_t* dest, int count) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    // The column sums of two source pixels in the lanes of one, then the pairs added.
    auto columns = [&](const uint32_t* a, const uint32_t* b, __m128i& first, __m128i& second) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        first = _mm_add_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        second = _mm_add_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    };
    auto quarter = [&](__m128i first, __m128i second) {
        const __m128i sums =
            _mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
        return _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
    };
    for (; i + 4 <= count; i += 4) {
        __m128i c0, c1, c2, c3;
        columns(top + 2 * i, bottom + 2 * i, c0, c1);
        columns(top + 2 * i + 4, bottom + 2 * i + 4, c2, c3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                         _mm_packus_epi16(quarter(c0, c1), quarter(c2, c3)));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t* a = top + 2 * i;
        const uint32_t* b = bottom + 2 * i;
        const uint32_t rb =
            (a[0] & kLanes) + (a[1] & kLanes) + (b[0] & kLanes) + (b[1] & kLanes) + 0x00020002u;
        const uint32_t ag = ((a[0] >> 8) & kLanes) + ((a[1] >> 8) & kLanes) + ((b[0] >> 8) & kLanes) +
                            ((b[1] >> 8) & kLanes) + 0x00020002u;  // rounds the quarter
        dest[i] = ((ag >> 2) & kLanes) << 8 | ((rb >> 2) & kLanes);
    }
}

}  // namespace

Span Clipped(int x, int y, int w, int h, int width, int height) {
    Span s;
    s.x0 = static_cast<int>(std::clamp<int64_t>(x, 0, width));
    s.y0 = static_cast<int>(std::clamp<int64_t>(y, 0, height));
    s.x1 = static_cast<int>(std::clamp<int64_t>(int64_t{x} + w, 0, width));
    s.y1 = static_cast<int>(std::clamp<int64_t>(int64_t{y} + h, 0, height));
    if (s.x1 <= s.x0 || s.y1 <= s.y0) return Span();  // no row to walk
    return s;
}

uint32_t OverPremultiplied(uint32_t source, uint32_t dest) {
    const uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return dest;
    if (dest >> 24 == 255) return source + Scaled(dest, 255 - alpha);
    return Over<255>(FromPremultiplied(source), dest);
}

uint32_t OverPlain(uint32_t source, uint32_t dest) {
    if (source >> 24 == 255) return source;
    Source s;
    Add(s, source);
    return Over<255>(s, dest);
}

uint32_t HalfOver(const uint32_t* top, const uint32_t* bottom, uint32_t dest) {
    Source s;
    for (uint32_t pixel : {top[0], top[1], bottom[0], bottom[1]}) Add(s, pixel);
    return Over<1020>(s, dest);
}

// A file list's pictures are opaque: their rows take the shortcuts.
void BlendRow(const uint32_t* source, uint32_t* dest, int count) {
    if (AllOpaque(dest, count))
        OverOpaque(source, dest, count);
    else
        BlendRowScalar(source, dest, count);
}

void BlendRowScalar(const uint32_t* source, uint32_t* dest, int count) {
    for (int i = 0; i < count; ++i) dest[i] = OverPremultiplied(source[i], dest[i]);
}

void HalveRow(const uint32_t* top, const uint32_t* bottom, uint32_t* dest, int count) {
    if (AllOpaque(top, 2 * count) && AllOpaque(bottom, 2 * count))
        HalveOpaque(top, bottom, dest, count);
    else
        HalveRowScalar(top, bottom, dest, count);
}

void HalveRowScalar(const uint32_t* top, const uint32_t* bottom, uint32_t* dest, int count) {
    for (int i = 0; i < count; ++i) dest[i] = HalfOver(top + 2 * i, bottom + 2 * i, dest[i]);
}

void Fill(uint32_t* pixels, int width, const Span& s, uint32_t argb) {
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(y) * width;
        std::fill(row + s.x0, row + s.x1, argb);
    }
}

void BlendImage(uint32_t* pixels, int width, int height, int x, int y, const uint32_t* source, int w, int h,
                int stride) {
    const Span s = Clipped(x, y, w, h, width, height);
    for (int row = s.y0; row < s.y1; ++row) {
        const uint32_t* in = source + static_cast<size_t>(row - y) * stride + (s.x0 - x);
        BlendRow(in, pixels + static_cast<size_t>(row) * width + s.x0, s.x1 - s.x0);
    }
}

void DrawScaled(uint32_t* pixels, int width, int height, const uint32_t* source, size_t stride,
                const Scaling& k) {
    const Span s = Clipped(k.x, k.y, k.destW, k.destH, width, height);
    const int step = k.half ? 2 : 1;
    for (int row = s.y0; row < s.y1; ++row) {
        uint32_t* out = pixels + static_cast<size_t>(row) * width + s.x0;
        const uint32_t* in =
            source + static_cast<size_t>(k.srcY + (row - k.y) * step) * stride + k.srcX + (s.x0 - k.x) * step;
        const int count = s.x1 - s.x0;
        if (k.half)
            HalveRow(in, in + stride, out, count);
        else
            for (int i = 0; i < count; ++i) out[i] = OverPlain(in[i], out[i]);
    }
}

}  // namespace pixelmath
