// The Finder icon object: lookups, the picture cache and its setters, drawing
// and hit testing, and the release of its icon reference.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/carbon/Carbon.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FolderItem.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PictureImage.h"
#include "support/TestSupport.h"
#include "ui/MacIcon.h"

using gui_detail::ImageOf;
using testsupport::Emlx;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Every pixel of the picture has colour c.
bool AllOf(const PicturePtr& p, QRgb c) {
    // A picture with zero width or height has no pixels to differ, so it passes for any colour.
    for (int y = 0; y < p->Height(); ++y)
        for (int x = 0; x < p->Width(); ++x)
            if (ImageOf(*p).pixel(x, y) != c) return false;
    return true;
}

// Checks the last column and the last row in one loop over Width, so it fits square pictures, such
// as the 32 x 32 ones converted here.
bool EdgesOf(const PicturePtr& p, QRgb c) {
    for (int i = 0; i < p->Width(); ++i)
        if (ImageOf(*p).pixel(p->Width() - 1, i) != c || ImageOf(*p).pixel(i, p->Height() - 1) != c)
            return false;
    return true;
}

const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kBlackPixel = qRgb(0, 0, 0);

}  // namespace

// With no setter called, a file's icon converts to a 32 x 32, 32-bit picture with no mask.
TEST(MacIcon, ConvertsAFileToItsIconOnWhite) {
    TempDir dir;
    WriteFile(dir / "Message.emlx", Emlx("Subject: hi\n\nbody\n"));
    MacIcon icon(FolderItem::FromPath(dir / "Message.emlx"));
    PicturePtr p = icon.Operator_Convert();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 32);
    EXPECT_EQ(p->Height(), 32);
    EXPECT_EQ(p->Depth(), 32);
    EXPECT_FALSE(AllOf(p, kWhitePixel)) << "the icon is drawn";
    // The icon square is one pixel short: the last column and row stay background.
    EXPECT_TRUE(EdgesOf(p, kWhitePixel));
    EXPECT_FALSE(p->HasMask());
}

TEST(MacIcon, NamesBeyondASCIIAndTheRootAreFound) {
    TempDir dir;
    const std::string names[] = {
        "Gr\xC3\xBC\xC3\x9F\x65.emlx",  // UTF-8
        "\xF0\x9F\x93\xA7 mail.emlx",   // beyond U+FFFF: two UTF-16 units
        "caf\xE9.emlxpart",             // Latin-1 bytes, not UTF-8
    };
    for (const std::string& name : names) {
        WriteFile(dir / name, Emlx("a: b\n\nc\n"));
        MacIcon icon(FolderItem::FromPath(dir / name));
        EXPECT_FALSE(AllOf(icon.Operator_Convert(), kWhitePixel)) << name;
    }
    // The volume's root and the temporary folder go through the same path-based lookup as the
    // files above.
    MacIcon root(FolderItem::FromPath("/"));
    EXPECT_FALSE(AllOf(root.Operator_Convert(), kWhitePixel)) << "a volume's root";
    MacIcon folder(FolderItem::FromPath(dir.path()));
    EXPECT_FALSE(AllOf(folder.Operator_Convert(), kWhitePixel)) << "a folder";
}

TEST(MacIcon, TypeConstructorsLookUpSystemIcons) {
    // The one-argument form and the creator-plus-type form with the same type give equal images,
    // and the "fold" type gives a different one.
    MacIcon byType("TEXT"), byBoth("macs", "TEXT"), folder("fold");
    QImage text = ImageOf(*byType.Operator_Convert());
    EXPECT_EQ(text, ImageOf(*byBoth.Operator_Convert()));
    EXPECT_NE(text, ImageOf(*folder.Operator_Convert()));
    EXPECT_FALSE(AllOf(byType.Operator_Convert(), kWhitePixel));
}

