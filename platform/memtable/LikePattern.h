#pragma once

#include <string>
#include <string_view>

namespace lumeto::memtable::detail {

// A like pattern: % stands for any run of characters, _ for one character
// (a UTF-8 sequence). Case-sensitive. Prefix, suffix, contains and exact
// patterns take a direct path.
class LikePattern {
public:
    explicit LikePattern(std::string_view pattern);
    bool matches(std::string_view text) const;

private:
    enum class Shape { Exact, Prefix, Suffix, Contains, Any, General };
    Shape shape_ = Shape::General;
    std::string pattern_;
    std::string core_; // the literal part for the direct shapes
};

} // namespace lumeto::memtable::detail
