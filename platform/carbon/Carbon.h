#pragma once
// A small stand-in for the Mac system calls the icon object makes: icon
// references (Icon Services), file references (File Manager) and the theme
// background (Appearance Manager). Icons come from the freedesktop icon theme
// through Qt; file references name files of the local file system.
//
// Records travel as byte pointers to blocks of fixed size, in native byte order:
// Rect 8, Point 4, FSSpec 70, FSRef 80, FSCatalogInfo 144, HFSUniStr255 512.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/carbon/Port.h"

class FolderItem;

namespace carbon {

using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;
using Boolean = bool;
using SInt16 = int16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using UniChar = uint16_t;
using UniCharCount = uint32_t;
using ItemCount = uint32_t;
using TextEncoding = uint32_t;
using FSVolumeRefNum = int16_t;
using FSVolumeInfoBitmap = uint32_t;
using FSCatalogInfoBitmap = uint32_t;
using IconAlignmentType = int16_t;
using IconTransformType = int16_t;
using IconServicesUsageFlags = uint32_t;
using ThemeBrush = int16_t;
// An icon reference is a 32-bit handle; 0 is never valid.
using IconRef = int32_t;

// Record sizes in bytes.
inline constexpr int kRectSize = 8;
inline constexpr int kPointSize = 4;
inline constexpr int kFSSpecSize = 70;
inline constexpr int kFSRefSize = 80;
inline constexpr int kFSCatalogInfoSize = 144;
inline constexpr int kHFSUniStr255Size = 512;

// Results.
inline constexpr OSErr noErr = 0;
inline constexpr OSErr nsvErr = -35;    // no such volume
inline constexpr OSErr bdNamErr = -37;  // bad file name
inline constexpr OSErr fnfErr = -43;    // file not found
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr dirNFErr = -120;  // directory not found
inline constexpr OSErr noSuchIconErr = -2582;

inline constexpr SInt16 kOnSystemDisk = -32768;
inline constexpr OSType kSystemIconsCreator = 0x6D616373;  // 'macs'

// FSCatalogInfo fields that can be asked for.
inline constexpr FSCatalogInfoBitmap kFSCatInfoNone = 0;
inline constexpr FSCatalogInfoBitmap kFSCatInfoNodeFlags = 0x2;
inline constexpr FSCatalogInfoBitmap kFSCatInfoVolume = 0x4;
inline constexpr FSCatalogInfoBitmap kFSCatInfoParentDirID = 0x8;
inline constexpr FSCatalogInfoBitmap kFSCatInfoNodeID = 0x10;
inline constexpr FSCatalogInfoBitmap kFSCatInfoFinderInfo = 0x800;
inline constexpr FSCatalogInfoBitmap kFSCatInfoFinderXInfo = 0x1000;
inline constexpr FSCatalogInfoBitmap kFSCatInfoUserAccess = 0x80000;
inline constexpr FSVolumeInfoBitmap kFSVolInfoNone = 0;
inline constexpr uint16_t kFSNodeIsDirectoryMask = 0x0010;

inline constexpr IconServicesUsageFlags kIconServicesNormalUsageFlag = 0;

// Alignment: bits 0-1 vertical (none, centre, top, bottom), bits 2-3 horizontal
// (none, centre, left, right). "None" centres the icon on that axis.
inline constexpr IconAlignmentType kAlignNone = 0x00;
inline constexpr IconAlignmentType kAlignVerticalCenter = 0x01;
inline constexpr IconAlignmentType kAlignTop = 0x02;
inline constexpr IconAlignmentType kAlignBottom = 0x03;
inline constexpr IconAlignmentType kAlignHorizontalCenter = 0x04;
inline constexpr IconAlignmentType kAlignLeft = 0x08;
inline constexpr IconAlignmentType kAlignRight = 0x0C;

inline constexpr IconTransformType kTransformNone = 0x0000;
inline constexpr IconTransformType kTransformDisabled = 0x0001;
inline constexpr IconTransformType kTransformOffline = 0x0002;
inline constexpr IconTransformType kTransformSelected = 0x4000;

inline constexpr ThemeBrush kThemeBrushWhite = -2;
inline constexpr ThemeBrush kThemeBrushBlack = -1;
inline constexpr ThemeBrush kThemeBrushDialogBackgroundActive = 1;
inline constexpr ThemeBrush kThemeBrushListViewBackground = 10;
inline constexpr ThemeBrush kThemeBrushDocumentWindowBackground = 15;

// Our own layout of the catalogue record; only what the stand-in fills.
struct FSCatalogInfo {
    uint16_t nodeFlags;
    int16_t volume;
    uint32_t parentDirID;
    uint32_t nodeID;
    uint32_t permissions;  // st_mode bits
    uint32_t userAccess;   // 4 read, 2 write, 1 search/execute, for this process
    uint32_t unused;
    uint64_t dataLogicalSize;
    uint8_t finderInfo[16];
    uint8_t extFinderInfo[16];
    uint8_t reserved[80];
};
static_assert(sizeof(FSCatalogInfo) == kFSCatalogInfoSize);

// ---- Icon Services ----------------------------------------------------------

// The icon for a creator and type code. theIconRef: 4 bytes receiving the IconRef.
OSErr GetIconRef(SInt16 vRefNum, OSType creator, OSType iconType, void* theIconRef);
// The icon of the file inRef names. inFileName holds inFileNameLength UTF-16
// units; inCatalogInfo the inWhichInfo fields of FSGetCatalogInfo. outLabel: 2 bytes.
OSErr GetIconRefFromFileInfo(const void* inRef, UniCharCount inFileNameLength, const void* inFileName,
                             FSCatalogInfoBitmap inWhichInfo, const void* inCatalogInfo,
                             IconServicesUsageFlags inUsageFlags, IconRef* outIconRef, void* outLabel);
Boolean IsValidIconRef(IconRef theIconRef);
// Each successful Get* hands out one reference; ReleaseIconRef gives one back.
OSErr ReleaseIconRef(IconRef theIconRef);
// Draws the icon into the current port, fitted to theRect (bottom and right
// edges excluded).
OSErr PlotIconRef(const void* theRect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);
// Whether testPt hits a visible pixel of the icon as PlotIconRef places it in iconRect.
Boolean PtInIconRef(const void* testPt, const void* iconRect, IconAlignmentType align,
                    IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);

// ---- File Manager -----------------------------------------------------------

// With volumeIndex 0 the volume is the one whose narrowed device number is
// volume; otherwise the volumeIndex-th mounted volume. rootDirectory (80 bytes)
// receives the FSRef of its root folder; volumeName (512 bytes) its name.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, void* info, void* volumeName, void* rootDirectory);
// The volume reference number of a file item (its device number narrowed to 16
// bits) and the ID (inode) of the folder that holds it; 1 at the root, 0 when
// the folder cannot be read. Linux cannot open a folder by its inode, so giving
// out the ID notes the folder: FSMakeFSSpec finds it by that pair afterwards.
int32_t MacVRefNum(const FolderItem& item);
int32_t MacDirID(const FolderItem& item);
// fileName is a length-prefixed string; empty, the FSSpec names the folder dirID
// itself. The folder must be one whose ID MacDirID or FSGetCatalogInfo handed out.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const void* fileName, void* spec);
OSErr FSpMakeFSRef(const void* source, void* newRef);
// The item called name (nameLength UTF-16 units) inside the folder parentRef.
OSErr FSMakeFSRefUnicode(const void* parentRef, UniCharCount nameLength, const void* name,
                         TextEncoding textEncodingHint, void* newRef);
OSErr FSGetCatalogInfo(const void* ref, FSCatalogInfoBitmap whichInfo, void* catalogInfo, void* outName,
                       void* fsSpec, void* parentRef);

// ---- Appearance Manager -----------------------------------------------------

// Sets the background of the current port, which ClearRect erases to.
OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);

