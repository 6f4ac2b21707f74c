// File references of the Carbon stand-in: folders by ID, names in UTF-16,
// catalogue information, volumes, and the icons of real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/carbon/Carbon.h"
#include "platform/core/FolderItem.h"
#include "support/TestSupport.h"

using namespace carbon;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

struct Ref {
    uint8_t bytes[kFSRefSize] = {};
};

// The FSRef of the folder holding item, through the File Manager calls alone (the
// icon object hands a lookup on from each to the next as well).
OSErr FolderRefOf(const FolderItem& item, Ref& out) {
    uint8_t spec[kFSSpecSize];
    uint8_t emptyName[1] = {0};
    OSErr err = FSMakeFSSpec(static_cast<int16_t>(MacVRefNum(item)), MacDirID(item), emptyName, spec);
    if (err != noErr) return err;
    return FSpMakeFSRef(spec, out.bytes);
}

// The FSRef of the folder (vRefNum, dirID), handing on a lookup when given one as
// the icon object does.
OSErr FolderRefThrough(const ItemLookup* lookup, int16_t vRefNum, int32_t dirID, Ref& out) {
    uint8_t spec[kFSSpecSize];
    uint8_t emptyName[1] = {0};
    if (!lookup) {
        OSErr err = FSMakeFSSpec(vRefNum, dirID, emptyName, spec);
        return err != noErr ? err : FSpMakeFSRef(spec, out.bytes);
    }
    OSErr err = FSMakeFSSpec(vRefNum, dirID, emptyName, spec, *lookup);
    return err != noErr ? err : FSpMakeFSRef(spec, out.bytes, *lookup);
}

OSErr ChildRef(const Ref& folder, const std::u16string& name, Ref& out) {
    return FSMakeFSRefUnicode(folder.bytes, static_cast<UniCharCount>(name.size()), name.data(), 0,
                              out.bytes);
}

// The FSRef of a file item, as the icon object gets it.
Ref RefOf(const std::filesystem::path& path) {
    auto item = FolderItem::FromPath(path);
    Ref folder, file;
    EXPECT_EQ(FolderRefOf(*item, folder), noErr) << path;
    EXPECT_EQ(ChildRef(folder, NameToUTF16(path.filename().string()), file), noErr) << path;
    return file;
}

constexpr FSCatalogInfoBitmap kIconInfo = 0x0008181E;  // what the icon object asks for

// The icon of ref from catalogue information and a name (UTF-16) given as they are.
// The caller releases it: a handle dies with its last reference.
OSErr IconFromInfo(const Ref& ref, const FSCatalogInfo& info, const std::u16string& name, IconRef& icon) {
    icon = 0;
    return GetIconRefFromFileInfo(ref.bytes, static_cast<UniCharCount>(name.size()), name.data(), kIconInfo,
                                  &info, 0, &icon, nullptr);
}

// The icon of the file at path from its catalogue information and a name, its own
// unless one is given, as the icon object asks for it. The caller releases it.
IconRef IconOfFile(const std::filesystem::path& path, std::u16string name = {}) {
    Ref ref = RefOf(path);
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(ref.bytes, kIconInfo, &info, nullptr, nullptr, nullptr), noErr) << path;
    if (name.empty()) name = NameToUTF16(path.filename().string());
    IconRef icon = 0;
    EXPECT_EQ(IconFromInfo(ref, info, name, icon), noErr) << path;
    return icon;
}

IconRef TypeIcon(OSType type) {
    IconRef icon = 0;
    EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon), noErr);
    return icon;
}

}  // namespace

