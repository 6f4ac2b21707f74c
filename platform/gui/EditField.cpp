/*
 * Wraps a Qt text editor as the program's edit field. Every setter first offers itself to Marshal
 * and returns when Marshal takes the call; otherwise it stores its value in the control and pushes
 * it to the widget. Each getter reads the widget and gives an empty or zero value when there is
 * none. Text enters Qt through toField, which turns each CR, LF or CR LF into one LF, and comes
 * back through fromField, which turns Qt's block and line separators into CR. Per-character styles
 * live in character formats read with forEachFormat, and scrolling maps wrapped lines to
 * scroll-bar offsets through forEachLine.
 */
#include "platform/gui/EditField.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "platform/gui/QtSupport.h"

using gui_detail::FromQString;
using gui_detail::ToQString;

namespace {

// The size a character was given, 0 included; the pixels it is drawn at are kept
// beside it in FontPixelSize.
constexpr int kSizeProperty = QTextFormat::UserProperty + 1;
// Sizes beyond this are drawn at this size: a mark-up text must not be able to
// ask for glyphs of gigabytes.
constexpr int kLargestPixels = 512;

class FieldWidget : public QTextEdit {
public:
    // Set by SetMultiline when the field is one line; only keyPressEvent reads it.
    bool singleLine = false;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (singleLine && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->ignore();  // the window's default button takes it
            return;
        }
        QTextEdit::keyPressEvent(e);
    }
};

// CR LF is replaced before a lone CR: the other way round, "a\r\nb" would become "a\n\nb", two
// breaks instead of one, whereas this order gives "a\nb".
QString toField(const String& text) {
    QString s = ToQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar(u'\r'), QChar(u'\n'));
    return s;
}

// The document keeps each block break as a paragraph separator (U+2029), and selectedText gives
// the same; that separator and the line separator both read back as CR, so a text set with LF or
// CR LF comes back with CR.
String fromField(QString s) {
    s.replace(QChar::ParagraphSeparator, QChar(u'\r'));
    s.replace(QChar::LineSeparator, QChar(u'\r'));
    return FromQString(s);
}

// Gives the pixels a stored size is drawn at. Anything not above 0, NaN included, takes the
// default; the rest is rounded and held to 1..kLargestPixels, so 0.4 draws at 1, 12.5 at 13 and
// 700 at 512.
int drawnPixels(float size) {
    if (!(size > 0)) return gui_detail::kDefaultTextPixels;
    return static_cast<int>(std::clamp(std::lround(size), 1L, static_cast<long>(kLargestPixels)));
}

// Calls f with the format of every character in [start, end) until f gives false.
// A line break is a character too; its format is the one the next block starts with.
template <class F>
void forEachFormat(const QTextDocument& doc, int start, int end, F f) {
    // Starts at the block holding start and stops at the first block that begins at or after end;
    // fragments wholly before start or at or after end are skipped.
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
            if (!f(fragment.charFormat())) return;
        }
        // A block's length counts its closing break, so this is the break's position. The last
        // block's break is the document's end rather than a character, and it is passed over
        // because that block has no next one.
        const int lineBreak = b.position() + b.length() - 1;
        if (lineBreak >= start && lineBreak < end && b.next().isValid())
            if (!f(b.next().charFormat())) return;
    }
}

FieldWidget* edit(const EditField& f) { return static_cast<FieldWidget*>(f.Widget()); }

}  // namespace

EditField::EditField() : RectControl(new FieldWidget) {
    FieldWidget* e = edit(*this);
    // Styles come from the program; pasted text arrives plain.
    e->setAcceptRichText(false);
    e->setUndoRedoEnabled(true);
    // Each setter runs once with the member's default, so the widget starts out matching the
    // members.
    SetReadOnly(readOnly_);
    SetMultiline(multiline_);
    SetScrollbarVertical(scrollbarVertical_);
    SetScrollbarHorizontal(scrollbarHorizontal_);
    SetBorder(border_);
    SetAcceptTabs(acceptTabs_);
    ApplyTextStyle();
}

