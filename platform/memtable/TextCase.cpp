/*
 * Capitalizes UTF-8 text byte by byte in one pass, needing no locale.
 */
#include "platform/memtable/TextCase.h"

namespace lumeto::memtable {

std::string upperCase(std::string_view text) {
    std::string out;
    // Each replacement has as many bytes as the letter it replaces, so this size is exact.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
            continue;
        }
        // C3 A0..C3 BE are U+00E0..U+00FE; their capitals are 0x20 lower (but ÷).
        if (c == 0xC3 && i + 1 < text.size()) {
            const auto n = static_cast<unsigned char>(text[i + 1]);
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7) {
                out += static_cast<char>(c);
                // For example ç, C3 A7, becomes Ç, C3 87; ß is C3 9F, below the range, and stays
                // as it is.
                out += static_cast<char>(n - 0x20);
                ++i;
                continue;
            }
            if (n == 0xBF) { // ÿ: Ÿ is U+0178
                out += "\xC5\xB8";
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

} // namespace lumeto::memtable
