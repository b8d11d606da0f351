/*
 * Matches text against a like pattern. The constructor sorts the pattern into a shape once, so
 * that matches can use a plain string comparison where the pattern allows it. Patterns with a _ or
 * an inner % keep the General shape and go through the backtracking matcher.
 */
#include "platform/memtable/LikePattern.h"

#include "platform/format/Utf8.h"

namespace lumeto::memtable::detail {

namespace {

using text::characterLength;

// Iterative matcher with one backtrack point, the last '%' seen.
bool matchGeneral(std::string_view p, std::string_view t) {
    std::size_t pi = 0, ti = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '%') {
            starP = ++pi;
            starT = ti;
        } else if (pi < p.size() && p[pi] == '_') {
            ++pi;
            ti += characterLength(t, ti);
        } else if (pi < p.size() && p[pi] == t[ti]) {
            ++pi;
            ++ti;
        } else if (starP != std::string_view::npos) {
            // Mismatch after a %: let that % take one more whole character and retry, so _ is not
            // tried from the middle of a UTF-8 sequence.
            pi = starP;
            starT += characterLength(t, starT);
            ti = starT;
        } else {
            return false;
        }
    }
    // The text is used up; what is left of the pattern must be % signs, which can stand for
    // nothing.
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

} // namespace

LikePattern::LikePattern(std::string_view pattern) : pattern_(pattern) {
    if (pattern.find('_') != std::string_view::npos)
        return;
    std::size_t lead = 0, trail = 0;
    while (lead < pattern.size() && pattern[lead] == '%')
        ++lead;
    // An empty pattern also lands here, with lead 0, and matches only empty text.
    if (lead == pattern.size()) {
        shape_ = lead ? Shape::Any : Shape::Exact;
        return;
    }
    while (pattern[pattern.size() - 1 - trail] == '%')
        ++trail;
    core_ = pattern.substr(lead, pattern.size() - lead - trail);
    // %ab% has the core ab and becomes Contains; a%b keeps its inner % and stays General.
    if (core_.find('%') != std::string::npos)
        return;
    shape_ = !lead && !trail ? Shape::Exact
             : !lead         ? Shape::Prefix
             : !trail        ? Shape::Suffix
                             : Shape::Contains;
}

bool LikePattern::matches(std::string_view text) const {
    switch (shape_) {
    case Shape::Exact:
        return text == core_;
    case Shape::Prefix:
        return text.starts_with(core_);
    case Shape::Suffix:
        return text.ends_with(core_);
    case Shape::Contains:
        return text.find(core_) != std::string_view::npos;
    case Shape::Any:
        return true;
    case Shape::General:
        break;
    }
    return matchGeneral(pattern_, text);
}

} // namespace lumeto::memtable::detail
