// The About window: its two layouts, the credits mark-up, the shared instance,
// its menu commands, the icon pictures and the About command of the application.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Startup.h"
#include "gui/GuiTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Resources.h"
#include "support/TestSupport.h"
#include "ui/AboutWindow.h"
#include "ui/Window1.h"

namespace {

using testsupport::TempDir;

// Opens the protected parts to the tests.
class AboutWindowProbe : public AboutWindow {
public:
    using AboutWindow::SetCreditsFieldText;
    using AboutWindow::UseCredits;
};

// Fixture shared by every test below: each test starts from a reset runtime with the resources
// folder pointed at its own empty temporary folder, and ends by clearing the GUI state and the
// folder setting.
class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset first, so that windows or settings left by an earlier test are not seen; the
        // resources folder is set only after it.
        _RuntimeResetForTesting();
        // No pictures unless a test writes them.
        _SetApplicationResourcesFolder(FolderItem::FromPath(resources.path()));
    }
    void TearDown() override {
        // Clean up the windows before the resources folder is cleared, while the folder they were
        // built with is still set.
        guitest::CleanUp();
        _SetApplicationResourcesFolder(nullptr);
    }

    // make_shared alone gives an unbuilt window, so Constructor is run here; callers then call
    // Show to pick the layout, with true for the credits and false without them.
    static std::shared_ptr<AboutWindowProbe> NewProbe() {
        auto w = std::make_shared<AboutWindowProbe>();
        w->Constructor();
        return w;
    }

    // Its path is the resources folder for the test, so AppIcon and AppIconMask find only the
    // pictures a test writes into it.
    TempDir resources;
};

// Controls are found by the names the window gives them, so these helpers fail if a control is
// renamed.
SAEditField& Credits(Window& w) { return w.ControlAs<SAEditField>("EditAppCredits"); }
StaticText& Label(Window& w, const char* name) { return w.ControlAs<StaticText>(name); }

// The style of each character, read back one character at a time: "B" bold,
// "I" italic, "." neither; sizes as runs, "12x3 9x1".
struct Styles {
    std::string bold, italic, sizes;
};

// Selects each character in turn and reads its style, so it moves the selection; tests check
// SelStart and SelLength before calling it. Example: sizes 12, 12, 0 give "12x2 0x1", bold and not
// bold gives "B.".
Styles StylesOf(EditField& f) {
    Styles s;
    // Counts characters, not bytes, to match the field's offsets: "\xC3\xA9xy" is four bytes and
    // three characters, so three selections are read.
    const int n = EditField::CharacterCount(f.Text());
    int runSize = 0, runLength = 0;
    auto flush = [&] {
        // With no run yet nothing is added, so an empty field gives an empty sizes string.
        if (runLength == 0) return;
        if (!s.sizes.empty()) s.sizes += ' ';
        s.sizes += std::to_string(runSize) + "x" + std::to_string(runLength);
    };
    for (int i = 0; i < n; ++i) {
        f.SetSelStart(i);
        f.SetSelLength(1);
        s.bold += f.SelBold() ? 'B' : '.';
        s.italic += f.SelItalic() ? 'I' : '.';
        const int size = CInt32(f.SelTextSize());
        // A new size closes the run so far; runLength drops to 0, and the increment below starts
        // the new run at 1.
        if (runLength > 0 && size != runSize) {
            flush();
            runLength = 0;
        }
        runSize = size;
        ++runLength;
    }
    // The last run has no following size to close it, so it is written here.
    flush();
    return s;
}

// One markup test: the input, the text the field should keep, and the expected style strings in
// the format StylesOf writes.
struct MarkupCase {
    const char* name;
    const char* markup;
    const char* text;
    const char* bold;
    const char* italic;
    const char* sizes;
};

// Makes gtest print the case name instead of the struct's raw bytes in failure messages.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

