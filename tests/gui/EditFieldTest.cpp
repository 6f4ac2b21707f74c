// The edit field: line breaks as one character each, the selection and its
// styles, replacing the selection, and scrolling by lines.
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GuiTestSupport.h"
#include "platform/gui/EditField.h"

using guitest::AddControl;
using guitest::TestWindow;

namespace {

class EditFieldTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }

    // A shown window with one styled field of 12 pixels, 200 x 80.
    EditField& MakeField(const PropertyList& extra = {}) {
        // The window is kept in the fixture so the field lives for the whole test; MakeField hands
        // back a reference into it, which stays valid until TearDown.
        window = std::make_shared<TestWindow>();
        window->design = {{"Width", 220}, {"Height", 100}, {"Resizeable", false}};
        // extra is captured by value because the lambda runs later, inside Constructor; applying
        // it after the fixed properties and SetTextSize lets a test override "Styled" or add
        // design values.
        window->makeControls = [extra](TestWindow& self) {
            EditField& f = AddControl<EditField>(
                self, "field", {{"Left", 10}, {"Top", 10}, {"Width", 200}, {"Height", 80}, {"Styled", true}});
            f.SetTextSize(12);
            f._SetProperties(extra);
        };
        // The field exists only after Constructor has run the window's CreateControls, so
        // ControlAs must come after this call.
        window->Constructor();
        return window->ControlAs<EditField>("field");
    }

    std::shared_ptr<TestWindow> window;
};

// The start is set before the length because the length is cut back against the start; for
// "hello", start 2 with length 100 gives length 3.
void Select(EditField& f, int start, int length) {
    f.SetSelStart(start);
    f.SetSelLength(length);
}

// "B" for each bold character, "." for the others.
std::string BoldOf(EditField& f) {
    std::string out;
    // Each line break counts as one character, so each pass selects exactly one character;
    // afterwards the selection is left on the last character.
    const int n = EditField::CharacterCount(f.Text());
    for (int i = 0; i < n; ++i) {
        Select(f, i, 1);
        out += f.SelBold() ? 'B' : '.';
    }
    return out;
}

TEST_F(EditFieldTest, EachKindOfLineBreakIsOneCharacterAndReadsBackAsCR) {
    struct Case {
        const char* text;
        const char* readBack;
        int characters;
    };
    // Tracing the first case: a, break, b, break, c, break, d is 7 characters, with every kind of
    // break read back as CR; the two-byte UTF-8 character counts as one.
    const Case cases[] = {
        {"a\r\nb\nc\rd", "a\rb\rc\rd", 7},
        {"\r\n\r\n", "\r\r", 2},
        {"\xC3\xA9\r", "\xC3\xA9\r", 2},
        {"", "", 0},
    };
    EditField& f = MakeField();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.SetText(c.text);
        EXPECT_EQ(f.Text(), c.readBack);
        EXPECT_EQ(EditField::CharacterCount(c.text), c.characters);
        // A length far past the end is cut to the whole text, so SelLength equals the character
        // count and SelText is the whole text.
        Select(f, 0, 1000);
        EXPECT_EQ(f.SelLength(), c.characters);
        EXPECT_EQ(f.SelText(), c.readBack);
    }
}

TEST_F(EditFieldTest, TheSelectionStaysWithinTheText) {
    struct Case {
        int start, length;
        int wantStart, wantLength;
    };
    // For the five characters of "hello": start -1 becomes 0, start 9 becomes 5 with length 0,
    // length 100 from 2 becomes 3, and a negative length becomes 0.
    const Case cases[] = {
        {-1, 0, 0, 0}, {-1, 2, 0, 2}, {9, 2, 5, 0}, {2, 100, 2, 3}, {2, -3, 2, 0}, {5, 0, 5, 0},
    };
    EditField& f = MakeField();
    f.SetText("hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
        Select(f, c.start, c.length);
        EXPECT_EQ(f.SelStart(), c.wantStart);
        EXPECT_EQ(f.SelLength(), c.wantLength);
    }
}

TEST_F(EditFieldTest, NewTextKeepsTheSelectionCutBackAndGetsThePlainStyle) {
    EditField& f = MakeField();
    f.SetText("abcdef");
    Select(f, 0, 6);
    f.SetSelBold(true);
    Select(f, 1, 3);
    // Selection 1,3 still fits in six characters, so it is kept; the bold set earlier does not
    // pass to the new text.
    f.SetText("uvwxyz");
    EXPECT_EQ(f.SelStart(), 1);
    EXPECT_EQ(f.SelLength(), 3);
    EXPECT_EQ(BoldOf(f), "......");

    Select(f, 4, 2);
    // Start 4 lies past the three new characters, so it is cut to 3, and the length to 0.
    f.SetText("abc");
    EXPECT_EQ(f.SelStart(), 3);
    EXPECT_EQ(f.SelLength(), 0);
}

TEST_F(EditFieldTest, ReplacingTheSelectionKeepsTheStylesAroundIt) {
    EditField& f = MakeField();
    f.SetText("one two three");
    Select(f, 4, 3);
    f.SetSelBold(true);

    // New text takes the style of what it replaces.
    Select(f, 4, 3);
    // The three characters "2", CR, "2" replace "two" and take its bold; the caret ends after them
    // at 4 + 3 = 7 with nothing selected.
    f.SetSelText("2\r2");
    EXPECT_EQ(f.Text(), "one 2\r2 three");
    EXPECT_EQ(f.SelStart(), 7);
    EXPECT_EQ(f.SelLength(), 0);
    EXPECT_EQ(BoldOf(f), "....BBB......");

    // Removing leaves the characters on both sides as they were.
    Select(f, 3, 2);
    f.SetSelText("");
    EXPECT_EQ(f.Text(), "one\r2 three");
    EXPECT_EQ(BoldOf(f), "...BB......");
}

