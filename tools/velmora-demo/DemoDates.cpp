/*
 * Turns route text into day numbers and day numbers into the text of the replies, keeping no state
 * between calls. The parser eats its view from the front, number by number and dash by dash. Only
 * when nothing is left over does it check the calendar and convert.
 */
#include "tools/velmora-demo/DemoDates.h"

#include <charconv>
#include <cstdio>

namespace lumeto::demo {

namespace {

// On failure text is left as it was. Callers ask for at most 4 digits, so from_chars cannot
// overflow an int and its result needs no check.
bool readNumber(std::string_view& text, std::size_t maxDigits, int& value) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == 0 || n > maxDigits)
        return false;
    std::from_chars(text.data(), text.data() + n, value);
    text.remove_prefix(n);
    return true;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

} // namespace

std::optional<DateDays> parseRouteDate(std::string_view text) {
    int y = 0, m = 0, d = 0;
    if (!readNumber(text, 4, y) || text.empty() || text.front() != '-')
        return std::nullopt;
    text.remove_prefix(1);
    if (!readNumber(text, 2, m) || text.empty() || text.front() != '-')
        return std::nullopt;
    text.remove_prefix(1);
    if (!readNumber(text, 2, d) || !text.empty())
        return std::nullopt;
    // The month range must be tested before daysInMonth, which uses m - 1 as an array index.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return std::nullopt;
    return daysFromCivil(y, m, d);
}

std::string wireDate(DateDays days) {
    const DateParts p = civilFromDays(days);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

std::string wireTime(int hour, int minute, int second) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    return buf;
}

std::string wireDateTime(DateDays days, int secondOfDay) {
    // Second 50553 gives hour 14, minute 842 % 60 = 2 and second 33.
    return wireDate(days) + ' ' +
           wireTime(secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
}

DateDays firstOfMonth(DateDays days) {
    const DateParts p = civilFromDays(days);
    return days - (p.day - 1);
}

} // namespace lumeto::demo