// Where no font tag applies, the size is the default 12. In the nested fonts case "a" is 9, "b" is
// 14, and closing the inner font brings back 9 for "c"; closing the outer one leaves 9 for "d",
// giving "9x1 14x1 9x2".
const MarkupCase kMarkupCases[] = {
    {"BoldInTheMiddle", "a<b>b</b>c", "abc", ".B.", "...", "12x3"},
    {"OtherTagOnlyGoes", "a<u>b</u>c", "abc", "...", "...", "12x3"},
    {"EmptyTagOnlyGoes", "a<>b", "ab", "..", "..", "12x2"},
    {"TagWithAttributeCountsByItsName", "a<b class=\"x\">b</b>c", "abc", ".B.", "...", "12x3"},
    {"TagNamesIgnoreCase", "a<B>b</B>c", "abc", ".B.", "...", "12x3"},
    {"BoldAndItalic", "<b><i>T</i></b>x", "Tx", "B.", "I.", "12x2"},
    {"FontWithoutNumberGivesSizeZero", "a<font>b", "ab", "..", "..", "12x1 0x1"},
    {"FontWithWordInQuotesGivesSizeZero", "a<font size=\"big\">b", "ab", "..", "..", "12x1 0x1"},
    {"CloseFontFirstGivesSizeZero", "a</font>b", "ab", "..", "..", "12x1 0x1"},
    {"NestedFontsRestoreOnlyTheLastSize", "<font size=\"9\">a<font size=\"14\">b</font>c</font>d", "abcd",
     "....", "....", "9x1 14x1 9x2"},
    {"FractionalSizeRounds", "<font size=\"9.5\">a", "a", ".", ".", "10x1"},
    {"LoneGreaterThanStays", "a>b<b>c", "a>bc", "...B", "....", "12x4"},
    {"NoTags", "plain text", "plain text", "..........", "..........", "12x10"},
    {"LessThanWithoutGreaterThanEndsTheReading", "a<b>b<c", "ab<c", ".BBB", "....", "12x4"},
    {"LessThanWithoutGreaterThanAlone", "x<y", "x<y", "...", "...", "12x3"},
    {"LineBreaksAreCharacters", "<b>A:</b>\rB", "A:\rB", "BB..", "....", "12x4"},
    // The field counts characters, not bytes: "é" is two bytes and one character.
    {"OffsetsCountCharacters", "\xC3\xA9<b>x</b>y", "\xC3\xA9xy", ".B.", "...", "12x3"},
};

class MarkupTest : public AboutWindowTest, public ::testing::WithParamInterface<MarkupCase> {};

