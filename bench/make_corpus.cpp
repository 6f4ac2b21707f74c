// Writes synthetic .emlx files for benchmarks and load runs:
//   make_corpus DIR N [--mix typical|small|large|shapes] [--partial PERCENT] [--seed S]
// typical: median about 8 KB, one in 200 about 1 MB; small: about 1 to 3 KB;
// large: about 1 MB each; shapes: small messages in the forms that strict mail
// readers stumble over (senders with blanks or without an address, values
// without a blank after the colon, envelope lines, CR LF line ends, quoted
// boundaries holding "boundary=", "From " lines in the body). --partial makes that percentage of the messages
// partially downloaded: "<n>.partial.emlx" with two "<n>.<part>.emlxpart" files.
// Messages carry Received chains, folded header lines, multipart bodies with
// base64 parts and plain bodies with lines that begin with "From ".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::mt19937_64 rng;

int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

const char* const kWords[] = {"meeting", "report", "the",      "budget",   "and",  "quarterly",
                              "project", "please", "review",   "attached", "from", "thanks",
                              "regards", "update", "schedule", "for",      "next", "week",
                              "draft",   "notes",  "team",     "a"};

std::string Words(size_t bytes) {
    std::string s;
    while (s.size() < bytes) {
        s += kWords[Uniform(0, std::size(kWords) - 1)];
        s += ' ';
    }
    return s;
}

// Plain text lines of at most 72 bytes; some begin with "From " or ">From ".
std::string PlainBody(size_t bytes) {
    std::string s;
    while (s.size() < bytes) {
        int r = Uniform(0, 40);
        if (r == 0)
            s += "From the desk of the manager: ";
        else if (r == 1)
            s += ">From an earlier message: ";
        s += Words(static_cast<size_t>(Uniform(20, 60)));
        s += '\n';
    }
    return s;
}

std::string Base64(size_t bytes) {
    static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    s.reserve(bytes + bytes / 76 + 1);
    size_t col = 0;
    while (s.size() < bytes) {
        s += a[rng() & 63];
        if (++col == 76) {
            s += '\n';
            col = 0;
        }
    }
    if (col) s += '\n';
    return s;
}

std::string Header(int n, const std::string& boundary) {
    std::string h;
    int hops = Uniform(2, 6);
    for (int i = 0; i < hops; ++i) {
        h += "Received: from mx" + std::to_string(Uniform(1, 99)) + ".example.net (mx.example.net [192.0.2." +
             std::to_string(Uniform(1, 254)) + "])\n\tby mail.example.org (Postfix) with ESMTP id " +
             std::to_string(rng() % 100000000) + "\n\tfor <user@example.org>; Tue, " +
             std::to_string(Uniform(1, 28)) + " Jun 2007 1" + std::to_string(Uniform(0, 9)) + ":0" +
             std::to_string(Uniform(0, 9)) + ":1" + std::to_string(Uniform(0, 9)) + " +0200\n";
    }
    h += "Return-Path: <sender" + std::to_string(n % 97) + "@example.com>\n";
    h += "Message-Id: <" + std::to_string(rng()) + "@example.com>\n";
    h += "From: Sender " + std::to_string(n % 97) + " <sender" + std::to_string(n % 97) + "@example.com>\n";
    h += "To: user@example.org\n";
    h += "Subject: " + Words(40) + "\n   " + Words(30) + "\n";
    h += "Date: " + std::string(Uniform(0, 1) ? "Tue, " : "") + std::to_string(Uniform(1, 28)) +
         " Jun 2007 " + std::to_string(Uniform(10, 23)) + ":" + std::to_string(Uniform(10, 59)) + ":" +
         std::to_string(Uniform(10, 59)) + (Uniform(0, 1) ? " +0200" : " -0500 (EST)") + "\n";
    h += "Mime-Version: 1.0 (Apple Message framework v752.3)\n";
    if (!boundary.empty())
        h += "Content-Type: multipart/mixed;\n\tboundary=\"" + boundary + "\"\n";
    else
        h += "Content-Type: text/plain; charset=US-ASCII; format=flowed\nContent-Transfer-Encoding: 7bit\n";
    h += "X-Mailer: Apple Mail (2.752.3)\n";
    return h;
}

void WriteEmlx(const std::filesystem::path& p, const std::string& message) {
    std::ofstream out(p, std::ios::binary);
    out << message.size() << '\n' << message;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>flags</key>"
           "<integer>8590195713</integer></dict></plist>\n";
}

// The From line of the shapes mix, by message number; "" for none.
std::string ShapedFrom(long n) {
    static const char* const kFroms[] = {
        "From: bbb@ddd.com (John X. Doe)\n",
        "From: Mail Delivery System\n",
        "From: a@example.org, b@example.org\n",
        "From: a@example.org\t(A)\n",
        "From: \"a <b\" <c@example.org>\n",
        "From:dave@example.org\n",
        "From: <ann @example.org>\n",
        "From: Sender <sender@example.com>\n",
        "",
    };
    return kFroms[n % std::size(kFroms)];
}

