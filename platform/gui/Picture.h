#pragma once
// Pictures and the Graphics that draws into them (or into a control while it
// paints). Backed by QImage / QPainter.
#include <cstdint>
#include <memory>

#include <QImage>

class QPainter;
class Picture;

class Graphics {
public:
    // Draws into the picture's own pixels.
    explicit Graphics(Picture& target);
    // Draws through a painter that someone else owns (a control's Paint event).
    Graphics(QPainter* painter, int width, int height);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The picture drawn scaled from the source rectangle into the destination
    // rectangle. A size of -10000 stands for the picture's own size.
    void DrawPicture(const std::shared_ptr<Picture>& p, int x, int y, int destW = -10000,
                     int destH = -10000, int srcX = 0, int srcY = 0, int srcW = -10000,
                     int srcH = -10000);
    void ClearRect(int x, int y, int w, int h);  // erases to the port's background
    void FillRect(int x, int y, int w, int h);   // fills with the fore colour

    // The painter every drawing call goes through; also makes this the current
    // drawing port of the platform stand-in.
    QPainter* Painter();

private:
    Picture* picture_ = nullptr;
    QPainter* painter_ = nullptr;
    bool ownsPainter_ = false;
    int width_ = 0;
    int height_ = 0;
};

class Picture : public std::enable_shared_from_this<Picture> {
public:
    Picture(int width, int height, int depth);
    explicit Picture(QImage image);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    int Depth() const { return depth_; }

    // A new Graphics drawing into this picture (the same one until the picture
    // changes size).
    std::shared_ptr<Graphics> Graphics();
    // The picture's mask, made (white, all opaque) when create is true and it has none.
    std::shared_ptr<Picture> Mask(bool create = true);
    bool HasMask() const { return static_cast<bool>(mask_); }

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // The pixels with the mask applied (black mask pixels opaque, white transparent).
    QImage Composited() const;

private:
    QImage image_;
    int depth_ = 32;
    std::shared_ptr<::Graphics> graphics_;
    std::shared_ptr<Picture> mask_;
};

using PicturePtr = std::shared_ptr<Picture>;

// The framework's NewPicture: nullptr when the picture cannot be made.
PicturePtr NewPicture(int width, int height, int depth);
