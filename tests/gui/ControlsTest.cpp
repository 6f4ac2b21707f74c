// Controls: their values reach the widgets, buttons raise Action, the list keeps
// and paints its rows, drops of files reach DropObject, and texts fit their
// controls.
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/PictureImage.h"
#include "support/TestSupport.h"

using gui_detail::ImageOf;
using guitest::AddControl;
using guitest::TestWindow;

namespace {

// Runs guitest::CleanUp after every test in this fixture.
class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }
};

TEST_F(ControlsTest, DesignValuesReachTheWidgets) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) {
        StaticText& t = AddControl<StaticText>(self, "lbl");
        // The text size is set before the design list, the order the control factory uses. A size
        // in the list would therefore override this one.
        t.SetTextSize(13.0f);
        t._SetProperties({{"Left", 20},
                          {"Top", 14},
                          {"Width", 160},
                          {"Height", 20},
                          {"Text", "Ornitrel"},
                          {"Bold", true},
                          {"TextAlign", 2}});
        AddControl<PushButton>(self, "btn",
                               {{"Left", 5},
                                {"Top", 60},
                                {"Width", 69},
                                {"Height", 20},
                                {"Caption", "Cancel"},
                                {"Visible", false},
                                {"Enabled", false}});
    };
    w->Constructor();
    // Widget() gives a QWidget, and the cast relies on a StaticText being shown by a QLabel.
    auto* label = static_cast<QLabel*>(w->ControlAs<StaticText>("lbl").Widget());
    EXPECT_EQ(label->geometry(), QRect(20, 14, 160, 20));
    EXPECT_EQ(label->text(), "Ornitrel");
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_TRUE(label->font().bold());
    // A TextAlign of 2 in the design becomes right alignment on the label.
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    // Controls added by the window are parented to its content widget, not to the window itself.
    EXPECT_EQ(label->parentWidget(), gui_detail::ContentWidget(*w));
    EXPECT_TRUE(label->isVisible());

    auto* button = static_cast<QPushButton*>(w->ControlAs<PushButton>("btn").Widget());
    EXPECT_EQ(button->geometry(), QRect(5, 60, 69, 20));
    EXPECT_EQ(button->text(), "Cancel");
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    // No size in the design: the size the designs were drawn for.
    EXPECT_EQ(button->font().pixelSize(), 13);
}

