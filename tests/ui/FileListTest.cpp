// The main window's file list, driven with real drag-and-drop events carrying
// file URLs, and its Clear button.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <any>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "gui/GuiTestSupport.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/PictureImage.h"
#include "support/TestSupport.h"
#include "ui/Window1.h"

using gui_detail::ImageOf;
using testsupport::Emlx;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Builds a file-scheme URL from the path's native string, the form a file manager puts in a drag's
// URL list, so these drags look like real ones.
QUrl FileUrl(const std::filesystem::path& p) {
    return QUrl::fromLocalFile(QString::fromStdString(p.string()));
}

// Each test gets a fresh main window, its "lstFiles" list and that list's viewport, plus a
// temporary directory for the files it drops; the raw pointers point into the window and stay
// valid only until TearDown resets it.
class FileList : public ::testing::Test {
protected:
    void SetUp() override {
        // File types are registered only when no "emlx" type can be looked up, so the registration
        // runs once per process however many tests set up.
        if (!LookupFileType("emlx")) FileTypes::_Initialize();
        window = Window1();
        list = &window->ControlAs<Listbox>("lstFiles");
        // An item view takes drag-and-drop events on its viewport rather than on the view itself,
        // so every event below is sent there.
        viewport = static_cast<QAbstractItemView*>(list->Widget())->viewport();
    }
    void TearDown() override {
        window.reset();
        guitest::CleanUp();
    }

    // Writes a small emlx message whose subject is the file's name, but only when the file is not
    // there yet; asking twice for one name gives the same path and leaves the first file as it
    // was.
    std::filesystem::path File(const std::string& name) {
        auto p = dir / name;
        if (!std::filesystem::exists(p)) WriteFile(p, Emlx("Subject: " + name + "\n\nbody\n"));
        return p;
    }

    // Drags mime over the list and drops it there, as a person would; true when
    // the list took the drop.
    bool Drop(QMimeData& mime) {
        // One point, the viewport's centre, serves for all three events, as a drag that stops and
        // releases in place.
        const QPoint at = viewport->rect().center();
        // Qt delivers a drop only after the enter and move events were accepted, so both are sent
        // first, in the order a real drag sends them.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // The list must answer the same on entering and on moving, or a person would see it accept
        // and then refuse one and the same drag.
        EXPECT_EQ(enter.isAccepted(), move.isAccepted());
        // A refused enter ends the drag, as in Qt: no drop event is sent and the drag counts as
        // not taken.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    // All files travel in one drag as URLs in the given order; a path given twice stays twice.
    bool DropFiles(const std::vector<std::filesystem::path>& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const auto& f : files) urls << FileUrl(f);
        mime.setUrls(urls);
        return Drop(mime);
    }

    // Reads column 0 of each row from top to bottom, so whole lists can be compared with one
    // expectation.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->ListCount(); ++i) out.push_back(list->Cell(i, 0));
        return out;
    }

    std::filesystem::path TagPath(int32_t row) const {
        // std::any_cast throws std::bad_any_cast when the tag holds another type, so a row tagged
        // with anything but a FolderItemPtr fails the test there; a null item gives an empty path.
        auto item = std::any_cast<FolderItemPtr>(list->CellTag(row, 0));
        return item ? item->Path() : std::filesystem::path();
    }

    // The row's picture is 16 x 16, depth 32, and shows more than white.
    ::testing::AssertionResult HasIcon(int32_t row) const {
        PicturePtr p = list->RowPicture(row);
        if (!p) return ::testing::AssertionFailure() << "row " << row << " has no picture";
        if (p->Width() != 16 || p->Height() != 16 || p->Depth() != 32)
            return ::testing::AssertionFailure() << "row " << row << " picture is " << p->Width() << "x"
                                                 << p->Height() << "x" << p->Depth();
        // Succeeds at the first pixel that is not white; a picture filled only with the white
        // background scans all 256 pixels and is reported blank.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (ImageOf(*p).pixel(x, y) != qRgb(255, 255, 255)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "row " << row << " picture is blank";
    }

    TempDir dir;
    std::shared_ptr<class Window1> window;
    Listbox* list = nullptr;
    QWidget* viewport = nullptr;
};

}  // namespace

// Before any drop the viewport already accepts drops and the list is empty.
TEST_F(FileList, IsADropTargetFromTheStart) {
    EXPECT_TRUE(viewport->acceptDrops());
    EXPECT_EQ(list->ListCount(), 0);
}

// The second drag appends after the first: "5.partial.emlx" lands in row 2 although it would sort
// first by name, so rows are neither sorted nor grouped by kind.
TEST_F(FileList, ThreeFilesOnTwoRowsGiveFiveInDropOrder) {
    ASSERT_TRUE(DropFiles({File("one.emlx"), File("two.emlx")}));
    ASSERT_TRUE(DropFiles({File("5.partial.emlx"), File("5.2.emlxpart"), File("three.emlx")}));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"one.emlx", "two.emlx", "5.partial.emlx", "5.2.emlxpart",
                                                    "three.emlx"}));
    const char* names[] = {"one.emlx", "two.emlx", "5.partial.emlx", "5.2.emlxpart", "three.emlx"};
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(TagPath(row), dir / names[row]) << row;
        EXPECT_TRUE(HasIcon(row));
    }
    // Compares the PicturePtr pointers, not their images, so two rows of the same kind must not
    // share one picture object.
    EXPECT_NE(list->RowPicture(0), list->RowPicture(1)) << "each row has a picture of its own";
    // Five rows were added, and LastIndex names the last of them by its 0-based index, 4.
    EXPECT_EQ(list->LastIndex(), 4);
}