// ---- the stand-in's own entry points -----------------------------------------

// The drawing port PlotIconRef and SetThemeBackground act on: each thread has its
// own. A Graphics makes itself its thread's current port on every drawing call; a
// port that goes away is forgotten on every thread.
void SetCurrentPort(Port* port);
Port* CurrentPort();
void ForgetPort(Port* port);

struct ThreadPort;  // a thread's current port and scopes, in CurrentPort.cpp

// Makes port this thread's current one for the scope's life, then puts back the
// one before (none, if that one has gone meanwhile).
class PortScope {
public:
    explicit PortScope(Port& port);
    ~PortScope();
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    friend void ForgetPort(Port* port);
    ThreadPort* thread_ = nullptr;
    Port* previous_ = nullptr;
    PortScope* outer_ = nullptr;
};

// Makes sure an icon theme is in use (offscreen Qt often names none).
void EnsureIconTheme();

// File names as UTF-16 without loss: bytes that are not UTF-8 travel as the lone
// surrogates U+DC80..U+DCFF and come back as the same bytes.
std::u16string NameToUTF16(std::string_view bytes);
// The same into out, which has room for bytes.size() units (never more are
// needed); gives the number of units written.
size_t NameToUTF16(std::string_view bytes, char16_t* out);
// A name as UTF-16, converted on the stack when it has at most 255 bytes, as every
// name the file system hands out has.
class UTF16Name {
public:
    explicit UTF16Name(std::string_view bytes);
    UTF16Name(const UTF16Name&) = delete;
    UTF16Name& operator=(const UTF16Name&) = delete;
    const char16_t* data() const { return units_; }
    size_t size() const { return size_; }

private:
    char16_t short_[255];
    std::u16string long_;
    const char16_t* units_;
    size_t size_;
};
// False for UTF-16 that is not well formed (a lone surrogate of another kind).
bool NameFromUTF16(std::u16string_view units, std::string& out);

