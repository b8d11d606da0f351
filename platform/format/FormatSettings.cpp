/*
 * Converts dates, times and numbers between stored values and regional text, and holds the
 * process-wide settings and the clock. Formatting splits a count of days or milliseconds into
 * DateParts and runs them through a pattern; parsing cuts the text into plain numbers at the
 * separator, checks them and computes the count. The current settings and the fixed clock are
 * function-local statics behind one mutex. That mutex is not recursive, so code that runs while it
 * is held must not ask for the settings or the clock again.
 */
#include "platform/format/FormatSettings.h"
#include "platform/format/Text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace lumeto {

namespace {

// 64 bits wide so that multiplying a 32-bit day count by it is done in 64 bits; in 32 bits the
// product would overflow from day 25 on.
constexpr std::int64_t kMsPerDay = 86400000;

using ::lumeto::text::trim;

std::string normalizeName(std::string_view name) {
    // "de-DE.UTF-8" becomes "de_DE". Letter case is kept, and fromLocaleName compares exactly, so
    // "de_de" counts as unknown.
    std::string n(name.substr(0, name.find_first_of(".@")));
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

// Writes a pattern of d/m/y or h/n/s tokens with the given values.
std::string applyPattern(std::string_view pattern, const DateParts& p, char dateSep, char timeSep) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < pattern.size();) {
        // A token is a run of one letter in either case. 'm' is the month everywhere and 'n' the
        // minute, so one routine serves dates and times without looking at the context.
        const char c = text::lowerAscii(pattern[i]);
        std::size_t run = 1;
        while (i + run < pattern.size() && text::lowerAscii(pattern[i + run]) == c)
            ++run;
        // -1 marks a run that is no token; 0 has to stay a real value, as for the hour at
        // midnight.
        int value = -1;
        switch (c) {
        case 'd':
            value = p.day;
            break;
        case 'm':
            value = p.month;
            break;
        case 'y':
            value = p.year;
            break;
        case 'h':
            value = p.hour;
            break;
        case 'n':
            value = p.minute;
            break;
        case 's':
            value = p.second;
            break;
        default:
            break;
        }
        if (value >= 0) {
            // One or two y's give the year of the century and a longer run four digits: 2024 is
            // written "24" or "2024". For the other tokens a single letter writes 5 as "5" and a
            // longer run as "05".
            if (c == 'y' && run <= 2)
                std::snprintf(buf, sizeof buf, "%02d", value % 100);
            else if (c == 'y')
                std::snprintf(buf, sizeof buf, "%04d", value);
            else
                std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", value);
            out += buf;
        } else {
            for (std::size_t k = 0; k < run; ++k)
                out += c == '/' ? dateSep : c == ':' ? timeSep : pattern[i + k];
        }
        i += run;
    }
    return out;
}

// Splits text into the numbers between separators; false on anything else.
bool splitNumbers(std::string_view text, char sep, std::vector<int>& parts) {
    parts.clear();
    text = trim(text);
    if (text.empty())
        return false;
    std::size_t start = 0;
    // The bound includes text.size() so that a separator at the end yields an empty last piece:
    // "10:30:" is refused and does not pass as two numbers.
    while (start <= text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view piece = text.substr(start, end - start);
        // Digits only: a sign is no part of a date or a time.
        if (piece.empty() || piece.size() > 4 ||
            !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // At most four digits get this far, so the value lies between 0 and 9999.
        int v = 0;
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (ec != std::errc() || ptr != piece.data() + piece.size())
            return false;
        parts.push_back(v);
        start = end + 1;
        if (end == text.size())
            break;
    }
    return true;
}

bool validDate(int y, int m, int d) {
    using namespace std::chrono;
    // Catches a day its month does not have, such as 29 February 2023, which daysFromCivil would
    // count on into 1 March.
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}
        .ok();
}

std::mutex& settingsMutex() {
    // Made on first use, as are the two slots below, so that callers running during static
    // initialisation find them ready.
    static std::mutex m;
    return m;
}

std::optional<FormatSettings>& settingsSlot() {
    static std::optional<FormatSettings> s;
    return s;
}

std::optional<DateParts>& fixedClock() {
    static std::optional<DateParts> c;
    return c;
}

} // namespace

// Dates before 1970 give negative counts: 1969-12-31 is -1. The date is not checked here;
// parseDate calls validDate first.
DateDays daysFromCivil(int y, int m, int d) {
    using namespace std::chrono;
    const sys_days sd =
        year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    return static_cast<DateDays>(sd.time_since_epoch().count());
}

