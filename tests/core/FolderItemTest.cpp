/*
 * Exercises FolderItem: path names and parent navigation, folder and file creation, read-only
 * opening, and Exists/Directory on odd links. Creating calls record an errno-style LastErrorCode,
 * which a later success resets to 0. TempDir gives each test its own scratch folder.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/core/FolderItem.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// A trailing slash is dropped, so "/home/ann/Mail/" is named Mail. The root is named "/", has no
// parent and has an empty ParentPath.
TEST(FolderItem, NamesAndNavigation) {
    struct Case {
        const char* path;
        const char* name;
        const char* parent;  // nullptr: none
    } cases[] = {
        {"/home/ann/Mail/12.partial.emlx", "12.partial.emlx", "/home/ann/Mail"},
        {"/home/ann/Mail/", "Mail", "/home/ann"},
        {"/tmp", "tmp", "/"},
        {"/", "/", nullptr},
    };
    for (const auto& c : cases) {
        auto f = FolderItem::FromPath(c.path);
        EXPECT_EQ(f->Name(), c.name) << c.path;
        EXPECT_EQ(f->DisplayName(), c.name) << c.path;
        auto p = f->Parent();
        EXPECT_EQ(f->ParentPath(), c.parent ? c.parent : "") << c.path;
        if (c.parent) {
            ASSERT_TRUE(p) << c.path;
            EXPECT_EQ(p->NativePath(), c.parent) << c.path;
        } else {
            EXPECT_FALSE(p) << c.path;
        }
    }
    auto child = FolderItem::FromPath("/home/ann")->Child("mbox");
    EXPECT_EQ(child->NativePath(), "/home/ann/mbox");
    EXPECT_EQ(child->Name(), "mbox");
    // A relative path's folder is found from the working folder.
    auto relative = FolderItem::FromNativePath("Mail/12.emlx");
    ASSERT_TRUE(relative->Parent());
    EXPECT_EQ(relative->ParentPath(), (fs::current_path() / "Mail").string());
    EXPECT_EQ(relative->Parent()->NativePath(), relative->ParentPath());
    // Walking up always ends at the root.
    int steps = 0;
    // The loop visits /a/b/c, /a/b, /a and / before Parent returns null, so it counts 4.
    for (auto f = FolderItem::FromPath("/a/b/c"); f; f = f->Parent()) ++steps;
    EXPECT_EQ(steps, 4);
}

// Save never replaces: whatever already has the name stays as it was.
TEST(FolderItem, CreateAsFolderNeverReplaces) {
    TempDir dir;
    auto folder = FolderItem::FromPath(dir / "Mail.mbox");
    folder->CreateAsFolder();
    EXPECT_EQ(folder->LastErrorCode(), 0);
    EXPECT_TRUE(folder->Exists());
    EXPECT_TRUE(folder->Directory());

    WriteFile(dir / "Mail.mbox" / "mbox", "kept");
    folder->CreateAsFolder();
    // A second create on an existing folder reports EEXIST and leaves its contents alone.
    EXPECT_EQ(folder->LastErrorCode(), EEXIST);
    EXPECT_EQ(ReadFile(dir / "Mail.mbox" / "mbox"), "kept");

    WriteFile(dir / "file", "a file");
    auto onFile = FolderItem::FromPath(dir / "file");
    onFile->CreateAsFolder();
    // A plain file in the way is also EEXIST and remains a file.
    EXPECT_EQ(onFile->LastErrorCode(), EEXIST);
    EXPECT_FALSE(onFile->Directory());
    EXPECT_EQ(ReadFile(dir / "file"), "a file");

    auto deep = FolderItem::FromPath(dir / "missing" / "x");
    deep->CreateAsFolder();
    // A missing parent gives ENOENT; no intermediate folder is made.
    EXPECT_EQ(deep->LastErrorCode(), ENOENT);

    // A later success clears the error.
    auto ok = FolderItem::FromPath(dir / "missing");
    ok->CreateAsFolder();
    // Once the parent exists, the same item succeeds and its error code drops back to 0.
    deep->CreateAsFolder();
    EXPECT_EQ(deep->LastErrorCode(), 0);
}

TEST(FolderItem, CreateTextFile) {
    TempDir dir;
    auto f = FolderItem::FromPath(dir / "mbox");
    auto out = f->CreateTextFile();
    ASSERT_TRUE(out);
    EXPECT_EQ(f->LastErrorCode(), 0);
    EXPECT_TRUE(out->Write("From \n"));
    // Resetting the stream closes it, so the text is on disk before ReadFile reads it.
    out.reset();  // closes
    EXPECT_EQ(ReadFile(dir / "mbox"), "From \n");

    auto onFolder = FolderItem::FromPath(dir.path());
    // A path that is a folder yields no stream and a nonzero error.
    EXPECT_FALSE(onFolder->CreateTextFile());
    EXPECT_NE(onFolder->LastErrorCode(), 0);
}

TEST(FolderItem, OpensOnlyForReading) {
    TempDir dir;
    WriteFile(dir / "m.emlx", "3\nabc");
    auto f = FolderItem::FromPath(dir / "m.emlx");
    // Asking for write access yields no stream, and the file's bytes stay the same.
    EXPECT_FALSE(f->OpenAsBinaryFile(true));
    auto s = f->OpenAsBinaryFile(false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Read(100), "3\nabc");
    EXPECT_EQ(ReadFile(dir / "m.emlx"), "3\nabc");
    EXPECT_FALSE(FolderItem::FromPath(dir / "gone.emlx")->OpenAsBinaryFile());
    EXPECT_FALSE(FolderItem::FromPath(dir.path())->OpenAsBinaryFile());
}

TEST(FolderItem, ExistsAndDirectoryNeverThrow) {
    TempDir dir;
    // loop1 and loop2 point at each other, dangling points nowhere, and tosub points at a real
    // folder.
    fs::create_symlink(dir / "loop2", dir / "loop1");
    fs::create_symlink(dir / "loop1", dir / "loop2");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "sub", dir / "tosub");
    struct Case {
        std::string name;
        bool exists, directory;
    } cases[] = {
        {"loop1", true, false},    {"dangling", true, false}, {"sub", true, true},
        {"tosub", true, true},     {"missing", false, false}, {"missing/deeper", false, false},
        {"loop1/x", false, false},
    };
    for (const auto& c : cases) {
        auto f = FolderItem::FromPath(dir / c.name);
        // A link counts as existing even when its target does not. Directory follows the link, so
        // only sub and tosub are folders. A path through the loop simply reads false.
        EXPECT_NO_THROW(EXPECT_EQ(f->Exists(), c.exists) << c.name);
        EXPECT_NO_THROW(EXPECT_EQ(f->Directory(), c.directory) << c.name);
    }
    // Creating a folder over a link (even a dangling one) is refused too.
    auto overLink = FolderItem::FromPath(dir / "dangling");
    // A dangling link already holds the name, so EEXIST is returned and its target is never
    // created.
    overLink->CreateAsFolder();
    EXPECT_EQ(overLink->LastErrorCode(), EEXIST);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

}  // namespace