// The path an FSRef names; empty when the record is not one of ours.
std::string PathOfFSRef(const void* ref);
// The path of the item called name (UTF-16 units) in the folder that held the item
// an FSRef of ours named when the reference was made; the disk is not asked. Empty
// when the record is not ours or has no folder, or name is not one plain name.
std::string PathBesideFSRef(const void* ref, std::u16string_view name);

// What the calls that find one item's folder learn, handed by the caller from each
// to the next, so that no call looks again at what the one before has just seen:
// MacVRefNum and MacDirID fill it, and FSMakeFSSpec and FSpMakeFSRef take the
// folder from it when they are asked for the folder it holds (any other goes
// through the table as above). What it holds is as old as the lookup: the call
// that goes into the folder (FSMakeFSRefUnicode) checks it is still the same, and
// a new lookup looks anew. It serves the item it was made for, which must outlive it.
struct ItemLookup {
    explicit ItemLookup(const FolderItem& of) : item(of) {}
    ItemLookup(const ItemLookup&) = delete;
    ItemLookup& operator=(const ItemLookup&) = delete;

    struct Folder {
        int16_t vRefNum;
        int32_t dirID;
        std::string path;
        uint64_t device;
        uint64_t inode;
        bool isDirectory;
    };
    const FolderItem& item;
    std::optional<uint64_t> device;  // the item's own, as MacVRefNum found it
    std::optional<Folder> folder;    // the folder MacDirID gave the ID of
};
int32_t MacVRefNum(ItemLookup& lookup);
int32_t MacDirID(ItemLookup& lookup);
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const void* fileName, void* spec, const ItemLookup& lookup);
OSErr FSpMakeFSRef(const void* source, void* newRef, const ItemLookup& lookup);

}  // namespace carbon
