// Pictures and their Graphics: making them, scaling one into another, masks,
// erasing, drawing into several in turn, and a Graphics that outlives its picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/carbon/Carbon.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PictureImage.h"

using gui_detail::Composited;
using gui_detail::ImageOf;

namespace {

const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kBlackPixel = qRgb(0, 0, 0);

// Pixels for the port's DrawImage, which may keep them.
carbon::SharedPixels Held(std::vector<uint32_t> pixels) {
    auto held = std::make_shared<const std::vector<uint32_t>>(std::move(pixels));
    return carbon::SharedPixels(held, held->data());
}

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

TEST(Picture, ANewPictureIsWhiteWhateverWentBefore) {
    // Pixels of a picture that is gone may serve the next one of its size.
    for (int round = 0; round < 3; ++round) {
        auto p = NewPicture(32, 32, 32);
        ASSERT_TRUE(p);
        for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(p->Pixels()[i], 0xFFFFFFFFu) << round << " at " << i;
        p->Graphics()->FillRect(0, 0, 32, 32);
        auto other = NewPicture(32, 32, 32);
        EXPECT_NE(other->Pixels(), p->Pixels()) << "pixels of a living picture are its own";
    }
}

TEST(Picture, APictureGoingAfterItsThreadsSparePixelsFreesItsOwnOnce) {
    // Thread-locals go in the reverse order of their making: held goes after the
    // pixels the thread keeps for its next small picture (as a static picture
    // goes after the main thread's).
    std::thread([] {
        thread_local PicturePtr held;
        held = NewPicture(8, 8, 32);
        held->Pixels();
        NewPicture(8, 8, 32)->Pixels();  // leaves its pixels spare
    }).join();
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
    EXPECT_FALSE(gui_detail::WithPainter(*g, [](QPainter&) {})) << "no painter to open";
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

// ---- the simple calls without a painter agree with the painter ----------------

namespace {

enum class Alphas { Opaque, Transparent, Half, Mixed };
const char* const kAlphaNames[] = {"opaque", "transparent", "half-transparent", "mixed"};

// A picture of random colours whose alphas are of the kind asked for.
PicturePtr Noise(int w, int h, Alphas kind, std::mt19937& random) {
    auto p = NewPicture(w, h, 32);
    for (int i = 0; i < w * h; ++i) {
        uint32_t alpha = random() & 0xFF;
        if (kind == Alphas::Opaque) alpha = 255;
        if (kind == Alphas::Transparent) alpha = 0;
        if (kind == Alphas::Half) alpha = 1 + alpha % 254;
        p->Pixels()[i] = alpha << 24 | (random() & 0xFFFFFF);
    }
    return p;
}

PicturePtr CopyOf(const Picture& p) {
    auto copy = NewPicture(p.Width(), p.Height(), 32);
    std::copy_n(p.Pixels(), p.Width() * p.Height(), copy->Pixels());
    return copy;
}

// The largest difference of one channel between two pictures of the same size.
// Two wholly transparent pixels are the same whatever colour they name.
int Difference(const Picture& a, const Picture& b) {
    int most = 0;
    for (int i = 0; i < a.Width() * a.Height(); ++i) {
        if ((a.Pixels()[i] | b.Pixels()[i]) >> 24 == 0) continue;
        for (int shift : {0, 8, 16, 24}) {
            const int x = (a.Pixels()[i] >> shift) & 0xFF, y = (b.Pixels()[i] >> shift) & 0xFF;
            most = std::max(most, std::abs(x - y));
        }
    }
    return most;
}

}  // namespace

TEST(PictureWithoutPainter, DrawsWhatThePainterDraws) {
    // Each call on a picture without a painter, and the same call on a copy whose
    // painter is open, over every kind of destination and source.
    std::mt19937 random(14);
    struct Rect {
        int x, y, w, h;
    } rects[] = {
        {1, 2, 6, 5}, {-3, -2, 6, 5}, {8, 7, 6, 5},  {-20, 0, 6, 5}, {13, 1, 4, 4}, {0, 0, 12, 10},
        {3, 3, 0, 4}, {3, 3, 4, 0},   {3, 3, -2, 4}, {0, -9, 12, 4}, {11, 9, 1, 1}, {-1, -1, 14, 12},
    };
    using Call = std::function<void(Graphics&, const Rect&, const PicturePtr&)>;
    const struct {
        const char* what;
        Call call;
        bool onePixelToo = true;  // false: a single source pixel goes through the painter
    } calls[] = {
        {"FillRect", [](Graphics& g, const Rect& r, const PicturePtr&) { g.FillRect(r.x, r.y, r.w, r.h); }},
        {"ClearRect", [](Graphics& g, const Rect& r, const PicturePtr&) { g.ClearRect(r.x, r.y, r.w, r.h); }},
        {"ClearRect to the theme background",
         [](Graphics& g, const Rect& r, const PicturePtr&) {
             g.ClearRect(0, 0, 0, 0);
             carbon::SetThemeBackground(carbon::kThemeBrushBlack, 32, true);
             g.ClearRect(r.x, r.y, r.w, r.h);
         }},
        {"DrawPicture at its size",
         [](Graphics& g, const Rect& r, const PicturePtr& s) {
             g.DrawPicture(s, r.x, r.y, r.w, r.h, 3, 2, r.w, r.h);
         },
         false},
        {"DrawPicture at half its size",
         [](Graphics& g, const Rect& r, const PicturePtr& s) {
             g.DrawPicture(s, r.x, r.y, r.w, r.h, 1, 2, r.w * 2, r.h * 2);
         }},
        {"the port's DrawImage",
         [](Graphics& g, const Rect& r, const PicturePtr& s) {
             std::vector<uint32_t> premultiplied(s->Pixels(), s->Pixels() + s->Width() * s->Height());
             for (uint32_t& pixel : premultiplied) pixel = qPremultiply(pixel);
             g.FillRect(0, 0, 0, 0);  // the current port
             ASSERT_NE(carbon::CurrentPort(), nullptr);
             carbon::CurrentPort()->DrawImage(r.x, r.y, Held(std::move(premultiplied)), r.w, r.h, s->Width());
         }},
    };
    for (const auto& call : calls) {
        for (int d = 0; d < 4; ++d) {
            for (int s = 0; s < 4; ++s) {
                const PicturePtr source = Noise(30, 26, Alphas(s), random);
                for (const Rect& r : rects) {
                    const PicturePtr direct = Noise(12, 10, Alphas(d), random);
                    const PicturePtr painted = CopyOf(*direct);
                    direct->Graphics()->ForeColor(Color{200, 30, 90});
                    painted->Graphics()->ForeColor(Color{200, 30, 90});
                    const long opened = gui_detail::PainterAccess::OpenedOnThisThread();
                    call.call(*direct->Graphics(), r, source);
                    const bool throughPainter = !call.onePixelToo && r.w == 1 && r.h == 1;
                    EXPECT_EQ(gui_detail::PainterAccess::OpenedOnThisThread() - opened,
                              throughPainter ? 1 : 0)
                        << call.what;
                    ASSERT_TRUE(gui_detail::WithPainter(*painted->Graphics(), [&](QPainter&) {
                        call.call(*painted->Graphics(), r, source);
                    }));
                    EXPECT_LE(Difference(*direct, *painted), 1)
                        << call.what << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h << " onto "
                        << kAlphaNames[d] << " from " << kAlphaNames[s];
                }
            }
        }
    }
}

TEST(PictureWithPainter, SimpleCallsHonourThePaintersState) {
    // While its painter is open, a picture is drawn through it: a clip set there holds.
    const auto black = NewPicture(16, 16, 32);
    black->Graphics()->FillRect(0, 0, 16, 16);
    const std::vector<uint32_t> opaque(64, 0xFF000000u);
    using Call = std::function<void(Graphics&)>;
    const struct {
        const char* what;
        Call call;
    } calls[] = {
        {"FillRect", [](Graphics& g) { g.FillRect(0, 0, 8, 8); }},
        {"ClearRect", [](Graphics& g) { g.ClearRect(0, 0, 8, 8); }},
        {"DrawPicture at its size", [&](Graphics& g) { g.DrawPicture(black, 0, 0, 8, 8, 0, 0, 8, 8); }},
        {"DrawPicture at half its size",
         [&](Graphics& g) { g.DrawPicture(black, 0, 0, 8, 8, 0, 0, 16, 16); }},
        {"the port's DrawImage",
         [&](Graphics& g) {
             g.FillRect(0, 0, 0, 0);  // the current port
             carbon::CurrentPort()->DrawImage(0, 0, Held(opaque), 8, 8, 8);
         }},
    };
    for (const auto& call : calls) {
        auto p = NewPicture(8, 8, 32);
        std::fill_n(p->Pixels(), 64, 0xFFFF0000u);
        gui_detail::WithPainter(*p->Graphics(), [&](QPainter& painter) {
            painter.setClipRect(0, 0, 4, 4);
            call.call(*p->Graphics());
        });
        EXPECT_NE(p->Pixels()[1 * 8 + 1], 0xFFFF0000u) << call.what << ": inside the clip";
        EXPECT_EQ(p->Pixels()[6 * 8 + 6], 0xFFFF0000u) << call.what << ": outside the clip";
        p->Graphics()->FillRect(0, 0, 8, 8);
        EXPECT_EQ(p->Pixels()[6 * 8 + 6], 0xFF000000u) << call.what << ": the clip went with the painter";
    }
}

TEST(PictureWithPainter, AGraphicsOnSomeoneElsesPainterIsAPainterPort) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    QPainter painter(&image);
    {
        Graphics g = gui_detail::PainterAccess::On(&painter, 8, 8);
        g.FillRect(0, 0, 0, 0);
        ASSERT_NE(carbon::CurrentPort(), nullptr);
        EXPECT_EQ(carbon::SetThemeBackground(carbon::kThemeBrushBlack, 32, true), carbon::noErr);
        g.ClearRect(0, 0, 4, 4);
        carbon::CurrentPort()->DrawImage(4, 4, Held({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), 2,
                                         2, 2);
    }
    EXPECT_EQ(carbon::CurrentPort(), nullptr) << "gone with its Graphics";
    painter.end();
    EXPECT_EQ(image.pixel(1, 1), kBlackPixel);
    EXPECT_EQ(image.pixel(5, 5), kWhitePixel);
    EXPECT_EQ(image.pixel(7, 7), qRgb(255, 0, 0));
}

// ---- a small picture's drawing, kept until its pixels are asked for -----------

namespace {

// An icon drawn as the file list draws one: a colour, the theme's image over it,
// maybe more drawing after, then halved into a row's picture and copied into
// another at its size. made: each picture's pixels are asked for when it is new,
// so every call draws at once.
struct Drawn {
    PicturePtr icon, row, copy, chain;
};

Drawn DrawLikeTheList(bool made, int variant, const std::vector<uint32_t>& image, int x, int y) {
    auto fresh = [made](int w, int h) {
        auto p = NewPicture(w, h, 32);
        if (made) p->Pixels();
        return p;
    };
    Drawn d{fresh(32, 32), fresh(16, 16), fresh(32, 32), fresh(16, 16)};
    Graphics& g = *d.icon->Graphics();
    g.ForeColor(Color{10, 200, 40});
    if (variant & 1) g.FillRect(0, 0, 32, 32);
    g.ClearRect(0, 0, variant & 4 ? 1 : 0, 1);  // the port; maybe a white corner
    carbon::CurrentPort()->DrawImage(x, y, Held(image), 20, 24, 20);
    if (variant & 2) g.FillRect(5, 6, 3, 2);
    d.row->Graphics()->DrawPicture(d.icon, 0, 0, 16, 16, 0, 0, 32, 32);
    d.copy->Graphics()->DrawPicture(d.icon, 2, 1, 28, 30, 1, 0, 28, 30);
    d.chain->Graphics()->DrawPicture(d.row, 0, 0, 16, 16, 0, 0, 16, 16);
    // Drawing on the icon afterwards leaves what was drawn from it alone.
    g.FillRect(0, 0, 32, 32);
    return d;
}

bool SamePixels(const Picture& a, const Picture& b) {
    return std::equal(a.Pixels(), a.Pixels() + a.Width() * a.Height(), b.Pixels());
}

}  // namespace

TEST(PictureKeptDrawing, GivesThePixelsTheCallsWouldHaveGivenAtOnce) {
    std::mt19937 random(27);
    const struct { int x, y; } places[] = {{6, 4}, {-5, 3}, {20, 20}, {40, 0}};
    for (int a = 0; a < 4; ++a) {
        const PicturePtr noise = Noise(20, 24, Alphas(a), random);
        std::vector<uint32_t> image(noise->Pixels(), noise->Pixels() + 20 * 24);
        for (uint32_t& pixel : image) pixel = qPremultiply(pixel);
        for (int variant = 0; variant < 8; ++variant) {
            for (const auto& at : places) {
                const Drawn kept = DrawLikeTheList(false, variant, image, at.x, at.y);
                const Drawn made = DrawLikeTheList(true, variant, image, at.x, at.y);
                const std::string what = std::string(kAlphaNames[a]) + " image at " + std::to_string(at.x) +
                                         "," + std::to_string(at.y) + ", variant " + std::to_string(variant);
                EXPECT_TRUE(SamePixels(*kept.row, *made.row)) << "halved: " << what;
                EXPECT_TRUE(SamePixels(*kept.copy, *made.copy)) << "copied: " << what;
                EXPECT_TRUE(SamePixels(*kept.chain, *made.chain)) << "copied again: " << what;
                EXPECT_TRUE(SamePixels(*kept.icon, *made.icon)) << "the icon: " << what;
            }
        }
    }
    // A case whose answer is known: an opaque black image over all of a white icon.
    auto icon = NewPicture(32, 32, 32);
    icon->Graphics()->ClearRect(0, 0, 0, 0);
    carbon::CurrentPort()->DrawImage(0, 0, Held(std::vector<uint32_t>(32 * 32, 0xFF000000u)), 32, 32, 32);
    auto row = NewPicture(16, 16, 32);
    row->Graphics()->DrawPicture(icon, 0, 0, 16, 16, 0, 0, 32, 32);
    icon = nullptr;
    EXPECT_EQ(ImageOf(*row).pixel(15, 15), kBlackPixel);
}

TEST(PictureKeptDrawing, TwoThreadsReadingOnePictureAtOnceSeeTheSame) {
    for (int round = 0; round < 20; ++round) {
        auto p = NewPicture(16, 16, 32);
        p->Graphics()->FillRect(0, 0, 16, 8);
        const uint32_t* seen[2] = {};
        PicturePtr copy = NewPicture(16, 16, 32);
        std::thread other([&] {
            copy->Graphics()->DrawPicture(p, 0, 0, 16, 16, 0, 0, 16, 16);
            seen[0] = std::as_const(*p).Pixels();
        });
        seen[1] = std::as_const(*p).Pixels();
        other.join();
        ASSERT_NE(seen[1], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[1][0], 0xFF000000u);
        EXPECT_EQ(seen[1][16 * 16 - 1], 0xFFFFFFFFu);
        EXPECT_TRUE(SamePixels(*copy, *p));
    }
}
