// The number routines cells, formulas and fill share: what is a number,
// its kind, separators, decimals, and fixed notation computed on the
// decimal text.
#include "table/number_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace mirel {
namespace {

TEST(NumberText, WhatIsAndIsNotANumber)
{
    struct Case {
        const char* text;
        bool number;
    };
    // Commas must split the whole part into groups of exactly three digits after a first group of
    // one to three, so "1,2345", "1,234,56" and "12," fail. Spaces, tabs and line ends around the
    // text are allowed, but not inside it. A leading plus, an exponent and full-width digits are
    // all rejected.
    const Case cases[] = {
        { "0", true },
        { "12", true },
        { "-12", true },
        { "1,234", true },
        { "12,345.6", true },
        { "1,234,567.891", true },
        { " 42 ", true },
        { "\t-3.5\r\n", true },
        { ".5", true },
        { "5.", true },
        { "-.5", true },
        { "000123", true },
        { "1,23", false },
        { "12,34.5", false },
        { "1,2345", false },
        { ",123", false },
        { "-,123", false },
        { "1.234,567", false },
        { "-", false },
        { ".", false },
        { "", false },
        { "   ", false },
        { "1.2.3", false },
        { "+1", false },
        { "1-2", false },
        { "--1", false },
        { "1e5", false },
        { "12a", false },
        { "1 234", false },
        { "１２", false },
        { "1,234,56", false },
        { "12,", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(NumberText, ParseNumberKindsAndValues)
{
    struct Case {
        const char* text;
        int kind;
        double value;
    };
    // Whole numbers up to 300000000 are kInteger and one more is kLargeInteger. Fractions with up
    // to seven decimals are kFraction, and eight decimals make kLongFraction. Commas and
    // surrounding spaces are read before the kind is decided.
    const Case cases[] = {
        { "12", kInteger, 12 },
        { "-1,234", kInteger, -1234 },
        { "300000000", kInteger, 3e8 },
        { "300000001", kLargeInteger, 300000001 },
        { "-400000000", kInteger, -4e8 }, // "above" 300 000 000, as the value says
        { "3.5", kFraction, 3.5 },
        { "5.", kFraction, 5 },
        { "0.1234567", kFraction, 0.1234567 },
        { "0.12345678", kLongFraction, 0.12345678 },
        { " 12,345.6 ", kFraction, 12345.6 },
        { "abc", kNotNumber, 0 },
        { "1,23", kNotNumber, 0 },
    };
    for (const Case& c : cases) {
        const ParsedNumber n = ParseNumber(c.text);
        EXPECT_EQ(n.kind, c.kind) << c.text;
        // EXPECT_DOUBLE_EQ tolerates a few units in the last place, which values like 12345.6 and
        // 0.12345678 need because no double holds them exactly.
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    }
    // Beyond what a double holds: nothing can compute with it.
    EXPECT_EQ(ParseNumber("1" + std::string(400, '0')).kind, kNotNumber);
}

TEST(NumberText, ThousandsDecimalsAndZeros)
{
    // Only the whole part is grouped, and the decimals after the point stay as written.
    EXPECT_EQ(InsertThousands("1234567.891"), "1,234,567.891");
    EXPECT_EQ(InsertThousands("-1234"), "-1,234");
    EXPECT_EQ(InsertThousands("-123"), "-123"); // never right after the sign
    EXPECT_EQ(InsertThousands("123"), "123"); // never at the start
    EXPECT_EQ(InsertThousands("1234"), "1,234");
    EXPECT_EQ(InsertThousands("1,234567"), "1,234567"); // has a comma already
    EXPECT_EQ(InsertThousands("12-34"), "12-34"); // a minus not first
    EXPECT_EQ(InsertThousands(""), "");
    EXPECT_EQ(InsertThousands(".5"), ".5");

    // Commas are ignored when counting the digits after the point, and a text that is not a number
    // gives -1.
    EXPECT_EQ(DecimalCount("12.345"), 3);
    EXPECT_EQ(DecimalCount("12"), 0);
    EXPECT_EQ(DecimalCount("1,234.5"), 1);
    EXPECT_EQ(DecimalCount("x"), -1);

    EXPECT_EQ(RemoveCommas("1,234,567"), "1234567");
    // Leading zeros go even before the point, so "0" becomes empty. Trailing zeros go only after a
    // point, and the point itself goes once nothing follows it.
    EXPECT_EQ(StripZeros("0.5"), ".5");
    EXPECT_EQ(StripZeros("0"), "");
    EXPECT_EQ(StripZeros("0010.500"), "10.5");
    EXPECT_EQ(StripZeros("100"), "100"); // no point: trailing zeros stay
    EXPECT_EQ(StripZeros("12.000"), "12");
}

TEST(NumberText, FixedNotationRoundsTheDecimalTextHalfAwayFromZero)
{
    struct Case {
        const char* text;
        int decimals;
        const char* fixed;
    };
    // The rounding carries through the decimal digits of the text: "9.995" at two decimals becomes
    // "10.00". Decimals of -1 mean up to six decimals with trailing zeros stripped. Commas and
    // leading zeros are dropped, and a non-number gives an empty text.
    const Case cases[] = {
        { "1234567.891", 2, "1234567.89" },
        { "2.675", 2, "2.68" }, // a double would give 2.67
        { "1.005", 2, "1.01" },
        { "-2.675", 2, "-2.68" },
        { "-2000.2", 2, "-2000.20" },
        { "9.995", 2, "10.00" },
        { "999.5", 0, "1000" },
        { ".5", 0, "1" },
        { "-0.001", 2, "0.00" }, // a shown zero has no sign
        { "007.10", 1, "7.1" },
        { "1,234.5", 3, "1234.500" },
        { "0.125", -1, "0.125" },
        { "0.1234567", -1, "0.123457" },
        { "12.000", -1, "12" },
        { "5", 40, "5.000000000000000000000000000000" }, // at most 30
        { "123456789012345678901234567890", 2, "123456789012345678901234567890.00" },
        { "abc", 2, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixedText(c.text, c.decimals), c.fixed) << c.text << " " << c.decimals;

    // A double goes through its shortest decimal form first.
    EXPECT_EQ(FormatFixed(2.675, 2), "2.68");
    // The shortest form of 0.1+0.2 is 0.30000000000000004, which rounds to "0.30".
    EXPECT_EQ(FormatFixed(0.1 + 0.2, 2), "0.30");
    EXPECT_EQ(FormatFixed(-0.0001, 2), "0.00");
    // 1e300 comes out as all 301 digits of its whole part, not in exponent form.
    EXPECT_EQ(FormatFixed(1e300, 0).size(), 301u);
    EXPECT_EQ(FormatFixed(12.5, -1), "12.5");
    // Values that are not finite come back as words instead of digits.
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(FormatFixed(std::nan(""), 2), "nan");
}

TEST(NumberText, TimesHundredIsExact)
{
    // The point moves two places within the text, so "0.29" gives exactly "29", where 0.29*100 as
    // a double is 28.999999999999996. A missing leading zero is supplied, as in "0.1".
    EXPECT_EQ(TimesHundred("0.125"), "12.5");
    EXPECT_EQ(TimesHundred("-3"), "-300");
    EXPECT_EQ(TimesHundred("0.29"), "29");
    EXPECT_EQ(TimesHundred("1,234.5678"), "123456.78");
    EXPECT_EQ(TimesHundred(".001"), "0.1");
    // Only a value below zero counts, so a minus sign on zero does not.
    EXPECT_TRUE(IsNegativeNumber("-0.01"));
    EXPECT_FALSE(IsNegativeNumber("-0.00"));
    EXPECT_FALSE(IsNegativeNumber("3"));
}

} // namespace
} // namespace mirel
