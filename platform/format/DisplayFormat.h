#pragma once

#include "platform/format/FormatSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumeto {

// A number display pattern such as "#,###,##0.00" or "###,###.00 ": '0' is a
// digit always written, '#' a digit written only when significant, '.' the
// place of the decimal separator, ',' anywhere in the integer part turns on
// grouping by thousands; up to three sections "positive;negative;zero";
// text in quotes and any other character are written as they stand. The
// separators come from the FormatSettings. Values round half away from zero
// on their 15-digit decimal form, so 1.005 under "0.00" gives 1,01.
class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(std::string_view pattern);

    const std::string& pattern() const { return pattern_; }
    bool empty() const { return pattern_.empty(); }
    std::string format(double value, const FormatSettings& fs) const;
    // Whether format writes the value as a negative number: below zero and
    // not rounding to zero (-0.001 under "0.00" is written 0,00).
    bool showsNegative(double value) const;

private:
    struct Piece {
        enum Kind { Literal, IntDigit, DecimalPoint, DecDigit } kind;
        std::string text; // Literal only
    };
    struct Section {
        std::vector<Piece> pieces;
        int intDigits = 0;   // placeholders before the point
        int minInt = 0;      // from the first '0' before the point
        int minDecimals = 0; // '0' after the point
        int maxDecimals = 0; // '0' and '#' after the point
        bool grouping = false;
        bool hasDigits = false;
    };
    std::string render(const Section& sec, const std::string& digits, int pointPos, bool negative,
                       const FormatSettings& fs) const;

    std::string pattern_;
    std::vector<Section> sections_;
};

// One-off form of DisplayFormat(pattern).format(value, fs).
std::string formatFloat(std::string_view pattern, double value,
                        const FormatSettings& fs = FormatSettings::current());

} // namespace lumeto
