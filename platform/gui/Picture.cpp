#include "platform/gui/Picture.h"

#include <QBrush>
#include <QColor>
#include <QPainter>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <mutex>
#include <new>

#include "platform/carbon/Carbon.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/PictureImage.h"
#include "platform/gui/Runtime.h"

namespace {

// The Graphics whose picture has its painter open on the main thread. A painter
// and the paint engine it leaves with the pixels take some 4 KB, and a long file
// list holds a picture per row, so only the picture drawn into last keeps them.
std::mutex openMutex;
Graphics* openGraphics = nullptr;

// A small picture's kept drawing is read and its pixels made under this: two
// threads may read one picture at once, as they may read its pixels.
std::mutex realizeMutex;

// ---- drawing on the pixels without a painter ----------------------------------
// Opening a painter on a small picture costs more than drawing it, and a long file
// list draws two pictures per row. Both ways agree to within one per channel.

// A rectangle cut to the picture: columns [x0, x1) of rows [y0, y1).
struct Span {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Span Clipped(int x, int y, int w, int h, int width, int height) {
    Span s;
    s.x0 = static_cast<int>(std::clamp<int64_t>(x, 0, width));
    s.y0 = static_cast<int>(std::clamp<int64_t>(y, 0, height));
    s.x1 = static_cast<int>(std::clamp<int64_t>(int64_t{x} + w, 0, width));
    s.y1 = static_cast<int>(std::clamp<int64_t>(int64_t{y} + h, 0, height));
    if (s.x1 <= s.x0 || s.y1 <= s.y0) return Span();  // no row to walk
    return s;
}

void Fill(uint32_t* pixels, int width, const Span& s, uint32_t argb) {
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(y) * width;
        std::fill(row + s.x0, row + s.x1, argb);
    }
}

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

// One premultiplied pixel over a plain one.
uint32_t OverPremultiplied(uint32_t source, uint32_t dest) {
    const uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return dest;
    if (dest >> 24 == 255) return source + Scaled(dest, 255 - alpha);
    return Over<255>(FromPremultiplied(source), dest);
}

// One plain pixel over another.
uint32_t OverPlain(uint32_t source, uint32_t dest) {
    if (source >> 24 == 255) return source;
    Source s;
    Add(s, source);
    return Over<255>(s, dest);
}

// The mean of the 2 x 2 plain pixels at p (rows stride apart), premultiplied,
// over a plain pixel.
uint32_t HalfOver(const uint32_t* p, size_t stride, uint32_t dest) {
    Source s;
    for (uint32_t pixel : {p[0], p[1], p[stride], p[stride + 1]}) Add(s, pixel);
    return Over<1020>(s, dest);
}

// width x height pixels; the image's premultiplied pixels (rows stride apart)
// drawn over them with the image's top-left corner at x, y.
void BlendImage(uint32_t* pixels, int width, int height, int x, int y, const uint32_t* source, int w, int h,
                int stride) {
    const Span s = Clipped(x, y, w, h, width, height);
    for (int row = s.y0; row < s.y1; ++row) {
        uint32_t* out = pixels + static_cast<size_t>(row) * width;
        const uint32_t* in = source + static_cast<size_t>(row - y) * stride;
        if (AllOpaque(out + s.x0, s.x1 - s.x0))
            OverOpaque(in + (s.x0 - x), out + s.x0, s.x1 - s.x0);
        else
            for (int col = s.x0; col < s.x1; ++col) out[col] = OverPremultiplied(in[col - x], out[col]);
    }
}

// Where and how a picture is drawn into another: the source rectangle into the
// destination one, at the same size or halved.
struct Scaling {
    int x, y, destW, destH, srcX, srcY;
    bool half;
};

// width x height pixels; the plain source pixels (rows stride apart) drawn over
// them as scaling says.
void DrawScaled(uint32_t* pixels, int width, int height, const uint32_t* source, size_t stride,
                const Scaling& k) {
    const Span s = Clipped(k.x, k.y, k.destW, k.destH, width, height);
    const int step = k.half ? 2 : 1;
    for (int row = s.y0; row < s.y1; ++row) {
        uint32_t* out = pixels + static_cast<size_t>(row) * width;
        const uint32_t* in = source + static_cast<size_t>(k.srcY + (row - k.y) * step) * stride + k.srcX;
        const int count = s.x1 - s.x0;
        const uint32_t* first = in + (s.x0 - k.x) * step;
        if (k.half && AllOpaque(first, 2 * count) && AllOpaque(first + stride, 2 * count))
            HalveOpaque(first, first + stride, out + s.x0, count);
        else if (k.half)
            for (int col = s.x0; col < s.x1; ++col)
                out[col] = HalfOver(in + (col - k.x) * 2, stride, out[col]);
        else
            for (int col = s.x0; col < s.x1; ++col) out[col] = OverPlain(in[col - k.x], out[col]);
    }
}

// Pictures up to this many pixels keep their drawing until their pixels are
// asked for (and give their pixels to the next one of their size).
constexpr size_t kSmallPicture = 64 * 64;

}  // namespace