// A click raises Action only while the button is enabled, but Push() raises it even while
// disabled, as the count of 2 shows.
TEST_F(ControlsTest, AButtonRaisesActionWhenClickedAndOnlyWhenEnabled) {
    int actions = 0;
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [&](TestWindow& self) {
        AddControl<PushButton>(self, "btn", {{"Caption", "Go"}, {"Width", 60}, {"Height", 20}})
            ._InstallInstanceEventHandler("Action", std::function<void()>([&] { ++actions; }));
    };
    w->Constructor();
    PushButton& b = w->ControlAs<PushButton>("btn");
    QTest::mouseClick(b.Widget(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    b.SetEnabled(false);
    QTest::mouseClick(b.Widget(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    b.Push();
    EXPECT_EQ(actions, 2);
    // RaiseEvent returns false when no handler is installed for the event name.
    EXPECT_FALSE(b.RaiseEvent("Open"));  // no handler: nothing happens
}

// A new bar starts with a maximum of 100 and a value of 0.
TEST_F(ControlsTest, AProgressBarTakesItsNumbersAsGiven) {
    auto bar = std::make_shared<ProgressBar>();
    auto* widget = static_cast<QProgressBar*>(bar->Widget());
    EXPECT_EQ(bar->Maximum(), 100);
    EXPECT_EQ(bar->Value(), 0);
    bar->SetMaximum(45);
    bar->SetValue(44);
    EXPECT_EQ(widget->maximum(), 45);
    EXPECT_EQ(widget->value(), 44);
    // Out of range: kept as given, drawn within the bar; 0 is no busy indicator.
    bar->SetValue(50);
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_EQ(widget->value(), 45);
    bar->SetMaximum(0);
    EXPECT_EQ(bar->Maximum(), 0);
    EXPECT_GT(widget->maximum(), widget->minimum());
}

// Exercises rows, per-cell tags held as std::any, row pictures, and bounds checks on a list that
// has no window.
TEST_F(ControlsTest, AListKeepsRowsWithTextTagsAndPictures) {
    auto list = std::make_shared<Listbox>();
    auto* tree = static_cast<QTreeView*>(list->Widget());
    QAbstractItemModel* rows = tree->model();
    // An empty list reports LastIndex as -1, so LastIndex always equals ListCount minus one.
    EXPECT_EQ(list->LastIndex(), -1);
    auto file = FolderItem::FromPath("/tmp/a.emlx");
    list->AddRow("a");
    list->SetCellTag(list->LastIndex(), 0, file);
    list->AddRow("b");
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->LastIndex(), 1);
    EXPECT_EQ(list->Cell(1, 0), "b");
    EXPECT_EQ(std::any_cast<FolderItemPtr>(list->CellTag(0, 0)), file);
    // A cell that was never tagged gives an empty std::any.
    EXPECT_FALSE(list->CellTag(1, 0).has_value());
    EXPECT_EQ(list->RowPicture(0), nullptr);
    PicturePtr icon = NewPicture(16, 16, 32);
    ASSERT_NE(icon, nullptr);
    list->SetRowPicture(1, icon);
    EXPECT_EQ(list->RowPicture(1), icon);
    // A row picture becomes the model's DecorationRole data, and only rows that have one return
    // valid decoration data.
    EXPECT_TRUE(rows->index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(rows->index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->index(0, 0).data().toString(), "a");
    EXPECT_TRUE(tree->isHeaderHidden());

    // The list has one column and two rows, so row -1, row 2, column 1 and column -1 are each
    // outside it. Both reading and tagging must throw there.
    for (auto [row, column] : {std::pair{-1, 0}, {2, 0}, {0, 1}, {0, -1}}) {
        EXPECT_THROW(list->Cell(row, column), OutOfBoundsException) << row << "," << column;
        EXPECT_THROW(list->SetCellTag(row, column, 1), OutOfBoundsException) << row << "," << column;
    }
    EXPECT_THROW(list->RowPicture(2), OutOfBoundsException);

    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
    EXPECT_EQ(rows->rowCount(), 0);
    // A use count of 1 means only the local variable still holds the item, so DeleteAllRows
    // released every tag it stored.
    EXPECT_EQ(file.use_count(), 1);  // the rows let go of their tags
}

// The DefaultRowHeight of 18 in the design must set the drawn height of each row.
TEST_F(ControlsTest, RowsAreAsHighAsTheDesignSays) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) {
        AddControl<Listbox>(self, "list", {{"Width", 180}, {"Height", 90}, {"DefaultRowHeight", 18}});
    };
    w->Constructor();
    Listbox& list = w->ControlAs<Listbox>("list");
    list.AddRow("one");
    list.AddRow("two");
    auto* tree = static_cast<QTreeView*>(list.Widget());
    EXPECT_EQ(tree->visualRect(tree->model()->index(1, 0)).height(), 18);
}

// Makes a square 32-bit picture of the given side, filled with one colour through its underlying
// QImage.
PicturePtr Filled(int size, QColor colour) {
    PicturePtr p = NewPicture(size, size, 32);
    ImageOf(*p).fill(colour);
    return p;
}

// How many pixels of the row's first 24 columns, as the list shows it now, have
// the colour (within a small tolerance).
int PixelsOf(QTreeView& tree, int row, QColor colour) {
    // Grabs the viewport as it is now, so the row must already be laid out and scrolled into view.
    const QImage shot = tree.viewport()->grab().toImage();
    const QRect r = tree.visualRect(tree.model()->index(row, 0));
    int n = 0;
    // Only the first 24 columns are counted, so the icon square is measured and the row text is
    // left out.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x < r.left() + 24 && x < shot.width(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            // A pixel counts when the summed channel differences are below 24, and the bool adds
            // as 0 or 1. Against red, (255,0,0) gives 0 and is counted, while an edge pixel of
            // (240,10,0) gives 25 and is not.
            n += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                     std::abs(p.blue() - colour.blue()) <
                 24;
        }
    return n;
}

// The 16 x 16 red picture must paint at its own size, and the 64 x 64 blue one must be scaled into
// the same square.
TEST_F(ControlsTest, PicturesPaintInTheirSquareAsRowsComeCrossThreadAndWhenScrolled) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) {
        AddControl<Listbox>(self, "list", {{"Width", 180}, {"Height", 90}, {"DefaultRowHeight", 18}});
    };
    w->Constructor();
    w->Show();
    Listbox& list = w->ControlAs<Listbox>("list");
    auto& tree = *static_cast<QTreeView*>(list.Widget());
    // A 16 x 16 picture as it is, a larger one scaled down into the same square.
    list.AddRow("red");
    list.SetRowPicture(0, Filled(16, Qt::red));
    list.AddRow("blue");
    list.SetRowPicture(1, Filled(64, Qt::blue));
    // Pixel counts are taken only after row 1 has a non-empty rect, meaning the view has laid the
    // rows out.
    ASSERT_TRUE(guitest::WaitFor([&] { return !tree.visualRect(tree.model()->index(1, 0)).isEmpty(); }));
    // A threshold of 14 x 14 allows for a lost border around the 16 x 16 square.
    EXPECT_GE(PixelsOf(tree, 0, Qt::red), 14 * 14);
    EXPECT_GE(PixelsOf(tree, 1, Qt::blue), 14 * 14);
    // Unscaled, the blue picture would fill the whole 24-column by 18-pixel strip, 432 pixels,
    // which is well over 256.
    EXPECT_LE(PixelsOf(tree, 1, Qt::blue), 16 * 16) << "drawn at 16 x 16, not at its own size";

    // Rows added from another thread reach the list in order and paint at the end.
    std::thread([&list] {
        for (int i = 2; i < 300; ++i) {
            list.AddRow("row " + std::to_string(i));
            list.SetRowPicture(i, Filled(16, i % 2 ? Qt::green : Qt::magenta));
        }
    }).join();
    // The count is polled rather than read once after join, so the test does not depend on when
    // the rows reach the list.
    ASSERT_TRUE(guitest::WaitFor([&] { return list.ListCount() == 300; }));
    EXPECT_EQ(list.Cell(299, 0), "row 299");
    tree.scrollToBottom();
    // Waits until row 299 lies wholly inside the viewport, because PixelsOf reads only what the
    // viewport currently shows.
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return tree.viewport()->rect().contains(tree.visualRect(tree.model()->index(299, 0))); }));
    EXPECT_GE(PixelsOf(tree, 299, Qt::green), 14 * 14);
    EXPECT_GE(PixelsOf(tree, 298, Qt::magenta), 14 * 14);
    // Row 0 must still paint after scrolling back, so pictures are not lost when a row leaves
    // view.
    tree.scrollToTop();
    EXPECT_GE(PixelsOf(tree, 0, Qt::red), 14 * 14);
}