TEST(Names, RoundTripEveryByteString) {
    struct Case {
        std::string bytes;
        size_t units;
    } cases[] = {
        {"plain.emlx", 10},
        {"M\xC3\xBCller.emlx", 11},    // ü is one unit
        {"\xF0\x9F\x98\x80.emlx", 7},  // beyond U+FFFF: a surrogate pair
        {"caf\xE9.emlx", 9},           // Latin-1, not UTF-8: one unit per byte
        {"\xC0\x80", 2},               // overlong NUL is not decoded
        {"\xED\xA0\x80", 3},           // an encoded surrogate is not decoded
        {"\xED\xB2\x80", 3},           // not even one that looks like an escape
        {"abc\xE2\x82", 5},            // cut short
        {"\xF4\x90\x80\x80", 4},       // past U+10FFFF
    };
    for (const Case& c : cases) {
        std::u16string units = NameToUTF16(c.bytes);
        EXPECT_EQ(units.size(), c.units) << c.bytes;
        std::string back;
        ASSERT_TRUE(NameFromUTF16(units, back)) << c.bytes;
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(Names, MalformedUTF16IsRefused) {
    std::string out;
    for (std::u16string bad : {std::u16string(u"a\xD800"), std::u16string(1, char16_t(0xD800)) + u"b",
                               std::u16string(1, char16_t(0xDC00)), std::u16string(1, char16_t(0xDFFF))})
        EXPECT_FALSE(NameFromUTF16(bad, out));
}

TEST(FileRefs, FolderByIDThenItemByName) {
    TempDir dir;
    const std::string name = "Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x93\xA7.emlx";  // non-ASCII and beyond U+FFFF
    WriteFile(dir / name, "3\nabc");
    auto item = FolderItem::FromPath(dir / name);

    Ref folder, file;
    ASSERT_EQ(FolderRefOf(*item, folder), noErr);
    EXPECT_EQ(std::filesystem::path(PathOfFSRef(folder.bytes)), dir.path());
    ASSERT_EQ(ChildRef(folder, NameToUTF16(name), file), noErr);
    EXPECT_EQ(PathOfFSRef(file.bytes), (dir / name).string());

    uint8_t catalog[kFSCatalogInfoSize];
    uint8_t hfsName[kHFSUniStr255Size];
    ASSERT_EQ(FSGetCatalogInfo(file.bytes, 0x0008181E, catalog, hfsName, nullptr, nullptr), noErr);
    uint16_t length;
    std::memcpy(&length, hfsName, 2);
    std::u16string units = NameToUTF16(name);
    ASSERT_EQ(length, units.size());
    EXPECT_EQ(std::memcmp(hfsName + 2, units.data(), length * 2), 0);
    FSCatalogInfo info;
    std::memcpy(&info, catalog, sizeof info);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);

    ASSERT_EQ(FSGetCatalogInfo(folder.bytes, kFSCatInfoNodeFlags, catalog, nullptr, nullptr, nullptr), noErr);
    std::memcpy(&info, catalog, sizeof info);
    EXPECT_NE(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
}

TEST(FileRefs, BadNamesAndMissingItems) {
    TempDir dir;
    WriteFile(dir / "a.emlx", "x");
    std::filesystem::create_directory(dir / "sub");
    auto item = FolderItem::FromPath(dir / "a.emlx");
    Ref folder, out;
    ASSERT_EQ(FolderRefOf(*item, folder), noErr);

    struct Case {
        std::u16string name;
        OSErr expected;
    } cases[] = {
        {u"missing.emlx", fnfErr},
        {u"", bdNamErr},
        {u"..", bdNamErr},
        {u".", bdNamErr},
        {u"sub/../a.emlx", bdNamErr},
        {std::u16string(1, char16_t(0xD800)), bdNamErr},
        {u"sub", noErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildRef(folder, c.name, out), c.expected) << std::string(c.name.begin(), c.name.end());

    Ref zero;
    EXPECT_EQ(ChildRef(zero, u"a.emlx", out), paramErr) << "not a reference of ours";
    uint8_t catalog[kFSCatalogInfoSize];
    EXPECT_EQ(FSGetCatalogInfo(zero.bytes, 0, catalog, nullptr, nullptr, nullptr), paramErr);
}

TEST(FileRefs, FolderIDNeverHandedOutIsNotFound) {
    TempDir dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    uint8_t spec[kFSSpecSize];
    uint8_t emptyName[1] = {0};
    // The folder exists, but no file item has given out its ID.
    EXPECT_EQ(FSMakeFSSpec(static_cast<int16_t>(st.st_dev), static_cast<int32_t>(st.st_ino) ^ 0x55AA,
                           emptyName, spec),
              dirNFErr);
}

TEST(FileRefs, AReplacedFileIsNoLongerTheOneReferred) {
    TempDir dir;
    WriteFile(dir / "m.emlx", "1");
    auto item = FolderItem::FromPath(dir / "m.emlx");
    Ref folder, file;
    ASSERT_EQ(FolderRefOf(*item, folder), noErr);
    ASSERT_EQ(ChildRef(folder, u"m.emlx", file), noErr);
    WriteFile(dir / "other", "2");
    std::filesystem::rename(dir / "other", dir / "m.emlx");
    uint8_t catalog[kFSCatalogInfoSize];
    EXPECT_EQ(FSGetCatalogInfo(file.bytes, 0, catalog, nullptr, nullptr, nullptr), fnfErr);
}

TEST(FileRefs, AFolderReplacedAfterItsIDWasHandedOutIsRefused) {
    // Asked through the File Manager calls alone, and with the lookup the icon
    // object hands on from each call to the next.
    for (const bool withLookup : {false, true}) {
        TempDir dir;
        std::filesystem::create_directory(dir / "box");
        WriteFile(dir / "box" / "m.emlx", "1");
        auto item = FolderItem::FromPath(dir / "box" / "m.emlx");
        ItemLookup lookup(*item);
        const auto vRefNum = static_cast<int16_t>(withLookup ? MacVRefNum(lookup) : MacVRefNum(*item));
        const int32_t dirID = withLookup ? MacDirID(lookup) : MacDirID(*item);
        std::filesystem::rename(dir / "box", dir / "old");
        std::filesystem::create_directory(dir / "box");
        WriteFile(dir / "box" / "m.emlx", "2");

        // However far the chain gets, the new folder's file is not reached through
        // the old folder's ID, and the ID is found no more.
        uint8_t spec[kFSSpecSize];
        uint8_t emptyName[1] = {0};
        Ref folder, file;
        if (FolderRefThrough(withLookup ? &lookup : nullptr, vRefNum, dirID, folder) == noErr) {
            EXPECT_EQ(ChildRef(folder, u"m.emlx", file), fnfErr) << withLookup;
        }
        EXPECT_EQ(FSMakeFSSpec(vRefNum, dirID, emptyName, spec), dirNFErr) << withLookup;
    }
}

// What a lookup learnt of one item's folder serves only that folder, in either
// order of the two numbers and on whatever thread it was learnt.
TEST(FileRefs, ALookupHandsOnOnlyTheFolderItLearnt) {
    TempDir dir;
    for (const char* sub : {"a", "b"}) {
        std::filesystem::create_directory(dir / sub);
        WriteFile(dir / sub / "m.emlx", sub);
    }
    auto a = FolderItem::FromPath(dir / "a" / "m.emlx"), b = FolderItem::FromPath(dir / "b" / "m.emlx");
    ItemLookup fromA(*a);
    struct Case {
        const char* what;
        std::function<OSErr(Ref&)> make;  // the folder's reference
        std::filesystem::path folder;
    } cases[] = {
        {"in the usual order",
         [&](Ref& out) {
             ItemLookup lookup(*a);
             const auto vRefNum = static_cast<int16_t>(MacVRefNum(lookup));
             return FolderRefThrough(&lookup, vRefNum, MacDirID(lookup), out);
         },
         dir / "a"},
        {"the folder's ID asked first",
         [&](Ref& out) {
             ItemLookup lookup(*a);
             const int32_t dirID = MacDirID(lookup);
             return FolderRefThrough(&lookup, static_cast<int16_t>(MacVRefNum(lookup)), dirID, out);
         },
         dir / "a"},
        {"another folder's pair given with the lookup",
         [&](Ref& out) {
             MacDirID(fromA);
             return FolderRefThrough(&fromA, static_cast<int16_t>(MacVRefNum(*b)), MacDirID(*b), out);
         },
         dir / "b"},
        {"learnt on another thread",
         [&](Ref& out) {
             ItemLookup lookup(*a);
             int16_t vRefNum = 0;
             int32_t dirID = 0;
             std::thread([&] {
                 dirID = MacDirID(lookup);
                 vRefNum = static_cast<int16_t>(MacVRefNum(lookup));
             }).join();
             return FolderRefThrough(&lookup, vRefNum, dirID, out);
         },
         dir / "a"},
    };
    for (const Case& c : cases) {
        Ref folder, file;
        ASSERT_EQ(c.make(folder), noErr) << c.what;
        EXPECT_EQ(std::filesystem::path(PathOfFSRef(folder.bytes)), c.folder) << c.what;
        ASSERT_EQ(ChildRef(folder, u"m.emlx", file), noErr) << c.what;
        EXPECT_EQ(std::filesystem::path(PathOfFSRef(file.bytes)), c.folder / "m.emlx") << c.what;
    }
}

namespace {

// A folder of another file system, removed with everything in it.
class OtherFileSystemDir {
public:
    OtherFileSystemDir() {
        path_ = std::filesystem::path("/dev/shm") / ("ornitrel-test-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(std::random_device()()));
        std::error_code ec;
        if (!std::filesystem::create_directory(path_, ec)) path_.clear();
    }
    ~OtherFileSystemDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    OtherFileSystemDir(const OtherFileSystemDir&) = delete;
    OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;
    // Empty when there is none or it lies on the device of near.
    std::filesystem::path On(const std::filesystem::path& near) const {
        struct stat here {};
        struct stat there {};
        if (path_.empty() || ::stat(near.c_str(), &here) != 0 || ::stat(path_.c_str(), &there) != 0 ||
            here.st_dev == there.st_dev)
            return {};
        return path_;
    }

private:
    std::filesystem::path path_;
};

}  // namespace

// Whichever number was asked alone before, both are found for the item as it is
// now: its folder may have become a link to another file system in between.
TEST(FileRefs, TheVolumeAndFolderAreTheItemsOwnWhateverWasAskedBefore) {
    TempDir dir;
    OtherFileSystemDir shm;
    const std::filesystem::path other = shm.On(dir.path());
    if (other.empty()) GTEST_SKIP() << "no second file system to move a folder to";
    std::filesystem::create_directory(other / "box");
    WriteFile(other / "box" / "m.emlx", "there");
    auto item = FolderItem::FromPath(dir / "box" / "m.emlx");
    const std::function<void()> askedAlone[] = {[&] { MacVRefNum(*item); }, [&] { MacDirID(*item); }};
    for (const auto& ask : askedAlone) {
        std::filesystem::create_directory(dir / "box");
        WriteFile(dir / "box" / "m.emlx", "here");
        ask();
        std::filesystem::remove_all(dir / "box");
        std::filesystem::create_directory_symlink(other / "box", dir / "box");

        struct stat file {};
        struct stat folder {};
        ASSERT_EQ(::lstat((dir / "box" / "m.emlx").c_str(), &file), 0);
        ASSERT_EQ(::stat((dir / "box").c_str(), &folder), 0);
        const auto vRefNum = static_cast<int16_t>(MacVRefNum(*item));
        const int32_t dirID = MacDirID(*item);
        EXPECT_EQ(vRefNum, static_cast<int16_t>(file.st_dev));
        EXPECT_EQ(dirID, static_cast<int32_t>(folder.st_ino));
        uint8_t spec[kFSSpecSize];
        uint8_t emptyName[1] = {0};
        Ref ref;
        ASSERT_EQ(FSMakeFSSpec(vRefNum, dirID, emptyName, spec), noErr);
        ASSERT_EQ(FSpMakeFSRef(spec, ref.bytes), noErr);
        EXPECT_EQ(std::filesystem::path(PathOfFSRef(ref.bytes)), dir / "box");
        std::filesystem::remove(dir / "box");
    }
}

TEST(FileRefs, UserAccessIsWhatTheSystemAllows) {
    TempDir dir;
    WriteFile(dir / "f", "1");
    std::filesystem::create_directory(dir / "d");
    // A link answers for what it leads to; one execute bit of any class is enough
    // for root, and only the bit of one's own class for anyone else.
    std::filesystem::create_symlink("f", dir / "l");
    for (const char* name : {"f", "d", "l"})
        for (mode_t mode : {0644, 0444, 0755, 0555, 0200, 0100, 0000, 0744, 0654, 0645, 0010, 0001, 0600}) {
            const std::string path = (dir / name).string();
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            Ref folder, ref;
            auto item = FolderItem::FromPath(dir / name);
            ASSERT_EQ(FolderRefOf(*item, folder), noErr);
            ASSERT_EQ(ChildRef(folder, NameToUTF16(name), ref), noErr);
            FSCatalogInfo info{};
            ASSERT_EQ(FSGetCatalogInfo(ref.bytes, kFSCatInfoUserAccess, &info, nullptr, nullptr, nullptr),
                      noErr);
            const uint32_t expected = (::access(path.c_str(), R_OK) == 0 ? 4u : 0u) |
                                      (::access(path.c_str(), W_OK) == 0 ? 2u : 0u) |
                                      (::access(path.c_str(), X_OK) == 0 ? 1u : 0u);
            EXPECT_EQ(info.userAccess, expected) << name << " " << std::oct << mode;
        }
    ::chmod((dir / "d").string().c_str(), 0755);
}

TEST(FileRefs, NamesOfEveryLengthNameTheirItemUntilItIsReplaced) {
    TempDir dir;
    // A reference keeps a short name in itself and a long one elsewhere: both
    // sides of the line, and names of multi-byte characters that cross it.
    const std::string names[] = {"a",
                                 std::string(54, 'b'),
                                 std::string(55, 'c'),
                                 std::string(56, 'd'),
                                 std::string(255, 'e'),
                                 "\xC3\xA9" + std::string(54, 'f'),
                                 std::string(27, 'g') + "\xF0\x9F\x93\xA7" + std::string(25, 'g')};
    for (const std::string& name : names) {
        WriteFile(dir / name, "1");
        auto item = FolderItem::FromPath(dir / name);
        Ref folder, file;
        ASSERT_EQ(FolderRefOf(*item, folder), noErr) << name;
        ASSERT_EQ(ChildRef(folder, NameToUTF16(name), file), noErr) << name;
        EXPECT_EQ(PathOfFSRef(file.bytes), (dir / name).string());
        uint8_t catalog[kFSCatalogInfoSize];
        uint8_t outName[kHFSUniStr255Size];
        ASSERT_EQ(FSGetCatalogInfo(file.bytes, 0, catalog, outName, nullptr, nullptr), noErr) << name;
        uint16_t length = 0;
        std::memcpy(&length, outName, 2);
        EXPECT_EQ(length, NameToUTF16(name).size()) << name;

        WriteFile(dir / "other", "2");
        std::filesystem::rename(dir / "other", dir / name);
        EXPECT_EQ(FSGetCatalogInfo(file.bytes, 0, catalog, nullptr, nullptr, nullptr), fnfErr) << name;
        EXPECT_EQ(PathOfFSRef(file.bytes), "") << name;
    }
}

TEST(Volumes, RootFolderOfTheRootVolume) {
    auto root = FolderItem::FromPath("/");
    Ref ref;
    FSVolumeRefNum actual = 0;
    ASSERT_EQ(FSGetVolumeInfo(static_cast<int16_t>(MacVRefNum(*root)), 0, &actual, kFSVolInfoNone, nullptr,
                              nullptr, ref.bytes),
              noErr);
    EXPECT_EQ(actual, static_cast<int16_t>(MacVRefNum(*root)));
    EXPECT_EQ(PathOfFSRef(ref.bytes), "/");

    IconRef icon = 0;
    EXPECT_EQ(GetIconRefFromFileInfo(ref.bytes, 0, nullptr, 0, nullptr, 0, &icon, nullptr), noErr);
    EXPECT_TRUE(IsValidIconRef(icon));
    ReleaseIconRef(icon);
}

TEST(FileIcons, FoldersAndFilesGetTheirKindsIcon) {
    TempDir dir;
    WriteFile(dir / "note.txt", "plain text\n");
    std::filesystem::create_directory(dir / "box");
    auto text = FolderItem::FromPath(dir / "note.txt");
    Ref folder, file, sub;
    ASSERT_EQ(FolderRefOf(*text, folder), noErr);
    ASSERT_EQ(ChildRef(folder, u"note.txt", file), noErr);
    ASSERT_EQ(ChildRef(folder, u"box", sub), noErr);

    auto iconOf = [](const Ref& r) {
        uint8_t catalog[kFSCatalogInfoSize];
        FSGetCatalogInfo(r.bytes, 0x0008181E, catalog, nullptr, nullptr, nullptr);
        IconRef icon = 0;
        int16_t label = -1;
        EXPECT_EQ(GetIconRefFromFileInfo(r.bytes, 0, nullptr, 0x0008181E, catalog, 0, &icon, &label), noErr);
        EXPECT_EQ(label, 0);
        return icon;
    };
    IconRef textType = 0, folderType = 0;
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, 0x54455854, &textType);
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, 0x666F6C64, &folderType);
    IconRef textFile = iconOf(file), folderFile = iconOf(sub);
    // The same theme icon is the same reference.
    EXPECT_EQ(textFile, textType);
    EXPECT_EQ(folderFile, folderType);
    EXPECT_NE(textFile, folderFile);
    for (IconRef r : {textType, folderType, textFile, folderFile}) ReleaseIconRef(r);
}

// A file's kind comes from its own name, never from its content nor from the files
// looked up before it: a PNG named 5.2.emlxpart does not make the .emlxpart files
// after it pictures, nor a text file first make them text. Run in both orders, each
// from a fresh table when it runs in a process of its own.
class EachFileItsOwnKind : public ::testing::TestWithParam<bool> {};

TEST_P(EachFileItsOwnKind, WhicheverFileCameFirst) {
    TempDir dir;
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), pdf = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n",
                                                                text = "plain words\nand more words\n", empty;
    // A name of no known type gets the icon of an unknown file type: a blank document.
    const IconRef document = TypeIcon(0x3F3F3F3F), picture = TypeIcon(0x504E4766),
                  pdfFile = TypeIcon(0x50444620);
    ASSERT_NE(document, picture);
    ASSERT_NE(document, pdfFile);
    struct Case {
        const char* name;
        const std::string& content;
        IconRef icon;
    } cases[] = {
        {"5.2.emlxpart", png, document}, {"7.2.emlxpart", text, document}, {"8.2.emlxpart", empty, document},
        {"5.3.ZZQK", png, document},     {"7.3.zzqk", text, document},     {"1.emlx", text, document},
        {"shot.PNG", text, picture},     {"photo.png", png, picture},      {"blank.png", empty, picture},
        {"report.pdf", empty, pdfFile},  {"notes.Pdf", text, pdfFile},     {"document", pdf, document},
        {"picture", png, document},      {"memo", text, document},         {".hidden", pdf, document},
    };
    std::vector<const Case*> order;
    for (const Case& c : cases) order.push_back(&c);
    if (GetParam()) std::reverse(order.begin(), order.end());
    std::vector<IconRef> held{document, picture, pdfFile};
    for (const Case* c : order) {
        WriteFile(dir / c->name, c->content);
        held.push_back(IconOfFile(dir / c->name));
        EXPECT_EQ(held.back(), c->icon) << c->name;
    }
    for (IconRef r : held) ReleaseIconRef(r);
}

INSTANTIATE_TEST_SUITE_P(FileIcons, EachFileItsOwnKind, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "LastToFirst" : "FirstToLast";
                         });

