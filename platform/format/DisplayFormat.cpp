/*
 * Parses a display pattern once into sections of literal text and digit places, then writes
 * numbers through them. format picks a section by the sign, takes the value's 15 decimal digits,
 * rounds them to that section's decimals and only then tests for zero, so a value that rounds away
 * can still change section. The digits travel as a string with pointPos, the count of digits
 * before the point, which is zero or negative for small fractions. showsNegative repeats the
 * section choice and the rounding of format, so the two must change together.
 */
#include "platform/format/DisplayFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumeto {

namespace {

// |value| as 15 significant decimal digits and the count of digits before the point.
void decimalDigits(double value, std::string& digits, int& pointPos) {
    char buf[32];
    // Precision 14 means one digit before the point and 14 after it. 0.00123 prints as
    // "1.23000000000000e-03", which gives the digits 123 followed by zeros and pointPos -2.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                 std::chars_format::scientific, 14);
    *r.ptr = '\0';
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    pointPos = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
}

// Rounds the digits half away from zero to `decimals` places after the point.
void roundDigits(std::string& digits, int& pointPos, int decimals) {
    const int keep = pointPos + decimals;
    if (keep >= static_cast<int>(digits.size()))
        return;
    // The value is below a tenth of the last place kept, so it cannot round up.
    if (keep < 0) {
        digits = "0";
        pointPos = 1;
        return;
    }
    // With keep at 0 no digit stays, yet the first dropped one may carry: 0.005 at two places has
    // pointPos -2, loses its 5 and becomes "1" with pointPos -1, that is 0.01.
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            // The carry ran past the front, so the number gains a place: 9.995 at two places keeps
            // 999, turns it to 000 and ends as 1000 with pointPos 2.
            digits.insert(digits.begin(), '1');
            ++pointPos;
        }
    }
    if (digits.empty()) {
        digits = "0";
        pointPos = 1;
    }
}

bool allZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

} // namespace

DisplayFormat::DisplayFormat(std::string_view pattern) : pattern_(pattern) {
    if (pattern.empty())
        return;
    sections_.emplace_back();
    bool afterPoint = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        Section& sec = sections_.back();
        const char c = pattern[i];
        auto literal = [&sec](std::string_view text) {
            if (!sec.pieces.empty() && sec.pieces.back().kind == Piece::Literal)
                sec.pieces.back().text += text;
            else
                sec.pieces.push_back({Piece::Literal, std::string(text)});
        };
        switch (c) {
        case ';':
            // A third ';' is dropped, and what follows it goes on in the third section.
            if (sections_.size() < 3) {
                sections_.emplace_back();
                afterPoint = false;
            }
            break;
        case '0':
        case '#':
            sec.hasDigits = true;
            if (afterPoint) {
                sec.pieces.push_back({Piece::DecDigit, {}});
                ++sec.maxDecimals;
                if (c == '0')
                    sec.minDecimals = sec.maxDecimals;
            } else {
                sec.pieces.push_back({Piece::IntDigit, {}});
                ++sec.intDigits;
                // Negative marks a position still to be converted: in "#00" the first '0' is place
                // 2, stored as -2, and the last loop makes it 3 - 2 + 1 = 2 digits.
                if (c == '0' && sec.minInt == 0)
                    sec.minInt = -sec.intDigits; // fixed below, once the count is known
            }
            break;
        case '.':
            if (!afterPoint) {
                afterPoint = true;
                sec.pieces.push_back({Piece::DecimalPoint, {}});
            }
            break;
        case ',':
            if (!afterPoint)
                sec.grouping = true;
            break;
        case '"':
        case '\'': {
            // An unclosed quote takes the rest of the pattern as text. i is left on the closing
            // quote, which the loop's own step then passes.
            const std::size_t end = pattern.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            literal(pattern.substr(i + 1, stop - i - 1));
            i = stop;
            break;
        }
        default:
            literal(pattern.substr(i, 1));
            break;
        }
    }
    // The first '0' before the point fixes how many integer digits are always written.
    for (Section& sec : sections_)
        if (sec.minInt < 0)
            sec.minInt = sec.intDigits + sec.minInt + 1;
}

