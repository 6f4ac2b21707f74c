#include "platform/core/RegEx.h"

#include <QRegularExpression>
#include <QString>

#include <unordered_map>

// Bytes travel through Latin-1: each byte becomes the character of the same code
// and comes back unchanged, so any byte string can be searched.
struct RegEx::Compiled {
    QRegularExpression re;
};

String RegExMatch::SubExpressionString(int n) const {
    if (n < 0 || n >= static_cast<int>(groups_.size())) return String();
    return groups_[static_cast<size_t>(n)];
}

RegEx::RegEx() = default;
RegEx::~RegEx() = default;

std::shared_ptr<RegExMatch> RegEx::Search(const String& target) {
    if (!compiled_ || compiledPattern_ != SearchPattern) {
        // Compiling (with PCRE2's JIT) costs far more than a match, and callers make
        // a new RegEx per message: keep compiled patterns per thread.
        thread_local std::unordered_map<String, std::shared_ptr<Compiled>> cache;
        auto& c = cache[SearchPattern];
        if (!c) {
            if (cache.size() > 64) {
                cache.clear();
                return Search(target);
            }
            c = std::make_shared<Compiled>();
            c->re.setPattern(
                QString::fromLatin1(SearchPattern.data(), static_cast<qsizetype>(SearchPattern.size())));
        }
        compiled_ = c;
        compiledPattern_ = SearchPattern;
    }
    const QRegularExpression& re = compiled_->re;
    if (!re.isValid()) return nullptr;
    QRegularExpressionMatch m =
        re.match(QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size())));
    if (!m.hasMatch()) return nullptr;
    std::vector<String> groups;
    const int count = re.captureCount() + 1;
    groups.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = m.captured(i).toLatin1();
        groups.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return std::make_shared<RegExMatch>(std::move(groups));
}