TEST(MacIcon, IconsOfOneKindEachGetAPictureOfTheirOwn) {
    TempDir dir;
    for (const char* name : {"1.emlx", "2.emlx", "3.emlx", "4.emlx"})
        WriteFile(dir / name, Emlx("a: b\n\nc\n"));
    auto file = [&](const char* name) { return FolderItem::FromPath(dir / name); };
    struct Case {
        int32_t background;
        QRgb corner;
    } cases[] = {{carbon::kThemeBrushWhite, kWhitePixel},
                 {carbon::kThemeBrushBlack, kBlackPixel},
                 {carbon::kThemeBrushWhite, kWhitePixel}};
    for (const Case& c : cases) {
        MacIcon first(file("1.emlx")), second(file("2.emlx"));
        first.Background(c.background);
        second.Background(c.background);
        PicturePtr a = first.Operator_Convert(), b = second.Operator_Convert();
        ASSERT_TRUE(a && b);
        // Two icons of one kind and background must each hand out their own picture object, never
        // one shared between them.
        EXPECT_NE(a, b) << "no picture shared between icons";
        EXPECT_EQ(ImageOf(*a), ImageOf(*b)) << c.background;
        // Pixel (31, 31) lies outside the icon square, which is one pixel short, so it shows the
        // background colour of the case.
        EXPECT_EQ(ImageOf(*b).pixel(31, 31), c.corner) << c.background;
        EXPECT_FALSE(AllOf(b, c.corner)) << c.background;
        // What the first icon's holder draws stays in that picture.
        a->Graphics()->ForeColor(Color{255, 0, 0});
        a->Graphics()->FillRect(0, 0, 32, 32);
        MacIcon third(file("3.emlx"));
        third.Background(c.background);
        EXPECT_EQ(ImageOf(*third.Operator_Convert()), ImageOf(*b)) << c.background;
    }
    // Another size, another kind: drawn for what they are.
    MacIcon small(file("4.emlx")), folder(FolderItem::FromPath(dir.path())), text(file("4.emlx"));
    // A Size of 16 makes a 16-pixel-wide picture that still shows the icon.
    small.Size(16);
    EXPECT_EQ(small.Operator_Convert()->Width(), 16);
    EXPECT_FALSE(AllOf(small.Operator_Convert(), kWhitePixel));
    EXPECT_NE(ImageOf(*folder.Operator_Convert()), ImageOf(*text.Operator_Convert()));
}

// A null FolderItemPtr is refused in the constructor with NilObjectException.
TEST(MacIcon, NilItemIsRefused) { EXPECT_THROW(MacIcon{FolderItemPtr()}, NilObjectException); }

TEST(MacIcon, FailedLookupLeavesAUsableObject) {
    TempDir dir;
    // The lookup fails for a missing file, and the object is still usable: Draw with a null
    // graphics does not throw, hit tests miss, conversion gives plain background, and the
    // background setter still applies.
    MacIcon icon(FolderItem::FromPath(dir / "gone.emlx"));  // no such file
    EXPECT_NO_THROW(icon.Draw(nullptr, 0, 0)) << "nothing to draw: g is not used";
    EXPECT_FALSE(icon.ContainsPoint(10, 10));
    EXPECT_TRUE(AllOf(icon.Operator_Convert(), kWhitePixel));
    icon.Background(carbon::kThemeBrushBlack);
    EXPECT_TRUE(AllOf(icon.Operator_Convert(), kBlackPixel)) << "background only";
}

TEST(MacIcon, DrawNeedsAGraphicsWhenThereIsAnIcon) {
    MacIcon icon("TEXT");
    // Once there is an icon to draw, a null graphics throws NilObjectException.
    EXPECT_THROW(icon.Draw(nullptr, 0, 0), NilObjectException);

    auto target = NewPicture(40, 40, 32);
    icon.Size(16);
    // Drawn at (20, 4) with size 16, the icon may touch only columns 20 to 34 and rows 4 to 18;
    // column 35 and row 19 are left out because the square is one pixel short.
    icon.Draw(target->Graphics(), 20, 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 20 || x >= 35 || y < 4 || y >= 19) {
                ASSERT_EQ(ImageOf(*target).pixel(x, y), kWhitePixel) << x << "," << y;
            }
    EXPECT_FALSE(AllOf(target, kWhitePixel));
}

TEST(MacIcon, DrawsNothingWhereThePictureIsGone) {
    auto current = NewPicture(40, 40, 32);
    current->Graphics()->FillRect(0, 0, 0, 0);  // the current port
    // Only the Graphics is kept: the PicturePtr from NewPicture is a temporary and goes at the end
    // of the statement.
    std::shared_ptr<Graphics> orphan = NewPicture(40, 40, 32)->Graphics();
    MacIcon("TEXT").Draw(orphan, 0, 0);
    EXPECT_TRUE(AllOf(current, kWhitePixel)) << "not drawn into the port that was current";
}

TEST(MacIcon, CacheLastsUntilASetterChangesAValue) {
    struct Setter {
        // Each entry pairs a getter and a setter with a value that differs from the default, e.g.
        // Size 48 against the default 32.
        const char* name;
        std::function<int32_t(MacIcon&)> get;
        std::function<void(MacIcon&, int32_t)> set;
        int32_t other;
    } setters[] = {
        {"Size", [](MacIcon& i) { return i.Size(); }, [](MacIcon& i, int32_t v) { i.Size(v); }, 48},
        {"Alignment", [](MacIcon& i) { return i.Alignment(); }, [](MacIcon& i, int32_t v) { i.Alignment(v); },
         carbon::kAlignTop},
        {"Transform", [](MacIcon& i) { return i.Transform(); }, [](MacIcon& i, int32_t v) { i.Transform(v); },
         carbon::kTransformDisabled},
        {"Background", [](MacIcon& i) { return i.Background(); },
         [](MacIcon& i, int32_t v) { i.Background(v); }, carbon::kThemeBrushBlack},
    };
    for (const Setter& s : setters) {
        MacIcon icon("TEXT");
        PicturePtr first = icon.Operator_Convert();
        // A second conversion with nothing changed returns the same picture object from the cache.
        EXPECT_EQ(icon.Operator_Convert(), first) << s.name;
        // Setting the value the icon already has keeps the cached picture.
        s.set(icon, s.get(icon));
        EXPECT_EQ(icon.Operator_Convert(), first) << s.name << ": an equal value keeps it";
        s.set(icon, s.other);
        EXPECT_EQ(s.get(icon), s.other) << s.name;
        PicturePtr second = icon.Operator_Convert();
        EXPECT_NE(second, first) << s.name << ": another value makes a new one";
        // The first picture stays 32 wide after the change, so a new value builds a new picture
        // instead of redrawing one already handed out.
        EXPECT_EQ(first->Width(), 32) << s.name << ": a handed-out picture is left alone";
    }
}