// An extension is one whatever its letter case, beyond ASCII too.
TEST(FileIcons, AnExtensionFirstSeenInCapitalsServesItsOtherSpellings) {
    TempDir dir;
    const IconRef document = TypeIcon(0x3F3F3F3F), pdfFile = TypeIcon(0x50444620);
    struct Case {
        const char* first;
        std::vector<const char*> others;
        IconRef icon;
    } cases[] = {
        {"a.PDF", {"b.pdf", "c.Pdf", "d.pDf"}, pdfFile},
        {"a.\xC3\x84ZQW", {"b.\xC3\xA4zqw", "c.\xC3\x84zQw"}, document},  // "\u00C4" and "\u00E4"
        {"a.ZZQX", {"b.zzqx"}, document},
    };
    std::vector<IconRef> held{document, pdfFile};
    for (const Case& c : cases) {
        std::vector<const char*> names{c.first};
        names.insert(names.end(), c.others.begin(), c.others.end());
        for (const char* name : names) {
            WriteFile(dir / name, "plain words\n");
            held.push_back(IconOfFile(dir / name));
            EXPECT_EQ(held.back(), c.icon) << name;
        }
    }
    for (IconRef r : held) ReleaseIconRef(r);
}

TEST(FileIcons, SpecialFilesAreNotRead) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.emlx").c_str(), 0600), 0);
    auto item = FolderItem::FromPath(dir / "pipe.emlx");
    Ref folder, fifo;
    ASSERT_EQ(FolderRefOf(*item, folder), noErr);
    ASSERT_EQ(ChildRef(folder, u"pipe.emlx", fifo), noErr);
    // Reading a FIFO with no writer would block for ever.
    IconRef icon = 0;
    EXPECT_EQ(GetIconRefFromFileInfo(fifo.bytes, 0, nullptr, 0, nullptr, 0, &icon, nullptr), noErr);
    ReleaseIconRef(icon);
}

