#pragma once
// A picture's pixels, and a Graphics' painter, as Qt sees them. Internal to
// platform/gui; the benchmarks and tests include it too.
#include <QImage>
#include <QPainter>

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
    static bool Open(Graphics& g) { return g.openPainter(); }
    static QPainter* Painter(Graphics& g) { return g.painter_; }
    static void Close(Graphics& g) { g.closePainter(); }
    // How many painters of their own Graphics have opened on this thread: the
    // simple calls write the pixels without one.
    static long OpenedOnThisThread();
};

// fn(painter) with g's painter, opened for fn and closed after it when none is
// open; one already open (a control's, or an outer access's) is used as it is, so
// that drawing calls made inside fn go through it. False, fn not called, when g has
// nothing to draw on (its picture is gone, or has no pixels).
template <class Fn>
bool WithPainter(Graphics& g, Fn&& fn) {
    struct Closer {
        Graphics& g;
        bool opened;
        ~Closer() {
            if (opened) PainterAccess::Close(g);
        }
    } closer{g, PainterAccess::Open(g)};
    QPainter* painter = PainterAccess::Painter(g);
    if (!painter) return false;
    fn(*painter);
    return true;
}

}  // namespace gui_detail
