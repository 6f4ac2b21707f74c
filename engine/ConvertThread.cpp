#include "engine/ConvertThread.h"

#include <algorithm>
#include <cstring>
#include <optional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/core/Exceptions.h"
#include "platform/core/RegEx.h"

namespace {

constexpr char LF = '\n';
constexpr char CR = '\r';
constexpr int64_t kMaxAttachmentBytes = int64_t(1) << 31;  // one read takes an Int32 count

String AsciiLower(std::string_view s) {
    String out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EndsWithCR(const String& s) { return !s.empty() && s.back() == CR; }

// A header line as the scan leaves it.
struct HeaderLine {
    explicit HeaderLine(std::string_view line) : original(line) {}
    std::string_view original;
    String joined;  // the line with its continuation lines, once it has any
    bool isJoined = false;
    std::string_view text() const { return isJoined ? std::string_view(joined) : original; }
};

// mboxrd: a line that reads ">"* "From " gets one more ">", so no line of a
// message can pass for the separator line of the next record.
bool NeedsQuote(std::string_view text, size_t lineStart) {
    if (lineStart >= text.size() || (text[lineStart] != 'F' && text[lineStart] != '>')) return false;
    size_t i = lineStart;
    while (i < text.size() && text[i] == '>') ++i;
    return text.substr(i, 5) == std::string_view("From ", 5);
}

// Appends text, which begins at a line start, quoting the lines that need it.
// Only the starts of lines that begin with "F" or ">" are looked at, found
// sixteen bytes at a time, and the text is copied in large pieces.
void AppendQuoted(String& out, std::string_view text) {
    const char* const begin = text.data();
    const size_t n = text.size();
    size_t copied = 0;
    auto consider = [&](size_t lineStart) {
        if (!NeedsQuote(text, lineStart)) return;
        out.append(begin + copied, lineStart - copied);
        out += '>';
        copied = lineStart;
    };
    consider(0);
    size_t p = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8(LF), f = _mm_set1_epi8('F'), gt = _mm_set1_epi8('>');
    for (; p + 17 <= n; p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + p + 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(here, lf),
                                          _mm_or_si128(_mm_cmpeq_epi8(next, f), _mm_cmpeq_epi8(next, gt)));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask; mask &= mask - 1)
            consider(p + static_cast<size_t>(__builtin_ctz(mask)) + 1);
    }
#endif
    for (; p + 1 < n; ++p)
        if (begin[p] == LF && (begin[p + 1] == 'F' || begin[p + 1] == '>')) consider(p + 1);
    out.append(begin + copied, n - copied);
}

constexpr std::string_view kBlanks = " \t";

// The value of a From or Date line: the text after its first colon, without
// blanks and tabs at either end.
std::string_view FieldValue(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view value = line.substr(colon + 1);
    const size_t first = value.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
}

// The first blank-separated word of the value that holds an address, without
// the quotes, brackets and punctuation around it; empty when there is none.
std::string_view AddressWord(std::string_view value) {
    constexpr std::string_view kAround = "<>()\"',;[]";
    size_t end = 0;
    for (size_t start; (start = value.find_first_not_of(kBlanks, end)) != std::string_view::npos;) {
        end = std::min(value.find_first_of(kBlanks, start), value.size());
        std::string_view word = value.substr(start, end - start);
        if (word.find('@') == std::string_view::npos) continue;
        word.remove_prefix(word.find_first_not_of(kAround));  // the "@" stays
        return word.substr(0, word.find_last_not_of(kAround) + 1);
    }
    return {};
}