TEST(FileIcons, AGivenKindAndNameAreTakenWithoutLookingAtTheItemAgain) {
    TempDir dir;
    WriteFile(dir / "note.txt", "plain text\n");
    std::filesystem::create_directory(dir / "box");
    IconRef textType = 0, folderType = 0, first = 0;
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, 0x54455854, &textType);
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, 0x666F6C64, &folderType);
    Ref file = RefOf(dir / "note.txt"), folder = RefOf(dir / "box");
    FSCatalogInfo fileInfo{}, folderInfo{};
    ASSERT_EQ(FSGetCatalogInfo(file.bytes, kIconInfo, &fileInfo, nullptr, nullptr, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(folder.bytes, kIconInfo, &folderInfo, nullptr, nullptr, nullptr), noErr);
    ASSERT_EQ(IconFromInfo(file, fileInfo, u"note.txt", first), noErr);
    EXPECT_EQ(first, textType);

    // The file is replaced by a folder after its catalogue information was read.
    std::filesystem::create_directory(dir / "new");
    std::filesystem::remove(dir / "note.txt");
    std::filesystem::rename(dir / "new", dir / "note.txt");
    struct Case {
        const char* what;
        const FSCatalogInfo& info;
        std::u16string name;
        OSErr err;
        IconRef icon;
    } cases[] = {
        {"the kind and name given", fileInfo, u"note.txt", noErr, textType},
        {"a folder's kind given", folderInfo, u"note.txt", noErr, folderType},
        {"no name: the item is looked at", fileInfo, u"", paramErr, 0},
        {"a name that is not one name", fileInfo, u"../note.txt", paramErr, 0},
        {"a name with a lone surrogate", fileInfo, std::u16string(1, char16_t(0xDC00)), paramErr, 0},
    };
    for (const Case& c : cases) {
        IconRef icon = 0;
        EXPECT_EQ(IconFromInfo(file, c.info, c.name, icon), c.err) << c.what;
        if (c.err == noErr) {
            EXPECT_EQ(icon, c.icon) << c.what;
            ReleaseIconRef(icon);
        }
    }
    // A reference that is not ours is refused, whatever comes with it.
    Ref zero;
    IconRef icon = 0;
    EXPECT_EQ(IconFromInfo(zero, fileInfo, u"note.txt", icon), paramErr);
    for (IconRef r : {textType, folderType, first}) ReleaseIconRef(r);
}

