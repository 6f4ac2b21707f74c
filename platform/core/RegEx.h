#pragma once
// Regular-expression search on byte strings (PCRE2 through QRegularExpression;
// each byte is one character).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Text.h"

class RegExMatch {
public:
    explicit RegExMatch(std::vector<String> groups) : groups_(std::move(groups)) {}
    // Sub-expression n: 0 is the whole matched text; "" for one that did not take part.
    String SubExpressionString(int n) const;
    int SubExpressionCount() const { return static_cast<int>(groups_.size()); }

private:
    std::vector<String> groups_;
};

class RegEx {
public:
    RegEx();
    ~RegEx();
    String SearchPattern;
    // The first match of SearchPattern in target, nullptr when there is none or the
    // pattern is not valid.
    std::shared_ptr<RegExMatch> Search(const String& target);

private:
    struct Compiled;
    std::shared_ptr<Compiled> compiled_;  // cached for the current pattern
    String compiledPattern_;
};
