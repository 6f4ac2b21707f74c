// Writes one crafted multipart message whose boundary is very long, for timing
// the cut of a body at its delimiter lines (not a user feature):
//   long_boundary DIR BOUNDARY_BYTES
// The boundary is BOUNDARY_BYTES hyphens; the body, about 14 MB, is mostly lines
// of hyphens as long as the boundary or nearly, none of them a delimiter line,
// so a search that compares the whole boundary at every place does work in the
// body's size times the boundary's length. Part 2 is a text attachment. Written
// twice: DIR/partial/1.partial.emlx with the attachment in 1.2.emlxpart, and
// DIR/plain/2.emlx with it in place; both convert to the same record.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr size_t kBodyBytes = 14'000'000;
constexpr size_t kAttachmentLines = 4000;

// Lines that agree with the delimiter `b` over all or most of its length: one
// hyphen short; the boundary then a hyphen; the boundary, "--" and a hyphen; the
// boundary, a blank and a word; the boundary after a blank; half the boundary.
// As many as fit in `bytes`, and at least `least`.
std::string Decoys(const std::string& b, size_t bytes, size_t least) {
    const std::string shapes[] = {std::string(b.size() - 1, '-'), b + "-", b + "---", b + " x", " " + b,
                                  b.substr(0, b.size() / 2)};
    std::string s;
    for (size_t i = 0;; ++i) {
        const std::string& line = shapes[i % std::size(shapes)];
        if (i >= least && s.size() + line.size() + 1 > bytes) return s;
        s += line;
        s += '\n';
    }
}

std::string Attachment() {
    std::string s;
    for (size_t i = 1; i <= kAttachmentLines; ++i)
        s += "attachment line " + std::to_string(i) + " of " + std::to_string(kAttachmentLines) + "\n";
    return s;
}

void WriteEmlx(const std::filesystem::path& p, const std::string& message) {
    std::ofstream(p, std::ios::binary) << message.size() << '\n' << message;
}

}  // namespace

int main(int argc, char** argv) {
    const long long boundaryBytes = argc == 3 ? std::atoll(argv[2]) : 0;
    if (boundaryBytes < 1 || boundaryBytes > 100'000'000) {
        std::fprintf(stderr, "usage: long_boundary DIR BOUNDARY_BYTES\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string param(static_cast<size_t>(boundaryBytes), '-');
    const std::string b = "--" + param;

    const std::string header =
        "From: Sender <sender@example.com>\nTo: user@example.org\nSubject: A long boundary\n"
        "Date: Tue, 5 Jun 2007 10:00:00 +0200\nMessage-Id: <long-boundary@example.com>\n"
        "Mime-Version: 1.0\nContent-Type: multipart/mixed;\n\tboundary=\"" +
        param + "\"\n\n";
    // Decoys in the preamble too, as the search starts there.
    std::string body = "This is a multi-part message in MIME format.\n" + Decoys(b, kBodyBytes / 14, 1);
    body += b + "\nContent-Type: text/plain; charset=US-ASCII\n\n";
    const size_t used = body.size() + 2 * (b.size() + 4);
    body += Decoys(b, kBodyBytes > used ? kBodyBytes - used : 0, 4);
    // Blanks after a boundary still make a delimiter line.
    body += b +
            " \t\nContent-Type: text/plain; name=notes.txt\n"
            "Content-Disposition: attachment; filename=notes.txt\n\n";
    const std::string tail = b + "--\n";
    const std::string data = Attachment();

    std::filesystem::create_directories(dir / "partial");
    std::filesystem::create_directories(dir / "plain");
    WriteEmlx(dir / "partial" / "1.partial.emlx", header + body + tail);
    std::ofstream(dir / "partial" / "1.2.emlxpart", std::ios::binary) << data;
    WriteEmlx(dir / "plain" / "2.emlx", header + body + data + "\n" + tail);
    return 0;
}