// Gives a message of the shapes mix its sender, maybe an envelope line and body
// lines that need quoting, and CR LF line ends for every fourth one.
std::string Shaped(long n, std::string msg) {
    const size_t from = msg.find("\nFrom: ") + 1;
    msg.replace(from, msg.find('\n', from) + 1 - from, ShapedFrom(n));
    if (n % 3 == 0) msg.replace(msg.find("\nDate: "), 7, "\nDate:");
    const size_t bodyStart = msg.find("\n\n") + 2;
    msg.insert(bodyStart, "From the start of the body\n>From a quoted line\n>>From a doubly quoted one\n");
    if (n % 2 == 0) msg.insert(0, "From MAILER-DAEMON Fri Apr 06 16:46:09 2001\n");
    if (n % 4 == 1) {
        std::string crlf;
        for (char c : msg) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        msg = crlf;
    }
    return msg;
}

size_t MessageSize(const std::string& mix) {
    if (mix == "small" || mix == "shapes") return static_cast<size_t>(Uniform(1000, 3000));
    if (mix == "large") return static_cast<size_t>(Uniform(900000, 1100000));
    if (Uniform(0, 199) == 0) return static_cast<size_t>(Uniform(900000, 1100000));
    // Log-normal around 8 KB.
    double v = std::lognormal_distribution<double>(std::log(8000.0), 0.6)(rng);
    return static_cast<size_t>(std::max(600.0, std::min(v, 200000.0)));
}

// The parts of a multipart message: a text part and two attachments, whose
// contents a partial message keeps in .emlxpart files of their own.
void AppendParts(std::string& msg, const std::filesystem::path& dir, long i, const std::string& boundary,
                 size_t target, bool isPartial) {
    const size_t textBytes = std::min<size_t>(target / 4 + 200, 4000);
    const size_t attachBytes = target > textBytes + msg.size() ? target - textBytes - msg.size() : 200;
    msg += "This is a multi-part message in MIME format.\n\n";
    msg += "--" + boundary +
           "\nContent-Transfer-Encoding: 7bit\nContent-Type: "
           "text/plain;\n\tcharset=US-ASCII;\n\tformat=flowed\n\n";
    msg += PlainBody(textBytes) + "\n";
    const char* names[] = {"report.pdf", "photo.jpg"};
    for (int part = 0; part < 2; ++part) {
        msg += "--" + boundary +
               "\nContent-Transfer-Encoding: base64\nContent-Type: application/octet-stream;\n\tname=" +
               names[part] + "\nContent-Disposition: attachment;\n\tfilename=" + names[part] + "\n\n";
        std::string data = Base64(attachBytes / 2);
        if (isPartial) {
            // The part's contents live in their own file; the message keeps its header.
            std::ofstream(dir / (std::to_string(i) + "." + std::to_string(part + 2) + ".emlxpart"),
                          std::ios::binary)
                << data;
        } else {
            msg += data + "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: make_corpus DIR N [--mix typical|small|large|shapes] [--partial PERCENT] [--seed S]\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    long n = std::atol(argv[2]);
    std::string mix = "typical";
    int partial = 0;
    unsigned long long seed = 1;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--mix")
            mix = argv[i + 1];
        else if (k == "--partial")
            partial = std::atoi(argv[i + 1]);
        else if (k == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    rng.seed(seed);
    const bool shapes = mix == "shapes";
    std::filesystem::create_directories(dir);

    for (long i = 1; i <= n; ++i) {
        const size_t target = MessageSize(mix);
        const bool isPartial = Uniform(0, 99) < partial;
        const bool multipart = isPartial || Uniform(0, 2) != 0;
        std::string boundary =
            multipart ? "Apple-Mail-" + std::to_string(i) + "-" + std::to_string(rng() % 1000000) : "";
        if (multipart && shapes) boundary = "=_Boundary=_" + std::to_string(i);
        std::string msg = Header(static_cast<int>(i), boundary) + "\n";
        if (!multipart) {
            msg += PlainBody(target > msg.size() ? target - msg.size() : 100);
            WriteEmlx(dir / (std::to_string(i) + ".emlx"), shapes ? Shaped(i, msg) : msg);
            continue;
        }
        AppendParts(msg, dir, i, boundary, target, isPartial);
        msg += "--" + boundary + "--\n";
        WriteEmlx(dir / (std::to_string(i) + (isPartial ? ".partial.emlx" : ".emlx")),
                  shapes ? Shaped(i, msg) : msg);
    }
    return 0;
}