std::string DisplayFormat::render(const Section& sec, const std::string& digits, int pointPos,
                                  bool negative, const FormatSettings& fs) const {
    std::string intPart, frac;
    // Places beyond the 15 digits become zeros: 1e20 has pointPos 21, so six are added.
    for (int i = 0; i < pointPos; ++i)
        intPart += i < static_cast<int>(digits.size()) ? digits[i] : '0';
    const std::size_t nz = intPart.find_first_not_of('0');
    intPart.erase(0, nz == std::string::npos ? intPart.size() : nz);
    if (static_cast<int>(intPart.size()) < sec.minInt)
        intPart.insert(0, sec.minInt - intPart.size(), '0');
    for (int i = 0; i < sec.maxDecimals; ++i) {
        // The index is negative for zeros between the point and the first digit, as in 0.05 with
        // pointPos -1.
        const int at = pointPos + i;
        frac += at >= 0 && at < static_cast<int>(digits.size()) ? digits[at] : '0';
    }
    while (static_cast<int>(frac.size()) > sec.minDecimals && frac.back() == '0')
        frac.pop_back();

    std::string out;
    if (negative)
        out += '-';
    const int len = static_cast<int>(intPart.size());
    auto emitDigit = [&](int i) {
        out += intPart[i];
        // Groups are counted from the right end of the number, so the place of the ',' in the
        // pattern has no effect.
        const int remaining = len - i - 1;
        if (sec.grouping && remaining > 0 && remaining % 3 == 0 && fs.thousandSeparator)
            out += fs.thousandSeparator;
    };
    auto emitAllInt = [&] {
        for (int i = 0; i < len; ++i)
            emitDigit(i);
    };
    int intSeen = 0, decSeen = 0;
    bool intPending = sec.intDigits == 0; // no placeholder: digits go before the point
    for (const Piece& p : sec.pieces) {
        switch (p.kind) {
        case Piece::Literal:
            out += p.text;
            break;
        case Piece::IntDigit: {
            // Placeholders take digits right-aligned; the first takes any surplus.
            const int k = intSeen++;
            // 12345 under "#,##0" gives offset -1: the first place writes 1 and 2, and the others
            // move on by one digit. 45 gives offset 2, so the first two places write nothing.
            const int offset = sec.intDigits - len;
            if (k == 0 && offset < 0) {
                for (int i = 0; i <= -offset; ++i)
                    emitDigit(i);
            } else if (k - offset >= 0) {
                emitDigit(k - offset);
            }
            break;
        }
        case Piece::DecimalPoint:
            // A pattern such as ".00" has no place for the integer digits, so they go here: 12.3
            // gives "12,30" with a comma as separator.
            if (intPending) {
                emitAllInt();
                intPending = false;
            }
            if (!frac.empty())
                out += fs.decimalSeparator;
            break;
        case Piece::DecDigit:
            if (decSeen < static_cast<int>(frac.size()))
                out += frac[decSeen];
            ++decSeen;
            break;
        }
    }
    if (intPending && sec.hasDigits)
        emitAllInt();
    return out;
}

std::string DisplayFormat::format(double value, const FormatSettings& fs) const {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (sections_.empty())
        return fs.formatNumber(value);
    // An empty section counts as absent, so under "0.00;;" a negative value uses the first section
    // with a minus.
    auto usable = [this](std::size_t i) {
        return i < sections_.size() && !sections_[i].pieces.empty();
    };
    const bool negative = value < 0;
    std::size_t which = negative && usable(1) ? 1 : 0;
    std::string digits;
    int pointPos = 0;
    decimalDigits(value, digits, pointPos);
    roundDigits(digits, pointPos, sections_[which].maxDecimals);
    if (allZero(digits)) {
        // What rounds to zero is zero: no sign, and the zero section if there is one.
        if (usable(2))
            which = 2;
        else
            which = 0;
        // The zero section's own minimums decide how many zeros appear; a lone "#" writes nothing.
        return render(sections_[which], "0", 1, false, fs);
    }
    // A second section gets no minus and must carry its own mark, as in "0.00;(0.00)".
    return render(sections_[which], digits, pointPos, negative && which == 0, fs);
}

bool DisplayFormat::showsNegative(double value) const {
    // Written as a negation so that NaN also returns false.
    if (!(value < 0))
        return false;
    if (std::isinf(value) || sections_.empty())
        return true;
    const bool second = sections_.size() > 1 && !sections_[1].pieces.empty();
    std::string digits;
    int pointPos = 0;
    decimalDigits(value, digits, pointPos);
    roundDigits(digits, pointPos, sections_[second ? 1 : 0].maxDecimals);
    return !allZero(digits);
}

std::string formatFloat(std::string_view pattern, double value, const FormatSettings& fs) {
    // The pattern is parsed again at each call; for many values, keep one DisplayFormat.
    return DisplayFormat(pattern).format(value, fs);
}

} // namespace lumeto
