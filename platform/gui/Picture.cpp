#include "platform/gui/Picture.h"

#include <QBrush>
#include <QColor>
#include <QPainter>

#include <algorithm>
#include <mutex>
#include <new>

#include "platform/carbon/Carbon.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/PictureImage.h"
#include "platform/gui/PixelMath.h"

using pixelmath::Scaling;
using pixelmath::Span;

namespace {

// A small picture's kept drawing is read and its pixels made under this: two
// threads may read one picture at once, as they may read its pixels.
std::mutex realizeMutex;

// Pictures up to this many pixels keep their drawing until their pixels are
// asked for (and give their pixels to the next one of their size).
constexpr size_t kSmallPicture = 64 * 64;

thread_local long paintersOpened = 0;

}  // namespace

// A colour all over, and over it at most one image or one picture's drawing, as
// BlendImage and DrawScaled draw them. Never changed once made: a picture drawn
// from another keeps the other's drawing as it was then.
struct Picture::Drawing {
    uint32_t base = 0xFFFFFFFFu;
    carbon::SharedPixels image;  // drawn at x, y
    int x = 0, y = 0, width = 0, height = 0, stride = 0;
    Kept source;  // plain or an image only; sourceWidth wide
    int sourceWidth = 0, sourceHeight = 0;
    Scaling scaling{};

    bool IsPlain() const { return !image && !source; }

    // Into w x h pixels.
    void Render(uint32_t* pixels, int w, int h) const {
        std::fill_n(pixels, static_cast<size_t>(w) * h, base);
        if (image) pixelmath::BlendImage(pixels, w, h, x, y, image.get(), width, height, stride);
        if (!source) return;
        uint32_t below[kSmallPicture];
        source->Render(below, sourceWidth, sourceHeight);
        pixelmath::DrawScaled(pixels, w, h, below, static_cast<size_t>(sourceWidth), scaling);
    }

    // The drawing that now becomes with one more call, where one drawing holds the
    // outcome; null where it does not. s is cut to the w x h picture.
    static Kept Filled(const Kept& now, const Span& s, int w, int h, uint32_t argb) {
        if (s.x0 == 0 && s.y0 == 0 && s.x1 == w && s.y1 == h) return Plain(argb);
        if (s.x1 == s.x0 || (now->IsPlain() && now->base == argb)) return now;  // unchanged
        return nullptr;
    }
    static Kept WithImage(const Kept& now, const carbon::SharedPixels& pixels, int x, int y, int width,
                          int height, int stride) {
        if (!now->IsPlain()) return nullptr;
        auto next = std::make_shared<Drawing>();
        next->base = now->base;
        next->image = pixels;
        next->x = x;
        next->y = y;
        next->width = width;
        next->height = height;
        next->stride = stride;
        return next;
    }
    static Kept WithPicture(const Kept& now, const Picture& source, const Scaling& scaling) {
        if (!now->IsPlain()) return nullptr;
        Kept kept = source.KeptDrawing();
        if (!kept || kept->source) return nullptr;
        auto next = std::make_shared<Drawing>();
        next->base = now->base;
        next->source = std::move(kept);
        next->sourceWidth = source.Width();
        next->sourceHeight = source.Height();
        next->scaling = scaling;
        return next;
    }
};

// ---- Graphics ---------------------------------------------------------------

Graphics::Graphics(Picture& target) : picture_(&target), width_(target.Width()), height_(target.Height()) {}

