#include "platform/json/JsonCheck.h"

#include "platform/format/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

namespace lumeto::json {

namespace {

enum class Fault { None, Cut, Trailing, BadText, BadNumber, Syntax, TooDeep };

// Deeper than any reply of the service; the parsers refuse it as well.
constexpr std::size_t kMaxDepth = 1024;

class Checker {
public:
    explicit Checker(std::string_view t) : t_(t) {}

    Fault run() {
        space();
        if (i_ >= t_.size())
            return Fault::Cut;
        if (const Fault f = value(); f != Fault::None)
            return f;
        space();
        return i_ < t_.size() ? Fault::Trailing : Fault::None;
    }

private:
    bool atEnd() const { return i_ >= t_.size(); }
    char peek() const { return t_[i_]; }

    void space() {
        while (i_ < t_.size() &&
               (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }

    // Objects and arrays with an explicit stack, so no text can exhaust the
    // machine's one.
    Fault value() {
        std::vector<char> open;
        for (;;) {
            space();
            if (atEnd())
                return Fault::Cut;
            const char c = peek();
            if (c == '{' || c == '[') {
                if (open.size() >= kMaxDepth)
                    return Fault::TooDeep;
                open.push_back(c);
                ++i_;
                space();
                if (atEnd())
                    return Fault::Cut;
                if (peek() == (c == '{' ? '}' : ']')) {
                    ++i_;
                    open.pop_back();
                } else {
                    if (c == '{' && (key() != Fault::None))
                        return last_;
                    continue;
                }
            } else if (const Fault f = scalar(); f != Fault::None) {
                return f;
            }
            // After a value: a comma and the next one, or the container's end.
            for (;;) {
                if (open.empty())
                    return Fault::None;
                space();
                if (atEnd())
                    return Fault::Cut;
                const char close = open.back() == '{' ? '}' : ']';
                if (peek() == ',') {
                    ++i_;
                    if (open.back() == '{' && key() != Fault::None)
                        return last_;
                    break;
                }
                if (peek() != close)
                    return Fault::Syntax;
                ++i_;
                open.pop_back();
            }
        }
    }

    // A member's name and its colon.
    Fault key() {
        space();
        if (atEnd())
            return last_ = Fault::Cut;
        if (peek() != '"')
            return last_ = Fault::Syntax;
        if (const Fault f = string(); f != Fault::None)
            return last_ = f;
        space();
        if (atEnd())
            return last_ = Fault::Cut;
        if (peek() != ':')
            return last_ = Fault::Syntax;
        ++i_;
        return last_ = Fault::None;
    }

    Fault scalar() {
        const char c = peek();
        if (c == '"')
            return string();
        if (c == '-' || (c >= '0' && c <= '9'))
            return number();
        for (std::string_view word : {"true", "false", "null"}) {
            if (c != word[0])
                continue;
            const std::string_view rest = t_.substr(i_, word.size());
            if (rest == word) {
                i_ += word.size();
                return Fault::None;
            }
            return word.starts_with(rest) ? Fault::Cut : Fault::Syntax;
        }
        return Fault::Syntax;
    }

    static bool plainWord(const char* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        const auto zeroByte = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
        const std::uint64_t high = w & highs;
        const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
        return (high | control | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) == 0;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1: not hex, -2: cut.
    long unit() {
        if (i_ + 4 > t_.size()) {
            for (std::size_t k = i_; k < t_.size(); ++k)
                if (hex(t_[k]) < 0)
                    return -1;
            return -2;
        }
        long v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hex(t_[i_ + static_cast<std::size_t>(k)]);
            if (h < 0)
                return -1;
            v = v * 16 + h;
        }
        i_ += 4;
        return v;
    }

    Fault string() {
        ++i_; // the opening quote
        for (;;) {
            // The plain run, the common case: eight bytes at a time while none
            // of them is a quote, a backslash, a control or outside ASCII.
            while (i_ + 8 <= t_.size() && plainWord(t_.data() + i_))
                i_ += 8;
            while (i_ < t_.size()) {
                const auto b = static_cast<unsigned char>(t_[i_]);
                if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80)
                    break;
                ++i_;
            }
            if (atEnd())
                return Fault::Cut;
            const auto b = static_cast<unsigned char>(t_[i_]);
            if (b == '"') {
                ++i_;
                return Fault::None;
            }
            if (b < 0x20)
                return Fault::BadText; // a raw control character
            if (b >= 0x80) {
                if (const Fault f = utf8(); f != Fault::None)
                    return f;
                continue;
            }
            // An escape.
            ++i_;
            if (atEnd())
                return Fault::Cut;
            const char e = t_[i_++];
            if (std::strchr("\"\\/bfnrt", e) && e != '\0')
                continue;
            if (e != 'u')
                return Fault::BadText;
            const long u = unit();
            if (u == -2)
                return Fault::Cut;
            if (u < 0)
                return Fault::BadText;
            if (u >= 0xDC00 && u <= 0xDFFF)
                return Fault::BadText; // a second half without a first
            if (u >= 0xD800 && u <= 0xDBFF) {
                // A first half must be followed by its second.
                if (i_ >= t_.size() || (i_ + 1 == t_.size() && t_[i_] == '\\'))
                    return Fault::Cut;
                if (i_ + 1 == t_.size())
                    return Fault::BadText;
                if (t_[i_] != '\\' || t_[i_ + 1] != 'u')
                    return Fault::BadText;
                i_ += 2;
                const long low = unit();
                if (low == -2)
                    return Fault::Cut;
                if (low < 0xDC00 || low > 0xDFFF)
                    return Fault::BadText;
            }
        }
    }

    // One UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, at most U+10FFFF).
    Fault utf8() {
        const std::size_t at = i_;
        const char32_t cp = text::decodeUtf8(t_, i_);
        if (cp <= 0x10FFFF)
            return Fault::None;
        i_ = at;
        return cp == text::kCutUtf8 ? Fault::Cut : Fault::BadText;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Whether the number's size needs a look: more than 300 digits before
    // the point, or an exponent of three digits or more.
    static bool mayOverflow(std::string_view n) {
        const std::size_t e = n.find_first_of("eE");
        const std::size_t point = n.find('.');
        const std::size_t intEnd = std::min(e, point);
        const std::size_t intDigits = std::min(intEnd, n.size()) - (n[0] == '-' ? 1 : 0);
        if (intDigits > 300)
            return true;
        if (e == std::string_view::npos)
            return false;
        std::size_t k = e + 1;
        if (k < n.size() && (n[k] == '+' || n[k] == '-'))
            ++k;
        while (k < n.size() && n[k] == '0')
            ++k;
        return n.size() - k >= 3;
    }

    // A number out of range because it is too close to zero: a negative
    // exponent, or no exponent and no integer part.
    static bool underflows(std::string_view n) {
        const std::size_t e = n.find_first_of("eE");
        if (e != std::string_view::npos)
            return e + 1 < n.size() && n[e + 1] == '-';
        return n.starts_with("0.") || n.starts_with("-0.");
    }

    Fault number() {
        const std::size_t start = i_;
        if (peek() == '-')
            ++i_;
        if (atEnd())
            return Fault::Cut;
        if (peek() == '0') {
            ++i_;
        } else if (digit(peek())) {
            while (i_ < t_.size() && digit(t_[i_]))
                ++i_;
        } else {
            return Fault::Syntax;
        }
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (atEnd())
                return Fault::Cut;
            if (!digit(peek()))
                return Fault::Syntax;
            while (i_ < t_.size() && digit(t_[i_]))
                ++i_;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-'))
                ++i_;
            if (atEnd())
                return Fault::Cut;
            if (!digit(peek()))
                return Fault::Syntax;
            while (i_ < t_.size() && digit(t_[i_]))
                ++i_;
        }
        // Only a number of many digits or a large exponent can be out of a
        // double's range; the rest need no conversion to tell.
        const std::string_view n = t_.substr(start, i_ - start);
        if (mayOverflow(n)) {
            double d = 0;
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), d);
            (void)end;
            // Too small rounds to zero, as every reader takes it; too large has no value.
            if (ec == std::errc::result_out_of_range && !underflows(n))
                return Fault::BadNumber;
        }
        return Fault::None;
    }

    std::string_view t_;
    std::size_t i_ = 0;
    Fault last_ = Fault::None;
};

} // namespace

std::optional<std::string> wholeFault(std::string_view text) {
    switch (Checker(text).run()) {
    case Fault::None:
        return std::nullopt;
    case Fault::Cut:
        return "veio incompleta, cortada antes do fim";
    case Fault::Trailing:
        return "traz outros dados depois do fim do documento";
    case Fault::BadText:
        return "traz um texto inválido (caractere de controle, escape ou sequência UTF-8 "
               "que não formam texto)";
    case Fault::BadNumber:
        return "traz um número fora do alcance";
    case Fault::TooDeep:
        return "tem aninhamento profundo demais";
    case Fault::Syntax:
        break;
    }
    return std::string(); // no JSON at all: nothing more to say
}

} // namespace lumeto::json