// A file dropped twice in one drag gives two rows, and both are tagged with the same path.
TEST_F(FileList, TheSameFileTwiceGivesTwoRows) {
    auto f = File("same.emlx");
    ASSERT_TRUE(DropFiles({f, f}));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"same.emlx", "same.emlx"}));
    EXPECT_EQ(TagPath(0), f);
    EXPECT_EQ(TagPath(1), f);
}

TEST_F(FileList, OnlyMessageAndAttachmentFilesAreAdmitted) {
    // Admission goes by the name's last extension, ignoring case: "upper.EMLX" and
    // "mixed.EmlxPart" are admitted, "x.emlx.txt" ends in .txt, a bare "emlx" has no extension at
    // all, and "emlxparts" is not an exact match.
    struct Case {
        std::string name;
        bool admitted;
    } cases[] = {
        {"upper.EMLX", true}, {"mixed.EmlxPart", true}, {"notes.txt", false},     {"x.emlx.txt", false},
        {"emlx", false},      {"a.emlxparts", false},   {"b.partial.emlx", true},
    };
    for (const Case& c : cases) {
        // The count is taken before each case because rows from earlier cases stay in the list.
        int32_t before = list->ListCount();
        // A drag whose only file is refused must be refused as a whole, and it must add no row.
        EXPECT_EQ(DropFiles({File(c.name)}), c.admitted) << c.name;
        EXPECT_EQ(list->ListCount() - before, c.admitted ? 1 : 0) << c.name;
    }
}

// The PDF and the remote URL drop out and the text part is ignored, while the two admitted files
// keep their order in the drag.
TEST_F(FileList, AMixedDragAddsRowsForItsAdmittedFilesOnly) {
    QMimeData mime;
    mime.setUrls({FileUrl(File("keep.emlx")), FileUrl(File("skip.pdf")),
                  QUrl("https://example.org/remote.emlx"), FileUrl(File("keep.1.emlxpart"))});
    mime.setText("some dragged text");
    ASSERT_TRUE(Drop(mime));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"keep.emlx", "keep.1.emlxpart"}));
}

TEST_F(FileList, DropsOfUriListBytesNameTheFilesAsTheyAre) {
    // As another program sends a drag: the list's bytes, every byte of a name
    // that is not a plain letter percent-encoded, names that are not UTF-8 too.
    const std::string names[] = {"caf\xe9 #1 100%.emlx", "a?b;c.emlx",
                                 "Gr\xc3\xbc\xc3\x9f"
                                 "e.emlxpart"};
    // The text/uri-list format allows comment lines that start with "#" and CRLF line ends, and
    // both must be skipped in parsing.
    std::string uris = "# from a file manager\r\n";
    for (const std::string& name : names) {
        uris += "file://";
        // Every byte that is not a letter, digit, '/' or '.' becomes "%" plus two upper-case hex
        // digits, so a space becomes %20, '#' becomes %23 and '%' becomes %25.
        for (unsigned char c : (dir / name).string())
            if (std::isalnum(c) || c == '/' || c == '.')
                uris += static_cast<char>(c);
            else
                uris += "%" + QByteArray(1, static_cast<char>(c)).toHex().toUpper().toStdString();
        uris += "\r\n";
        // The file is created after its URI is built; the order does not matter, since nothing is
        // dropped until every file exists.
        File(name);
    }
    // A remote URL and a file URL with an encoded NUL byte follow the three files; the expected
    // rows include neither of them.
    uris += "https://example.org/remote.emlx\r\nfile:///no%00where.emlx\r\n";
    QMimeData mime;
    // Only the raw uri-list bytes are set, with no setUrls, so the list must decode the names from
    // those bytes itself.
    mime.setData("text/uri-list", QByteArray::fromStdString(uris));
    ASSERT_TRUE(Drop(mime));
    // Each row shows its name byte for byte as it is on disk, including the name that is not
    // UTF-8.
    ASSERT_EQ(RowTexts(), (std::vector<std::string>(std::begin(names), std::end(names))));
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(TagPath(row), dir / names[row]) << row;
        // Exists shows that the decoded path names the file that was written, not just a string
        // that looks like it.
        EXPECT_TRUE(std::any_cast<FolderItemPtr>(list->CellTag(row, 0))->Exists()) << row;
        EXPECT_TRUE(HasIcon(row)) << row;
    }
}