// The separator line's sender: the address between "<" and ">", or the whole
// value. Strict readers (dovecot, mutt) end the sender at its first blank and
// then see no separator line at all, so a sender with blanks becomes one word.
String SenderOf(std::string_view value) {
    std::string_view sender = value;
    const size_t lt = value.find('<');
    if (lt != std::string_view::npos && value.find('>') != std::string_view::npos) {
        const std::string_view after = value.substr(lt + 1);
        sender = after.substr(0, after.find_first_of("<>"));
    }
    if (sender.find_first_of(kBlanks) != std::string_view::npos) sender = AddressWord(value);
    return String(sender);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the value of the parameter named "boundary" begins: after the name (any
// case) that follows ";", a blank or a tab, and the "=" with any blanks and tabs
// around it. "x-boundary" is another parameter. npos when there is none.
size_t BoundaryValueAt(std::string_view field) {
    constexpr std::string_view kName = "boundary";
    for (int64_t at = InStr(field, kName); at > 0; at = InStr(at + 1, field, kName)) {
        const size_t name = static_cast<size_t>(at) - 1;
        if (name == 0 || !(field[name - 1] == ';' || IsBlank(field[name - 1]))) continue;
        size_t p = field.find_first_not_of(kBlanks, name + kName.size());
        if (p == std::string_view::npos || field[p] != '=') continue;
        p = field.find_first_not_of(kBlanks, p + 1);
        return p == std::string_view::npos ? field.size() : p;
    }
    return std::string_view::npos;
}

// The boundary parameter of a multipart Content-Type field. A quoted parameter
// ends at its closing quote; an unquoted one at a further "boundary=" and at the
// ";" or blank before a further parameter: taking that parameter along would make
// a boundary that never occurs, and the parts would not go back in.
String BoundaryParameter(std::string_view field) {
    const size_t at = BoundaryValueAt(field);
    if (at == std::string_view::npos) return {};
    std::string_view param = field.substr(at);
    if (!param.empty() && param.front() == '"') {
        const size_t close = param.find('"', 1);
        if (close != std::string_view::npos) return String(param.substr(1, close - 1));
    }
    const int64_t next = InStr(param, "boundary=");
    if (next > 0) param = param.substr(0, static_cast<size_t>(next) - 1);
    if (param.empty() || param.front() != '"') param = param.substr(0, param.find_first_of("; \t"));
    return String(param);
}

std::string_view WithoutCR(std::string_view line) {
    if (!line.empty() && line.back() == CR) line.remove_suffix(1);
    return line;
}

// A header field as mail readers unfold it: the scanned line (with the lines the
// scan has joined to it, as it joined them), then, from lines[next] on, every
// line that begins with a blank or a tab, colon or not, as it stands, and the
// colon-less lines the scan would join to those, after one blank. Copies only
// when there is such a line.
std::string_view UnfoldedField(std::string_view line, const std::vector<std::string_view>& lines, size_t next,
                               String& storage) {
    for (; next < lines.size(); ++next) {
        const std::string_view raw = lines[next];
        const bool folded = !raw.empty() && IsBlank(raw.front());
        if (!folded && raw.find(':') != std::string_view::npos) break;
        if (storage.empty()) storage.assign(line);
        if (!folded) storage += ' ';
        storage += folded ? WithoutCR(raw) : TrimView(raw);
    }
    return storage.empty() ? line : std::string_view(storage);
}

// A message kept in an mbox may begin with its envelope line; it is left out,
// with its LF, as the record's own separator line stands in its place.
std::string_view WithoutEnvelopeLine(std::string_view message) {
    if (message.substr(0, 5) != "From ") return message;
    const size_t lf = message.find(LF);
    return message.substr(lf == std::string_view::npos ? message.size() : lf + 1);
}

struct HeaderAndBody {
    std::string_view header, body;
};

// The header ends at its first empty line; for CR LF mail that is LF CR LF.
HeaderAndBody SplitHeaderAndBody(std::string_view message) {
    const size_t lflf = message.find("\n\n");
    const size_t lfcrlf = message.substr(0, lflf == String::npos ? lflf : lflf + 2).find("\n\r\n");
    size_t headerEnd = message.size(), bodyStart = message.size();
    if (lflf != String::npos && (lfcrlf == String::npos || lflf <= lfcrlf)) {
        headerEnd = lflf;
        bodyStart = lflf + 2;
    } else if (lfcrlf != String::npos) {
        headerEnd = lfcrlf;
        bodyStart = lfcrlf + 3;
    }
    return {message.substr(0, headerEnd), message.substr(bodyStart)};
}

// Joins the continuation lines (those without a colon) that follow line i to
// line, one blank before each, and gives the index of the last line taken. A CR
// at the end of the line moves to the end of the joined line.
size_t Unfold(HeaderLine& line, const std::vector<std::string_view>& lines, size_t i) {
    while (i + 1 < lines.size() && lines[i + 1].find(':') == std::string_view::npos) {
        if (!line.isJoined) {
            line.joined.assign(line.original);
            line.isJoined = true;
        }
        const bool cr = EndsWithCR(line.joined);
        if (cr) line.joined.pop_back();
        line.joined += ' ';
        line.joined += TrimView(lines[i + 1]);
        if (cr) line.joined += CR;
        ++i;
        YieldToScheduler();
    }
    return i;
}

// The separator line: "From ", the sender, a blank, the date text, LF.
void AppendSeparatorLine(String& record, const String& sender, const String& dateText) {
    record += "From ";
    record += sender;
    record += ' ';
    record += dateText;
    record += LF;
}

void AppendHeaderLines(String& record, const std::vector<HeaderLine>& lines) {
    for (const HeaderLine& l : lines) {
        if (NeedsQuote(l.text(), 0)) record += '>';
        record += l.text();
        record += LF;
    }
}

// The body, quoted; the record ends with an empty line even when the body's
// last line has no LF.
void AppendBody(String& record, std::string_view body) {
    AppendQuoted(record, body);
    if (!body.empty() && body.back() != LF) record += LF;
    record += LF;
}

// What follows a boundary that stands at a line start makes it a delimiter line:
// an optional "--", then only blanks and tabs up to the line end or the body's
// end. "--B--x" and "--B x" are other boundaries' lines, or text.
bool EndsDelimiterLine(std::string_view body, size_t after) {
    if (body.substr(after, 2) == "--") after += 2;
    while (after < body.size() && IsBlank(body[after])) ++after;
    return after == body.size() || body[after] == LF || body[after] == CR;
}

// The body cut at its delimiter lines only: the boundary inside a longer one
// ("B" in "B_alt"), mid-line or at the start of a longer word cuts nothing, so
// piece n is the n-th top-level part. Joined with the boundary, the pieces give
// the body back.
// Only line starts are tried, with a linear-time search for LF and the boundary,
// so a crafted long boundary cannot make the cut quadratic: the boundary holds no
// LF, so the places it matches never overlap.
std::vector<std::string_view> CutAtDelimiterLines(std::string_view body, std::string_view boundary) {
    if (boundary.empty() || boundary.find(LF) != std::string_view::npos) return {body};
    std::vector<std::string_view> pieces;
    size_t start = 0;
    auto cutAt = [&](size_t at) {
        pieces.push_back(body.substr(start, at - start));
        start = at + boundary.size();
    };
    if (body.substr(0, boundary.size()) == boundary && EndsDelimiterLine(body, boundary.size())) cutAt(0);
    const String needle = LF + String(boundary);
    for (size_t from = start;;) {
        const void* hit = memmem(body.data() + from, body.size() - from, needle.data(), needle.size());
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - body.data()) + 1;
        if (EndsDelimiterLine(body, at + boundary.size())) cutAt(at);
        from = std::max(at, start);
    }
    pieces.push_back(body.substr(start));
    return pieces;
}

// A part whose first line, the rest of its delimiter line, ends in CR LF is
// filled with CR LF line ends, or a text attachment would gain a line.
bool FirstLineEndsInCRLF(std::string_view piece) {
    const size_t lf = piece.find(LF);
    return lf != std::string_view::npos && lf > 0 && piece[lf - 1] == CR;
}

// Without trailing CR LF and LF line ends; a CR not before an LF stays.
String CRLFTrim(String s) {
    while (!s.empty() && s.back() == LF) {
        s.pop_back();
        if (EndsWithCR(s)) s.pop_back();
        YieldToScheduler();
    }
    return s;
}

// The whole of an attachment file, or false when it cannot be opened, one read
// cannot take it whole, or a read fails: nothing cut off is ever put in. The file
// is closed when this returns.
bool ReadWholeFile(const FolderItem& file, String& data) {
    const std::shared_ptr<BinaryStream> stream = file.OpenAsBinaryFile(false);
    if (!stream) return false;
    const int64_t length = stream->Length();
    if (length >= kMaxAttachmentBytes) return false;
    data = stream->Read(length);
    return static_cast<int64_t>(data.size()) == length && stream->LastErrorCode() == 0;
}

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

ConvertThread::ConvertThread()
    : Files(std::make_shared<std::vector<FolderItemPtr>>()),
      AttachmentFiles(std::make_shared<std::vector<FolderItemPtr>>()) {
    SetRunHandler([this] { Event_Run(); });
}

ConvertThread::~ConvertThread() {
    // Released in declaration order; the output file closes with the last reference.
    Files.reset();
    ProgressWin.reset();
    MainWin.reset();
    OutputStream.reset();
    AttachmentFiles.reset();
}

void ConvertThread::Constructor(FolderItemArray files, FolderItemArray attachmentFiles,
                                std::shared_ptr<ConversionProgress> progressWin,
                                std::shared_ptr<TextOutputStream> outputStream,
                                std::shared_ptr<ConversionOwner> mainWin) {
    Files = std::move(files);
    AttachmentFiles = std::move(attachmentFiles);
    ProgressWin = std::move(progressWin);
    OutputStream = std::move(outputStream);
    MainWin = std::move(mainWin);
}

void ConvertThread::Event_Run() {
    const int64_t total = static_cast<int64_t>(Deref(Files).size());
    const int32_t step = CInt32(std::min(static_cast<double>(total) / 20.0, 30.0));
    // A step of 0 reports nothing.
    auto reportDue = [step](int64_t n) { return step != 0 && n % step == 0; };

    // Every end of the run goes through here, and the mbox is closed here only:
    // it is closed before the sheet, as the records gathered by the stream go out
    // there, and a network file system or a quota may report a failed write only
    // at the close. A failed write leaves the whole records written so far; the
    // user is told rather than shown success.
    enum class End { Done, Canceled, WriteFailed };
    auto endRun = [this](End end) {
        const bool closed = !OutputStream || OutputStream->Close();
        Deref(ProgressWin).Close();
        if (end == End::WriteFailed || !closed)
            Deref(MainWin).WriteFailed();
        else if (end == End::Done)
            Deref(MainWin).Done();
    };

    for (int64_t n = 1; n <= total; ++n) {
        const FolderItemPtr& f = (*Files)[static_cast<size_t>(n - 1)];
        const bool due = reportDue(n);
        if (due)
            Deref(ProgressWin)
                .ChangeText("Processing file " + Str(n) + " of " + Str(total) + ": " +
                            Deref(f).DisplayName());
        EMLXtoMBOX(f);
        if (writeFailed_) return endRun(End::WriteFailed);
        if (due) Deref(ProgressWin).ChangeProgress(static_cast<int32_t>(n), static_cast<int32_t>(total));
        if (Deref(ProgressWin).Canceled()) return endRun(End::Canceled);
        YieldToScheduler();
    }
    endRun(End::Done);
}

// What the header scan gives: the header lines as the record writes them, and
// the sender, the record date and the boundary taken from them.
struct ConvertThread::HeaderScan {
    std::vector<HeaderLine> lines;
    String sender;
    DatePtr recordDate;
    String boundary;
    bool fromSeen = false, dateSeen = false, multipartSeen = false;
};

void ConvertThread::EMLXtoMBOX(const FolderItemPtr& f) {
    String messageBytes;
    if (!ReadMessage(f, messageBytes)) return;
    const HeaderAndBody parts = SplitHeaderAndBody(WithoutEnvelopeLine(messageBytes));
    HeaderScan scan = ScanHeader(parts.header);

    std::string_view body = parts.body;
    std::optional<String> merged;
    if (InStr(Deref(f).Name(), ".partial.emlx") > 0) merged = MergeAttachments(f, body, scan.boundary);
    if (merged) body = *merged;
    // Every separator line carries a date, so readers that know a separator line
    // by its time of day keep the record apart from the one before.
    if (!scan.recordDate) scan.recordDate = std::make_shared<Date>();

    BuildRecord(scan, body);
    if (!Deref(OutputStream).Write(recordBuffer_)) writeFailed_ = true;
}

bool ConvertThread::ReadMessage(const FolderItemPtr& f, String& message) {
    std::shared_ptr<BinaryStream> stream = Deref(f).OpenAsBinaryFile(false);
    if (!stream) return false;

    String countLine;
    do {
        countLine += stream->Read(1);
        YieldToScheduler();
    } while (!(countLine.size() && countLine.back() == LF) && !stream->Eof());
    // Also after a read that failed.
    if (stream->Eof()) return false;

    countLine.pop_back();
    // A negative count reads nothing, like 0.
    message = stream->Read(CInt32(Val(countLine)));
    stream->Close();
    // A read that failed partway gives bytes that are not the message; the end of
    // the file only cuts the message short.
    return stream->LastErrorCode() == 0;
}

// Lines are views into the message; only a line that takes continuation lines
// gets a string of its own. Merged lines are compacted into the result, so
// joining any number of them stays linear in the header's size.
ConvertThread::HeaderScan ConvertThread::ScanHeader(std::string_view header) {
    const std::vector<std::string_view> lines = SplitViews(header, "\n");
    HeaderScan scan;
    scan.lines.reserve(lines.size());
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        HeaderLine& line = scan.lines.emplace_back(lines[i]);
        i = Unfold(line, lines, i);
        if (ScanField(scan, WithoutCR(line.text()), lines, i + 1) && scan.fromSeen && scan.dateSeen &&
            scan.multipartSeen) {
            ++i;
            break;
        }
        YieldToScheduler();
    }
    // After an early stop the rest of the header stays as it was.
    for (; i < lines.size(); ++i) scan.lines.emplace_back(lines[i]);
    return scan;
}

