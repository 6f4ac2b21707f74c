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
#include "platform/gui/Runtime.h"

namespace {

// The Graphics whose picture has its painter open on the main thread. A painter
// and the paint engine it leaves with the pixels take some 4 KB, and a long file
// list holds a picture per row, so only the picture drawn into last keeps them.
std::mutex openMutex;
Graphics* openGraphics = nullptr;

}  // namespace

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
    if (painter_) carbon::ForgetPort(painter_);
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
    carbon::ForgetPort(painter_);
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
    if (painter_) carbon::SetCurrentPort(painter_);
    return painter_;
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& p, int x, int y, int destW, int destH, int srcX,
                           int srcY, int srcW, int srcH) {
    const Picture& source = Deref(p);
    QPainter* painter = Painter();
    if (!painter) return;
    if (destW == -10000) destW = source.Width();
    if (destH == -10000) destH = source.Height();
    if (srcW == -10000) srcW = source.Width();
    if (srcH == -10000) srcH = source.Height();
    if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return;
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
    QPainter* painter = Painter();
    if (!painter || w <= 0 || h <= 0) return;
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRect(x, y, w, h), painter->background());
    painter->setCompositionMode(mode);
}

void Graphics::FillRect(int x, int y, int w, int h) {
    QPainter* painter = Painter();
    if (!painter || w <= 0 || h <= 0) return;
    painter->fillRect(QRect(x, y, w, h), QColor(foreColor_.red, foreColor_.green, foreColor_.blue));
}

// ---- Picture ----------------------------------------------------------------

Picture::Picture(int width, int height, int depth) : depth_(depth) {
    if (width < 1 || height < 1) return;
    const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels_.reset(new (std::nothrow) uint32_t[count]);
    if (!pixels_) return;
    std::fill_n(pixels_.get(), count, 0xFFFFFFFFu);
    width_ = width;
    height_ = height;
}

Picture::~Picture() {
    // Someone may still hold the Graphics; it must not draw into freed pixels.
    if (graphics_) graphics_->detach();
}

std::shared_ptr<Graphics> Picture::Graphics() {
    if (!graphics_) graphics_ = std::make_shared<::Graphics>(*this);
    return graphics_;
}

std::shared_ptr<Picture> Picture::Mask(bool create) {
    if (!mask_ && create) {
        mask_ = std::make_shared<Picture>(Width(), Height(), 32);
        if (mask_->pixels_)
            std::fill_n(mask_->pixels_.get(), static_cast<size_t>(Width()) * Height(), 0xFF000000u);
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
    if (!picture->Pixels()) return nullptr;
    return picture;
}