// ---- text ---------------------------------------------------------------------

String EditField::Text() const {
    const FieldWidget* e = edit(*this);
    // Unlike toPlainText, toRawText leaves the paragraph separators in place for fromField to turn
    // into CR.
    return e ? fromField(e->document()->toRawText()) : String();
}

void EditField::SetText(const String& text) {
    if (Marshal([this, text] { SetText(text); })) return;
    FieldWidget* e = edit(*this);
    if (!e) return;
    // These are read before setPlainText replaces the cursor and the formats, so the old selection
    // and scroll offsets can be put back afterwards.
    const int start = SelStart(), length = SelLength();
    const int vertical = e->verticalScrollBar()->value(), horizontal = e->horizontalScrollBar()->value();
    QTextDocument* doc = e->document();
    // Every character gets the document's default format here, so any styles are dropped; the new
    // blocks also lose their alignment, hence applyAlignment next.
    doc->setPlainText(toField(text));
    applyAlignment();
    // characterCount includes the closing paragraph separator, so end is the position after the
    // last character. For "ab" it is 2, and an old selection at 5 of length 3 becomes an empty one
    // at 2.
    const int end = doc->characterCount() - 1;
    QTextCursor c(doc);
    c.setPosition(std::clamp(start, 0, end));
    c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    doc->documentLayout()->documentSize();  // lays the text out, so the scroll bars know its size
    // setValue clamps to the scroll bar's range, so an offset past a shorter text lands at its
    // end.
    e->verticalScrollBar()->setValue(vertical);
    e->horizontalScrollBar()->setValue(horizontal);
}

// Counts UTF-16 units after each line break has been made single, the same units SelStart and
// SelLength use: "a\r\nb" counts 3.
int32_t EditField::CharacterCount(const String& text) { return static_cast<int32_t>(toField(text).size()); }

// ---- selection ----------------------------------------------------------------

int32_t EditField::SelStart() const {
    const FieldWidget* e = edit(*this);
    return e ? e->textCursor().selectionStart() : 0;
}

void EditField::SetSelStart(int32_t start) {
    if (Marshal([this, start] { SetSelStart(start); })) return;
    FieldWidget* e = edit(*this);
    if (!e) return;
    QTextCursor c = e->textCursor();
    // Setting the position without KeepAnchor moves the anchor too, which empties the selection.
    // The clamp takes -1 to 0 and a start past the text to its end; characterCount is at least 1,
    // so the range is never empty.
    c.setPosition(std::clamp(start, 0, e->document()->characterCount() - 1));
    e->setTextCursor(c);
}