bool ConvertThread::ScanField(HeaderScan& scan, std::string_view line,
                              const std::vector<std::string_view>& lines, size_t next) {
    const std::string_view fieldName = line.substr(0, line.find(':'));
    if (StrEqual(fieldName, "From")) {
        scan.sender = SenderOf(FieldValue(line));
        scan.fromSeen = true;
        return true;
    }
    if (StrEqual(fieldName, "Date")) {
        scan.recordDate = RecordDate(String(FieldValue(line)));
        scan.dateSeen = true;
        return true;
    }
    if (!StrEqual(fieldName, "Content-Type")) return false;
    // Real headers fold the parameters onto lines of their own, some of which
    // hold a colon and so stay lines of their own in the record.
    String unfolded;
    const std::string_view field = UnfoldedField(line, lines, next, unfolded);
    if (InStr(field, "multipart/") > 0) {
        const String param = BoundaryParameter(field);
        // Without a parameter there is nothing to cut at; "--" alone would cut
        // the body at every double hyphen and put parts in the wrong places.
        scan.boundary = param.empty() ? String() : "--" + param;
        scan.multipartSeen = true;
        return true;
    }
    return false;
}

DatePtr ConvertThread::RecordDate(const String& value) {
    DatePtr date = std::make_shared<Date>();
    // A rejected date is the current local time, uncorrected.
    if (!ParseDate(value, date)) return std::make_shared<Date>();
    RegEx re;
    re.SearchPattern = "[0-9]{2,2}:[0-9]{2,2}:[0-9]{2,2} [\\-\\+][0-9]+";
    if (auto match = re.Search(value)) SetTime(date, match->SubExpressionString(0));
    return date;
}