TEST(MacIcon, SizeBelowOneStoresOne) {
    // Each of 0, -1 and -32768 is stored as 1 and converts to a one-pixel-wide picture, while 64
    // below is kept as given.
    for (int32_t value : {0, -1, -32768}) {
        MacIcon icon("TEXT");
        icon.Size(value);
        EXPECT_EQ(icon.Size(), 1) << value;
        PicturePtr p = icon.Operator_Convert();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Width(), 1);
    }
    MacIcon icon("TEXT");
    icon.Size(64);
    EXPECT_EQ(icon.Operator_Convert()->Width(), 64);
}

TEST(MacIcon, HitsLieInsideTheSquareDrawIsGiven) {
    MacIcon icon("fold");
    const int left = 10, top = 20, size = icon.Size();
    int hits = 0;
    // The scan runs two pixels beyond the square on every side; with size 32 and left 10, hits may
    // fall only at x from 10 to 40, never at 41, which is the last column of the square.
    for (int y = top - 2; y < top + size + 2; ++y) {
        for (int x = left - 2; x < left + size + 2; ++x) {
            bool hit = icon.ContainsPoint(left, top, x, y);
            if (x < left || y < top || x >= left + size - 1 || y >= top + size - 1) {
                ASSERT_FALSE(hit) << x << "," << y;
            }
            hits += hit;
            // The two-argument form takes the point relative to the icon's top-left, so (x - left,
            // y - top) must give the same answer.
            ASSERT_EQ(icon.ContainsPoint(x - left, y - top), hit) << "the two-argument form";
        }
    }
    // More than a quarter of the square must hit, so the hit test is not simply empty.
    EXPECT_GT(hits, size * size / 4);
}

TEST(MacIcon, DestructorReleasesItsReferenceOnce) {
    TempDir dir;
    std::filesystem::create_directory(dir / "box");
    // The folder icon is one counted reference shared by every holder.
    carbon::IconRef ours = 0;
    // The test takes its own counted reference to the same system folder icon, so it can watch the
    // count that the icon object holds.
    ASSERT_EQ(carbon::GetIconRef(carbon::kOnSystemDisk, carbon::kSystemIconsCreator, 0x666F6C64, &ours),
              carbon::noErr);
    {
        MacIcon icon(FolderItem::FromPath(dir / "box"));
        // After the test gives up its own reference, the ref is still valid only because the icon
        // object still holds one.
        carbon::ReleaseIconRef(ours);
        EXPECT_TRUE(carbon::IsValidIconRef(ours)) << "the icon object holds it";
    }
    // Once the icon object is destroyed the ref is invalid, so its destructor let go of the
    // reference it held.
    EXPECT_FALSE(carbon::IsValidIconRef(ours)) << "released with the object";
}

TEST(MacIconThreads, ConvertsWhileAnotherThreadDraws) {
    // Pictures may be drawn on any thread: drawing on another one at the same time
    // neither takes the icon's drawing nor blanks it, nor frees what it still uses.
    TempDir dir;
    WriteFile(dir / "Message.emlx", Emlx("Subject: hi\n\nbody\n"));
    const FolderItemPtr file = FolderItem::FromPath(dir / "Message.emlx");
    // The reference image is made before the other thread starts, while nothing else is drawing.
    const QImage expected = ImageOf(*MacIcon(file).Operator_Convert());
    std::atomic<bool> done{false};
    int blackLost = 0;
    std::thread other([&] {
        while (!done.load()) {
            // Each picture is filled with the default colour, and its last pixel must read as
            // opaque black; any other value is counted as lost.
            auto p = NewPicture(16, 16, 32);
            p->Graphics()->FillRect(0, 0, 16, 16);
            blackLost += p->Pixels()[16 * 16 - 1] != 0xFF000000u;
        }
    });
    int wrong = 0;
    // Runs 5000 conversions while the other thread draws, counting each image that differs from
    // the one drawn alone.
    for (int i = 0; i < 5000; ++i) wrong += ImageOf(*MacIcon(file).Operator_Convert()) != expected;
    done = true;
    // blackLost is a plain int written by the other thread, so it is read only after join.
    other.join();
    EXPECT_EQ(wrong, 0) << "icons unlike the one drawn alone";
    EXPECT_EQ(blackLost, 0) << "pictures of the other thread drawn over";
}
