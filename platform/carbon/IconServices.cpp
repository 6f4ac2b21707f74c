// Icon references of the stand-in, and the calls that draw on the current port
// (CurrentPort.cpp keeps it). An icon reference is a handle into a table of theme
// icons; asking twice for the same icon gives the same handle with one more
// reference, and the handle dies with its last reference (handles are never
// reused, so a released one stays invalid). The theme icon itself, and its pixels
// at the size drawn last, stay for the next reference to it.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/carbon/Carbon.h"

namespace carbon {
namespace {

// A theme icon and its pixels at one edge length and mode, as drawn last. Kept
// past the references to it: a long file list looks up, draws and releases the
// same few icons at the same size again and again.
struct ThemeIcon {
    QIcon icon;
    // Shared with the pictures that drew it and have not made their pixels yet.
    std::shared_ptr<const QImage> image;
    int imageEdge = 0;
    QIcon::Mode imageMode = QIcon::Normal;
};

struct IconEntry {
    QString name;
    ThemeIcon* theme = nullptr;
    int references = 0;
};

// Main thread only, like every user of QIcon and QPixmap.
struct IconTable {
    std::map<IconRef, IconEntry> entries;
    std::map<QString, IconRef> byName;
    std::map<QString, ThemeIcon> themes;  // by icon name, a handful
    IconRef next = 1;
    // The theme icon of a regular file's kind by its lower-case extension (empty
    // for a name without one). The kind follows from the extension alone, so it is
    // found once per extension.
    struct ExtensionHash {
        using is_transparent = void;
        size_t operator()(QStringView s) const { return qHash(s); }
    };
    std::unordered_map<QString, QString, ExtensionHash, std::equal_to<>> iconByExtension;
};

IconTable& Icons() {
    static IconTable table;
    return table;
}

bool OnGuiThread() { return qGuiApp && QThread::currentThread() == qGuiApp->thread(); }

// The first of the names the icon theme has.
QString FirstThemeIcon(const std::vector<QString>& names) {
    for (const QString& name : names)
        if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return name;
    return {};
}

IconRef Acquire(const QString& name) {
    IconTable& t = Icons();
    auto found = t.byName.find(name);
    if (found != t.byName.end()) {
        ++t.entries[found->second].references;
        return found->second;
    }
    while (t.next <= 0 || t.entries.count(t.next)) t.next = t.next <= 0 ? 1 : t.next + 1;
    IconRef ref = t.next++;
    IconEntry& entry = t.entries[ref];
    entry.name = name;
    entry.references = 1;
    auto theme = t.themes.find(name);
    if (theme == t.themes.end()) {
        theme = t.themes.emplace(name, ThemeIcon()).first;
        theme->second.icon = QIcon::fromTheme(name);
    }
    entry.theme = &theme->second;
    t.byName[name] = ref;
    return ref;
}

const IconEntry* Entry(IconRef ref) {
    if (ref == 0) return nullptr;
    auto it = Icons().entries.find(ref);
    return it == Icons().entries.end() ? nullptr : &it->second;
}

std::vector<QString> NamesForType(OSType type) {
    switch (type) {
        case 0x54455854:  // 'TEXT'
        case 0x75747874:  // 'utxt'
            return {"text-x-generic"};
        case 0x666F6C64:  // 'fold'
        case 0x6F666C64:  // 'ofld'
            return {"folder", "inode-directory"};
        case 0x4150504C:  // 'APPL'
            return {"application-x-executable"};
        case 0x6864736B:  // 'hdsk'
        case 0x6469736B:  // 'disk'
            return {"drive-harddisk"};
        case 0x7472736B:  // 'trsh'
            return {"user-trash"};
        case 0x50494354:  // 'PICT'
        case 0x4A504547:  // 'JPEG'
        case 0x504E4766:  // 'PNGf'
        case 0x47494666:  // 'GIFf'
        case 0x54494646:  // 'TIFF'
            return {"image-x-generic"};
        case 0x50444620:  // 'PDF '
            return {"application-pdf", "x-office-document"};
        case 0x4D6F6F56:  // 'MooV'
            return {"video-x-generic"};
        case 0x41494646:  // 'AIFF'
        case 0x4D504733:  // 'MPG3'
            return {"audio-x-generic"};
        default: return {"unknown", "application-x-generic", "text-x-generic"};
    }
}

bool IsVolumeRoot(const std::string& path) {
    if (path == "/") return true;
    struct stat self {
    }, parent{};
    const std::string up = path + "/..";
    return ::stat(path.c_str(), &self) == 0 && ::stat(up.c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

QRect ReadRect(const void* rect) {
    int16_t v[4];  // top, left, bottom, right; bottom and right lie outside
    std::memcpy(v, rect, sizeof v);
    return QRect(QPoint(v[1], v[0]), QPoint(v[3] - 1, v[2] - 1));
}

// Where the icon goes in rect: the largest square that fits, placed by align.
QRect Placement(const QRect& rect, IconAlignmentType align) {
    int edge = std::min(rect.width(), rect.height());
    int x = rect.left() + (rect.width() - edge) / 2;
    int y = rect.top() + (rect.height() - edge) / 2;
    switch (align & 0x3) {
        case 2: y = rect.top(); break;
        case 3: y = rect.bottom() + 1 - edge; break;
        default: break;
    }
    switch (align & 0xC) {
        case 0x8: x = rect.left(); break;
        case 0xC: x = rect.right() + 1 - edge; break;
        default: break;
    }
    return QRect(x, y, edge, edge);
}

QIcon::Mode ModeFor(IconTransformType transform) {
    if (transform & kTransformSelected) return QIcon::Selected;
    switch (transform & 0xFF) {
        case kTransformDisabled:
        case kTransformOffline: return QIcon::Disabled;
        default: return QIcon::Normal;
    }
}

// The icon's pixels at exactly edge x edge (themes do not scale small icons up).
QImage IconImage(const QIcon& icon, int edge, QIcon::Mode mode) {
    QImage image = icon.pixmap(QSize(edge, edge), 1.0, mode).toImage();
    if (image.isNull()) return image;
    if (image.size() != QSize(edge, edge))
        image = image.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The same, kept with the theme icon for the next call of the same size and mode.
const std::shared_ptr<const QImage>& EntryImage(const IconEntry& entry, int edge, QIcon::Mode mode) {
    ThemeIcon& theme = *entry.theme;
    if (!theme.image || theme.imageEdge != edge || theme.imageMode != mode) {
        theme.image = std::make_shared<const QImage>(IconImage(theme.icon, edge, mode));
        theme.imageEdge = edge;
        theme.imageMode = mode;
    }
    return theme.image;
}

const QMimeDatabase& mimes() {
    static const QMimeDatabase database;
    return database;
}

std::vector<QString> NamesForKind(const QMimeType& mime) {
    return {mime.iconName(), mime.genericIconName(), "text-x-generic", "unknown", "application-x-generic"};
}

// The theme icon of a regular file's kind, from the extension of its name alone,
// as the Mac types a document: never from its content, so no file is read and no
// file decides the icon of another. An extension of no known type, and a name
// without one, give the generic document icon.
QString IconNameForFile(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    QStringView extension;
    if (dot > 0 && dot + 1 < name.size()) extension = name.mid(dot + 1);
    // Most extensions are written in lower case already: looked up as they stand.
    QString lowered;
    if (!extension.isEmpty() && !QString::fromRawData(extension.data(), extension.size()).isLower()) {
        lowered = extension.toString().toLower();
        extension = lowered;
    }
    auto& known = Icons().iconByExtension;
    if (auto it = known.find(extension); it != known.end()) return it->second;
    // Asked with a stem of its own, the type is the extension's, whatever the
    // rest of the file's name says ("x.tar.gz" is a gzip file, as on the Mac).
    const QMimeType mime =
        extension.isEmpty()
            ? mimes().mimeTypeForName(QStringLiteral("application/octet-stream"))
            : mimes().mimeTypeForFile(QStringLiteral("x.").append(extension), QMimeDatabase::MatchExtension);
    QString kind = FirstThemeIcon(NamesForKind(mime));
    known.emplace(extension.toString(), kind);
    return kind;
}

// What an item's icon is chosen by.
struct ItemInfo {
    std::string path;
    QString name;
    bool isFolder = false;
    bool isRegular = false;
};

// Given the item's kind (node flags and permissions) and its name, the icon is
// found without going to the disk: the folder comes from the reference's record
// and the item is not looked at again, as the Mac's Icon Services do.
bool ItemFromGivenInfo(const void* ref, std::u16string_view name, FSCatalogInfoBitmap which,
                       const void* catalog, ItemInfo& item) {
    if (!catalog || !(which & kFSCatInfoNodeFlags) || !(which & kFSCatInfoUserAccess) || name.empty())
        return false;
    item.path = PathBesideFSRef(ref, name);
    if (item.path.empty()) return false;
    FSCatalogInfo info;
    std::memcpy(&info, catalog, sizeof info);
    // The name's units outlive the item: the caller's buffer holds them.
    item.name = QString::fromRawData(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
    item.isFolder = info.nodeFlags & kFSNodeIsDirectoryMask;
    item.isRegular = !item.isFolder && S_ISREG(info.permissions);
    return true;
}

// Otherwise the item is the one the reference still names, its kind taken from the
// catalogue record where it has it.
bool ItemFromDisk(const void* ref, FSCatalogInfoBitmap which, const void* catalog, ItemInfo& item) {
    item.path = PathOfFSRef(ref);
    if (item.path.empty()) return false;
    const size_t slash = item.path.find_last_of('/');
    const std::string_view last = slash == std::string::npos ? std::string_view(item.path)
                                                             : std::string_view(item.path).substr(slash + 1);
    item.name = QFile::decodeName(QByteArray(last.data(), qsizetype(last.size())));
    FSCatalogInfo info;
    if (catalog) std::memcpy(&info, catalog, sizeof info);
    if (catalog && (which & kFSCatInfoNodeFlags) && (which & kFSCatInfoUserAccess)) {
        item.isFolder = info.nodeFlags & kFSNodeIsDirectoryMask;
        item.isRegular = !item.isFolder && S_ISREG(info.permissions);
        return true;
    }
    struct stat st {};
    if (::stat(item.path.c_str(), &st) == 0) {
        item.isFolder = S_ISDIR(st.st_mode);
        item.isRegular = S_ISREG(st.st_mode);
    }
    if (catalog && (which & kFSCatInfoNodeFlags)) item.isFolder = info.nodeFlags & kFSNodeIsDirectoryMask;
    return true;
}

QString IconNameForItem(const ItemInfo& item) {
    if (item.isFolder && IsVolumeRoot(item.path)) return FirstThemeIcon({"drive-harddisk", "folder"});
    if (item.isFolder) return FirstThemeIcon({"folder", "inode-directory"});
    if (item.isRegular) return IconNameForFile(item.name);
    // Special files are told by their kind and never read.
    const QByteArray nativePath(item.path.data(), static_cast<qsizetype>(item.path.size()));
    return FirstThemeIcon(NamesForKind(mimes().mimeTypeForFile(QFile::decodeName(nativePath))));
}

// The application palette is read only for the brushes that come from it.
QPalette Palette() { return qGuiApp ? QGuiApplication::palette() : QPalette(); }

bool BrushColor(ThemeBrush brush, QColor& color) {
    switch (brush) {
        case -5:
        case -3: color = Palette().color(QPalette::Active, QPalette::Highlight); return true;
        case -4: color = Palette().color(QPalette::Inactive, QPalette::Highlight); return true;
        case -2: color = Qt::white; return true;
        case -1: color = Qt::black; return true;
        case 1:
        case 3:
        case 5:
        case 7: color = Palette().color(QPalette::Active, QPalette::Window); return true;
        case 2:
        case 4:
        case 6:
        case 8: color = Palette().color(QPalette::Inactive, QPalette::Window); return true;
        case 9: color = Palette().color(QPalette::Base).darker(105); return true;
        case 10:
        case 11:
        case 16: color = Palette().color(QPalette::Base); return true;
        case 12: color = Palette().color(QPalette::Mid); return true;
        case 13: color = Palette().color(QPalette::Text); return true;
        case 14: color = Palette().color(QPalette::Highlight); return true;
        case 15: color = Qt::white; return true;
        default: return false;
    }
}

}  // namespace

void EnsureIconTheme() {
    static bool done = false;
    if (done || !qGuiApp) return;
    done = true;
    // Offscreen Qt looks for themes in its resources only: add the system's folders.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                                   QStandardPaths::LocateDirectory);
    system.prepend(QDir::homePath() + "/.icons");
    for (const QString& dir : system)
        if (!paths.contains(dir) && QFileInfo(dir).isDir()) paths.append(dir);
    QIcon::setThemeSearchPaths(paths);

    auto haveTheme = [&paths](const QString& name) {
        for (const QString& dir : paths)
            if (QFileInfo::exists(dir + "/" + name + "/index.theme")) return true;
        return false;
    };
    // hicolor alone has next to no icons of file kinds. Decided before any lookup:
    // Qt remembers icons it did not find.
    const bool adwaita = haveTheme("Adwaita");
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == "hicolor") QIcon::setThemeName(adwaita ? "Adwaita" : "hicolor");
    if (adwaita)
        QIcon::setFallbackThemeName("Adwaita");
    else if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName("hicolor");
}

OSErr GetIconRef(SInt16 /*vRefNum*/, OSType /*creator*/, OSType iconType, void* theIconRef) {
    if (!theIconRef || !OnGuiThread()) return paramErr;
    EnsureIconTheme();
    QString name = FirstThemeIcon(NamesForType(iconType));
    if (name.isEmpty()) return noSuchIconErr;
    IconRef ref = Acquire(name);
    std::memcpy(theIconRef, &ref, sizeof ref);
    return noErr;
}

OSErr GetIconRefFromFileInfo(const void* inRef, UniCharCount inFileNameLength, const void* inFileName,
                             FSCatalogInfoBitmap inWhichInfo, const void* inCatalogInfo,
                             IconServicesUsageFlags /*inUsageFlags*/, IconRef* outIconRef, void* outLabel) {
    if (!outIconRef || !OnGuiThread()) return paramErr;
    if (inFileNameLength > 255 || (inFileNameLength > 0 && !inFileName)) return paramErr;
    char16_t units[255];
    if (inFileNameLength > 0) std::memcpy(units, inFileName, inFileNameLength * 2);
    ItemInfo item;
    if (!ItemFromGivenInfo(inRef, std::u16string_view(units, inFileNameLength), inWhichInfo, inCatalogInfo,
                           item) &&
        !ItemFromDisk(inRef, inWhichInfo, inCatalogInfo, item))
        return paramErr;
    EnsureIconTheme();
    const QString name = IconNameForItem(item);
    if (name.isEmpty()) return noSuchIconErr;
    *outIconRef = Acquire(name);
    if (outLabel) std::memset(outLabel, 0, 2);
    return noErr;
}

Boolean IsValidIconRef(IconRef theIconRef) { return OnGuiThread() && Entry(theIconRef) != nullptr; }

OSErr ReleaseIconRef(IconRef theIconRef) {
    if (!OnGuiThread() || !Entry(theIconRef)) return paramErr;
    IconTable& t = Icons();
    IconEntry& entry = t.entries[theIconRef];
    if (--entry.references == 0) {
        t.byName.erase(entry.name);
        t.entries.erase(theIconRef);
    }
    return noErr;
}

OSErr PlotIconRef(const void* theRect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags /*flags*/, IconRef theIconRef) {
    if (!theRect || !OnGuiThread()) return paramErr;
    const IconEntry* entry = Entry(theIconRef);
    if (!entry) return paramErr;
    Port* port = CurrentPort();
    if (!port) return paramErr;
    QRect place = Placement(ReadRect(theRect), align);
    if (place.isEmpty()) return noErr;
    const std::shared_ptr<const QImage>& image = EntryImage(*entry, place.width(), ModeFor(transform));
    if (image->isNull()) return noSuchIconErr;
    // EntryImage gives premultiplied pixels, rows a whole number of pixels apart.
    port->DrawImage(place.x(), place.y(),
                    SharedPixels(image, reinterpret_cast<const uint32_t*>(image->constBits())),
                    image->width(), image->height(), static_cast<int>(image->bytesPerLine() / 4));
    return noErr;
}

Boolean PtInIconRef(const void* testPt, const void* iconRect, IconAlignmentType align,
                    IconServicesUsageFlags /*flags*/, IconRef theIconRef) {
    if (!testPt || !iconRect || !OnGuiThread()) return false;
    const IconEntry* entry = Entry(theIconRef);
    if (!entry) return false;
    int16_t point[2];  // v, h
    std::memcpy(point, testPt, sizeof point);
    QRect place = Placement(ReadRect(iconRect), align);
    if (place.isEmpty() || !place.contains(point[1], point[0])) return false;
    const QImage& image = *EntryImage(*entry, place.width(), QIcon::Normal);
    if (image.isNull()) return false;
    // A pixel counts when it is at least half opaque.
    return qAlpha(image.pixel(point[1] - place.left(), point[0] - place.top())) >= 128;
}

OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 /*inDepth*/, Boolean /*inIsColorDevice*/) {
    Port* port = CurrentPort();
    if (!port) return paramErr;
    QColor color;
    if (!BrushColor(inBrush, color)) return paramErr;
    port->SetBackground(color.rgba());
    return noErr;
}

}  // namespace carbon