void ConvertThread::BuildRecord(const HeaderScan& scan, std::string_view body) {
    // The record's memory is kept from one message to the next: for large
    // messages a fresh allocation costs page faults on every call.
    String& record = recordBuffer_;
    record.clear();
    size_t size = 16 + scan.sender.size() + 32 + body.size() + 2;
    for (const HeaderLine& l : scan.lines) size += l.text().size() + 2;
    record.reserve(size + size / 64);
    AppendSeparatorLine(record, scan.sender, AscTime(scan.recordDate));
    AppendHeaderLines(record, scan.lines);
    record += LF;
    AppendBody(record, body);
}

String ConvertThread::AscTime(const DatePtr& d) {
    if (!d) return "";
    String s;
    const int dow = d->DayOfWeek();
    if (dow >= 1 && dow <= 7) s += kWeekdays[dow - 1];
    s += ' ';
    const int month = d->Month();
    if (month >= 1 && month <= 12) s += kMonths[month - 1];
    s += ' ';
    if (d->Day() < 10) s += ' ';
    s += Str(d->Day());
    s += ' ';
    s += Format(d->Hour(), "00") + ":" + Format(d->Minute(), "00") + ":" + Format(d->Second(), "00");
    s += ' ';
    s += Format(d->Year(), "0000");
    return s;
}