// Sends a real drop of these URLs onto the list's viewport.
bool dropUrls(Listbox& list, const QList<QUrl>& urls) {
    // The drop goes to the viewport because that is the widget of the item view that receives drag
    // events.
    auto* tree = static_cast<QTreeView*>(list.Widget());
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    // Like a real drag, the drop is sent only if the enter event was accepted. A refused drag
    // therefore returns false without a drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    return drop.isAccepted();
}

// A FileType named "testtype" admits ".tst" files. Accepting "TestType" still matches it, as the
// accepted drop shows.
TEST_F(ControlsTest, DroppedFilesOfAnAcceptedTypeReachDropObject) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "one.tst", "x");
    testsupport::WriteFile(dir / "two.other", "x");
    FileType type;
    type.SetName("testtype");
    type.SetExtensions(".tst");
    type.ToString();

    auto w = std::make_shared<TestWindow>();
    std::vector<std::string> delivered;
    w->makeControls = [&](TestWindow& self) {
        Listbox& list = AddControl<Listbox>(self, "list", {{"Width", 180}, {"Height", 90}});
        list._InstallInstanceEventHandler(
            "DropObject", std::function<void(DragItem&, int32_t)>([&](DragItem& d, int32_t) {
                // Walks every item of the drop with NextItem, recording the file name, or "<no
                // file>" when the item has no folder item.
                do delivered.push_back(d.FolderItemAvailable() ? d.FolderItem()->Name() : "<no file>");
                while (d.NextItem());
            }));
    };
    w->Constructor();
    Listbox& list = w->ControlAs<Listbox>("list");

    // Not yet a drop target.
    EXPECT_FALSE(dropUrls(list, {QUrl::fromLocalFile(QString::fromStdString((dir / "one.tst").string()))}));
    list.AcceptFileDrop("TestType");
    EXPECT_TRUE(dropUrls(list, {QUrl::fromLocalFile(QString::fromStdString((dir / "one.tst").string())),
                                QUrl::fromLocalFile(QString::fromStdString((dir / "two.other").string())),
                                QUrl("https://example.org/page")}));
    // The drop of three URLs reaches the handler once, as two items: one.tst, and one item without
    // a file.
    EXPECT_EQ(delivered, (std::vector<std::string>{"one.tst", "<no file>"}));
    // A drag with no admitted file is refused.
    EXPECT_FALSE(dropUrls(list, {QUrl::fromLocalFile(QString::fromStdString((dir / "two.other").string()))}));
    // The type withdrawn: nothing is admitted any more.
    type.SetExtensions(".tst;.other");
    EXPECT_FALSE(dropUrls(list, {QUrl::fromLocalFile(QString::fromStdString((dir / "one.tst").string()))}));
    // Refused drags never reached the handler, so only the two items from the single accepted drop
    // were delivered.
    EXPECT_EQ(delivered.size(), 2u);
}