Graphics::Graphics(QPainter* painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {}

Graphics::~Graphics() { detach(); }

void Graphics::detach() {
    carbon::ForgetPort(this);
    closePainter();
    painter_ = nullptr;
    picture_ = nullptr;
}

template <class Keep>
Graphics::Way Graphics::WayOf(bool direct, Keep keep) {
    if (!painter_ && !picture_) return Way::Nowhere;
    carbon::SetCurrentPort(this);
    if (painter_) return Way::Painter;
    if (picture_->kept_) {
        if (Picture::Kept next = keep(picture_->kept_)) {
            picture_->kept_ = std::move(next);
            return Way::Kept;
        }
    }
    if (direct && picture_->Pixels()) return Way::Pixels;
    return Way::Painter;
}

bool Graphics::openPainter() {
    if (painter_ || !picture_ || !picture_->Pixels()) return false;
    view_ = std::make_unique<QImage>(gui_detail::ImageOf(*picture_));
    painter_ = new QPainter(view_.get());
    ownsPainter_ = true;
    ++paintersOpened;
    if (background_) painter_->setBackground(*background_);
    return true;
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
    auto keep = [&](const Picture::Kept& now) {
        return Picture::Drawing::WithImage(now, source, x, y, width, height, stride);
    };
    switch (WayOf(true, keep)) {
        case Way::Pixels:
            pixelmath::BlendImage(picture_->Pixels(), width_, height_, x, y, source.get(), width, height,
                                  stride);
            break;
        case Way::Painter:
            gui_detail::WithPainter(*this, [&](QPainter& painter) {
                painter.drawImage(QPoint(x, y), QImage(reinterpret_cast<const uchar*>(source.get()), width,
                                                       height, static_cast<qsizetype>(stride) * 4,
                                                       QImage::Format_ARGB32_Premultiplied));
            });
            break;
        default: break;
    }
}

namespace {

// Through a painter: the source rectangle of a picture scaled smoothly into the
// destination one.
void PaintPicture(QPainter& painter, const Picture& source, bool itself, const QRect& dest,
                  const QRect& from) {
    // Composited() is a copy, so drawing a picture into itself reads the old pixels;
    // another picture without a mask is read as it is.
    const QImage pixels =
        !source.HasMask() && !itself ? gui_detail::ImageOf(source) : gui_detail::Composited(source);
    // Set and put back by hand: save and restore copy the painter's whole state.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(dest, pixels, from);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace

void Graphics::DrawPicture(const std::shared_ptr<Picture>& p, int x, int y, int destW, int destH, int srcX,
                           int srcY, int srcW, int srcH) {
    const Picture& source = Deref(p);
    if (destW == -10000) destW = source.Width();
    if (destH == -10000) destH = source.Height();
    if (srcW == -10000) srcW = source.Width();
    if (srcH == -10000) srcH = source.Height();
    if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) {
        WayOf(true, [](const Picture::Kept& now) { return now; });  // still the port; nothing drawn
        return;
    }
    // Without a painter: the copy at the same size and the halving (each pixel the
    // mean of four, as the painter's smooth scaling gives it) of a picture without a
    // mask. The painter fills with the colour of a single source pixel, rounding
    // another way.
    const bool same = destW == srcW && destH == srcH && (srcW > 1 || srcH > 1);
    const bool half = int64_t{destW} * 2 == srcW && int64_t{destH} * 2 == srcH;
    const bool itself = &source == picture_;
    const bool direct = (same || half) && !source.HasMask() && !itself && srcX >= 0 && srcY >= 0 &&
                        int64_t{srcX} + srcW <= source.Width() && int64_t{srcY} + srcH <= source.Height();
    const Scaling k{x, y, destW, destH, srcX, srcY, half};
    auto keep = [&](const Picture::Kept& now) {
        return direct ? Picture::Drawing::WithPicture(now, source, k) : nullptr;
    };
    switch (WayOf(direct, keep)) {
        case Way::Pixels:
            if (const uint32_t* in = source.Pixels())
                pixelmath::DrawScaled(picture_->Pixels(), width_, height_, in,
                                      static_cast<size_t>(source.Width()), k);
            break;
        case Way::Painter:
            gui_detail::WithPainter(*this, [&](QPainter& painter) {
                PaintPicture(painter, source, itself, QRect(x, y, destW, destH),
                             QRect(srcX, srcY, srcW, srcH));
            });
            break;
        default: break;
    }
}

void Graphics::ClearRect(int x, int y, int w, int h) {
    uint32_t background = 0;
    const bool opaque = OpaqueBackground(background);
    const Span s = pixelmath::Clipped(x, y, w, h, width_, height_);
    auto keep = [&](const Picture::Kept& now) {
        return opaque ? Picture::Drawing::Filled(now, s, width_, height_, background) : nullptr;
    };
    switch (WayOf(opaque, keep)) {
        case Way::Pixels: pixelmath::Fill(picture_->Pixels(), width_, s, background); break;
        case Way::Painter:
            if (w <= 0 || h <= 0) break;
            gui_detail::WithPainter(*this, [&](QPainter& painter) {
                const QPainter::CompositionMode mode = painter.compositionMode();
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(QRect(x, y, w, h), painter.background());
                painter.setCompositionMode(mode);
            });
            break;
        default: break;
    }
}

void Graphics::FillRect(int x, int y, int w, int h) {
    const uint32_t colour =
        0xFF000000u | uint32_t{foreColor_.red} << 16 | uint32_t{foreColor_.green} << 8 | foreColor_.blue;
    const Span s = pixelmath::Clipped(x, y, w, h, width_, height_);
    auto keep = [&](const Picture::Kept& now) {
        return Picture::Drawing::Filled(now, s, width_, height_, colour);
    };
    switch (WayOf(true, keep)) {
        case Way::Pixels: pixelmath::Fill(picture_->Pixels(), width_, s, colour); break;
        case Way::Painter:
            if (w <= 0 || h <= 0) break;
            gui_detail::WithPainter(*this, [&](QPainter& painter) {
                painter.fillRect(QRect(x, y, w, h),
                                 QColor(foreColor_.red, foreColor_.green, foreColor_.blue));
            });
            break;
        default: break;
    }
}

namespace gui_detail {

long PainterAccess::OpenedOnThisThread() { return paintersOpened; }

}  // namespace gui_detail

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
        kept_ = Plain(0xFFFFFFFFu);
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

Picture::Kept Picture::Plain(uint32_t argb) {
    // Every new small picture starts as this one.
    static const auto white = std::make_shared<const Drawing>();
    if (argb == white->base) return white;
    auto drawing = std::make_shared<Drawing>();
    drawing->base = argb;
    return drawing;
}

Picture::Kept Picture::KeptDrawing() const {
    std::lock_guard lock(realizeMutex);
    return pixels_.load(std::memory_order_relaxed) ? nullptr : kept_;
}

bool Picture::Realize() const {
    std::lock_guard lock(realizeMutex);
    if (pixels_.load(std::memory_order_relaxed)) return true;
    if (!kept_) return false;
    const auto count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    std::unique_ptr<uint32_t[]> pixels = NewPixels(count);
    if (!pixels) return false;
    kept_->Render(pixels.get(), width_, height_);
    pixels_.store(pixels.release(), std::memory_order_release);
    kept_.reset();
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
        if (mask_->kept_)
            mask_->kept_ = Plain(0xFF000000u);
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
