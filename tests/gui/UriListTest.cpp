// A drag's text/uri-list read without QUrl: the same local paths QUrl gives,
// and the bytes of names QUrl cannot carry.
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/UriList.h"

using gui_detail::ForEachUri;
using gui_detail::LocalPathOfUrl;

namespace {

std::string Bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// What Qt makes of a URL a file manager sent: the local file's path as bytes.
std::string QtPath(const std::string& url) {
    return Bytes(QFile::encodeName(QUrl::fromEncoded(QByteArray::fromStdString(url)).toLocalFile()));
}

std::vector<std::string> Uris(std::string_view list) {
    std::vector<std::string> out;
    ForEachUri(list, [&](std::string_view u) {
        out.emplace_back(u);
        return true;
    });
    return out;
}

}  // namespace

TEST(UriList, PathsOfOddNamesAreTheOnesQUrlGives) {
    const char* paths[] = {
        "/tmp/plain.emlx",
        "/tmp/with blank.emlx",
        "/tmp/100%.emlx",
        "/tmp/a#b.emlx",
        "/tmp/q?x=1.emlx",
        "/tmp/Grüße/ß.emlx",
        "/tmp/日本/メール.emlx",
        "/tmp/%41%zz.emlx",
        "/tmp/semi;colon,=&+$",
        "/tmp/[brackets]@!~",
        "/tmp/back\\slash",
        "/tmp/😀.emlx",
        "/",
        "/tmp/../etc/./x",
        "/tmp//double",
    };
    for (const char* p : paths) {
        const std::string url = Bytes(QUrl::fromLocalFile(QString::fromUtf8(p)).toEncoded());
        EXPECT_EQ(LocalPathOfUrl(url), std::optional<std::string>(p)) << url;
        EXPECT_EQ(QtPath(url), p) << "the fixture itself";
    }
}

TEST(UriList, HandWrittenUrlsReadAsQUrlReadsThem) {
    // Forms other senders write: upper-case scheme and hex, no authority, raw
    // blanks and UTF-8, a stray percent sign, an encoded slash, query and fragment.
    const char* urls[] = {
        "FILE:///tmp/Up.emlx",  "file:/tmp/one.emlx",        "file:///tmp/%c3%a9%C3%A9",
        "file:///tmp/a b.emlx", "file:///tmp/\xc3\xa9.emlx", "file:///tmp/a%2",
        "file:///tmp/a%",       "file:///tmp/a%2fb",         "file:///tmp/a#frag",
        "file:///tmp/a?q=1#f",  "file:///tmp/%25%2525",      "file:///",
    };
    for (const char* u : urls) {
        auto path = LocalPathOfUrl(u);
        ASSERT_TRUE(path) << u;
        EXPECT_EQ(*path, QtPath(u)) << u;
    }
}

TEST(UriList, NamesThatAreNotUtf8KeepTheirBytes) {
    // QUrl turns such bytes into U+FFFD, which names another file.
    struct Case {
        const char* url;
        std::string path;
    } cases[] = {
        {"file:///tmp/%FF%FEx.emlx", "/tmp/\xff\xfex.emlx"},
        {"file:///tmp/caf%E9.emlx", "/tmp/caf\xe9.emlx"},
        {"file:///tmp/raw\xe9.emlx", "/tmp/raw\xe9.emlx"},
        {"file:///tmp/%C3", "/tmp/\xc3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalPathOfUrl(c.url), std::optional<std::string>(c.path)) << c.url;
        EXPECT_NE(QtPath(c.url), c.path) << "QUrl loses these";
    }
}

TEST(UriList, UrlsThatNameNoLocalFile) {
    const char* urls[] = {
        "https://example.org/a.emlx",
        "ftp:///tmp/a.emlx",
        "file://host/tmp/a.emlx",
        "file://user@/tmp/a",
        "file:tmp/relative.emlx",
        "file:",
        "file://",
        "/tmp/no-scheme.emlx",
        "file:///tmp/a%00.emlx",
        "filex:///tmp/a.emlx",
        "fil",
    };
    for (const char* u : urls) EXPECT_EQ(LocalPathOfUrl(u), std::nullopt) << u;
    // The local host is this machine (QUrl would make "//localhost/..." of it).
    EXPECT_EQ(LocalPathOfUrl("file://localhost/tmp/a.emlx"), "/tmp/a.emlx");
    EXPECT_EQ(LocalPathOfUrl("file://LocalHost/tmp/a.emlx"), "/tmp/a.emlx");
}

TEST(UriList, LinesCommentsAndEnds) {
    EXPECT_EQ(Uris("# a comment\r\nfile:///a\r\n\r\n  file:///b \t\r\nfile:///c"),
              (std::vector<std::string>{"file:///a", "file:///b", "file:///c"}));
    EXPECT_EQ(Uris("file:///a\nfile:///b\n"), (std::vector<std::string>{"file:///a", "file:///b"}));
    EXPECT_EQ(Uris(std::string_view("file:///a\r\n\0", 12)), std::vector<std::string>{"file:///a"})
        << "a NUL after the last line";
    EXPECT_TRUE(Uris("").empty());
    EXPECT_TRUE(Uris("\r\n \r\n#only\r\n").empty());
    std::vector<std::string> seen;
    ForEachUri("file:///a\r\nfile:///b\r\nfile:///c\r\n", [&](std::string_view u) {
        seen.emplace_back(u);
        return seen.size() < 2;
    });
    EXPECT_EQ(seen.size(), 2u) << "stops when asked";
}