TEST(FileIcons, AGivenNameIsTakenInTheReferencesFolderOnly) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    WriteFile(dir / "sub" / "notes.txt", "plain words\n");
    WriteFile(dir / "sub" / "memo.pdf", "plain words\n");
    WriteFile(dir / "document.pdf", "%PDF-1.4\n");
    std::vector<IconRef> held;
    auto iconOf = [&held](const std::filesystem::path& path, const std::u16string& name = {}) {
        held.push_back(IconOfFile(path, name));
        return held.back();
    };
    const IconRef notes = iconOf(dir / "sub" / "notes.txt");
    const IconRef document = iconOf(dir / "document.pdf");
    ASSERT_NE(notes, document);
    EXPECT_EQ(iconOf(dir / "sub" / "notes.txt", u"../document.pdf"), notes) << "not taken outside the folder";
    EXPECT_EQ(iconOf(dir / "sub" / "notes.txt", u"memo.pdf"), document) << "the name given tells the kind";
    for (IconRef r : held) ReleaseIconRef(r);
}

TEST(FileIcons, WhatIsNoRegularFileGivesNoExtensionItsKind) {
    TempDir dir;
    WriteFile(dir / "a.zzdir", "plain words\n");
    WriteFile(dir / "b.zzdir", "plain words\n");
    ASSERT_EQ(::mkfifo((dir / "pipe.zzfifo").c_str(), 0600), 0);
    Ref a = RefOf(dir / "a.zzdir"), b = RefOf(dir / "b.zzdir"), fifo = RefOf(dir / "pipe.zzfifo");
    FSCatalogInfo aInfo{}, bInfo{}, fifoInfo{};
    ASSERT_EQ(FSGetCatalogInfo(a.bytes, kIconInfo, &aInfo, nullptr, nullptr, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(b.bytes, kIconInfo, &bInfo, nullptr, nullptr, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(fifo.bytes, kIconInfo, &fifoInfo, nullptr, nullptr, nullptr), noErr);
    // The first file of the extension is a folder by the time it is looked into.
    std::filesystem::create_directory(dir / "new");
    std::filesystem::remove(dir / "a.zzdir");
    std::filesystem::rename(dir / "new", dir / "a.zzdir");
    IconRef stale = 0, other = 0;
    EXPECT_EQ(IconFromInfo(a, aInfo, u"a.zzdir", stale), noErr);
    EXPECT_EQ(IconFromInfo(b, bInfo, u"b.zzdir", other), noErr);
    const IconRef document = TypeIcon(0x3F3F3F3F);  // an extension of no known type
    EXPECT_EQ(other, document);
    // A FIFO said to be a regular file: reading it with no writer would block for ever.
    for (uint32_t kind : {uint32_t{S_IFIFO}, uint32_t{S_IFREG}}) {
        fifoInfo.permissions = kind | 0600;
        IconRef icon = 0;
        EXPECT_EQ(IconFromInfo(fifo, fifoInfo, u"pipe.zzfifo", icon), noErr);
        ReleaseIconRef(icon);
    }
    for (IconRef r : {stale, other, document}) ReleaseIconRef(r);
}
