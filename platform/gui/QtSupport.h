#pragma once
// Qt helpers shared by the framework's windows, controls and menus. Internal to
// platform/gui: code above the framework layer does not include it.
#include <QFont>
#include <QString>
#include <memory>

#include "platform/core/Text.h"
#include "platform/gui/Property.h"

class MenuBar;
class QMenuBar;
class QWidget;
class Window;

namespace gui_detail {

inline QString ToQString(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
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

// Fills view with the menus of model; a chosen item is routed with target as the
// window it was chosen in.
void BuildMenuBarView(QMenuBar* view, const std::shared_ptr<MenuBar>& model, std::weak_ptr<Window> target);

// Gives frame, a window that shows no menu bar of its own (a sheet, say), the
// keyboard shortcuts of model, routed with target as the window.
void InstallMenuShortcuts(QWidget* frame, const std::shared_ptr<MenuBar>& model, std::weak_ptr<Window> target);

}  // namespace gui_detail
