/*
 * Turns the bytes of an HTTP text into valid UTF-8. charsetOf takes the charset name from a
 * Content-Type value, and decodeToUtf8 picks the route by that name: UTF-8 is checked and
 * repaired, Latin-1 and ASCII names are read as Windows-1252, and other names go to Converter,
 * which has one form over Windows code pages and one over iconv. An unknown charset is no error:
 * the bytes are then read as UTF-8. The overload taking an rvalue hands the same string back when
 * nothing in it needs changing.
 */
#include "platform/http/Charset.h"
#include "platform/format/Text.h"
#include "platform/format/Utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cerrno>

namespace lumeto::http {

namespace {

using text::fromWindows1252;
using text::isUtf8;

std::string lower(std::string_view s) {
    return text::lowerAscii(s);
}

// Keeps valid UTF-8 and replaces every byte that does not start a valid sequence.
std::string sanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t at = i;
        // A bad sequence advances i by one byte, so each of its bytes is judged afresh: E2 82 41
        // gives U+FFFD twice and then "A".
        if (text::decodeUtf8(s, i) > 0x10FFFF)
            out += "\xEF\xBF\xBD";
        else
            out.append(s.substr(at, i - at));
    }
    return out;
}

#ifdef _WIN32
// Windows converts through code pages: the charsets it names by number.
class Converter {
public:
    // The name must already be in lower case, since codePage compares it exactly. Page 0 marks an
    // unknown name; it must not reach convert, because Windows takes 0 as the system's ANSI code
    // page.
    explicit Converter(const std::string& from) : page_(codePage(from)) {}
    bool ok() const { return page_ != 0; }