// DeliverDrop is driven directly, so no window or real drag is needed.
TEST_F(ControlsTest, DeliverDropRaisesDropObjectOncePerDrop) {
    auto list = std::make_shared<Listbox>();
    int drops = 0;
    std::vector<bool> available;
    list->_InstallInstanceEventHandler("DropObject",
                                       std::function<void(DragItem&, int32_t)>([&](DragItem& d, int32_t) {
                                           ++drops;
                                           do available.push_back(d.FolderItemAvailable());
                                           while (d.NextItem());
                                       }));
    // An empty drop raises no event at all.
    list->DeliverDrop({});
    EXPECT_EQ(drops, 0);
    // Three items raise DropObject once, and the handler walks them with NextItem. Null entries
    // report FolderItemAvailable as false.
    list->DeliverDrop({nullptr, FolderItem::FromPath("/tmp/x.emlx"), nullptr});
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(available, (std::vector<bool>{false, true, false}));
}

// Each case drives the handler through its steps, then checks that the model matches the list row
// by row in text and picture. It then checks that a later AddRow still reaches the view.
TEST_F(ControlsTest, TheViewShowsEveryRowADropAddedAsItWasLeftEvenWhenTheHandlerThrows) {
    // What the handler does at each item: add a row, change it after adding it;
    // "clear" empties the list first, "throw" ends the handler.
    const struct {
        const char* what;
        std::vector<const char*> steps;
    } cases[] = {
        {"rows added and changed", {"add", "add", "add"}},
        {"the handler throws halfway", {"add", "add", "throw", "add"}},
        {"the list is cleared halfway", {"add", "clear", "add", "add"}},
    };
    for (const auto& c : cases) {
        auto list = std::make_shared<Listbox>();
        QAbstractItemModel* rows = static_cast<QTreeView*>(list->Widget())->model();
        list->AddRow("there before");
        list->_InstallInstanceEventHandler(
            "DropObject", std::function<void(DragItem&, int32_t)>([&](DragItem& d, int32_t) {
                size_t i = 0;
                do {
                    // The drop has as many items as the case has steps, so i stays within steps as
                    // NextItem advances.
                    const std::string step = c.steps[i++];
                    if (step == "throw") throw std::runtime_error("the handler failed");
                    // A clear is still followed by an add, because the step falls through to
                    // AddRow.
                    if (step == "clear") list->DeleteAllRows();
                    list->AddRow("added");
                    list->SetCell(list->LastIndex(), 0, "row " + std::to_string(i));
                    list->SetRowPicture(list->LastIndex(), NewPicture(16, 16, 32));
                } while (d.NextItem());
            }));
        std::vector<FolderItemPtr> items(c.steps.size(), FolderItem::FromPath("/tmp/x.emlx"));
        // The handler's exception passes out of DeliverDrop. It is caught here so the view can be
        // checked afterwards.
        try {
            list->DeliverDrop(items);
        } catch (const std::runtime_error&) {}
        ASSERT_EQ(rows->rowCount(), list->ListCount()) << c.what;
        for (int r = 0; r < list->ListCount(); ++r) {
            EXPECT_EQ(rows->index(r, 0).data().toString().toStdString(), list->Cell(r, 0))
                << c.what << " " << r;
            EXPECT_EQ(rows->index(r, 0).data(Qt::DecorationRole).isValid(), list->RowPicture(r) != nullptr)
                << c.what << " " << r;
        }
        list->AddRow("after");  // and a row added afterwards reaches the view at once
        EXPECT_EQ(rows->rowCount(), list->ListCount()) << c.what;
    }
}