void ConvertThread::SetTime(const DatePtr& d, const String& s) {
    Date& date = Deref(d);
    const String offset = NthField(s, " ", 2);
    const String time = NthField(s, " ", 1);
    date.SetHour(CInt32(Val(NthField(time, ":", 1))));
    date.SetMinute(CInt32(Val(NthField(time, ":", 2))));
    date.SetSecond(CInt32(Val(NthField(time, ":", 3))));
    int32_t hours = CInt32(Val(Mid(offset, 2, 2)));
    int32_t minutes = CInt32(Val(Mid(offset, 4, 2)));
    if (Left(offset, 1) == "+") {
        hours = -hours;
        minutes = -minutes;
    }
    date.SetHour(date.Hour() + hours);
    date.SetMinute(date.Minute() + minutes);
}

const std::vector<ConvertThread::IndexedAttachment>& ConvertThread::attachmentsWithStem(const String& stem) {
    // One pass over the list per run instead of one per partial message.
    if (!attachmentIndexBuilt_) {
        attachmentIndexBuilt_ = true;
        if (AttachmentFiles)
            for (const FolderItemPtr& a : *AttachmentFiles) {
                const auto folder = attachmentFolders_.try_emplace(
                    Deref(a).ParentPath(), static_cast<uint32_t>(attachmentFolders_.size()));
                attachmentIndex_[AsciiLower(NthField(a->Name(), ".", 1))].push_back(
                    {folder.first->second, a});
                YieldToScheduler();
            }
    }
    static const std::vector<IndexedAttachment> none;
    auto it = attachmentIndex_.find(AsciiLower(stem));
    return it == attachmentIndex_.end() ? none : it->second;
}