TEST_F(EditFieldTest, StylesSetWithNothingSelectedApplyToWhatIsTypedNext) {
    EditField& f = MakeField();
    f.SetText("ab");
    // With only a caret at the end, these calls change no character; they are read back through
    // SelBold, SelItalic and SelTextSize.
    Select(f, 2, 0);
    f.SetSelBold(true);
    f.SetSelItalic(true);
    f.SetSelTextSize(20);
    EXPECT_TRUE(f.SelBold());
    EXPECT_TRUE(f.SelItalic());
    EXPECT_EQ(f.SelTextSize(), 20);
    EXPECT_EQ(BoldOf(f), "..");

    // BoldOf moved the selection, so the caret is placed again and the styles set again before the
    // typed "c".
    Select(f, 2, 0);
    f.SetSelBold(true);
    f.SetSelTextSize(20);
    f.SetSelText("c");
    EXPECT_EQ(BoldOf(f), "..B");
    Select(f, 2, 1);
    EXPECT_EQ(f.SelTextSize(), 20);
    Select(f, 0, 1);
    // The first character still has the 12 set in MakeField.
    EXPECT_EQ(f.SelTextSize(), 12);
}

TEST_F(EditFieldTest, AMixedSelectionIsBoldOnlyWhenAllOfItIsAndHasTheSizeOfItsFirstCharacter) {
    EditField& f = MakeField();
    f.SetText("abcd");
    Select(f, 1, 1);
    f.SetSelBold(true);
    f.SetSelTextSize(9);
    // Selection 0,3 starts on the plain "a": it is not all bold, and it reports "a"'s size of 12;
    // selection 1,3 starts on "b", so it reports 9.
    Select(f, 0, 3);
    EXPECT_FALSE(f.SelBold());
    EXPECT_EQ(f.SelTextSize(), 12);
    Select(f, 1, 3);
    EXPECT_EQ(f.SelTextSize(), 9);
    Select(f, 1, 1);
    EXPECT_TRUE(f.SelBold());
}

TEST_F(EditFieldTest, APlainFieldKeepsOneStyle) {
    // "Styled" false overrides the fixture's true; the style setters then change no character and
    // the size stays at 12.
    EditField& f = MakeField({{"Styled", false}});
    f.SetText("abc");
    Select(f, 0, 3);
    f.SetSelBold(true);
    f.SetSelTextSize(30);
    EXPECT_EQ(BoldOf(f), "...");
    Select(f, 0, 3);
    EXPECT_EQ(f.SelTextSize(), 12);
}

TEST_F(EditFieldTest, AnyAskedSizeIsKeptAndTheFieldStillDraws) {
    EditField& f = MakeField();
    f.SetText("abc");
    // Zero, negative, the largest int and NaN are all kept; NaN reads back as 0. grab() checks
    // that the widget still renders.
    for (float size : {0.0f, -5.0f, 2147483647.0f, std::nanf("")}) {
        SCOPED_TRACE(size);
        Select(f, 0, 3);
        f.SetSelTextSize(size);
        EXPECT_EQ(f.SelTextSize(), std::isnan(size) ? 0.0f : size);
        EXPECT_FALSE(f.Widget()->grab().isNull());
    }
}

TEST_F(EditFieldTest, ScrollPositionCountsWrappedLinesFromTheTop) {
    EditField& f = MakeField();
    std::string text;
    // Fifty short lines, each ending in CR.
    for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r";
    f.SetText(text);
    EXPECT_EQ(f.ScrollPosition(), 0);

    f.SetScrollPosition(10);
    EXPECT_EQ(f.ScrollPosition(), 10);
    // The top line is the one the field shows first.
    const QPoint topLeft(5, 2);
    auto* edit = static_cast<QTextEdit*>(f.Widget());
    EXPECT_EQ(edit->cursorForPosition(topLeft).block().text(), "line 10");

    f.SetScrollPosition(-3);
    EXPECT_EQ(f.ScrollPosition(), 0);
    // Past the end, the position stops where the text ends; the exact value depends on how many
    // lines fit in 80 pixels, so only bounds are checked.
    f.SetScrollPosition(1000);  // as far as the text goes
    EXPECT_GT(f.ScrollPosition(), 10);
    EXPECT_LE(f.ScrollPosition(), 50);

    // A long line wraps: its second half is a line of its own.
    f.SetText(std::string(400, 'x') + "\rend");
    f.SetScrollPosition(1);
    EXPECT_EQ(f.ScrollPosition(), 1);
}

TEST_F(EditFieldTest, DesignValuesThatWouldHideOrLimitTypingAreRefused) {
    // The design values given here are accepted; each value in the loop below must raise
    // DesignError when set alone, and the property name labels any failure.
    EditField& f = MakeField({{"LimitText", 0}, {"Password", false}, {"Mask", ""}, {"Format", ""}});
    for (const Property& p : PropertyList{{"Password", true}, {"LimitText", 8}, {"Mask", "###"}})
        EXPECT_THROW(f._SetProperties({p}), DesignError) << p.name;
}

}  // namespace