int32_t EditField::SelLength() const {
    const FieldWidget* e = edit(*this);
    if (!e) return 0;
    const QTextCursor c = e->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void EditField::SetSelLength(int32_t length) {
    if (Marshal([this, length] { SetSelLength(length); })) return;
    FieldWidget* e = edit(*this);
    if (!e) return;
    QTextCursor c = e->textCursor();
    // The anchor goes back to the start, so a selection made backwards comes out forwards. The
    // length is held to 0..end-start: with "hello" (end 5) and start 3, a length of 10 gives 2 and
    // -1 gives 0.
    const int start = c.selectionStart();
    const int end = e->document()->characterCount() - 1;
    c.setPosition(start);
    c.setPosition(start + std::clamp(length, 0, end - start), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

String EditField::SelText() const {
    const FieldWidget* e = edit(*this);
    // selectedText gives each break as a paragraph separator, which fromField turns into CR.
    return e ? fromField(e->textCursor().selectedText()) : String();
}

void EditField::SetSelText(const String& text) {
    if (Marshal([this, text] { SetSelText(text); })) return;
    FieldWidget* e = edit(*this);
    if (!e) return;
    QTextCursor c = e->textCursor();
    // With nothing selected the typing style applies; otherwise the first selected character's
    // format replaces it, read before removal erases that character.
    QTextCharFormat format = e->currentCharFormat();
    if (c.hasSelection())
        forEachFormat(*e->document(), c.selectionStart(), c.selectionStart() + 1,
                      [&](const QTextCharFormat& f) {
                          format = f;
                          return false;
                      });
    // The edit block makes the removal and the insertion one undo step.
    c.beginEditBlock();
    c.removeSelectedText();
    // Removing keeps the styles of the characters around; only new text needs one.
    if (!text.empty()) c.insertText(toField(text), format);
    c.endEditBlock();
    // c has moved past the inserted text, so the insertion point follows it.
    e->setTextCursor(c);
}

// ---- styles of the selection --------------------------------------------------

namespace {

// A property the format does not carry falls back to the control's own style; weights from
// DemiBold up count as bold.
bool isBold(const QTextCharFormat& f, bool fallback) {
    return f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : fallback;
}
bool isItalic(const QTextCharFormat& f, bool fallback) {
    return f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : fallback;
}
// Only SetSelTextSize sets kSizeProperty, so text without it takes the control's TextSize.
float sizeOf(const QTextCharFormat& f, float fallback) {
    return f.hasProperty(kSizeProperty) ? f.property(kSizeProperty).toFloat() : fallback;
}

// Whether test holds for every selected character (for the typing style when
// nothing is selected).
template <class Test>
bool everySelected(const QTextEdit& e, Test test) {
    const QTextCursor c = e.textCursor();
    if (!c.hasSelection()) return test(e.currentCharFormat());
    bool all = true;
    // Stops at the first character that fails the test, leaving all false.
    forEachFormat(*e.document(), c.selectionStart(), c.selectionEnd(), [&](const QTextCharFormat& f) {
        all = test(f);
        return all;
    });
    return all;
}

}  // namespace

bool EditField::SelBold() const {
    const FieldWidget* e = edit(*this);
    return e && everySelected(*e, [this](const QTextCharFormat& f) { return isBold(f, Bold()); });
}

void EditField::SetSelBold(bool on) {
    if (Marshal([this, on] { SetSelBold(on); })) return;
    FieldWidget* e = edit(*this);
    if (!e || !styled_) return;
    QTextCharFormat f;
    // The weight is set to an explicit Normal rather than cleared, so the character reads as not
    // bold even when the control's own style is bold.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    // mergeCurrentCharFormat applies to the selection, or to the typing style when nothing is
    // selected, and leaves the other properties as they were.
    e->mergeCurrentCharFormat(f);
}

bool EditField::SelItalic() const {
    const FieldWidget* e = edit(*this);
    return e && everySelected(*e, [this](const QTextCharFormat& f) { return isItalic(f, Italic()); });
}

void EditField::SetSelItalic(bool on) {
    if (Marshal([this, on] { SetSelItalic(on); })) return;
    FieldWidget* e = edit(*this);
    if (!e || !styled_) return;
    QTextCharFormat f;
    f.setFontItalic(on);
    e->mergeCurrentCharFormat(f);
}

float EditField::SelTextSize() const {
    const FieldWidget* e = edit(*this);
    if (!e) return 0;
    const QTextCursor c = e->textCursor();
    if (!c.hasSelection()) return sizeOf(e->currentCharFormat(), TextSize());
    float size = TextSize();
    // Only the first selected character is read.
    forEachFormat(*e->document(), c.selectionStart(), c.selectionStart() + 1, [&](const QTextCharFormat& f) {
        size = sizeOf(f, TextSize());
        return false;
    });
    return size;
}

void EditField::SetSelTextSize(float size) {
    if (Marshal([this, size] { SetSelTextSize(size); })) return;
    FieldWidget* e = edit(*this);
    if (!e || !styled_) return;
    // NaN is stored as 0, the default size, so SelTextSize reads back 0 rather than NaN.
    if (std::isnan(size)) size = 0;
    QTextCharFormat f;
    // The size is kept as given for SelTextSize, and only the drawn pixels are held to the limits:
    // 700 reads back as 700 but draws at 512.
    f.setProperty(kSizeProperty, size);
    f.setProperty(QTextFormat::FontPixelSize, drawnPixels(size));
    e->mergeCurrentCharFormat(f);
}

// ---- scrolling ----------------------------------------------------------------

namespace {

// Calls f with the top and bottom of every line as the text is wrapped, in the
// field's own coordinates, until f gives false.
template <class F>
void forEachLine(const QTextDocument& doc, F f) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    layout->documentSize();  // lays the text out first
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A line's y is measured within its block's layout, so the block's top is added to place
        // the line in the whole document.
        const qreal blockTop = layout->blockBoundingRect(b).top();
        const QTextLayout* lines = b.layout();
        if (!lines) continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (!f(blockTop + line.y(), blockTop + line.y() + line.height())) return;
        }
    }
}

}  // namespace

