#pragma once
// A picture's pixels, and a Graphics' painter, as Qt sees them. Internal to
// platform/gui; the benchmarks and tests include it too.
#include <QImage>

#include "platform/gui/Picture.h"

namespace gui_detail {

// An image on the picture's own pixels, good while the picture lives: what is
// drawn or filled through it lands in the picture. The const form reads only (a
// change made through it goes to a copy).
QImage ImageOf(Picture& p);
QImage ImageOf(const Picture& p);
// A copy of the pixels with the mask applied.
QImage Composited(const Picture& p);
// A new picture holding a copy of image's pixels; nullptr for a null image or
// when there is no memory for it.
PicturePtr PictureFromImage(const QImage& image);

struct PainterAccess {
    // A Graphics drawing through a painter someone else owns (a control while it
    // paints); good while that painter is.
    static Graphics On(QPainter* painter, int width, int height) { return Graphics(painter, width, height); }
    // The painter the Graphics draws through (see Graphics::Painter).
    static QPainter* Of(Graphics& g) { return g.Painter(); }
    // Whether the Graphics has a painter open now (the simple calls then go
    // through it; without one they write the pixels directly).
    static bool IsOpen(const Graphics& g) { return g.painter_ != nullptr; }
};

}  // namespace gui_detail