DateParts civilFromDays(DateDays days) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    DateParts p;
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    return p;
}

DateTimeMs toDateTimeMs(const DateParts& p) {
    return static_cast<DateTimeMs>(daysFromCivil(p.year, p.month, p.day)) * kMsPerDay +
           ((p.hour * 60 + p.minute) * 60 + p.second) * 1000LL + p.millisecond;
}

DateParts fromDateTimeMs(DateTimeMs ms) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    // Integer division truncates toward zero, so a moment before 1970 leaves a negative rest. -1
    // ms gives day 0 and rest -1, which this moves to day -1 at 23:59:59.999.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    DateParts p = civilFromDays(static_cast<DateDays>(days));
    p.hour = static_cast<int>(rest / 3600000);
    p.minute = static_cast<int>(rest / 60000 % 60);
    p.second = static_cast<int>(rest / 1000 % 60);
    p.millisecond = static_cast<int>(rest % 1000);
    return p;
}

FormatSettings FormatSettings::fromLocaleName(std::string_view name) {
    const std::string n = normalizeName(name);
    FormatSettings fs; // pt_BR
    // "C" and "POSIX" are no regional choice at all: the product's own
    // convention applies, as for an unknown name.
    if (n == "en_US") {
        // The values follow the field order of FormatSettings. The four separators are all char,
        // so a swapped pair would still compile.
        fs = {n, '.', ',', '/', ':', "m/d/yyyy", "h:nn:ss", "h:nn"};
    } else if (n == "en_GB") {
        fs = {n, '.', ',', '/', ':', "dd/mm/yyyy", "hh:nn:ss", "hh:nn"};
    } else if (n == "de_DE") {
        fs = {n, ',', '.', '.', ':', "dd.mm.yyyy", "hh:nn:ss", "hh:nn"};
    } else if (n == "fr_FR") {
        fs = {n, ',', ' ', '/', ':', "dd/mm/yyyy", "hh:nn:ss", "hh:nn"};
    } else if (n == "pt_PT") {
        fs = {n, ',', ' ', '/', ':', "dd/mm/yyyy", "hh:nn:ss", "hh:nn"};
    }
    return fs;
}

const FormatSettings& FormatSettings::current() {
    std::lock_guard lock(settingsMutex());
    auto& slot = settingsSlot();
    // The environment is read at most once, and not at all if setCurrent came first; later changes
    // to the variables have no effect.
    if (!slot) {
        const char* name = nullptr;
        // The first variable that is set and not empty decides, even if its name is unknown:
        // LC_ALL=C gives pt_BR although LANG may say en_US.
        for (const char* var : {"LUMETO_LOCALE", "LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                name = v;
                break;
            }
        }
        slot = fromLocaleName(name ? name : "pt_BR");
    }
    return *slot;
}

void FormatSettings::setCurrent(const FormatSettings& fs) {
    std::lock_guard lock(settingsMutex());
    settingsSlot() = fs;
}

std::string FormatSettings::formatDate(DateDays days) const {
    return applyPattern(shortDateFormat, civilFromDays(days), dateSeparator, timeSeparator);
}

std::string FormatSettings::formatTime(TimeMs ms) const {
    DateParts p;
    // Hours are not reduced to one day, so the caller must pass a time of day. Fractions of a
    // second are cut off, not rounded: 59999 shows 59 seconds.
    p.hour = ms / 3600000;
    p.minute = ms / 60000 % 60;
    p.second = ms / 1000 % 60;
    return applyPattern(longTimeFormat, p, dateSeparator, timeSeparator);
}

std::string FormatSettings::formatDateTime(DateTimeMs ms) const {
    const DateParts p = fromDateTimeMs(ms);
    return applyPattern(shortDateFormat, p, dateSeparator, timeSeparator) + " " +
           applyPattern(longTimeFormat, p, dateSeparator, timeSeparator);
}

std::string FormatSettings::formatNumber(double value) const {
    // The 15 significant digits hide binary residue, so 0.1 + 0.2 is written "0,3". From 1e15 on,
    // the general form switches to an exponent, as in "1e+15".
    char buf[64];
    // to_chars: snprintf would write the process locale's decimal separator.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    std::replace(s.begin(), s.end(), '.', decimalSeparator);
    return s;
}

namespace {

// How many characters the part at index of a date text has, blanks aside.
std::size_t yearDigits(std::string_view text, char separator, std::size_t index) {
    // parseDate passes its text untrimmed, so blanks around a year at either end must not count as
    // digits.
    std::size_t part = 0, count = 0;
    for (const char c : text) {
        if (c == separator) {
            ++part;
            continue;
        }
        if (part == index && !text::isSpaceAscii(c))
            ++count;
    }
    return count;
}

} // namespace

