#pragma once
// An edit field: plain or styled text the user may edit or only read and select.
//
// Text is UTF-8. Positions and lengths count characters from 0 (UTF-16 units, so
// one per character but for those beyond U+FFFF). A CR, an LF or a CR LF is one
// line break and one character; the text reads back with a CR for each break.
// TextSize, like every size here, is in pixels; 0 is the default size.
#include <cstdint>

#include "platform/core/Text.h"
#include "platform/gui/Controls.h"

class EditField : public RectControl {
public:
    EditField();

    // The whole text. Setting it gives every character the control's own style
    // and keeps the selection (cut back to the new text) and the scroll position.
    String Text() const;
    void SetText(const String& text);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    // A styled field keeps bold, italic and size per character (the Sel* styles);
    // a plain one has only the control's style, and the Sel* setters do nothing.
    bool Styled() const { return styled_; }
    void SetStyled(bool on);
    // A field of one line does not wrap, and Return is left to the window.
    bool Multiline() const { return multiline_; }
    void SetMultiline(bool on);
    bool ScrollbarVertical() const { return scrollbarVertical_; }
    void SetScrollbarVertical(bool on);
    bool ScrollbarHorizontal() const { return scrollbarHorizontal_; }
    void SetScrollbarHorizontal(bool on);
    bool Border() const { return border_; }
    void SetBorder(bool on);
    // 0 the default (left), 1 left, 2 centre, 3 right.
    int32_t Alignment() const { return alignment_; }
    void SetAlignment(int32_t v);
    // Tab types a tab instead of moving the focus.
    bool AcceptTabs() const { return acceptTabs_; }
    void SetAcceptTabs(bool on);
    // White, the designs' default, is the desktop's own background for text.
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);

    // The selection. A start outside the text is taken to the nearer end (so -1
    // puts the insertion point before the first character); setting the start
    // empties the selection; the length reaches at most to the end of the text.
    int32_t SelStart() const;
    void SetSelStart(int32_t start);
    int32_t SelLength() const;
    void SetSelLength(int32_t length);
    // Replacing the selected text: the new text takes the style of the first
    // replaced character (of the typing style when nothing is selected), and the
    // insertion point follows it.
    String SelText() const;
    void SetSelText(const String& text);
    // Styles of the selection: read, bold and italic are true when every selected
    // character has them, and the size is that of the first selected character;
    // set, they apply to every selected character. With nothing selected they
    // are the style of what is typed next.
    bool SelBold() const;
    void SetSelBold(bool on);
    bool SelItalic() const;
    void SetSelItalic(bool on);
    float SelTextSize() const;
    void SetSelTextSize(float size);

    // The line (from 0, as the text is wrapped) shown at the top of the field.
    int32_t ScrollPosition() const;
    void SetScrollPosition(int32_t line);

    // The number of characters text takes in a field.
    static int32_t CharacterCount(const String& text);

protected:
    bool SetProperty(const Property& p) override;
    void ApplyTextStyle() override;

private:
    void applyAlignment();
    void applyBackground();

    bool readOnly_ = false;
    bool styled_ = false;
    bool multiline_ = true;
    bool scrollbarVertical_ = true;
    bool scrollbarHorizontal_ = false;
    bool border_ = true;
    int32_t alignment_ = 0;
    bool acceptTabs_ = false;
    Color backColor_ = kWhite;
};
