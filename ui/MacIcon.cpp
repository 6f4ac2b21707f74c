/*
 * Wraps an Icon Services icon reference and releases it on destruction. The reference comes either
 * from a creator and type code on the system disk, or from a file item through the File Manager.
 * Drawing and hit-testing build a square rectangle of side Size at a given corner and pass it,
 * with the alignment, to the icon calls. The picture conversion draws the icon once onto a new
 * picture cleared with the background theme brush, and then caches it. Each setter of size,
 * alignment, transform or background drops that cache, but only when the value really changes.
 */
#include "ui/MacIcon.h"

#include <cstring>

#include "platform/carbon/Carbon.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/MacStrings.h"

namespace {

constexpr int16_t kOnSystemDisk = -32768;
constexpr uint32_t kCatalogInfoWanted = 0x0008181E;  // flags, volume, parent, node ID,
                                                     // Finder info and user access
constexpr int32_t kBrushWhite = -2;

// Every Carbon record here is a MemoryBlock of that record's size, and it lives as long as its
// last shared holder.
MemoryBlockPtr NewBlock(int64_t size) { return std::make_shared<MemoryBlock>(size); }

}  // namespace

MacIcon::MacIcon(const String& creator, const String& type) {
    InitializeProperties();
    // A failed lookup leaves iconRef at 0.
    iconRef = GetIconRef(creator, type);
}

void MacIcon::Draw(const std::shared_ptr<Graphics>& g, int32_t x, int32_t y) {
    // With no valid reference nothing is drawn, so Operator_Convert then returns only the cleared
    // background.
    if (!IsValidIconRef(iconRef)) return;
    // PlotIconRef draws into g.
    carbon::PortScope port(Deref(g).DrawingPort());
    // The platform's rectangle leaves out its bottom and right edges.
    auto rect = GetRect(y, x, static_cast<int32_t>(int64_t{y} + pSize - 1),
                        static_cast<int32_t>(int64_t{x} + pSize - 1));
    // Example: x 10, y 20 and size 32 give top 20, left 10, bottom 51 and right 41. The sums are
    // made in 64 bits before narrowing.
    carbon::PlotIconRef(rect->Ptr(), static_cast<int16_t>(pAlignment), static_cast<int16_t>(pTransform), 0,
                        iconRef);
}

int32_t MacIcon::Size() const { return pSize; }

void MacIcon::Size(int32_t value) {
    if (value == pSize) return;
    // Sizes below 1 become 1, so the conversion never asks for an empty picture. Clearing icon
    // makes the next conversion redraw at the new size.
    pSize = value < 1 ? 1 : value;
    icon = nullptr;
}

MacIcon::MacIcon(const String& type) : MacIcon("macs", type) {}

int32_t MacIcon::Alignment() const { return pAlignment; }

void MacIcon::Alignment(int32_t value) {
    if (value == pAlignment) return;
    pAlignment = value;
    icon = nullptr;
}

bool MacIcon::ContainsPoint(int32_t iconLeft, int32_t iconTop, int32_t x, int32_t y) {
    auto point = NewBlock(carbon::kPointSize);
    // The point record holds the vertical coordinate first and the horizontal second, each as a
    // 16-bit value.
    point->SetInt16Value(0, static_cast<int16_t>(y));
    point->SetInt16Value(2, static_cast<int16_t>(x));
    auto rect = GetRect(iconTop, iconLeft, static_cast<int32_t>(int64_t{iconTop} + pSize - 1),
                        static_cast<int32_t>(int64_t{iconLeft} + pSize - 1));
    // The point and rectangle are built before this check. With no valid reference, no point
    // counts as inside.
    if (!IsValidIconRef(iconRef)) return false;
    return carbon::PtInIconRef(point->Ptr(), rect->Ptr(), static_cast<int16_t>(pAlignment), 0, iconRef);
}

MacIcon::~MacIcon() {
    // Only a valid reference is released, and copying is deleted, so each reference is released at
    // most once.
    if (IsValidIconRef(iconRef)) carbon::ReleaseIconRef(iconRef);
}

MacIcon::MacIcon(const FolderItemPtr& item) {
    // The check runs before InitializeProperties, so a nil item throws before anything is set up.
    if (!item) throw NilObjectException();
    InitializeProperties();
    iconRef = GetIconRef(item);
}

void MacIcon::Transform(int32_t value) {
    if (value == pTransform) return;
    pTransform = value;
    icon = nullptr;
}

int32_t MacIcon::Transform() const { return pTransform; }

PicturePtr MacIcon::Operator_Convert() {
    if (icon) return icon;
    // The picture has side Size and depth 32, and it stays cached until a setter clears icon.
    icon = NewPicture(Size(), Size(), 32);
    if (!icon) return nullptr;
    const std::shared_ptr<Graphics> g = icon->Graphics();
    // The theme brush, and then the icon, go to the new picture.
    carbon::PortScope port(g->DrawingPort());
    // The background is the theme brush pBackground, which is white by default. It is set for the
    // picture's port, so the clear below fills the whole picture with it.
    carbon::SetThemeBackground(static_cast<int16_t>(pBackground), 32, true);
    g->ClearRect(0, 0, icon->Width(), icon->Height());
    Draw(g, 0, 0);
    return icon;
}