std::optional<DateDays> FormatSettings::parseDate(std::string_view text) const {
    std::vector<int> parts;
    if (!splitNumbers(text, dateSeparator, parts) || parts.size() != 3)
        return std::nullopt;
    // Order of day, month and year as the short date format gives it.
    std::string order;
    // The first appearance of each letter sets its place: "m/d/yyyy" gives "mdy", so 3/4/2024 is
    // read as 4 March.
    for (char c : shortDateFormat) {
        const char l = text::lowerAscii(c);
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos)
            order += l;
    }
    // A format that lacks the day, month or year cannot give an order, so day first is assumed.
    if (order.size() != 3)
        order = "dmy";
    // Short years below 50 belong to the 2000s and the rest to the 1900s: "49" is 2049 and "50" is
    // 1950, while "0049" stays year 49.
    int y = 0, m = 0, d = 0;
    for (std::size_t i = 0; i < 3; ++i)
        (order[i] == 'd' ? d : order[i] == 'm' ? m : y) = parts[i];
    // Only a year written with one or two digits is one of a century; "0000"
    // is year 0, which no calendar date has.
    if (y < 100 && yearDigits(text, dateSeparator, order.find('y')) <= 2)
        y += y < 50 ? 2000 : 1900;
    if (y < 1 || !validDate(y, m, d))
        return std::nullopt;
    return daysFromCivil(y, m, d);
}

std::optional<TimeMs> FormatSettings::parseTime(std::string_view text) const {
    std::vector<int> parts;
    if (!splitNumbers(text, timeSeparator, parts) || parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const int h = parts[0], n = parts[1], s = parts.size() == 3 ? parts[2] : 0;
    // Upper limits are enough, since splitNumbers lets no sign through. 24:00 is refused, and the
    // largest result, 86399000, fits in TimeMs.
    if (h > 23 || n > 59 || s > 59)
        return std::nullopt;
    return ((h * 60 + n) * 60 + s) * 1000;
}

std::optional<DateTimeMs> FormatSettings::parseDateTime(std::string_view text) const {
    text = trim(text);
    // The first blank ends the date; extra blanks before the time are trimmed by splitNumbers.
    // Without a blank the whole text is the date and the time is midnight.
    const std::size_t blank = text.find(' ');
    const auto date = parseDate(text.substr(0, blank));
    if (!date)
        return std::nullopt;
    TimeMs time = 0;
    if (blank != std::string_view::npos) {
        const auto t = parseTime(text.substr(blank + 1));
        if (!t)
            return std::nullopt;
        time = *t;
    }
    return static_cast<DateTimeMs>(*date) * kMsPerDay + time;
}

std::optional<double> FormatSettings::parseFloat(std::string_view text) const {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    std::string s(text);
    // Grouped numbers are refused. With pt_BR settings "1.205" ends at the point check, without
    // which it would read as little more than one; with en_US settings "1,205.14" fails below,
    // where from_chars stops at the comma.
    for (char& c : s) {
        if (c == decimalSeparator)
            c = '.';
        else if (c == '.')
            return std::nullopt; // a point is no decimal separator here
    }
    // from_chars accepts a leading minus but no plus.
    if (s.front() == '+')
        s.erase(0, 1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Unread characters, an overflow such as "1e999", and "inf" or "nan", which from_chars does
    // accept, all give nullopt.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t v = 0;
    // A number outside 32 bits, such as "2147483648", sets ec and does not wrap; "12a" leaves ptr
    // short of the end. Both give nullopt.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

DateParts Clock::now() {
    {
        // The inner block releases the lock before the system clock is read.
        std::lock_guard lock(settingsMutex());
        if (fixedClock())
            return *fixedClock();
    }
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading; a second reading could fall into
    // the next second and give a time that never was.
    const auto t = system_clock::now();
    const std::time_t tt = system_clock::to_time_t(t);
    std::tm tm{};
    // Fills a local tm, where localtime would use a static one shared between threads.
    localtime_r(&tt, &tm);
    DateParts p;
    // tm counts years from 1900 and months from 0.
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    p.millisecond =
        static_cast<int>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000);
    return p;
}

void Clock::fix(std::optional<DateParts> p) {
    // A fixed clock stands still: now returns the same parts until the next call here.
    std::lock_guard lock(settingsMutex());
    fixedClock() = p;
}

} // namespace lumeto
