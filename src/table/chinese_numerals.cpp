#include "table/chinese_numerals.h"

#include "platform/gbk.h"
#include "table/number_text.h"

#include <array>

namespace mirel {

namespace {

constexpr size_t kMaxIntegerDigits = 16;

struct Numerals {
    std::array<const char*, 10> digits;
    std::array<const char*, 4> inSection; // "", 拾, 佰, 仟
    const char* wan;
    const char* yi;
    const char* zhao; // 10^12; empty: 万 before 亿
};

const Numerals kCapital { { "零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖" }, { "", "拾", "佰", "仟" },
    "万", "亿", "兆" };
const Numerals kLowercase { { "○", "一", "二", "三", "四", "五", "六", "七", "八", "九" }, { "", "十", "百", "千" },
    "万", "亿", "兆" };
// Bills and vouchers know no 兆: 10^12 is 壹万亿.
const Numerals kMoney { { "零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖" }, { "", "拾", "佰", "仟" }, "万",
    "亿", "" };

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool SectionHasDigit(std::string_view digits, size_t fromPosition)
{
    // Positions count from the last digit (0) leftwards; a section is four.
    const size_t n = digits.size();
    for (size_t p = fromPosition; p < fromPosition + 4 && p < n; ++p)
        if (digits[n - 1 - p] != '0')
            return true;
    return false;
}

// An integer without leading zeros, at most 16 digits, in UTF-8. A run of
// zeros between two digits becomes one 零, except where the run ends on the
// lowest digit of a 万 section (壹拾万柒仟, 壹亿壹仟); a section of zeros
// leaves out its 万; trailing zeros are not written.
std::string SpellInteger(std::string_view digits, const Numerals& n)
{
    std::string out;
    const size_t count = digits.size();
    bool zeros = false;
    for (size_t p = count; p-- > 0;) {
        const int d = digits[count - 1 - p] - '0';
        if (d == 0) {
            zeros = true;
        } else {
            if (zeros && (p + 1) % 4 != 0)
                out += n.digits[0];
            zeros = false;
            out += n.digits[static_cast<size_t>(d)];
            out += n.inSection[p % 4];
        }
        if (p == 0 || p % 4 != 0)
            continue;
        if (p == 8 && !*n.zhao) {
            out += n.yi; // everything above 10^8 is counted in 亿
        } else if (p == 12 && *n.zhao) {
            if (SectionHasDigit(digits, 12))
                out += n.zhao;
        } else if (SectionHasDigit(digits, p)) {
            out += p % 8 == 0 ? n.yi : n.wan;
        }
    }
    return out;
}

std::string AmountInCapitals(const std::string& whole, std::string fraction)
{
    const Numerals& n = kMoney;
    // Only jiao and fen count; a 0 fen counts as none.
    if (fraction.size() > 2)
        fraction.resize(2);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    auto digit = [&](char c) { return std::string(n.digits[static_cast<size_t>(c - '0')]); };

    if (whole.empty()) {
        if (fraction.empty())
            return "零元整";
        if (fraction[0] == '0')
            return digit(fraction[1]) + "分";
        std::string out = digit(fraction[0]) + "角";
        return out + (fraction.size() == 1 ? "整" : digit(fraction[1]) + "分");
    }
    std::string out = SpellInteger(whole, n) + "元";
    if (fraction.empty())
        return out + "整";
    if (whole.back() == '0' && fraction[0] != '0')
        out += n.digits[0];
    out += digit(fraction[0]);
    if (fraction[0] != '0')
        out += "角";
    if (fraction.size() == 1)
        return out + "整";
    return out + digit(fraction[1]) + "分";
}

} // namespace

std::string ChineseNumber(std::string_view text, int kind)
{
    if (kind < kCapitalNumerals || kind > kAmountInCapitals)
        return {};
    const std::string t = RemoveCommas(StripZeros(TrimBlanks(text)));
    const size_t point = t.find('.');
    const std::string whole = t.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : t.substr(point + 1);
    if (!AllDigits(whole) || !AllDigits(fraction) || whole.size() > kMaxIntegerDigits)
        return {};

    std::string utf8;
    if (kind == kAmountInCapitals) {
        utf8 = AmountInCapitals(whole, fraction);
    } else {
        const Numerals& n = kind == kLowercaseNumerals ? kLowercase : kCapital;
        utf8 = whole.empty() ? std::string(n.digits[0]) : SpellInteger(whole, n);
        if (!fraction.empty()) {
            utf8 += ".";
            for (char c : fraction)
                utf8 += n.digits[static_cast<size_t>(c - '0')];
        }
    }
    return Utf8ToGbk(utf8).text;
}

std::string ChineseDigits(std::string_view text, bool lowercase)
{
    const Numerals& n = lowercase ? kLowercase : kCapital;
    std::string utf8;
    for (char c : text)
        if (c >= '0' && c <= '9')
            utf8 += n.digits[static_cast<size_t>(c - '0')];
    return Utf8ToGbk(utf8).text;
}

} // namespace mirel
