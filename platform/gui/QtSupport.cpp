/*
 * Places sheets on their parent's screen, builds a control's font from its style values, and
 * narrows a font's stretch until a text fits its box.
 */
#include "platform/gui/QtSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace gui_detail {

QPoint SheetPosition(const QWidget* parentContent, const QWidget* sheet) {
    const QPoint origin = parentContent->mapToGlobal(QPoint(0, 0));
    QPoint at(origin.x() + (parentContent->width() - sheet->width()) / 2, origin.y());
    const QScreen* screen = parentContent->screen();
    if (!screen) return at;
    const QRect avail = screen->availableGeometry();
    const QSize framed = sheet->frameGeometry().size();
    // QRect's right and bottom are inclusive, hence the + 1; when the framed sheet is wider or
    // taller than the available area, the outer max wins and pins it to the left or top edge.
    at.setX(std::max(avail.left(), std::min(at.x(), avail.right() + 1 - framed.width())));
    at.setY(std::max(avail.top(), std::min(at.y(), avail.bottom() + 1 - framed.height())));
    return at;
}

QFont ControlFont(const String& family, float pixelSize, bool bold, bool italic, bool underline) {
    QFont f = QApplication::font();
    if (!family.empty() && !StrEqual(family, "System")) f.setFamily(ToQString(family));
    // A size of zero or less, or one that rounds to zero such as 0.4, falls back to
    // kDefaultTextPixels.
    const int px = pixelSize > 0 ? static_cast<int>(std::lround(pixelSize)) : kDefaultTextPixels;
    f.setPixelSize(px > 0 ? px : kDefaultTextPixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

namespace {

bool fits(const QFont& f, const QString& text, int width, int height, int flags) {
    // The height bound of 1 << 20 lets wrapping flags break lines at width without the box height
    // cutting the measure; the height is checked afterwards.
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, width, 1 << 20), flags, text);
    return r.width() <= width && r.height() <= height;
}

}  // namespace

QFont FitFont(const QFont& font, const QString& text, int width, int height, int flags) {
    if (text.isEmpty() || width <= 0 || height <= 0) return font;
    if (fits(font, text, width, height, flags)) return font;
    QFont f = font;
    // Tries stretch 95, 90, 85, 80 and 75 in turn and returns the first that fits; if none fits,
    // the font at 75 is returned.
    for (int stretch = 95; stretch >= 75; stretch -= 5) {
        f.setStretch(stretch);
        if (fits(f, text, width, height, flags)) return f;
    }
    return f;  // as narrow as we go; the text is clipped at the control's edge
}

}  // namespace gui_detail
