// Icon references, the drawing port and the hit test of the Carbon stand-in.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>
#include <thread>

#include "platform/carbon/Carbon.h"
#include "platform/core/FolderItem.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PictureImage.h"
#include "support/TestSupport.h"

using namespace carbon;
using gui_detail::ImageOf;
using testsupport::TempDir;

namespace {

constexpr OSType kText = 0x54455854;    // 'TEXT'
constexpr OSType kFolder = 0x666F6C64;  // 'fold'

IconRef TypeIcon(OSType type) {
    IconRef ref = 0;
    EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &ref), noErr);
    return ref;
}

struct Rect {
    int16_t top, left, bottom, right;
};
struct Point {
    int16_t v, h;
};

bool IsWhite(QRgb p) { return p == qRgba(255, 255, 255, 255); }

// Every pixel of image outside [left, right) x [top, bottom) is white.
bool WhiteOutside(const QImage& image, const QRect& inside) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && !IsWhite(image.pixel(x, y))) return false;
    return true;
}

bool AnyNonWhiteInside(const QImage& image, const QRect& inside) {
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!IsWhite(image.pixel(x, y))) return true;
    return false;
}

}  // namespace

TEST(IconRefs, AreCountedAndDieWithTheirLastRelease) {
    IconRef first = TypeIcon(kText);
    IconRef second = TypeIcon(kText);
    ASSERT_NE(first, 0);
    EXPECT_EQ(first, second) << "the same icon is one reference, counted twice";
    EXPECT_TRUE(IsValidIconRef(first));

    EXPECT_EQ(ReleaseIconRef(first), noErr);
    EXPECT_TRUE(IsValidIconRef(first)) << "one reference is still held";
    EXPECT_EQ(ReleaseIconRef(first), noErr);
    EXPECT_FALSE(IsValidIconRef(first));
    EXPECT_EQ(ReleaseIconRef(first), paramErr) << "a dead reference is not released again";

    IconRef again = TypeIcon(kText);
    EXPECT_NE(again, first) << "a released handle is never handed out again";
    EXPECT_FALSE(IsValidIconRef(first));
    ReleaseIconRef(again);
}

TEST(IconRefs, NeverValidWithoutALookup) {
    for (IconRef ref : {0, -1, 0x7FFFFFFF, 123456}) EXPECT_FALSE(IsValidIconRef(ref)) << ref;
    EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, kText, nullptr), paramErr);
}

TEST(IconRefs, UnknownTypeGetsTheGenericIcon) {
    IconRef ref = TypeIcon(0x3F3F3F3F);  // '????'
    EXPECT_TRUE(IsValidIconRef(ref));
    ReleaseIconRef(ref);
}

TEST(Port, PlotDrawsIntoTheCurrentPortInsideTheRectOnly) {
    auto picture = NewPicture(48, 48, 32);
    picture->Graphics()->FillRect(0, 0, 0, 0);  // makes it the current port
    IconRef ref = TypeIcon(kFolder);
    // Bottom and right edges lie outside the rectangle.
    Rect r{8, 4, 40, 36};
    EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, ref), noErr);
    const QRect inside(4, 8, 32, 32);
    EXPECT_TRUE(AnyNonWhiteInside(ImageOf(*picture), inside));
    EXPECT_TRUE(WhiteOutside(ImageOf(*picture), inside));
    ReleaseIconRef(ref);
}

TEST(Port, AlignmentPlacesTheSquareInAWideRect) {
    struct Case {
        IconAlignmentType align;
        QRect square;
    } cases[] = {
        {kAlignLeft, QRect(0, 0, 16, 16)},
        {kAlignRight, QRect(32, 0, 16, 16)},
        {kAlignNone, QRect(16, 0, 16, 16)},
        {kAlignHorizontalCenter, QRect(16, 0, 16, 16)},
    };
    IconRef ref = TypeIcon(kFolder);
    for (const Case& c : cases) {
        auto picture = NewPicture(48, 16, 32);
        picture->Graphics()->FillRect(0, 0, 0, 0);
        Rect r{0, 0, 16, 48};
        PlotIconRef(&r, c.align, kTransformNone, 0, ref);
        EXPECT_TRUE(AnyNonWhiteInside(ImageOf(*picture), c.square)) << c.align;
        EXPECT_TRUE(WhiteOutside(ImageOf(*picture), c.square)) << c.align;
    }
    ReleaseIconRef(ref);
}

TEST(Port, GoneWithItsGraphics) {
    IconRef ref = TypeIcon(kFolder);
    {
        auto picture = NewPicture(8, 8, 32);
        picture->Graphics()->FillRect(0, 0, 0, 0);
        EXPECT_NE(CurrentPort(), nullptr);
    }
    // The picture and its painter are gone: nothing may draw into them.
    EXPECT_EQ(CurrentPort(), nullptr);
    Rect r{0, 0, 8, 8};
    EXPECT_NE(PlotIconRef(&r, kAlignNone, kTransformNone, 0, ref), noErr);
    EXPECT_NE(SetThemeBackground(kThemeBrushBlack, 32, true), noErr);
    ReleaseIconRef(ref);
}