int32_t EditField::ScrollPosition() const {
    const FieldWidget* e = edit(*this);
    if (!e) return 0;
    const int top = e->verticalScrollBar()->value();
    int32_t index = 0, found = -1;
    forEachLine(*e->document(), [&](qreal, qreal bottom) {
        if (bottom > top) {
            found = index;
            return false;
        }
        ++index;
        return true;
    });
    // When no line reaches below the offset, the answer is the last line, or 0 for a field with no
    // lines.
    return found >= 0 ? found : std::max(0, index - 1);
}

void EditField::SetScrollPosition(int32_t line) {
    if (Marshal([this, line] { SetScrollPosition(line); })) return;
    FieldWidget* e = edit(*this);
    if (!e) return;
    qreal y = 0;
    // The lambda keeps y at each line's top and stops once it reaches line number line; past the
    // last line, y stays at the last line's top.
    if (line > 0) {
        int32_t index = 0;
        forEachLine(*e->document(), [&](qreal top, qreal) {
            y = top;
            return index++ < line;
        });
    }
    // Rounding up keeps the line above, whose bottom is this line's top, from counting as shown,
    // so ScrollPosition reads the same line back. setValue clamps to the scroll bar's range, so
    // lines near the end may not reach the top.
    e->verticalScrollBar()->setValue(line > 0 ? static_cast<int>(std::ceil(y)) : 0);
}

// ---- appearance ---------------------------------------------------------------

