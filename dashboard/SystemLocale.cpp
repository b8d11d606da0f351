#include "dashboard/SystemLocale.h"

#include <QLocale>

#include <cstdlib>

namespace lumeto::dashboard {

namespace {

// A separator the settings can hold: one ASCII character (a narrow
// no-break space, as some locales group with, becomes a blank).
std::optional<char> asciiSeparator(const QString& s) {
    if (s.size() != 1)
        return std::nullopt;
    const QChar c = s.front();
    if (c == QChar(0x00A0) || c == QChar(0x202F))
        return ' ';
    if (c.unicode() < 0x20 || c.unicode() > 0x7e)
        return std::nullopt;
    return char(c.unicode());
}

// Qt's "dd/MM/yyyy" or "HH:mm:ss" in the settings' tokens (d m yyyy, h n s),
// with '/' and ':' standing for the separators; empty when a part has no token.
std::string datePattern(const QString& qt, char& separator) {
    std::string out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt[i];
        qsizetype n = 1;
        while (i + n < qt.size() && qt[i + n] == c)
            ++n;
        if (c == 'd' && n <= 2)
            out += std::string(std::size_t(n), 'd');
        else if (c == 'M' && n <= 2)
            out += std::string(std::size_t(n), 'm');
        else if (c == 'y')
            out += "yyyy";
        else if (c == '.' || c == '/' || c == '-') {
            separator = char(c.unicode());
            out += '/';
        } else
            return {};
        i += n;
    }
    return out;
}

std::string timePattern(const QString& qt) {
    std::string out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt[i];
        qsizetype n = 1;
        while (i + n < qt.size() && qt[i + n] == c)
            ++n;
        if ((c == 'H' || c == 'h') && n <= 2)
            out += std::string(std::size_t(n), 'h');
        else if (c == 'm' && n <= 2)
            out += std::string(std::size_t(n), 'n');
        else if (c == 's' && n <= 2)
            out += std::string(std::size_t(n), 's');
        else if (c == ':')
            out += ':';
        else
            return {}; // a 12-hour clock or a zone: keep the known settings
        i += n;
    }
    return out;
}

} // namespace

FormatSettings formatSettingsOf(const QLocale& locale) {
    FormatSettings fs = FormatSettings::fromLocaleName(locale.name().toStdString());
    if (locale.language() == QLocale::C)
        return fs;
    if (auto d = asciiSeparator(locale.decimalPoint()))
        fs.decimalSeparator = *d;
    if (auto t = asciiSeparator(locale.groupSeparator()))
        fs.thousandSeparator = *t;
    char dateSep = fs.dateSeparator;
    if (std::string date = datePattern(locale.dateFormat(QLocale::ShortFormat), dateSep);
        !date.empty()) {
        fs.shortDateFormat = date;
        fs.dateSeparator = dateSep;
    }
    if (std::string time = timePattern(locale.timeFormat(QLocale::LongFormat)); !time.empty())
        fs.longTimeFormat = time;
    if (std::string time = timePattern(locale.timeFormat(QLocale::ShortFormat)); !time.empty())
        fs.shortTimeFormat = time;
    return fs;
}

void applySystemLocale() {
    if (const char* name = std::getenv("LUMETO_LOCALE"); name && *name) {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName(name));
        return;
    }
    FormatSettings::setCurrent(formatSettingsOf(QLocale::system()));
}

} // namespace lumeto::dashboard