TEST(Port, AScopePutsBackThePortBeforeUnlessItHasGone) {
    auto outer = NewPicture(2, 2, 32);
    auto inner = NewPicture(2, 2, 32);
    outer->Graphics()->FillRect(0, 0, 0, 0);
    {
        PortScope scope(inner->Graphics()->DrawingPort());
        SetThemeBackground(kThemeBrushBlack, 32, true);
        EXPECT_EQ(CurrentPort(), &inner->Graphics()->DrawingPort());
    }
    EXPECT_EQ(CurrentPort(), &outer->Graphics()->DrawingPort());
    inner->Graphics()->ClearRect(0, 0, 2, 2);
    EXPECT_EQ(ImageOf(*inner).pixel(1, 1), qRgb(0, 0, 0)) << "the brush went to the scope's port";
    outer->Graphics()->FillRect(0, 0, 0, 0);
    {
        PortScope scope(inner->Graphics()->DrawingPort());
        outer = nullptr;
    }
    EXPECT_EQ(CurrentPort(), nullptr) << "the port before went away inside the scope";
}

TEST(PortThreads, EachThreadHasItsOwnAndOneThatGoesIsForgottenOnAll) {
    auto mine = NewPicture(2, 2, 32);
    auto theirs = NewPicture(2, 2, 32);
    mine->Graphics()->FillRect(0, 0, 0, 0);
    std::thread([&] {
        EXPECT_EQ(CurrentPort(), nullptr) << "another thread's port is not this one's";
        theirs->Graphics()->FillRect(0, 0, 0, 0);
        SetThemeBackground(kThemeBrushBlack, 32, true);
        mine = nullptr;  // the last holder
    }).join();
    EXPECT_EQ(CurrentPort(), nullptr) << "gone on another thread";
    theirs->Graphics()->ClearRect(0, 0, 2, 2);
    EXPECT_EQ(ImageOf(*theirs).pixel(1, 1), qRgb(0, 0, 0));
}

TEST(Port, ThemeBackgroundIsWhatClearRectErasesTo) {
    struct Case {
        ThemeBrush brush;
        bool known;
        QRgb colour;
    } cases[] = {
        {kThemeBrushWhite, true, qRgb(255, 255, 255)},
        {kThemeBrushBlack, true, qRgb(0, 0, 0)},
        {kThemeBrushDocumentWindowBackground, true, qRgb(255, 255, 255)},
        {999, false, qRgb(255, 255, 255)},  // unknown: the background stays
    };
    for (const Case& c : cases) {
        auto picture = NewPicture(4, 4, 32);
        auto g = picture->Graphics();
        g->ClearRect(0, 0, 1, 1);
        EXPECT_EQ(SetThemeBackground(c.brush, 32, true) == noErr, c.known) << c.brush;
        g->ClearRect(0, 0, 4, 4);
        EXPECT_EQ(ImageOf(*picture).pixel(3, 3), c.colour) << c.brush;
    }
}

TEST(Port, BackgroundBelongsToItsPort) {
    auto black = NewPicture(2, 2, 32);
    auto other = NewPicture(2, 2, 32);
    black->Graphics()->ClearRect(0, 0, 0, 0);
    SetThemeBackground(kThemeBrushBlack, 32, true);
    other->Graphics()->ClearRect(0, 0, 2, 2);
    black->Graphics()->ClearRect(0, 0, 2, 2);
    EXPECT_EQ(ImageOf(*other).pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(ImageOf(*black).pixel(1, 1), qRgb(0, 0, 0));
}

TEST(HitTest, FollowsTheDrawnShape) {
    IconRef ref = TypeIcon(kFolder);
    // Drawn on a transparent picture, the icon's own alpha shows.
    auto picture = NewPicture(40, 40, 32);
    ImageOf(*picture).fill(Qt::transparent);
    picture->Graphics()->FillRect(0, 0, 0, 0);
    Rect r{4, 4, 36, 36};
    PlotIconRef(&r, kAlignNone, kTransformNone, 0, ref);

    int hits = 0, misses = 0;
    for (int16_t y = 0; y < 40; ++y) {
        for (int16_t x = 0; x < 40; ++x) {
            Point p{y, x};
            bool hit = PtInIconRef(&p, &r, kAlignNone, 0, ref);
            bool opaque = qAlpha(ImageOf(*picture).pixel(x, y)) >= 128;
            ASSERT_EQ(hit, opaque) << x << "," << y;
            (hit ? hits : misses)++;
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 40 * 40 - 32 * 32);  // all outside the square, and the icon's clear parts

    Point centre{20, 20};
    EXPECT_FALSE(PtInIconRef(&centre, &r, kAlignNone, 0, 0));
    ReleaseIconRef(ref);
    EXPECT_FALSE(PtInIconRef(&centre, &r, kAlignNone, 0, ref)) << "released";
}
