#pragma once
// Pictures and the Graphics that draws into them (or into a control while it
// paints). The pixels are 32-bit ARGB; the simple drawing calls write them
// directly (PixelMath.h), the rest goes through a QPainter. A small picture (up
// to 64 x 64) keeps a colour and one drawing over it until its pixels are first
// asked for, which gives the pixels the calls would have given at once.
// platform/gui reaches them as a QImage, and a Graphics' painter, through
// PictureImage.h.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/carbon/Port.h"
#include "platform/gui/Property.h"

class QBrush;
class QImage;
class QPainter;
class Picture;
namespace gui_detail {
struct PainterAccess;
}

// Also the drawing port of the platform stand-in (PlotIconRef draws into it).
class Graphics : private carbon::Port {
public:
    // Draws into the picture's own pixels.
    explicit Graphics(Picture& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The colour FillRect uses; black at first.
    Color ForeColor() const { return foreColor_; }
    void ForeColor(Color c) { foreColor_ = c; }

    // The picture drawn scaled (smoothly) from the source rectangle into the
    // destination rectangle. A size of -10000 stands for the picture's own size.
    // A nil picture raises NilObjectException.
    void DrawPicture(const std::shared_ptr<Picture>& p, int x, int y, int destW = -10000, int destH = -10000,
                     int srcX = 0, int srcY = 0, int srcW = -10000, int srcH = -10000);
    // Erases to the port's background: white, unless SetThemeBackground changed it.
    void ClearRect(int x, int y, int w, int h);
    void FillRect(int x, int y, int w, int h);  // fills with the fore colour

    // This Graphics as the stand-in's drawing port, for a carbon::PortScope.
    carbon::Port& DrawingPort() { return *this; }

private:
    friend class Picture;
    friend struct gui_detail::PainterAccess;  // the Qt side, in PictureImage.h
    // Draws through a painter that someone else owns (a control's Paint event).
    Graphics(QPainter* painter, int width, int height);

    // The ways a drawing call goes.
    enum class Way { Nowhere, Kept, Pixels, Painter };
    // Which of them a drawing call takes; each drawing call asks once, before it
    // draws. Unless the answer is Nowhere, asking makes this Graphics its thread's
    // current port. The first that holds, in this order:
    // - Nowhere: neither a painter nor a picture (the picture has gone).
    // - Painter: a painter is open; it takes every call, so that its state (a clip,
    //   say) holds.
    // - Kept: the picture keeps its drawing and keep, given that drawing, returns
    //   the next one (null when the call cannot be kept); WayOf stores it, so the
    //   call is done.
    // - Pixels: direct (the call has a form for the pixels) and the picture has its
    //   pixels, made here from the kept drawing if need be.
    // - Painter, otherwise: the caller draws through gui_detail::WithPainter, which
    //   opens one for the call.
    template <class Keep>
    Way WayOf(bool direct, Keep keep);
    // A painter of its own on the picture's pixels, opened for one access
    // (gui_detail::WithPainter) and closed after it; false when none was opened.
    bool openPainter();
    void closePainter();
    // The port's background as 0xAARRGGBB when it is a plain opaque colour.
    bool OpaqueBackground(uint32_t& argb) const;
    void detach();  // the picture is going away

    // carbon::Port
    void SetBackground(uint32_t argb) override;
    void DrawImage(int x, int y, const carbon::SharedPixels& pixels, int width, int height,
                   int stride) override;

    Picture* picture_ = nullptr;
    // Open while someone else's painter paints, or while an access to our own lasts.
    QPainter* painter_ = nullptr;
    // What an own painter draws on: the picture's pixels, seen through an image of
    // its own, which takes the paint engine with it when it goes.
    std::unique_ptr<QImage> view_;
    // The port's background while its painter is closed; none when it is white.
    std::unique_ptr<QBrush> background_;
    int width_ = 0;
    int height_ = 0;
    Color foreColor_ = kBlack;
    // Last, where it takes no room of its own: a long file list keeps a Graphics per row.
    bool ownsPainter_ = false;
};

class Picture {
public:
    // A picture of that size, white and opaque. Depth is what Depth reports; the
    // pixels are always 32-bit ARGB. Without memory for the pixels it has none
    // and measures 0 x 0.
    Picture(int width, int height, int depth);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Depth() const { return depth_; }

    // The Graphics drawing into this picture; the same one for the picture's life.
    std::shared_ptr<::Graphics> Graphics();
    // The picture's mask, a picture of the same size: black pixels leave the
    // picture opaque, white ones make it transparent, greys partly. Made all black
    // (the picture unchanged) when create is true and it has none.
    std::shared_ptr<Picture> Mask(bool create = true);
    bool HasMask() const { return static_cast<bool>(mask_); }

    // The pixels, row after row without gaps, each 0xAARRGGBB (not premultiplied);
    // drawing through Graphics lands here once they have been asked for. Null when
    // there are none.
    uint32_t* Pixels();
    const uint32_t* Pixels() const;

private:
    friend class Graphics;
    // A picture is in one of two states. Kept: a colour and at most one drawing
    // over it, until its pixels are first asked for; every small picture starts so,
    // as a long file list makes a picture per row and shows a screenful of them.
    // Made: its pixels. Realize makes the one move, from kept to made.
    struct Drawing;
    using Kept = std::shared_ptr<const Drawing>;
    static Kept Plain(uint32_t argb);
    // false without memory for the pixels.
    bool Realize() const;
    // The drawing while kept, none once made; another picture's is read here, under
    // the lock its pixels are made under.
    Kept KeptDrawing() const;

    // The pixels alone, without an image object around them: a long file list
    // holds a picture per row. Owned.
    mutable std::atomic<uint32_t*> pixels_{nullptr};
    mutable Kept kept_;
    int width_ = 0;
    int height_ = 0;
    int depth_ = 32;
    std::shared_ptr<::Graphics> graphics_;
    std::shared_ptr<Picture> mask_;
};

using PicturePtr = std::shared_ptr<Picture>;

// The framework's NewPicture: nullptr when the picture cannot be made (a size
// below 1, a depth other than 1, 2, 4, 8, 16, 24 or 32, or too little memory).
PicturePtr NewPicture(int width, int height, int depth);