// Three refused kinds: files of other types (".eml" is not ".emlx"), a path sent only as text, and
// a URL that is not a local file.
TEST_F(FileList, DragsWithoutAnAdmittedFileAreRefused) {
    QMimeData others;
    others.setUrls({FileUrl(File("a.txt")), FileUrl(File("b.eml"))});
    EXPECT_FALSE(Drop(others));
    QMimeData text;
    text.setText(QString::fromStdString((dir / "c.emlx").string()));
    EXPECT_FALSE(Drop(text)) << "a path as text is no file";
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/d.emlx")});
    EXPECT_FALSE(Drop(remote));
    // The refused drags added no rows between them.
    EXPECT_EQ(list->ListCount(), 0);
}

TEST_F(FileList, FilesWithoutAnIconStillGetARow) {
    // A drag may name a file that has gone since, or a folder.
    std::filesystem::create_directory(dir / "Box.emlx");
    ASSERT_TRUE(DropFiles({dir / "gone.emlx", dir / "Box.emlx"}));
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"gone.emlx", "Box.emlx"}));
    // The missing file still gets a 16-pixel picture, and its centre pixel is white: background
    // with nothing drawn on it.
    PicturePtr blank = list->RowPicture(0);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->Width(), 16);
    EXPECT_EQ(ImageOf(*blank).pixel(8, 8), qRgb(255, 255, 255)) << "background only";
    EXPECT_TRUE(HasIcon(1)) << "a folder gets the folder icon";
}

// A row's icon comes from its own file's name: a PNG named like an attachment file
// does not make the attachment rows after it pictures, nor a text file first make
// them text.
TEST_F(FileList, EachRowShowsTheIconOfItsOwnName) {
    // The explicit length of 16 keeps the bytes after the embedded NULs, which a plain C-string
    // constructor would cut off.
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // Three names get this content instead of a message, so any icon taken from the content rather
    // than the name would differ from the rest.
    for (const char* name : {"5.2.emlxpart", "5.3.emlxpart", "picture.emlx"}) WriteFile(dir / name, png);
    ASSERT_TRUE(
        DropFiles({dir / "5.2.emlxpart", File("7.2.emlxpart"), File("one.emlx"), dir / "picture.emlx"}));
    ASSERT_TRUE(DropFiles({File("7.3.emlxpart"), dir / "5.3.emlxpart"}));
    ASSERT_EQ(list->ListCount(), 6);
    // Row 0's image is the reference; all six rows must equal it, so ".emlx" and ".emlxpart" names
    // share one icon across both drags, whatever the files hold.
    const QImage first = ImageOf(*list->RowPicture(0));
    for (int32_t row = 0; row < 6; ++row) {
        EXPECT_TRUE(HasIcon(row));
        EXPECT_TRUE(ImageOf(*list->RowPicture(row)) == first) << list->Cell(row, 0);
    }
}

TEST_F(FileList, ClearEmptiesTheList) {
    ASSERT_TRUE(DropFiles({File("a.emlx"), File("b.emlx")}));
    // The Clear button leaves the list empty, and LastIndex drops back to -1, as for a list that
    // never had a row.
    window->ControlAs<PushButton>("btnClear").Push();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
    // A drop after Clear starts again at row 0 and holds only the new file.
    ASSERT_TRUE(DropFiles({File("c.emlx")}));
    EXPECT_EQ(RowTexts(), std::vector<std::string>{"c.emlx"});
}

TEST_F(FileList, RowsShowTheirIcons) {
    ASSERT_TRUE(DropFiles({File("Inbox 1.emlx"), File("Inbox 2.partial.emlx"), File("Inbox 2.3.emlxpart")}));
    window->Show();
    QWidget* frame = window->FrameWidget();
    auto* view = static_cast<QAbstractItemView*>(list->Widget());
    const QModelIndex second = view->model()->index(1, 0);
    // The window is shown asynchronously, so the screenshot waits until row 1 has a non-empty
    // visual rectangle, that is, until the rows are laid out.
    ASSERT_TRUE(guitest::WaitFor([&] { return !view->visualRect(second).isEmpty(); })) << "rows laid out";
    QImage shot = frame->grab().toImage();
    // Where the list draws a row's icon, something else than the list's white
    // background shows (row 1: no selection or focus frame there).
    QRect rowRect = view->visualRect(second);
    // The row's rectangle is in viewport coordinates, but the shot is of the whole frame, so its
    // corner is mapped into frame coordinates.
    QPoint origin = viewport->mapTo(frame, rowRect.topLeft());
    int coloured = 0;
    // The scan covers the row's first 22 columns, where the icon is drawn; a pixel counts as
    // coloured when its smallest channel is below 240, so near-white anti-aliasing does not count.
    for (int y = 0; y < rowRect.height(); ++y)
        for (int x = 0; x < 22; ++x) {
            QRgb p = shot.pixel(origin + QPoint(x, y));
            coloured += std::min({qRed(p), qGreen(p), qBlue(p)}) < 240;
        }
    EXPECT_GT(coloured, 10);
    // When this environment variable names a directory, the shot is saved there as
    // "file-list.png"; when it is unset or empty, nothing is written.
    const QByteArray shots = qgetenv("ORNITREL_SHOT_DIR");
    if (!shots.isEmpty()) shot.save(QString::fromUtf8(shots) + "/file-list.png");
}
