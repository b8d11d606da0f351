/*
 * Builds the bytes that, appended to a finished PDF, give it a new information dictionary.
 * pdfInfoUpdate finds the last trailer, reads the object count, the root and the old
 * cross-reference offset from it, and writes a new object, section and trailer that link back to
 * the old ones. withPdfInfo does the same for a PDF held in memory, passing the whole of it as the
 * tail.
 */
#include "platform/report/PdfInfo.h"
#include "platform/format/Text.h"

#include "platform/report/ReportPage.h"

#include <cstdio>
#include <string_view>

namespace lumeto::reporting {

namespace {

[[noreturn]] void broken() {
    throw ReportError("O PDF gerado não tem um trailer legível");
}

// The integer after `key` in `dict` (as "/Size 12" or "/Root 3 0 R").
long numberAfter(std::string_view dict, std::string_view key) {
    // Gives -1 when the key is missing or no digit follows. For "/Root 3 0 R" it gives 3 and
    // ignores the generation.
    const auto at = dict.find(key);
    if (at == std::string_view::npos)
        return -1;
    std::size_t i = at + key.size();
    while (i < dict.size() && text::isSpaceAscii(dict[i]))
        ++i;
    long v = 0;
    bool any = false;
    while (i < dict.size() && text::isDigitAscii(dict[i])) {
        v = v * 10 + (dict[i++] - '0');
        any = true;
    }
    return any ? v : -1;
}

// A PDF text string in UTF-16BE with its byte order mark, written in hex so
// that any character survives.
std::string pdfText(std::string_view utf8) {
    std::u32string cps;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits: C3 A9
        // has one more byte, leaves 3 and then 29 hex, and gives E9, an é.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            cp = c & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        cps.push_back(cp);
    }
    std::string out = "<FEFF";
    char buf[8];
    auto unit = [&](unsigned u) {
        std::snprintf(buf, sizeof buf, "%04X", u & 0xFFFF);
        out += buf;
    };
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            // Code points past FFFF need a surrogate pair: 1F600 becomes D83D DE00.
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out + ">";
}

} // namespace

std::string withPdfInfo(std::string pdf,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string update = pdfInfoUpdate(pdf, pdf.size(), entries);
    return pdf += update;
}

std::string pdfInfoUpdate(std::string_view tail, std::uint64_t size,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
    // Searched from the end, since a PDF updated before holds several trailers and the last one
    // counts.
    const auto sx = tail.rfind("startxref");
    const auto tr = tail.rfind("trailer");
    if (sx == std::string_view::npos || tr == std::string_view::npos || tr > sx)
        broken();
    const std::string_view trailer = tail.substr(tr, sx - tr);
    // /Size is one more than the highest object number, so it is also the first free number: with
    // 12, the new object is 12 and the new size 13.
    const long count = numberAfter(trailer, "/Size");
    const long root = numberAfter(trailer, "/Root");
    const long prev = numberAfter(tail.substr(sx), "startxref");
    if (count <= 0 || root < 0 || prev < 0)
        broken();

    std::string out;
    if (!tail.empty() && tail.back() != '\n')
        out += '\n';
    // Offsets count from the start of the whole file, not of the tail, and include the newline
    // just added.
    const std::uint64_t objOffset = size + out.size();
    out += std::to_string(count) + " 0 obj\n<<";
    // Keys are written as they are and must be valid PDF names; only values are encoded.
    for (const auto& [key, value] : entries)
        out += "\n/" + key + " " + pdfText(value);
    out += "\n>>\nendobj\n";
    const std::uint64_t xrefOffset = size + out.size();
    char entry[32];
    // A cross-reference entry must be exactly 20 bytes, hence the space before the newline.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(objOffset));
    out += "xref\n" + std::to_string(count) + " 1\n" + entry;
    out += "trailer\n<< /Size " + std::to_string(count + 1) + " /Root " + std::to_string(root) +
           " 0 R /Info " + std::to_string(count) + " 0 R /Prev " + std::to_string(prev) +
           " >>\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

} // namespace lumeto::reporting
