/*
 * Builds settings from locale names and checks that they parse and format dates, times and numbers
 * strictly by that locale, an unreadable text giving an empty result. The clock test at the end
 * changes state shared by the whole process and puts it back.
 */
#include "platform/format/FormatSettings.h"

#include <gtest/gtest.h>

using lumeto::FormatSettings;

TEST(FormatSettings, BrazilianDatesAndTimesRoundTrip) {
    const auto fs = FormatSettings::fromLocaleName("pt_BR.UTF-8");
    const auto d = fs.parseDate("15/03/2019");
    ASSERT_TRUE(d);
    EXPECT_EQ(fs.formatDate(*d), "15/03/2019");
    // Times are milliseconds from midnight: 14:05:09 is 50,709 seconds, so 50,709,000.
    EXPECT_EQ(fs.parseTime("14:05:09"), (14 * 3600 + 5 * 60 + 9) * 1000);
    const auto dt = fs.parseDateTime("01/10/2018 14:05:09");
    ASSERT_TRUE(dt);
    EXPECT_EQ(fs.formatDateTime(*dt), "01/10/2018 14:05:09");
}

TEST(FormatSettings, RejectsWhatTheLocaleDoesNotWrite) {
    const auto br = FormatSettings::fromLocaleName("pt_BR");
    const auto us = FormatSettings::fromLocaleName("en_US");
    // The other locale's decimal sign is refused, not skipped as a thousands separator: "1234,56"
    // must never become 123456 under en_US.
    struct Case {
        const char* text;
        std::optional<double> br, us;
    } cases[] = {
        {"1234,56", 1234.56, std::nullopt},
        {"1234.56", std::nullopt, 1234.56},
        {"-7", -7.0, -7.0},
        {" 12 ", 12.0, 12.0},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(br.parseFloat(c.text), c.br) << c.text;
        EXPECT_EQ(us.parseFloat(c.text), c.us) << c.text;
    }
    // Well formed, but February has no such day.
    EXPECT_FALSE(br.parseDate("31/02/2019"));
    EXPECT_FALSE(br.parseTime("-900:0:00")); // overflowed the milliseconds once
    EXPECT_FALSE(br.parseDate("-1/02/2019"));
    EXPECT_FALSE(br.parseDateTime("10/02/2020 -900:0:00"));
    EXPECT_FALSE(br.parseDate("2019-03-15"));
    EXPECT_EQ(us.parseDate("3/15/2019"), br.parseDate("15/03/2019"));
    // Year 0 is no date; a year of two digits is one of the window.
    EXPECT_FALSE(br.parseDate("01/03/0000"));
    EXPECT_FALSE(br.parseDate("01/03/000"));
    // The count of digits decides: "00" is taken as 2000, "000" is refused, and "0019" is the year
    // 19 itself, not 2019.
    EXPECT_EQ(br.parseDate("01/03/00"), br.parseDate("01/03/2000"));
    EXPECT_EQ(br.parseDate("01/03/0019"), lumeto::daysFromCivil(19, 3, 1));
}

TEST(FormatSettings, NoRegionalChoiceMeansTheBrazilianConvention) {
    for (const char* name : {"C", "C.UTF-8", "POSIX", "xx_YY"}) {
        const auto fs = FormatSettings::fromLocaleName(name);
        EXPECT_EQ(fs.decimalSeparator, ',') << name;
        EXPECT_EQ(fs.shortDateFormat, "dd/mm/yyyy") << name;
    }
    EXPECT_EQ(FormatSettings::fromLocaleName("en_US.UTF-8").decimalSeparator, '.');
}

TEST(Clock, CanBeFixed) {
    lumeto::DateParts p{2018, 10, 1, 14, 5, 9, 0};
    lumeto::Clock::fix(p);
    EXPECT_EQ(lumeto::Clock::now().minute, 5);
    // Back to the real time, or later tests in this process would still see 2018.
    lumeto::Clock::fix(std::nullopt);
    EXPECT_GT(lumeto::Clock::now().year, 2020);
}
