#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto {

// Calendar values as the in-memory table stores them: a date is days since
// 1970-01-01, a time of day is milliseconds since midnight, a date-time is
// milliseconds since 1970-01-01 00:00 local time (no zone).
using DateDays = std::int32_t;
using TimeMs = std::int32_t;
using DateTimeMs = std::int64_t;

struct DateParts {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

DateDays daysFromCivil(int year, int month, int day);
DateParts civilFromDays(DateDays days);
DateTimeMs toDateTimeMs(const DateParts& p);
DateParts fromDateTimeMs(DateTimeMs ms);

// The user's regional number, date and time settings. Formats use the tokens
// d dd m mm yyyy (dates) and h hh n nn s ss (times); separators are written
// as '/' and ':' in the pattern and replaced by dateSeparator/timeSeparator.
struct FormatSettings {
    std::string name = "pt_BR";
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longTimeFormat = "hh:nn:ss";
    std::string shortTimeFormat = "hh:nn";

    // A known locale by name ("pt_BR", "en_US", "de_DE", "en_GB", "fr_FR",
    // "pt_PT"); accepts "pt-BR" and suffixes such as ".UTF-8". Unknown names,
    // and "C"/"POSIX" (no regional choice), give pt_BR, the convention the
    // product is made for.
    static FormatSettings fromLocaleName(std::string_view name);

    // The process-wide settings: LUMETO_LOCALE, else LC_ALL / LC_NUMERIC /
    // LANG, until setCurrent replaces them (the UI layer sets them from the
    // system locale).
    static const FormatSettings& current();
    static void setCurrent(const FormatSettings& fs);

    std::string formatDate(DateDays days) const;
    std::string formatTime(TimeMs ms) const;
    // Short date, a blank and the long time, as a date-time is shown.
    std::string formatDateTime(DateTimeMs ms) const;
    // Plain number with the decimal separator and no grouping ("1234,5").
    std::string formatNumber(double value) const;

    // Text conversions as a field's text setter applies them; nullopt when
    // the text does not convert. Dates follow shortDateFormat's order of
    // day, month and year; times accept h:n and h:n:s.
    std::optional<DateDays> parseDate(std::string_view text) const;
    std::optional<TimeMs> parseTime(std::string_view text) const;
    std::optional<DateTimeMs> parseDateTime(std::string_view text) const;
    std::optional<double> parseFloat(std::string_view text) const;
};

// The local date and time now, through a clock that tests can fix.
class Clock {
public:
    static DateParts now();
    // Fixes the clock at p; nullopt restores the real one.
    static void fix(std::optional<DateParts> p);
};

std::optional<std::int32_t> parseInteger(std::string_view text);

} // namespace lumeto
