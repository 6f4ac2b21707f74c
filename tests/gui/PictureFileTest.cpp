// Reading pictures from files, and the application's resources folder.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/gui/PictureFile.h"
#include "platform/gui/PictureImage.h"
#include "platform/gui/Resources.h"
#include "support/TestSupport.h"

using gui_detail::ImageOf;

namespace {

using testsupport::TempDir;

TEST(OpenAsPicture, GivesThePictureOrNilForAnythingElse) {
    TempDir dir;
    QImage png(3, 2, QImage::Format_RGB32);
    png.fill(QColor(0, 128, 0));
    // A PNG under the Mac's picture name: the content decides, not the name.
    ASSERT_TRUE(png.save(QString::fromStdString((dir / "Icon.pct").string()), "PNG"));
    // The file starts like a PNG but is not one.
    testsupport::WriteFile(dir / "junk.png", "\x89PNG but not really");
    testsupport::WriteFile(dir / "empty.pct", "");
    std::filesystem::create_directory(dir / "folder.pct");

    const PicturePtr picture = OpenAsPicture(FolderItem(dir / "Icon.pct"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 3);
    EXPECT_EQ(picture->Height(), 2);
    EXPECT_EQ(ImageOf(*picture).pixel(2, 1), qRgb(0, 128, 0));
    // A false PNG, an empty file, a folder and a missing path each give nullptr rather than an
    // error.
    for (const char* name : {"junk.png", "empty.pct", "folder.pct", "missing.pct"})
        EXPECT_EQ(OpenAsPicture(FolderItem(dir / name)), nullptr) << name;
}

TEST(ApplicationResources, AFolderThatIsNotThereGivesNil) {
    TempDir dir;
    // An existing folder is given back with the same path; a missing one gives nullptr.
    _SetApplicationResourcesFolder(FolderItem::FromPath(dir.path()));
    ASSERT_NE(_GetApplicationBundleResources(), nullptr);
    EXPECT_EQ(_GetApplicationBundleResources()->Path(), dir.path());

    _SetApplicationResourcesFolder(FolderItem::FromPath(dir / "missing"));
    EXPECT_EQ(_GetApplicationBundleResources(), nullptr);

    // The setting is cleared so that it does not carry into other tests.
    _SetApplicationResourcesFolder(nullptr);
}

}  // namespace