void EditField::SetReadOnly(bool on) {
    if (Marshal([this, on] { SetReadOnly(on); })) return;
    readOnly_ = on;
    FieldWidget* e = edit(*this);
    if (!e) return;
    e->setReadOnly(on);
    // Read-only text can still be selected and copied, by mouse and by keys.
    if (on) e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void EditField::SetStyled(bool on) {
    if (Marshal([this, on] { SetStyled(on); })) return;
    // Only the flag changes; characters keep the styles they already have.
    styled_ = on;
}

void EditField::SetMultiline(bool on) {
    if (Marshal([this, on] { SetMultiline(on); })) return;
    multiline_ = on;
    FieldWidget* e = edit(*this);
    if (!e) return;
    e->singleLine = !on;
    // A single line does not wrap, and FieldWidget reads singleLine to let Return go to the
    // window.
    e->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void EditField::SetScrollbarVertical(bool on) {
    if (Marshal([this, on] { SetScrollbarVertical(on); })) return;
    scrollbarVertical_ = on;
    // The scroll bar is always shown or always hidden, never only as needed.
    if (FieldWidget* e = edit(*this))
        e->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void EditField::SetScrollbarHorizontal(bool on) {
    if (Marshal([this, on] { SetScrollbarHorizontal(on); })) return;
    scrollbarHorizontal_ = on;
    if (FieldWidget* e = edit(*this))
        e->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void EditField::SetBorder(bool on) {
    if (Marshal([this, on] { SetBorder(on); })) return;
    border_ = on;
    if (FieldWidget* e = edit(*this))
        e->setFrameStyle(on ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

void EditField::SetAlignment(int32_t v) {
    if (Marshal([this, v] { SetAlignment(v); })) return;
    alignment_ = v;
    applyAlignment();
}

void EditField::applyAlignment() {
    FieldWidget* e = edit(*this);
    if (!e) return;
    Qt::Alignment a = Qt::AlignLeft;
    // 2 centres and 3 aligns right; 0, 1 and any other value align left.
    if (alignment_ == 2)
        a = Qt::AlignHCenter;
    else if (alignment_ == 3)
        a = Qt::AlignRight;
    QTextBlockFormat f;
    f.setAlignment(a);
    // Merges into every block's format, so the other block properties stay. SetText calls this
    // again because setPlainText makes new blocks.
    QTextCursor all(e->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(f);
}

void EditField::SetAcceptTabs(bool on) {
    if (Marshal([this, on] { SetAcceptTabs(on); })) return;
    acceptTabs_ = on;
    // With tabs accepted, Tab no longer moves the focus, so it types a tab.
    if (FieldWidget* e = edit(*this)) e->setTabChangesFocus(!on);
}

void EditField::SetBackColor(Color c) {
    if (Marshal([this, c] { SetBackColor(c); })) return;
    backColor_ = c;
    applyBackground();
}

void EditField::applyBackground() {
    FieldWidget* e = edit(*this);
    if (!e) return;
    QPalette pal = e->palette();
    // White takes the application palette's base colour for this widget, which follows the
    // desktop's theme; any other colour is used as its RGB.
    pal.setColor(QPalette::Base, backColor_ == kWhite
                                     ? QApplication::palette(e).color(QPalette::Base)
                                     : QColor(backColor_.red, backColor_.green, backColor_.blue));
    e->setPalette(pal);
}

void EditField::ApplyTextStyle() {
    // Runs after RectControl's own style, so whatever palette that leaves, the background is set
    // again from backColor_.
    RectControl::ApplyTextStyle();
    applyBackground();
}

bool EditField::SetProperty(const Property& p) {
    // Each known name goes to its setter and gives true; any other name goes to RectControl, whose
    // answer is returned.
    if (p.Is("Text"))
        SetText(p.AsString());
    else if (p.Is("ReadOnly"))
        SetReadOnly(p.AsBoolean());
    else if (p.Is("Styled"))
        SetStyled(p.AsBoolean());
    else if (p.Is("Multiline"))
        SetMultiline(p.AsBoolean());
    else if (p.Is("ScrollbarVertical"))
        SetScrollbarVertical(p.AsBoolean());
    else if (p.Is("ScrollbarHorizontal"))
        SetScrollbarHorizontal(p.AsBoolean());
    else if (p.Is("Border"))
        SetBorder(p.AsBoolean());
    else if (p.Is("Alignment"))
        SetAlignment(p.AsInt32());
    else if (p.Is("AcceptTabs"))
        SetAcceptTabs(p.AsBoolean());
    else if (p.Is("BackColor"))
        SetBackColor(p.AsColor());
    else if (p.Is("LimitText") || p.Is("Password") || p.Is("Mask") || p.Is("Format")) {
        // No field of this program limits, hides or masks what is typed: only
        // the values that ask for none of it are taken, and kept as they are.
        const bool none = p.Is("LimitText")  ? p.AsInt32() == 0
                          : p.Is("Password") ? !p.AsBoolean()
                                             : p.AsString().empty();
        // A value asking for a limit, a password or a mask stops the design with a DesignError.
        if (!none) throw DesignError(String("an edit field cannot take ") + p.name);
        KeepDesignValue(p);
    } else
        return RectControl::SetProperty(p);
    return true;
}
