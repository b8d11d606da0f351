/*
 * Turns values into JSON text appended to the caller's buffer, each call returning the writer so
 * that calls chain; commas and braces are left to the caller, through raw.
 */
#include "tools/velmora-demo/JsonOut.h"

#include "platform/json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumeto::demo {

JsonOut& JsonOut::string(std::string_view utf8) {
    json::appendString(buf_, utf8, json::Style::Reply);
    return *this;
}

JsonOut& JsonOut::key(std::string_view name) {
    string(name);
    buf_ += ':';
    return *this;
}

JsonOut& JsonOut::integer(std::int64_t value) {
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, value);
    buf_.append(tmp, end);
    return *this;
}

JsonOut& JsonOut::cents(std::int64_t value) {
    if (value < 0)
        buf_ += '-';
    // Negating in unsigned arithmetic keeps the smallest 64-bit value from overflowing. For -1205,
    // abs is 1205: 12 goes out, then the point, 0 and 5, giving -12.05.
    const std::uint64_t abs = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, abs / 100);
    buf_.append(tmp, end);
    const unsigned frac = static_cast<unsigned>(abs % 100);
    buf_ += '.';
    buf_ += static_cast<char>('0' + frac / 10);
    buf_ += static_cast<char>('0' + frac % 10);
    return *this;
}

JsonOut& JsonOut::number(double value, int decimals) {
    // JSON has no form for NaN or infinity, so both go out as zero.
    if (!std::isfinite(value))
        value = 0;
    char tmp[64];
    const int n = std::snprintf(tmp, sizeof tmp, "%.*f", decimals, value);
    // "-0.00" reads as zero, but a service would not write the sign.
    std::string_view text(tmp, static_cast<std::size_t>(n));
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
        text.remove_prefix(1);
    buf_.append(text);
    return *this;
}

} // namespace lumeto::demo