// A colour all over, and over it at most one image or one picture's drawing, as
// BlendImage and DrawScaled draw them. Never changed once made: a picture drawn
// from another keeps the other's drawing as it was then.
struct Picture::Drawing {
    uint32_t base = 0xFFFFFFFFu;
    carbon::SharedPixels image;  // drawn at x, y
    int x = 0, y = 0, width = 0, height = 0, stride = 0;
    std::shared_ptr<const Drawing> source;  // plain or an image only; sourceWidth wide
    int sourceWidth = 0, sourceHeight = 0;
    Scaling scaling{};

    // Into width x height pixels.
    void Render(uint32_t* pixels, int w, int h) const {
        std::fill_n(pixels, static_cast<size_t>(w) * h, base);
        if (image) BlendImage(pixels, w, h, x, y, image.get(), width, height, stride);
        if (!source) return;
        uint32_t below[kSmallPicture];
        source->Render(below, sourceWidth, sourceHeight);
        DrawScaled(pixels, w, h, below, static_cast<size_t>(sourceWidth), scaling);
    }
};

// ---- Graphics ---------------------------------------------------------------

Graphics::Graphics(Picture& target) : picture_(&target), width_(target.Width()), height_(target.Height()) {}

Graphics::Graphics(QPainter* painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {}

Graphics::~Graphics() { detach(); }

void Graphics::detach() {
    {
        std::lock_guard lock(openMutex);
        if (openGraphics == this) openGraphics = nullptr;
    }
    carbon::ForgetPort(this);
    if (ownsPainter_) {
        painter_->end();
        delete painter_;
    }
    view_.reset();
    painter_ = nullptr;
    ownsPainter_ = false;
    picture_ = nullptr;
}

// Keeps the port's background for the painter opened next time.
void Graphics::closePainter() {
    if (!ownsPainter_ || !painter_) return;
    // A new painter's background is white; only another one needs keeping.
    if (painter_->background() != QBrush(Qt::white))
        background_ = std::make_unique<QBrush>(painter_->background());
    else
        background_.reset();
    painter_->end();
    delete painter_;
    painter_ = nullptr;
    ownsPainter_ = false;
    view_.reset();
}

QPainter* Graphics::Painter() {
    if (!painter_ && picture_) {
        if (OnMainThread()) {
            std::lock_guard lock(openMutex);
            if (openGraphics && openGraphics != this) openGraphics->closePainter();
            openGraphics = this;
        }
        if (!picture_->Pixels()) return nullptr;
        view_ = std::make_unique<QImage>(gui_detail::ImageOf(*picture_));
        painter_ = new QPainter(view_.get());
        ownsPainter_ = true;
        if (background_) painter_->setBackground(*background_);
    }
    if (painter_) carbon::SetCurrentPort(this);
    return painter_;
}

uint32_t* Graphics::DirectPixels() {
    if (painter_ || !picture_ || !picture_->Pixels()) return nullptr;
    carbon::SetCurrentPort(this);
    return picture_->Pixels();
}

bool Graphics::OpaqueBackground(uint32_t& argb) const {
    if (!background_) {
        argb = 0xFFFFFFFFu;
        return true;
    }
    if (background_->style() != Qt::SolidPattern || background_->color().alpha() != 255) return false;
    argb = background_->color().rgba();
    return true;
}

void Graphics::SetBackground(uint32_t argb) {
    if (painter_) {
        painter_->setBackground(QColor::fromRgba(argb));
    } else if (picture_) {
        if (argb == 0xFFFFFFFFu)
            background_.reset();
        else
            background_ = std::make_unique<QBrush>(QColor::fromRgba(argb));
    }
}

void Graphics::DrawImage(int x, int y, const carbon::SharedPixels& source, int width, int height,
                         int stride) {
    if (!source || width <= 0 || height <= 0) return;
    if (DeferImage(x, y, source, width, height, stride)) return;
    if (uint32_t* pixels = DirectPixels()) {
        BlendImage(pixels, width_, height_, x, y, source.get(), width, height, stride);
        return;
    }
    QPainter* painter = Painter();
    if (!painter) return;
    painter->drawImage(QPoint(x, y),
                       QImage(reinterpret_cast<const uchar*>(source.get()), width, height,
                              static_cast<qsizetype>(stride) * 4, QImage::Format_ARGB32_Premultiplied));
}

// ---- drawings kept for later ---------------------------------------------------
// Each applies only while the picture's pixels are not made yet, no painter is
// open and it holds a colour alone; the drawing then waits in the picture.

bool Graphics::DeferFill(int x, int y, int w, int h, uint32_t argb) {
    if (painter_ || !picture_ || !picture_->drawing_) return false;
    const Span s = Clipped(x, y, w, h, width_, height_);
    const bool plain = !picture_->drawing_->image && !picture_->drawing_->source;
    if (s.x0 == 0 && s.y0 == 0 && s.x1 == width_ && s.y1 == height_)
        picture_->drawing_ = Picture::Plain(argb);
    else if (s.x1 > s.x0 && !(plain && picture_->drawing_->base == argb))
        return false;
    carbon::SetCurrentPort(this);
    return true;
}

bool Graphics::DeferImage(int x, int y, const carbon::SharedPixels& pixels, int width, int height,
                          int stride) {
    if (painter_ || !picture_ || !picture_->drawing_) return false;
    const Picture::Drawing& now = *picture_->drawing_;
    if (now.image || now.source) return false;
    auto drawing = std::make_shared<Picture::Drawing>();
    drawing->base = now.base;
    drawing->image = pixels;
    drawing->x = x;
    drawing->y = y;
    drawing->width = width;
    drawing->height = height;
    drawing->stride = stride;
    picture_->drawing_ = std::move(drawing);
    carbon::SetCurrentPort(this);
    return true;
}

// With DrawPictureDirectly's checks done: the source's drawing, when it is one a
// drawing may hold, is kept rather than its pixels made.
bool Graphics::DeferPicture(const Picture& source, int x, int y, int destW, int destH, int srcX, int srcY,
                            bool half) {
    if (painter_ || !picture_ || !picture_->drawing_) return false;
    const Picture::Drawing& now = *picture_->drawing_;
    if (now.image || now.source) return false;
    std::shared_ptr<const Picture::Drawing> kept = source.KeptDrawing();
    if (!kept || kept->source) return false;
    auto drawing = std::make_shared<Picture::Drawing>();
    drawing->base = now.base;
    drawing->source = std::move(kept);
    drawing->sourceWidth = source.Width();
    drawing->sourceHeight = source.Height();
    drawing->scaling = Scaling{x, y, destW, destH, srcX, srcY, half};
    picture_->drawing_ = std::move(drawing);
    carbon::SetCurrentPort(this);
    return true;
}

// The copy at the same size and the halving (each pixel the mean of four, as the
// painter's smooth scaling gives it) of a picture without a mask.
bool Graphics::DrawPictureDirectly(const Picture& source, int x, int y, int destW, int destH, int srcX,
                                   int srcY, int srcW, int srcH) {
    // The painter fills with the colour of a single source pixel, rounding another way.
    const bool same = destW == srcW && destH == srcH && (srcW > 1 || srcH > 1);
    const bool half = int64_t{destW} * 2 == srcW && int64_t{destH} * 2 == srcH;
    if ((!same && !half) || source.HasMask() || &source == picture_ || srcX < 0 || srcY < 0 ||
        int64_t{srcX} + srcW > source.Width() || int64_t{srcY} + srcH > source.Height())
        return false;
    if (DeferPicture(source, x, y, destW, destH, srcX, srcY, half)) return true;
    const uint32_t* in = source.Pixels();
    if (!in) return false;
    uint32_t* pixels = DirectPixels();
    if (!pixels) return false;
    DrawScaled(pixels, width_, height_, in, static_cast<size_t>(source.Width()),
               Scaling{x, y, destW, destH, srcX, srcY, half});
    return true;
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& p, int x, int y, int destW, int destH, int srcX,
                           int srcY, int srcW, int srcH) {
    const Picture& source = Deref(p);
    if (destW == -10000) destW = source.Width();
    if (destH == -10000) destH = source.Height();
    if (srcW == -10000) srcW = source.Width();
    if (srcH == -10000) srcH = source.Height();
    if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) {
        // Still the port, with the pixels left as they are.
        if (!painter_ && picture_ && picture_->HasPixels())
            carbon::SetCurrentPort(this);
        else
            Painter();
        return;
    }
    if (DrawPictureDirectly(source, x, y, destW, destH, srcX, srcY, srcW, srcH)) return;
    QPainter* painter = Painter();
    if (!painter) return;
    // Composited() is a copy, so drawing a picture into itself reads the old pixels;
    // another picture without a mask is read as it is.
    const QImage pixels = !source.HasMask() && &source != picture_ ? gui_detail::ImageOf(source)
                                                                   : gui_detail::Composited(source);
    // Set and put back by hand: save and restore copy the painter's whole state.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRect(x, y, destW, destH), pixels, QRect(srcX, srcY, srcW, srcH));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void Graphics::ClearRect(int x, int y, int w, int h) {
    uint32_t background = 0;
    if (OpaqueBackground(background)) {
        if (DeferFill(x, y, w, h, background)) return;
        if (uint32_t* pixels = DirectPixels()) {
            Fill(pixels, width_, Clipped(x, y, w, h, width_, height_), background);
            return;
        }
    }
    QPainter* painter = Painter();
    if (!painter || w <= 0 || h <= 0) return;
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRect(x, y, w, h), painter->background());
    painter->setCompositionMode(mode);
}