    std::string convert(std::string_view bytes) {
        if (bytes.empty())
            return {};
        std::wstring wide;
        if (page_ == kUtf16Le || page_ == kUtf16Be) {
            // Not a code page of MultiByteToWideChar; a cut last byte is dropped.
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const auto a = static_cast<unsigned char>(bytes[i]);
                const auto b = static_cast<unsigned char>(bytes[i + 1]);
                // Joins two bytes into one unit: 41 00 in little endian and 00 41 in big endian
                // both give 0x0041, "A".
                wide += wchar_t(page_ == kUtf16Le ? a | b << 8 : b | a << 8);
            }
        } else {
            const int n =
                MultiByteToWideChar(page_, 0, bytes.data(), int(bytes.size()), nullptr, 0);
            // The call can fail as a whole, for instance when the code page is not installed; the
            // bytes are then read as UTF-8 instead of being lost.
            if (n <= 0)
                return sanitizeUtf8(bytes);
            wide.resize(std::size_t(n));
            MultiByteToWideChar(page_, 0, bytes.data(), int(bytes.size()), wide.data(), n);
        }
        const int n = int(wide.size());
        const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
        std::string out(std::size_t(m > 0 ? m : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
        return out;
    }

private:
    static constexpr UINT kUtf16Le = 1200;
    static constexpr UINT kUtf16Be = 1201;

    static UINT codePage(const std::string& name) {
        static constexpr struct {
            const char* name;
            UINT page;
        } pages[] = {{"iso-8859-2", 28592},  {"iso-8859-3", 28593},  {"iso-8859-4", 28594},
                     {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},
                     {"iso-8859-8", 28598},  {"iso-8859-9", 28599},  {"iso-8859-13", 28603},
                     {"iso-8859-15", 28605}, {"windows-1250", 1250}, {"windows-1251", 1251},
                     {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
                     {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
                     {"koi8-r", 20866},      {"koi8-u", 21866},      {"ibm850", 850},
                     {"cp850", 850},         {"shift_jis", 932},     {"gbk", 936},
                     {"gb2312", 936},        {"big5", 950},          {"euc-kr", 949},
                     {"euc-jp", 20932},      {"utf-7", 65000},       {"utf-16le", kUtf16Le},
                     {"utf-16", kUtf16Le},   {"utf-16be", kUtf16Be}};
        // Plain "utf-16" maps to little endian, and no byte-order mark is looked at here.
        for (const auto& p : pages)
            if (name == p.name)
                return p.page;
        return 0;
    }

    UINT page_;
};
#else
// RAII for an iconv descriptor.
class Converter {
public:
    explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open fails
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string convert(std::string_view bytes) {
        std::string out;
        char buf[4096];
        // iconv takes a non-const pointer by its signature but does not write to the input.
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* o = buf;
            std::size_t oLeft = sizeof buf;
            const std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            // Appended before the result is checked: on an error iconv has still written what it
            // converted up to that point.
            out.append(buf, static_cast<std::size_t>(o - buf));
            // E2BIG just means that buf is full; the next round goes on from where `in` now
            // stands.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // An invalid or cut sequence: mark it and go on after one byte.
                out += "\xEF\xBF\xBD";
                // Skipping a byte guarantees progress, so the loop ends. In UTF-16BE, 00 41 00
                // gives "A", then one U+FFFD for the lone last byte.
                ++in;
                --inLeft;
                // Returns the descriptor to its initial shift state, so that the bad bytes do not
                // affect how the following ones are read.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

#endif

} // namespace

// Looks at each parameter after a ';' and returns the first charset, in lower case and without
// quotes: text/html; Charset="ISO-8859-2" gives iso-8859-2. Without one the result is empty, which
// decodeToUtf8 takes as UTF-8.
std::string charsetOf(std::string_view contentType) {
    const std::string ct = lower(contentType);
    std::size_t pos = 0;
    while ((pos = ct.find(';', pos)) != std::string::npos) {
        ++pos;
        std::size_t start = ct.find_first_not_of(" \t", pos);
        if (start == std::string::npos)
            break;
        // The name has to start right after the blanks, so a parameter that merely ends in
        // "charset=" does not match. pos is already past this ';', so the search moves on to the
        // next one.
        if (ct.compare(start, 8, "charset=") != 0)
            continue;
        start += 8;
        std::size_t end = ct.find(';', start);
        std::string value = ct.substr(start, end == std::string::npos ? end : end - start);
        // For a value of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, which
        // erases it all.
        value.erase(value.find_last_not_of(" \t") + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string decodeToUtf8(std::string_view bytes, std::string_view charset) {
    const std::string cs = lower(charset);
    if (cs.empty() || cs == "utf-8" || cs == "utf8") {
        // The mark is an encoding signature, not text; left in, it would become an invisible first
        // character.
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        return sanitizeUtf8(bytes);
    }
    // Windows-1252 agrees with Latin-1 and ASCII on their printable characters and adds signs such
    // as the euro at 0x80, so one table serves all these names.
    if (cs == "iso-8859-1" || cs == "iso8859-1" || cs == "latin1" || cs == "l1" ||
        cs == "windows-1252" || cs == "cp1252" || cs == "us-ascii" || cs == "ascii")
        return fromWindows1252(bytes);
    Converter conv(cs);
    if (!conv.ok())
        return sanitizeUtf8(bytes); // an unknown charset: read it as UTF-8
    return sanitizeUtf8(conv.convert(bytes));
}

std::string decodeToUtf8(std::string&& bytes, std::string_view charset) {
    const std::string cs = lower(charset);
    // These two name lists repeat those of the other overload and have to change together with
    // them, or the same charset could be read in two ways.
    const bool utf8 = cs.empty() || cs == "utf-8" || cs == "utf8";
    // For these charsets the shortcut asks for pure ASCII, not just valid UTF-8: the bytes C3 A9
    // are valid UTF-8 for "é" but mean "Ã©" in Latin-1, and must be converted.
    const bool singleByte = cs == "iso-8859-1" || cs == "iso8859-1" || cs == "latin1" ||
                            cs == "l1" || cs == "windows-1252" || cs == "cp1252" ||
                            cs == "us-ascii" || cs == "ascii";
    // A large reply is usually good as it came: check it instead of copying it.
    if ((utf8 || singleByte) && std::string_view(bytes).substr(0, 3) != "\xEF\xBB\xBF" &&
        isUtf8(bytes, singleByte))
        return std::move(bytes);
    // Nothing has been moved from `bytes` at this point, so the view still covers the whole text.
    return decodeToUtf8(std::string_view(bytes), charset);
}

} // namespace lumeto::http
