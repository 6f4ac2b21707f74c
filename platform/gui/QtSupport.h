#pragma once
// Qt helpers shared by the framework's windows, controls and menus. Internal to
// platform/gui: code above the framework layer does not include it.
#include <QFont>
#include <QString>
#include <functional>
#include <memory>

#include "platform/core/Text.h"
#include "platform/gui/Property.h"

class MenuBar;
class MenuItem;
class QMenuBar;
class QPoint;
class QWidget;

namespace gui_detail {

inline QString ToQString(const String& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline String FromQString(const QString& s) {
    const QByteArray b = s.toUtf8();
    return String(b.constData(), static_cast<size_t>(b.size()));
}

// The pixel size a control's text gets when its design sets none: the size the
// designs were drawn for.
inline constexpr int kDefaultTextPixels = 13;

// The font of a control: "System" (or an empty name) is the desktop's UI font
// family; the size is in pixels.
QFont ControlFont(const String& family, float pixelSize, bool bold, bool italic, bool underline);

// The font narrowed, as far as needed and no further, so that text laid out with
// flags fits a box of width x height. Designs are drawn in fixed pixel sizes for
// a narrower face than most desktop fonts; narrowing keeps the size readable.
QFont FitFont(const QFont& font, const QString& text, int width, int height, int flags);

// Where a sheet goes: hanging from the top of its parent's content area, centred,
// and moved in so that all of it, its frame included, is on the parent's screen
// (a sheet wider than a window at the screen's edge would lose its side).
QPoint SheetPosition(const QWidget* parentContent, const QWidget* sheet);

// What choosing a menu item does: the window that shows the menu routes it.
using MenuChoice = std::function<void(const std::shared_ptr<MenuItem>& item)>;

// Fills view with the menus of model; a chosen item goes to choose, guarded.
void BuildMenuBarView(QMenuBar* view, const std::shared_ptr<MenuBar>& model, const MenuChoice& choose);

// Gives frame, a window that shows no menu bar of its own (a sheet, say), the
// keyboard shortcuts of model, each going to choose.
void InstallMenuShortcuts(QWidget* frame, const std::shared_ptr<MenuBar>& model, const MenuChoice& choose);

}  // namespace gui_detail