void Graphics::FillRect(int x, int y, int w, int h) {
    const uint32_t colour =
        0xFF000000u | uint32_t{foreColor_.red} << 16 | uint32_t{foreColor_.green} << 8 | foreColor_.blue;
    if (DeferFill(x, y, w, h, colour)) return;
    if (uint32_t* pixels = DirectPixels()) {
        Fill(pixels, width_, Clipped(x, y, w, h, width_, height_), colour);
        return;
    }
    QPainter* painter = Painter();
    if (!painter || w <= 0 || h <= 0) return;
    painter->fillRect(QRect(x, y, w, h), QColor(foreColor_.red, foreColor_.green, foreColor_.blue));
}

// ---- Picture ----------------------------------------------------------------

namespace {

// The pixels of the small picture that went last on this thread, kept for the next
// one of that size. A long file list makes and drops an icon-sized picture per row
// between the rows' own allocations: given back to the heap, each would leave a
// hole there that the next small allocations carve up, and the heap's search for a
// fit grows with every row.
// A picture may go after its thread's spare has (one held by a static object, or
// by a thread-local made before the spare): it then frees its own pixels.
thread_local bool spareGone = false;  // no destructor: readable to the thread's end
struct SparePixels {
    std::unique_ptr<uint32_t[]> pixels;
    size_t count = 0;
    ~SparePixels() { spareGone = true; }
};
thread_local SparePixels spare;

std::unique_ptr<uint32_t[]> NewPixels(size_t count) {
    if (!spareGone && spare.pixels && spare.count == count) return std::move(spare.pixels);
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]);
}

