#include "platform/format/DisplayFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using lumeto::formatFloat;
using lumeto::FormatSettings;

TEST(DisplayFormat, FormatsWithTheBrazilianSeparators) {
    const auto br = FormatSettings::fromLocaleName("pt_BR");
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"#,###,##0.00", 1234567.891, "1.234.567,89"},
        {"#,###,##0.00", 0, "0,00"},
        {"#,###,##0.00", 12.3, "12,30"},
        {"#,###,##0.00", -1234.5, "-1.234,50"},
        // What rounds to zero carries no sign.
        {"#,###,##0.00", -0.004, "0,00"},
        // Half away from zero on the decimal form, not on the binary one.
        {"#,###,##0.00", 0.005, "0,01"},
        {"#,###,##0.00", -0.005, "-0,01"},
        {"#,###,##0.00", 1.005, "1,01"},
        {"#,###,##0.00", 2.675, "2,68"},
        {"##,##0.00", 999.999, "1.000,00"},
        // More digits than placeholders: the first placeholder takes the rest.
        {"##,###,##0.00", 123456789012.345, "123.456.789.012,35"},
        // No '0' before the point: no digit before the separator; the blank stays.
        {"###,###.00 ", 0.5, ",50 "},
        {"###,###.00 ", 0, ",00 "},
        {"###,###.00 ", -0.5, "-,50 "},
        {"###,###.00 ", 1234.5, "1.234,50 "},
        {".00", 12.5, "12,50"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"#,##0;(#,##0);zero", -1234, "(1.234)"},
        {"#,##0;(#,##0);zero", 0.2, "zero"},
        {"\"R$ \"#,##0.00", 5, "R$ 5,00"},
        {"0.00", 1e20, "100000000000000000000,00"},
        {"#,###,##0.00", NAN, "NAN"},
        // No pattern: the general number form.
        {"", 0.1, "0,1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.pattern, c.value, br), c.expected) << c.pattern << " " << c.value;
}

TEST(DisplayFormat, FollowsTheLocaleSeparators) {
    const auto us = FormatSettings::fromLocaleName("en_US");
    const auto fr = FormatSettings::fromLocaleName("fr_FR");
    EXPECT_EQ(formatFloat("#,###,##0.00", 1234567.891, us), "1,234,567.89");
    EXPECT_EQ(formatFloat("###,###.00 ", 0.5, us), ".50 ");
    EXPECT_EQ(formatFloat("#,###,##0.00", -1234.5, fr), "-1 234,50");
}

TEST(DisplayFormat, UsesTheProcessSettingsByDefault) {
    // Tests run under pt_BR.
    EXPECT_EQ(formatFloat("#,###,##0.00", 100), "100,00");
    const lumeto::DisplayFormat f("##,##0.00");
    EXPECT_EQ(f.format(-98765.432, FormatSettings::current()), "-98.765,43");
}
