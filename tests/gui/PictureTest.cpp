// Pictures and their Graphics: making them, scaling one into another, masks,
// erasing, drawing into several in turn, and a Graphics that outlives its picture.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PictureImage.h"

using gui_detail::Composited;
using gui_detail::ImageOf;

namespace {

const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kBlackPixel = qRgb(0, 0, 0);

// A picture whose left half is black and right half white.
PicturePtr HalfBlack(int w, int h) {
    auto p = NewPicture(w, h, 32);
    p->Graphics()->FillRect(0, 0, w / 2, h);
    return p;
}

}  // namespace

TEST(Picture, NewPictureRefusesWhatCannotBeMade) {
    struct Case {
        int w, h, depth;
        bool made;
    } cases[] = {
        {16, 16, 32, true},  {1, 1, 32, true},   {3, 5, 24, true},   {0, 16, 32, false},
        {16, -1, 32, false}, {16, 16, 0, false}, {16, 16, 7, false}, {100000, 100000, 32, false},
    };
    for (const Case& c : cases) {
        PicturePtr p = NewPicture(c.w, c.h, c.depth);
        ASSERT_EQ(static_cast<bool>(p), c.made) << c.w << "x" << c.h << "x" << c.depth;
        if (!p) continue;
        EXPECT_EQ(p->Width(), c.w);
        EXPECT_EQ(p->Height(), c.h);
        EXPECT_EQ(p->Depth(), c.depth);
        EXPECT_EQ(ImageOf(*p).pixel(c.w - 1, c.h - 1), kWhitePixel) << "a new picture is white";
    }
}

TEST(Picture, DrawPictureScalesTheSourceRectIntoTheDestination) {
    auto source = HalfBlack(32, 32);
    struct Case {
        const char* what;
        int x, y, destW, destH, srcX, srcY, srcW, srcH;
        QRgb left, right;  // at columns 1 and 14 of row 8
    } cases[] = {
        {"whole into 16x16", 0, 0, 16, 16, 0, 0, 32, 32, kBlackPixel, kWhitePixel},
        {"own size by default", -8, 0, -10000, -10000, 0, 0, -10000, -10000, kBlackPixel, kWhitePixel},
        {"right half only", 0, 0, 16, 16, 16, 0, 16, 32, kWhitePixel, kWhitePixel},
        {"left half only", 0, 0, 16, 16, 0, 0, 16, 32, kBlackPixel, kBlackPixel},
    };
    for (const Case& c : cases) {
        auto target = NewPicture(16, 16, 32);
        target->Graphics()->DrawPicture(source, c.x, c.y, c.destW, c.destH, c.srcX, c.srcY, c.srcW, c.srcH);
        EXPECT_EQ(ImageOf(*target).pixel(1, 8), c.left) << c.what;
        EXPECT_EQ(ImageOf(*target).pixel(14, 8), c.right) << c.what;
    }
}

TEST(Picture, ScalingDownIsSmooth) {
    // A one-pixel checkerboard halves into grey, not into one of its colours.
    auto board = NewPicture(32, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = (y % 2); x < 32; x += 2) board->Graphics()->FillRect(x, y, 1, 1);
    auto half = NewPicture(16, 16, 32);
    half->Graphics()->DrawPicture(board, 0, 0, 16, 16, 0, 0, 32, 32);
    int grey = qGray(ImageOf(*half).pixel(8, 8));
    EXPECT_GT(grey, 60);
    EXPECT_LT(grey, 195);
}

TEST(Picture, DrawingIntoItselfReadsTheOldPixels) {
    auto p = HalfBlack(4, 2);
    p->Graphics()->DrawPicture(p, 2, 0, 2, 2, 0, 0, 2, 2);  // the black half onto the white
    EXPECT_EQ(ImageOf(*p).pixel(3, 1), kBlackPixel);
    EXPECT_EQ(ImageOf(*p).pixel(0, 1), kBlackPixel);
}

TEST(Picture, MaskBlackKeepsWhiteHides) {
    auto p = HalfBlack(4, 4);
    auto mask = p->Mask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(p->Mask(), mask) << "one mask per picture";
    EXPECT_EQ(Composited(*p), ImageOf(*p)) << "a new mask changes nothing";

    mask->Graphics()->ForeColor(kWhite);
    mask->Graphics()->FillRect(0, 0, 4, 2);  // top half transparent
    auto target = NewPicture(4, 4, 32);
    target->Graphics()->ForeColor(Color{255, 0, 0});
    target->Graphics()->FillRect(0, 0, 4, 4);
    target->Graphics()->DrawPicture(p, 0, 0);
    EXPECT_EQ(ImageOf(*target).pixel(0, 0), qRgb(255, 0, 0)) << "masked out";
    EXPECT_EQ(ImageOf(*target).pixel(0, 3), kBlackPixel);
    EXPECT_EQ(ImageOf(*target).pixel(3, 3), kWhitePixel);

    EXPECT_FALSE(NewPicture(2, 2, 32)->Mask(false)) << "asked without create";
}

TEST(Picture, ClearRectReplacesEvenTransparentPixels) {
    auto p = NewPicture(3, 3, 32);
    ImageOf(*p).fill(Qt::transparent);
    p->Graphics()->ClearRect(0, 0, 2, 2);
    EXPECT_EQ(ImageOf(*p).pixel(1, 1), kWhitePixel);
    EXPECT_EQ(qAlpha(ImageOf(*p).pixel(2, 2)), 0) << "outside the rectangle";
}

TEST(Picture, NilPictureIsRefused) {
    auto target = NewPicture(2, 2, 32);
    EXPECT_THROW(target->Graphics()->DrawPicture(nullptr, 0, 0), NilObjectException);
}

TEST(Picture, GraphicsOutlivingItsPictureDrawsNothing) {
    std::shared_ptr<Graphics> g;
    {
        auto p = NewPicture(8, 8, 32);
        g = p->Graphics();
        g->FillRect(0, 0, 1, 1);
    }
    EXPECT_EQ(gui_detail::PainterAccess::Of(*g), nullptr);
    g->FillRect(0, 0, 8, 8);
    g->ClearRect(0, 0, 8, 8);
    g->DrawPicture(NewPicture(2, 2, 32), 0, 0);
}

TEST(Picture, PicturesDrawnInTurnKeepWhatWasDrawnAndTheirColours) {
    // Many pictures drawn one after the other, each again after the others: none
    // loses pixels or its fore colour, and one drawn into itself reads its old pixels.
    std::vector<PicturePtr> pictures;
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255)};
    for (QRgb c : colours) {
        pictures.push_back(NewPicture(4, 4, 32));
        pictures.back()->Graphics()->ForeColor(
            Color{uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
        pictures.back()->Graphics()->FillRect(0, 0, 2, 4);
    }
    for (auto& p : pictures) p->Graphics()->FillRect(2, 0, 1, 4);
    for (auto& p : pictures) p->Graphics()->DrawPicture(p, 3, 0, 1, 4, 0, 0, 1, 4);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QImage& image = ImageOf(*pictures[i]);
        for (int x : {0, 1, 2, 3}) EXPECT_EQ(image.pixel(x, 3), colours[i]) << i << " at " << x;
    }
}