// Rows added during a drop must stay out of the view until the outermost DeliverDrop returns. They
// then arrive together in one rowsInserted notice, or in none if nothing was added.
TEST_F(ControlsTest, ADropsRowsReachTheViewInOneNoticeWhenTheOutermostDropEnds) {
    // What the handler does at each item: add a row; deliver a drop of its own,
    // whose handler adds a row and throws; or nothing.
    const struct {
        const char* what;
        std::vector<const char*> steps;
        int notices;
    } cases[] = {
        {"rows added", {"add", "add", "add"}, 1},
        {"a drop within the drop throws", {"add", "inner", "add"}, 1},
        {"no row added", {"none"}, 0},
    };
    for (const auto& c : cases) {
        auto list = std::make_shared<Listbox>();
        QAbstractItemModel* rows = static_cast<QTreeView*>(list->Widget())->model();
        list->AddRow("there before");
        int notices = 0;
        // Connected after the first row is added, so only rows added during the drop, and after
        // it, are counted.
        QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&notices] { ++notices; });
        bool inner = false;
        std::vector<int> shown;  // the view's row count after each step
        list->_InstallInstanceEventHandler(
            "DropObject", std::function<void(DragItem&, int32_t)>([&](DragItem& d, int32_t) {
                // The nested delivery takes this path: it adds a row and throws out of the inner
                // DeliverDrop.
                if (inner) {
                    list->AddRow("inner");
                    throw std::runtime_error("the inner handler failed");
                }
                size_t i = 0;
                do {
                    const std::string step = c.steps[i++];
                    if (step == "add") list->AddRow("added");
                    if (step == "inner") {
                        inner = true;
                        // The inner drop's exception must leave the inner DeliverDrop, while the
                        // outer drop carries on and still holds back its rows.
                        EXPECT_THROW(list->DeliverDrop({FolderItem::FromPath("/tmp/y.emlx")}),
                                     std::runtime_error);
                        inner = false;
                    }
                    shown.push_back(rows->rowCount());
                } while (d.NextItem());
            }));
        list->DeliverDrop(std::vector<FolderItemPtr>(c.steps.size(), FolderItem::FromPath("/tmp/x.emlx")));
        // After every step the view still shows only the one row that was there before.
        EXPECT_EQ(shown, std::vector<int>(c.steps.size(), 1)) << c.what;
        EXPECT_EQ(notices, c.notices) << c.what;
        EXPECT_EQ(rows->rowCount(), list->ListCount()) << c.what;
        list->AddRow("after");
        // Once the drop is over, a new row is announced at once, in its own notice.
        EXPECT_EQ(notices, c.notices + 1) << c.what;
        EXPECT_EQ(rows->rowCount(), list->ListCount()) << c.what;
    }
}

// The text a widget shows fits inside it with the font the widget has.
bool textFits(QWidget* w, const QString& text, int flags, int width) {
    // The bounding rect is given a very tall height, so only the width limits the wrapping. The
    // height the text needs is then compared with the widget's.
    const QRect r = QFontMetrics(w->font()).boundingRect(QRect(0, 0, width, 1 << 20), flags, text);
    return r.width() <= width && r.height() <= w->height();
}

// At size 11, a paragraph too long for 260 x 81 must still fit: word wrap is on, the pixel size
// stays 11, and the face is narrowed.
TEST_F(ControlsTest, ATextTooWideForItsFaceIsNarrowedUntilItFits) {
    const char* paragraph =
        "Use this utility to convert emlx files containing individual email messages (generated by Mac OS X "
        "Tiger Mail v2) to an Apple mbox file (based on an old standard, importable by almost any program). "
        "Drag the emlx files (found in ~/Library/Mail) on the list below to convert them.";
    auto para = std::make_shared<StaticText>();
    para->SetTextSize(11.0f);
    para->_SetProperties({{"Width", 260}, {"Height", 81}, {"Multiline", true}, {"Text", paragraph}});
    auto* label = static_cast<QLabel*>(para->Widget());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_TRUE(textFits(label, label->text(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, 260));

    // A text that fits keeps the face as it is.
    auto shortText = std::make_shared<StaticText>();
    shortText->_SetProperties({{"Width", 260}, {"Height", 20}, {"Text", "Ornitrel"}});
    // Either 0 or 100 is accepted, because a font that was never narrowed can report either value.
    const int stretch = static_cast<QLabel*>(shortText->Widget())->font().stretch();
    EXPECT_TRUE(stretch == 0 || stretch == 100) << stretch;
}

}  // namespace
