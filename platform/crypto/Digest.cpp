/*
 * Computes MD5 digests and the Digest authentication response made from them, converts bytes to
 * Base64 and back, and compares secrets. digestResponse calls md5Hex three times, and md5Hex
 * relies on the md5 helper, whose body uses CNG on Windows and OpenSSL elsewhere. A failing helper
 * surfaces as a std::runtime_error, whereas base64Decode reports bad text by returning false. No
 * state is kept between calls.
 */
#include "platform/crypto/Digest.h"

#ifdef _WIN32
// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <bcrypt.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#endif

#include <stdexcept>

namespace lumeto::crypto {

namespace {

#ifdef _WIN32
// Windows' own MD5 (CNG), so that the DLL carries no crypto library.
bool md5(std::string_view bytes, unsigned char* md, unsigned int& len) {
    len = 16;
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
        return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The null object buffer leaves CNG to allocate the hash object. Later steps run only while ok
    // holds, and the cleanup below runs on success and failure alike, the hash before its
    // provider.
    bool ok = BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0));
    ok = ok && BCRYPT_SUCCESS(
                   BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                  ULONG(bytes.size()), 0));
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, md, 16, 0));
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(alg, 0);
    return ok;
}
#else
bool md5(std::string_view bytes, unsigned char* md, unsigned int& len) {
    return EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) == 1;
}
#endif

} // namespace

std::string md5Hex(std::string_view bytes) {
    unsigned char md[64];
    unsigned int len = 0;
    if (!md5(bytes, md, len))
        throw std::runtime_error("MD5 indisponível");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first, so the byte 0x4f becomes "4f" and a 16-byte digest gives 32 characters.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise extend its
        // sign over the other bits of v.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left, padded with zero bits: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

bool base64Decode(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only in the last group; an '=' in an earlier one fails in value(). "TQ=="
        // has pad 2 and yields one byte, "TWE=" has pad 1 and yields two.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int d = 0;
            // With pad 1 only the fourth character is checked here, so "TQ=A" is refused. On
            // false, out may already hold the bytes of earlier groups.
            if (k >= 4 - pad) {
                if (c != '=')
                    return false;
            } else if ((d = value(c)) < 0) {
                return false;
            }
            v = v << 6 | static_cast<unsigned>(d);
        }
        out += static_cast<char>(v >> 16 & 255);
        if (pad < 2)
            out += static_cast<char>(v >> 8 & 255);
        if (pad < 1)
            out += static_cast<char>(v & 255);
    }
    return true;
}

std::string digestResponse(const DigestInput& in) {
    // The inner hashes are joined as lower-case hexadecimal text, not as raw bytes, so the letter
    // case md5Hex produces is part of the result.
    const std::string ha1 = md5Hex(in.user + ":" + in.realm + ":" + in.password);
    const std::string ha2 = md5Hex(in.method + ":" + in.uri);
    return md5Hex(ha1 + ":" + in.nonce + ":" + in.nc + ":" + in.cnonce + ":" + in.qop + ":" + ha2);
}

bool secureEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
#ifdef _WIN32
    // Differences are gathered over the whole length instead of stopping at the first; volatile
    // keeps the compiler from cutting the loop short.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff = diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return diff == 0;
#else
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
#endif
}

} // namespace lumeto::crypto
