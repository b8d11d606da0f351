/*
 * Turns text into a key that compares without case or accents, in one pass over the UTF-8 bytes.
 * ASCII capitals are lowered, Latin-1 letters are looked up in a table, and other bytes are
 * copied.
 */
#include "platform/memtable/Collation.h"

namespace lumeto::memtable::detail {

namespace {

// Base letters of U+00C0..U+00FF; '\0' keeps the character itself.
constexpr const char* kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",
};

} // namespace

std::string collationKey(std::string_view text) {
    std::string key;
    // The key never outgrows the text: a two-byte letter gives at most two characters.
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            continue;
        }
        // Two-byte sequences C3 80..C3 BF are U+00C0..U+00FF.
        if (c == 0xC3 && i + 1 < text.size()) {
            const auto n = static_cast<unsigned char>(text[i + 1]);
            // "Ç" is C3 87, so entry 7 gives "c". An empty entry falls through, and both bytes are
            // copied in turn.
            if (n >= 0x80 && n <= 0xBF && *kLatin1[n - 0x80]) {
                key += kLatin1[n - 0x80];
                ++i;
                continue;
            }
        }
        key += static_cast<char>(c);
    }
    return key;
}

} // namespace lumeto::memtable::detail