// A selection of one character is set first, so the test can show that reading markup clears the
// selection and scrolls back to the top.
TEST_P(MarkupTest, TagsComeOutAndStyleTheTextAfterThem) {
    const MarkupCase& c = GetParam();
    auto w = NewProbe();
    w->Show(true);
    SAEditField& field = Credits(*w);
    field.SetSelStart(1);
    field.SetSelLength(1);

    // true asks for the markup to be read; false, as in the next tests, puts the text in as it is.
    w->SetCreditsFieldText(c.markup, true);

    EXPECT_EQ(field.Text(), c.text);
    // Scrolled to the top, nothing selected.
    EXPECT_EQ(field.ScrollPosition(), 0);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), 0);
    const Styles s = StylesOf(field);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.italic, c.italic);
    EXPECT_EQ(s.sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupTest, ::testing::ValuesIn(kMarkupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sixty lines, so that the field has room to scroll to position 7.
TEST_F(AboutWindowTest, PlainTextKeepsItsTagsTheSelectionAndTheScrollPosition) {
    auto w = NewProbe();
    w->Show(true);
    SAEditField& field = Credits(*w);
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "<b>line</b> " + std::to_string(i) + "\r";
    w->SetCreditsFieldText(longText, false);
    field.SetSelStart(3);
    field.SetSelLength(4);
    field.SetScrollPosition(7);
    // Makes sure the field really scrolled, so the check after the second call cannot pass only
    // because nothing moved.
    ASSERT_EQ(field.ScrollPosition(), 7);

    w->SetCreditsFieldText(longText, false);

    EXPECT_EQ(field.Text(), longText);
    EXPECT_EQ(field.SelStart(), 3);
    EXPECT_EQ(field.SelLength(), 4);
    EXPECT_EQ(field.ScrollPosition(), 7);
    // The text is all ASCII, so its byte count equals its character count, and none of it is bold
    // because the tags were not read.
    EXPECT_EQ(StylesOf(field).bold, std::string(longText.size(), '.'));
}

TEST_F(AboutWindowTest, ALongMarkupTextEndsScrolledToTheTop) {
    auto w = NewProbe();
    w->Show(true);
    std::string text;
    for (int i = 0; i < 60; ++i) text += "<i>line " + std::to_string(i) + "</i>\r";
    w->SetCreditsFieldText(text, true);
    EXPECT_EQ(Credits(*w).ScrollPosition(), 0);
    EXPECT_EQ(Credits(*w).SelLength(), 0);
}

// The credits as the window shows them: 21 lines, tags gone.
std::vector<String> LinesOf(const String& text) { return Split(text, "\r"); }

// Credits layout: the field is 140 high at y 132, and the notice sits 8 below it, at 132 + 140 + 8
// = 280; the window grows to 326.
TEST_F(AboutWindowTest, WithCreditsTheFieldShowsTheStyledCreditsAndTheNoticeMovesDown) {
    auto w = NewProbe();
    w->Show(true);

    EXPECT_EQ(w->Height(), 326);
    EXPECT_EQ(gui_detail::ContentWidget(*w)->height(), 326);
    SAEditField& field = Credits(*w);
    EXPECT_TRUE(field.Visible());
    EXPECT_TRUE(field.Widget()->isVisible());
    EXPECT_EQ(field.Widget()->geometry(), QRect(0, 132, 284, 140));
    EXPECT_EQ(Label(*w, "StatAppCopyright").Top(), 280);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), 0);
    EXPECT_EQ(field.ScrollPosition(), 0);

    const std::vector<String> lines = LinesOf(field.Text());
    ASSERT_EQ(lines.size(), 21u);
    const String name = "      Drevanholt";
    const std::vector<String> expected = {"Engineering:",
                                          name,
                                          name,
                                          name,
                                          "",
                                          "Artwork:",
                                          name,
                                          "",
                                          "Documentation:",
                                          name,
                                          "",
                                          "Testing:",
                                          name,
                                          name,
                                          name,
                                          "       ",
                                          "With special thanks to:",
                                          name,
                                          "",
                                          "Disclaimer:"};
    // Compares the first 20 lines; the 21st, the disclaimer, is checked by its length and case
    // below.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // Our own disclaimer: 592 characters, all capitals.
    const String& disclaimer = lines[20];
    EXPECT_EQ(disclaimer.size(), 592u);
    for (char ch : disclaimer) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << disclaimer;

    // Titles bold, the thanks also italic, the disclaimer at 10, the rest at 12.
    const Styles s = StylesOf(field);
    // at is the offset of the current line's first character; adding 1 skips the CR that ends each
    // line.
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line ending in a colon is a title and must be bold; the 17th line is both a title and
        // the thanks, so it is bold and italic.
        const bool title = lines[i].size() > 0 && lines[i].back() == ':';
        const bool thanks = i == 16;
        for (size_t k = 0; k < lines[i].size(); ++k) {
            EXPECT_EQ(s.bold[at + k], title ? 'B' : '.') << "line " << i + 1 << " column " << k;
            EXPECT_EQ(s.italic[at + k], thanks ? 'I' : '.') << "line " << i + 1 << " column " << k;
        }
        at += lines[i].size() + 1;
    }
    // Everything before the disclaimer, including the CR before it, is at 12. For example, a
    // 900-character text would give "12x308 10x592".
    const size_t beforeDisclaimer = field.Text().size() - disclaimer.size();
    EXPECT_EQ(s.sizes, "12x" + std::to_string(beforeDisclaimer) + " 10x592");
}

// Going back to Show(false) shrinks the window by 148, which is the field's 140 plus the 8 gap,
// and the notice moves up into the field's place at 132.
TEST_F(AboutWindowTest, ShowWithoutCreditsAfterShowWithThemGoesBackToTheSmallLayout) {
    auto w = NewProbe();
    w->Show(true);
    w->Show(false);

    EXPECT_FALSE(w->UseCredits);
    EXPECT_EQ(w->Height(), 178);
    EXPECT_EQ(gui_detail::ContentWidget(*w)->height(), 178);
    EXPECT_FALSE(Credits(*w).Visible());
    EXPECT_FALSE(Credits(*w).Widget()->isVisible());
    EXPECT_EQ(Label(*w, "StatAppCopyright").Top(), 132);
    EXPECT_EQ(Label(*w, "StatAppCopyright").Widget()->y(), 132);

    w->Show(true);
    EXPECT_EQ(w->Height(), 326);
    EXPECT_TRUE(Credits(*w).Widget()->isVisible());
    EXPECT_EQ(Label(*w, "StatAppCopyright").Top(), 280);
}

