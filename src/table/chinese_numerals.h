#pragma once
// Numbers spelled in Chinese numerals: capital numerals (壹贰叁), lowercase
// numerals (一二三) and the amount in capitals of bills and vouchers
// (壹仟贰佰零叁元肆角伍分). Input is the decimal text of a number without
// its sign; output is GBK.
//
// The amount in capitals follows the People's Bank of China rules for
// filling in bills and settlement vouchers: 零 for zeros between digits
// (one 零 for a run; none needed where the run ends on the 万 or 元 digit),
// 整 after 元 (and, as this program has always written it, after 角), 零
// after 元 when the 角 digit is 0 and the 分 digit is not, amounts under one
// yuan without 元 (伍角整, 玖分), zero as 零元整, 万 and 亿 groups (壹万亿
// for 10^12). Only the first two decimals count; nothing is rounded.
#include <string>
#include <string_view>

namespace mirel {

enum ChineseNumeralKind : int {
    kCapitalNumerals = 0, // 壹贰叁…, units 拾佰仟万亿兆
    kLowercaseNumerals = 1, // 一二三…, zero ○, units 十百千万亿兆
    kAmountInCapitals = 2, // 元角分 with the capital numerals
};

// The number's text spelled out. Commas are ignored. Empty when the text is
// not unsigned digits with at most one decimal point, or its integer part
// has more than 16 digits.
std::string ChineseNumber(std::string_view text, int kind);

// Every digit replaced by its numeral (lowercase: ○一二…, else 零壹贰…),
// every other character dropped. For dates.
std::string ChineseDigits(std::string_view text, bool lowercase);

} // namespace mirel
