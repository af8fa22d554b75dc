// Chinese numerals and the amount in capitals of bills and vouchers,
// checked against the People's Bank of China rules for filling them in.
#include "platform/gbk.h"
#include "table/cell_attributes.h"
#include "table/cell_format.h"
#include "table/chinese_numerals.h"

#include <gtest/gtest.h>

namespace mirel {
namespace {

std::string Utf8(const std::string& gbk)
{
    return GbkToUtf8(gbk).text;
}

// The amount as a cell with the money-in-capitals format shows it.
std::string Capitals(const char* typed)
{
    const CAttrib_Special format(kAmountInCapitals);
    const FormattedCell shown = FormatCellText(format, typed);
    return shown.rewrite ? Utf8(shown.text) : std::string("(unchanged)");
}

TEST(AmountInCapitals, FollowsTheRulesForBillsAndVouchers)
{
    struct Case {
        const char* typed;
        const char* capitals;
    };
    const Case cases[] = {
        // Zero and amounts under one yuan: no 元, 整 after 角.
        { "0", "零元整" },
        { "0.00", "零元整" },
        { "0.001", "零元整" }, // only jiao and fen count
        { "0.01", "壹分" },
        { "0.05", "伍分" },
        { "0.1", "壹角整" },
        { "0.5", "伍角整" },
        { "0.29", "贰角玖分" }, // from the typed text, not a double
        { "0.86", "捌角陆分" },
        // 整 after 元; 零 after 元 when the jiao digit is 0.
        { "1", "壹元整" },
        { "1.15", "壹元壹角伍分" },
        { "1.05", "壹元零伍分" },
        { "1.159", "壹元壹角伍分" }, // no rounding
        { "10", "壹拾元整" },
        { "10.05", "壹拾元零伍分" },
        { "10.5", "壹拾元零伍角整" },
        { "12", "壹拾贰元整" },
        { "100.3", "壹佰元零叁角整" },
        { "325.04", "叁佰贰拾伍元零肆分" },
        // Zeros in the middle: one 零 for a run.
        { "1203.45", "壹仟贰佰零叁元肆角伍分" },
        { "1409.50", "壹仟肆佰零玖元伍角整" },
        { "1680.32", "壹仟陆佰捌拾元零叁角贰分" },
        { "6007.14", "陆仟零柒元壹角肆分" },
        { "10010", "壹万零壹拾元整" },
        { "16409.02", "壹万陆仟肆佰零玖元零贰分" },
        { "1,234.56", "壹仟贰佰叁拾肆元伍角陆分" },
        // 万 and 亿 groups.
        { "100000", "壹拾万元整" },
        { "107000.53", "壹拾万柒仟元零伍角叁分" },
        { "100010", "壹拾万零壹拾元整" },
        { "1000000.5", "壹佰万元零伍角整" },
        { "10000000", "壹仟万元整" },
        { "100000001", "壹亿零壹元整" },
        { "100010000", "壹亿零壹万元整" },
        { "200000000", "贰亿元整" },
        { "1000000000000", "壹万亿元整" },
        { "1000100000000", "壹万零壹亿元整" },
        { "9999999999999999.99", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分" },
        // Negative amounts.
        { "-10.05", "负壹拾元零伍分" },
        { "-0.09", "负玖分" },
        { "-0.5", "负伍角整" },
        { "-1,680.32", "负壹仟陆佰捌拾元零叁角贰分" },
        { "-0", "零元整" }, // a zero has no sign
        { "-0.001", "零元整" },
        // More digits than the numerals say: the number stays as typed.
        { "12345678901234567", "(unchanged)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Capitals(c.typed), c.capitals) << c.typed;
}

TEST(ChineseNumerals, CapitalAndLowercaseNumerals)
{
    struct Case {
        const char* text;
        int kind;
        const char* numerals;
    };
    const Case cases[] = {
        { "1203", kCapitalNumerals, "壹仟贰佰零叁" },
        { "10010", kCapitalNumerals, "壹万零壹拾" },
        { "100000000", kCapitalNumerals, "壹亿" },
        { "12.5", kCapitalNumerals, "壹拾贰.伍" },
        { "12.05", kCapitalNumerals, "壹拾贰.零伍" },
        { "0.5", kCapitalNumerals, "零.伍" },
        { "0", kCapitalNumerals, "零" },
        { "0", kLowercaseNumerals, "○" },
        { "2024", kLowercaseNumerals, "二千○二十四" },
        { "15", kLowercaseNumerals, "一十五" },
        { "1000000000000", kCapitalNumerals, "壹兆" },
        { "1000000010000", kCapitalNumerals, "壹兆零壹万" },
        { "12345678901234567", kCapitalNumerals, "" },
        { "12a", kCapitalNumerals, "" },
        { "12", 7, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ChineseNumber(c.text, c.kind)), c.numerals) << c.text << " kind " << c.kind;

    EXPECT_EQ(Utf8(ChineseDigits("2024-05-01", true)), "二○二四○五○一");
    EXPECT_EQ(Utf8(ChineseDigits("2024年5月", false)), "贰零贰肆伍");
}

} // namespace
} // namespace mirel