TEST_F(AboutWindowTest, TheAboutCommandShowsTheSmallWindowWithItsTexts) {
    auto app = std::make_shared<class App>();
    // The action returns false and still opens the window, which the accessor below then returns.
    EXPECT_FALSE(app->_AppleAbout_Action());

    auto w = AboutWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->FrameWidget()->isVisible());
    EXPECT_EQ(w->Title(), "About");
    EXPECT_EQ(gui_detail::ContentWidget(*w)->size(), QSize(284, 178));
    EXPECT_FALSE(Credits(*w).Widget()->isVisible());

    // No collapse box.
    EXPECT_FALSE(w->MinimizeButton());
    // Checks the frame's window flags as well as the window's own setting, so a frame that ignores
    // the setting fails here.
    EXPECT_FALSE(w->FrameWidget()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->FrameWidget()->windowFlags() & Qt::WindowCloseButtonHint);

    // Five controls whose tab order follows the order they are listed in.
    ASSERT_EQ(w->ControlCount(), 5);
    const char* order[] = {"AppIconCanvas", "StatAppName", "StatAppVersion", "EditAppCredits",
                           "StatAppCopyright"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->Control(i)->Name(), order[i]);
        EXPECT_EQ(w->Control(i)->TabIndex(), i);
    }
    EXPECT_NE(dynamic_cast<Canvas*>(w->ControlByName("AppIconCanvas")), nullptr);
    EXPECT_EQ(w->ControlByName("AppIconCanvas")->Widget()->geometry(), QRect(110, 8, 64, 64));

    // Expected geometry, font pixel size, boldness and line count of one label.
    struct LabelCase {
        const char* name;
        QRect geometry;
        int pixels;
        bool bold;
        int lines;
    };
    const LabelCase labels[] = {
        {"StatAppName", {20, 86, 244, 16}, 14, true, 1},
        {"StatAppVersion", {20, 112, 244, 12}, 10, false, 1},
        {"StatAppCopyright", {20, 132, 244, 42}, 10, false, 2},
    };
    for (const LabelCase& l : labels) {
        SCOPED_TRACE(l.name);
        StaticText& label = Label(*w, l.name);
        auto* widget = qobject_cast<QLabel*>(label.Widget());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), l.geometry);
        EXPECT_EQ(widget->font().pixelSize(), l.pixels);
        EXPECT_EQ(widget->font().bold(), l.bold);
        EXPECT_EQ(label.TextAlign(), 1);
        // The text fits its label: every line, and the glyphs of the lines.
        const QFontMetrics metrics = widget->fontMetrics();
        const QStringList textLines = widget->text().split(QLatin1Char('\n'));
        for (const QString& line : textLines) EXPECT_LE(metrics.horizontalAdvance(line), l.geometry.width());
        // Height of the ink: each line before the last takes one line spacing, then the ascent
        // reaches the last baseline, and the tight box's bottom adds what hangs below it. With
        // line spacing 13, ascent 10 and bottom 2, two lines need 13 + 10 + 2 = 25, within 42.
        const int inked = (textLines.size() - 1) * metrics.lineSpacing() + metrics.ascent() +
                          metrics.tightBoundingRect(textLines.back()).bottom();
        EXPECT_LE(inked, l.geometry.height());
        // The label shows the notice's CR as a newline, so two lines of notice give one '\n'.
        EXPECT_EQ(widget->text().count(QLatin1Char('\n')) + 1, l.lines) << widget->text().toStdString();
    }
    EXPECT_EQ(Label(*w, "StatAppName").Text(), "Ornitrel");
    EXPECT_EQ(Label(*w, "StatAppVersion").Text(), "Version 1.0.3");

    // The notice: two lines joined by a CR, 49 characters; the year and the
    // maker, then all rights reserved.
    const String notice = Label(*w, "StatAppCopyright").Text();
    EXPECT_EQ(notice.size(), 49u);
    const std::vector<String> lines = Split(notice, "\r");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("2007"), String::npos);
    EXPECT_NE(lines[0].find("Drevanholt"), String::npos);
    EXPECT_NE(lines[1].find("All rights reserved"), String::npos);
}

// Runs the whole startup so the main window and its menu actions exist; the action is found by its
// object name and the window through the implicit-window lookup. finalize and RuntimeExit close
// what RuntimeInit opened.
TEST_F(AboutWindowTest, EditAboutInTheMainWindowsMenuOpensTheWindowWithoutCredits) {
    RuntimeInit();
    _RunFrameworkInitialization(&_Startup);
    auto* about = Window1()->FrameWidget()->findChild<QAction*>("AppleAbout");
    ASSERT_NE(about, nullptr);
    about->trigger();

    auto w = _GetImplicitWindow("AboutWindow.AboutWindow");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->FrameWidget()->isVisible());
    EXPECT_EQ(gui_detail::ContentWidget(*w)->size(), QSize(284, 178));
    EXPECT_FALSE(w->ControlByName("EditAppCredits")->Visible());
    finalize();
    RuntimeExit();
}