void MacIcon::Background(int32_t value) {
    if (value == pBackground) return;
    pBackground = value;
    icon = nullptr;
}

int32_t MacIcon::Background() const { return pBackground; }

bool MacIcon::ContainsPoint(int32_t x, int32_t y) { return ContainsPoint(0, 0, x, y); }

MemoryBlockPtr MacIcon::GetRect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    auto rect = NewBlock(carbon::kRectSize);
    rect->SetInt16Value(0, static_cast<int16_t>(top));
    rect->SetInt16Value(2, static_cast<int16_t>(left));
    rect->SetInt16Value(4, static_cast<int16_t>(bottom));
    rect->SetInt16Value(6, static_cast<int16_t>(right));
    return rect;
}

int32_t MacIcon::GetIconRef(const String& creator, const String& type) {
    auto ref = NewBlock(4);
    // Any nonzero status from the lookup gives 0 in place of a reference.
    if (carbon::GetIconRef(kOnSystemDisk, StringToOSType(creator), StringToOSType(type), ref->Ptr()) != 0)
        return 0;
    return ref->Int32Value(0);
}

bool MacIcon::IsValidIconRef(int32_t ref) { return carbon::IsValidIconRef(ref); }

int32_t MacIcon::GetIconRef(const FolderItemPtr& item) {
    auto fsRef = GetFSRef(item);
    if (!fsRef) return 0;
    auto catalog = NewBlock(carbon::kFSCatalogInfoSize);
    auto name = NewBlock(carbon::kHFSUniStr255Size);
    if (carbon::FSGetCatalogInfo(fsRef->Ptr(), kCatalogInfoWanted, catalog->Ptr(), name->Ptr(), nullptr,
                                 nullptr) != 0)
        return 0;
    // The name record is a 16-bit count of UTF-16 units, followed by the units from offset 2.
    uint16_t length = name->UInt16Value(0);
    if (length > 255) return 0;  // not a name the File Manager gives
    // Only the counted units are copied, at 2 bytes each: a name of 6 units gives 12 bytes.
    auto characters = NewBlock(int64_t{length} * 2);
    std::memcpy(characters->Ptr(), name->Ptr() + 2, size_t{length} * 2);
    auto label = NewBlock(2);
    int32_t ref = 0;
    // The catalogue information just read goes back in with the same wanted flags. The label comes
    // back in its own 2-byte block and is not used.
    if (carbon::GetIconRefFromFileInfo(fsRef->Ptr(), length, characters->Ptr(), kCatalogInfoWanted,
                                       catalog->Ptr(), 0, &ref, label->Ptr()) != 0)
        return 0;
    return ref;
}

void MacIcon::InitializeProperties() {
    // These match the field initialisers. Both constructors that look up a reference run this
    // first.
    pSize = 32;
    pTransform = 0;
    pAlignment = 0;
    pBackground = kBrushWhite;
}

MemoryBlockPtr MacIcon::GetFSRef(const FolderItemPtr& item) {
    const FolderItem& file = Deref(item);
    if (!file.Parent()) {
        // The root of a volume: the File Manager gives its root folder.
        auto root = NewBlock(carbon::kFSRefSize);
        if (carbon::FSGetVolumeInfo(static_cast<int16_t>(carbon::MacVRefNum(file)), 0, nullptr,
                                    carbon::kFSVolInfoNone, nullptr, nullptr, root->Ptr()) != 0)
            return nullptr;
        return root;
    }
    // What each call learns of the item travels to the next in the lookup, so the
    // folder is looked at once until FSMakeFSRefUnicode goes into it.
    carbon::ItemLookup lookup(file);
    const auto vRefNum = static_cast<int16_t>(carbon::MacVRefNum(lookup));
    const int32_t dirID = carbon::MacDirID(lookup);
    // An empty name makes the FSSpec name the folder that holds the item.
    auto folderSpec = NewBlock(carbon::kFSSpecSize);
    String emptyName = StringToPString("");
    if (carbon::FSMakeFSSpec(vRefNum, dirID, emptyName.data(), folderSpec->Ptr(), lookup) != 0)
        return nullptr;
    auto folderRef = NewBlock(carbon::kFSRefSize);
    if (carbon::FSpMakeFSRef(folderSpec->Ptr(), folderRef->Ptr(), lookup) != 0) return nullptr;

    String utf16 = ConvertToUTF16(file.Name());
    // The name block is sized in bytes, so a 6-unit name takes 12 bytes and gives a count of 6
    // units below.
    auto nameBlock = NewBlock(static_cast<int64_t>(utf16.size()));
    nameBlock->SetStringValue(0, utf16);
    auto itemRef = NewBlock(carbon::kFSRefSize);
    // The length in UTF-16 code units, as the File Manager counts: a character
    // beyond U+FFFF is two of them.
    auto units = static_cast<carbon::UniCharCount>(utf16.size() / 2);
    if (carbon::FSMakeFSRefUnicode(folderRef->Ptr(), units, nameBlock->Ptr(), 0, itemRef->Ptr()) != 0)
        return nullptr;
    return itemRef;
}