void KeepSpare(std::unique_ptr<uint32_t[]> pixels, size_t count) {
    if (!pixels || count > kSmallPicture || spareGone) return;
    spare.pixels = std::move(pixels);
    spare.count = count;
}

}  // namespace

Picture::Picture(int width, int height, int depth) : depth_(depth) {
    if (width < 1 || height < 1) return;
    const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count <= kSmallPicture) {
        drawing_ = Plain(0xFFFFFFFFu);
    } else {
        uint32_t* pixels = NewPixels(count).release();
        if (!pixels) return;
        std::fill_n(pixels, count, 0xFFFFFFFFu);
        pixels_.store(pixels, std::memory_order_release);
    }
    width_ = width;
    height_ = height;
}

Picture::~Picture() {
    // Someone may still hold the Graphics; it must not draw into freed pixels.
    if (graphics_) graphics_->detach();
    KeepSpare(std::unique_ptr<uint32_t[]>(pixels_.load(std::memory_order_acquire)),
              static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

std::shared_ptr<const Picture::Drawing> Picture::Plain(uint32_t argb) {
    // Every new small picture starts as this one.
    static const auto white = std::make_shared<const Drawing>();
    if (argb == white->base) return white;
    auto drawing = std::make_shared<Drawing>();
    drawing->base = argb;
    return drawing;
}

std::shared_ptr<const Picture::Drawing> Picture::KeptDrawing() const {
    std::lock_guard lock(realizeMutex);
    return pixels_.load(std::memory_order_relaxed) ? nullptr : drawing_;
}

bool Picture::Realize() const {
    std::lock_guard lock(realizeMutex);
    if (pixels_.load(std::memory_order_relaxed)) return true;
    if (!drawing_) return false;
    const auto count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    std::unique_ptr<uint32_t[]> pixels = NewPixels(count);
    if (!pixels) return false;
    drawing_->Render(pixels.get(), width_, height_);
    pixels_.store(pixels.release(), std::memory_order_release);
    drawing_.reset();
    return true;
}

uint32_t* Picture::Pixels() {
    uint32_t* pixels = pixels_.load(std::memory_order_acquire);
    if (pixels || !Realize()) return pixels;
    return pixels_.load(std::memory_order_acquire);
}

const uint32_t* Picture::Pixels() const { return const_cast<Picture*>(this)->Pixels(); }

std::shared_ptr<Graphics> Picture::Graphics() {
    if (!graphics_) graphics_ = std::make_shared<::Graphics>(*this);
    return graphics_;
}

std::shared_ptr<Picture> Picture::Mask(bool create) {
    if (!mask_ && create) {
        mask_ = std::make_shared<Picture>(Width(), Height(), 32);
        if (mask_->drawing_)
            mask_->drawing_ = Plain(0xFF000000u);
        else if (uint32_t* pixels = mask_->Pixels())
            std::fill_n(pixels, static_cast<size_t>(Width()) * Height(), 0xFF000000u);
    }
    return mask_;
}

namespace gui_detail {

QImage ImageOf(Picture& p) {
    if (!p.Pixels()) return QImage();
    return QImage(reinterpret_cast<uchar*>(p.Pixels()), p.Width(), p.Height(), p.Width() * 4,
                  QImage::Format_ARGB32);
}

QImage ImageOf(const Picture& p) {
    if (!p.Pixels()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(p.Pixels()), p.Width(), p.Height(), p.Width() * 4,
                  QImage::Format_ARGB32);
}

QImage Composited(const Picture& p) {
    QImage out = ImageOf(p).copy();
    const Picture* mask = const_cast<Picture&>(p).Mask(false).get();  // asked without create: unchanged
    if (!mask || mask->Width() != p.Width() || mask->Height() != p.Height()) return out;
    const uint32_t* m = mask->Pixels();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int opacity = 255 - qGray(m[static_cast<size_t>(y) * mask->Width() + x]);
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * opacity / 255);
        }
    }
    return out;
}

PicturePtr PictureFromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto picture = std::make_shared<Picture>(image.width(), image.height(), 32);
    if (!picture->Pixels()) return nullptr;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(pixels.constScanLine(y)), pixels.width(),
                    picture->Pixels() + static_cast<size_t>(y) * pixels.width());
    return picture;
}

}  // namespace gui_detail

PicturePtr NewPicture(int width, int height, int depth) {
    if (width < 1 || height < 1) return nullptr;
    switch (depth) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: return nullptr;
    }
    // Past 2^28 pixels (1 GiB) a picture is refused rather than risked.
    if (static_cast<int64_t>(width) * height > (int64_t{1} << 28)) return nullptr;
    auto picture = std::make_shared<Picture>(width, height, depth);
    if (picture->Width() == 0) return nullptr;  // no memory for its pixels
    return picture;
}