// A second About command returns the window already open and shows it again in the small layout,
// even after it was switched to the credits layout.
TEST_F(AboutWindowTest, TheAboutCommandAgainFindsTheSameWindowAndSetsItUpAgain) {
    auto app = std::make_shared<class App>();
    app->_AppleAbout_Action();
    auto first = AboutWindow();
    first->Show(true);
    ASSERT_EQ(first->Height(), 326);

    EXPECT_FALSE(app->_AppleAbout_Action());
    EXPECT_EQ(AboutWindow(), first);
    EXPECT_EQ(first->Height(), 178);
    EXPECT_FALSE(Credits(*first).Visible());
    int aboutWindows = 0;
    // Counts the open windows that are About windows; more than one would mean the command built a
    // new one.
    for (const auto& w : _OpenWindows()) aboutWindows += dynamic_cast<class AboutWindow*>(w.get()) != nullptr;
    EXPECT_EQ(aboutWindows, 1);
}

// The window asks for no minimise button, but window managers may give it one.
TEST_F(AboutWindowTest, TheAboutCommandBringsTheMinimisedWindowBack) {
    // Same startup as the menu test, since the action lives on the main window.
    RuntimeInit();
    _RunFrameworkInitialization(&_Startup);
    QWidget* main = Window1()->FrameWidget();
    auto* about = main->findChild<QAction*>("AppleAbout");
    ASSERT_NE(about, nullptr);
    about->trigger();
    auto first = AboutWindow();
    QWidget* frame = first->FrameWidget();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // Two rounds, so that bringing the window back works again after it has already been brought
    // back once; each round starts with it minimised and the main window active.
    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE(again);
        frame->showMinimized();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        about->trigger();
        EXPECT_EQ(AboutWindow(), first);
        EXPECT_EQ(first->FrameWidget(), frame);
        EXPECT_FALSE(frame->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    int aboutWindows = 0;
    for (const auto& w : _OpenWindows()) aboutWindows += dynamic_cast<class AboutWindow*>(w.get()) != nullptr;
    EXPECT_EQ(aboutWindows, 1);
    finalize();
    RuntimeExit();
}

TEST_F(AboutWindowTest, TheCloseCommandsCloseTheWindowAndTheAccessorThenMakesANewOne) {
    for (const char* command : {"FileClose", "FileCloseWindow"}) {
        SCOPED_TRACE(command);
        auto w = AboutWindow();
        EXPECT_EQ(AboutWindow(), w);
        w->Show(false);

        auto item = std::make_shared<MenuItem>();
        item->SetName(command);
        // The window closes, yet the call returns false so the command can still reach other
        // handlers.
        EXPECT_FALSE(w->_HandleMenuCommand(command));  // closes, and leaves the command to others
        EXPECT_TRUE(w->IsClosed());
        EXPECT_FALSE(w->FrameWidget() && w->FrameWidget()->isVisible());

        // Once closed, the accessor builds a new window instead of returning the closed one.
        auto next = AboutWindow();
        EXPECT_NE(next, w);
        EXPECT_FALSE(next->IsClosed());
        // Sent through the menu dispatch, the same command closes the new window too.
        _DispatchMenuCommand(item, next);
        EXPECT_TRUE(next->IsClosed());
        _RuntimeResetForTesting();  // closing the last window asked to quit
    }
}

// The credits alone hold the 592-character disclaimer, so the length is over 600; the window must
// be active and the field focused for the dispatch to reach the field.
TEST_F(AboutWindowTest, SelectAllReachesTheFocusedCreditsFieldThroughTheMenuCommand) {
    auto w = NewProbe();
    w->Show(true);
    SAEditField& field = Credits(*w);
    const int length = EditField::CharacterCount(field.Text());
    ASSERT_GT(length, 600);
    w->FrameWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->FrameWidget()));
    field.Widget()->setFocus();
    ASSERT_EQ(w->FocusedControl(), &field);

    auto item = std::make_shared<MenuItem>();
    item->SetName("EditSelectAll");
    _DispatchMenuCommand(item, w);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), length);
    EXPECT_FALSE(field._HandleMenuCommand("EditSelectAll"));  // handled, but not claimed

    // On an empty field, Select All gives start 0 and length 0.
    w->SetCreditsFieldText("", false);
    _DispatchMenuCommand(item, w);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), 0);
}