FolderItemArray ConvertThread::GetAttachmentsFor(const FolderItemPtr& f) {
    const std::vector<IndexedAttachment>& withStem = attachmentsWithStem(NthField(Deref(f).Name(), ".", 1));
    auto found = std::make_shared<std::vector<FolderItemPtr>>();
    if (withStem.empty()) return found;
    // Two mailboxes, or two copies of one, hold messages of the same number: a
    // message takes its own folder's files, and another folder's only when its
    // own has none.
    const auto own = attachmentFolders_.find(f->ParentPath());
    if (own != attachmentFolders_.end())
        for (const IndexedAttachment& a : withStem)
            if (a.folder == own->second) found->push_back(a.file);
    if (found->empty())
        for (const IndexedAttachment& a : withStem) found->push_back(a.file);
    return found;
}

String ConvertThread::REOLTrim(String s) {
    while (!s.empty() && s.back() == LF) {
        s.pop_back();
        YieldToScheduler();
    }
    return s;
}

std::optional<String> ConvertThread::MergeAttachments(const FolderItemPtr& f, std::string_view body,
                                                      const String& boundary) {
    const FolderItemArray attachments = GetAttachmentsFor(f);
    // Without a boundary there are no parts to fill; the body stays as it is.
    if (attachments->empty() || boundary.empty()) return std::nullopt;

    // Pieces stay views into the body until a file's bytes go in, so a large body
    // is copied once, into the result.
    std::vector<std::string_view> pieces = CutAtDelimiterLines(body, boundary);
    std::vector<String> filled(pieces.size());
    const int64_t lastPiece = static_cast<int64_t>(pieces.size()) - 1;
    for (const FolderItemPtr& a : *attachments) {
        const int32_t part = CInt32(Val(NthField(a->Name(), ".", 2)));
        String data;
        if (part >= 1 && part <= lastPiece && ReadWholeFile(*a, data)) {
            const size_t n = static_cast<size_t>(part);
            String& piece = filled[n];
            const bool crlf = FirstLineEndsInCRLF(pieces[n]);
            piece = crlf ? CRLFTrim(String(pieces[n])) : REOLTrim(String(pieces[n]));
            piece.reserve(piece.size() + data.size() + 6);
            piece += crlf ? "\r\n\r\n" : "\n\n";
            piece += data;
            piece += crlf ? "\r\n" : "\n";
            pieces[n] = piece;
        }
        YieldToScheduler();
    }
    return JoinViews(pieces, boundary);
}