// The canvas as drawn, grabbed from the screen.
QImage GrabCanvas(Window& w) {
    // Renders the canvas widget into an image; converted to RGB32 so its pixels compare directly
    // with qRgb values.
    QWidget* canvas = w.ControlByName("AppIconCanvas")->Widget();
    return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void WritePicture(const std::filesystem::path& p, const QImage& image) {
    // The file holds PNG whatever its extension; the test below shows AppIcon loads it from a .pct
    // name.
    ASSERT_TRUE(image.save(QString::fromStdString(p.string()), "PNG"));
}

// One test, in order: the pictures are kept for the life of the process once
// loaded, so nothing else in this program loads them.
TEST_F(AboutWindowTest, TheIconLoadsOnceFoundAndFillsTheCanvasThroughItsMask) {
    // Must be the first load of the icon in this process, since a loaded icon stays loaded.
    ASSERT_EQ(AppIcon(), nullptr) << "another test loaded the icon first";
    auto w = AboutWindow();
    w->Show(false);

    // Missing pictures: the canvas shows only its background, and each call
    // looks for the file again.
    const QImage empty = GrabCanvas(*w);
    // The corner pixel is taken as the background, and every other pixel must match it.
    const QRgb background = empty.pixel(0, 0);
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(empty.pixel(x, y), background) << x << "," << y;
    EXPECT_EQ(AppIcon(), nullptr);
    EXPECT_EQ(AppIconMask(), nullptr);

    // A small icon, not square: red. Its mask: left half black (shows), right
    // half white (hidden).
    QImage icon(16, 8, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 0));
    QImage mask(16, 8, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // Colours the left 8 of the 16 columns black, the part of the icon to show.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) mask.setPixel(x, y, qRgb(0, 0, 0));

    WritePicture(resources / "AppIcon.pct", icon);
    // The mask file holds no picture: the icon still loads, and AppIconMask gives nullptr.
    testsupport::WriteFile(resources / "AppIconMask.pct", "not a picture");
    const PicturePtr loaded = AppIcon();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 16);
    // The second call gives the same pointer, so the icon was kept, not read again.
    EXPECT_EQ(AppIcon(), loaded);
    EXPECT_EQ(AppIconMask(), nullptr);

    // Kept: gone from the folder, still there.
    std::filesystem::remove(resources / "AppIcon.pct");
    EXPECT_EQ(AppIcon(), loaded);

    // The failed mask was not kept, so the next call finds this valid one.
    WritePicture(resources / "AppIconMask.pct", mask);
    const QImage drawn = GrabCanvas(*w);
    // The 16 by 8 icon fills the whole 64 by 64 square, so the mask's 8 of 16 columns cover x from
    // 0 to 31: points at x 1, 20 and 28 are red, those at 40 and 62 background.
    ASSERT_EQ(drawn.size(), QSize(64, 64));
    // The whole square: left half red, right half the background.
    for (QPoint p : {QPoint(1, 1), QPoint(1, 62), QPoint(20, 32), QPoint(28, 5)})
        EXPECT_EQ(drawn.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(62, 1), QPoint(62, 62), QPoint(40, 32)})
        EXPECT_EQ(drawn.pixel(p), background) << p.x() << "," << p.y();
    EXPECT_NE(AppIconMask(), nullptr);
}

// Screenshots for a person to look at: ORNITREL_SHOTS names the folder (run
// under Xvfb with QT_QPA_PLATFORM=xcb, and with the program's own pictures in
// ORNITREL_RESOURCES).
TEST(AboutWindowShots, BothLayouts) {
    // Not part of the fixture, so the test sets the resources folder and cleans up itself; without
    // both variables it is skipped.
    const char* shots = std::getenv("ORNITREL_SHOTS");
    const char* pictures = std::getenv("ORNITREL_RESOURCES");
    if (!shots || !pictures) GTEST_SKIP() << "set ORNITREL_SHOTS and ORNITREL_RESOURCES to take screenshots";
    _SetApplicationResourcesFolder(FolderItem::FromPath(pictures));
    auto w = AboutWindow();
    for (bool credits : {false, true}) {
        w->Show(credits);
        // Gives the window time to paint before it is grabbed.
        QTest::qWait(300);
        const QString file = QString::fromUtf8(shots) + (credits ? "/about-credits.png" : "/about.png");
        EXPECT_TRUE(w->FrameWidget()->grab().save(file));
    }
    guitest::CleanUp();
    _SetApplicationResourcesFolder(nullptr);
}

}  // namespace
