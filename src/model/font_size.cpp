/*
 * Converts font sizes between points, Chinese size codes 0 … -14, hundredths of a millimetre and
 * entries of the size lists. Positive codes are points, and codes below -14 are treated as -9
 * throughout. The choice table puts the fifteen Chinese names first, so entry -code is the Chinese
 * size code, and SizeCodeFromChoice relies on that order.
 */
#include "model/font_size.h"

#include "platform/muldiv.h"

#include <array>
#include <charconv>

namespace mirel {

namespace {
// Chinese sizes 初号 (0) … 小七号 (-14) in 0.01 mm.
constexpr std::array<int, 15> kChineseSizes
    = { 1267, 1110, 966, 842, 740, 637, 555, 493, 425, 370, 315, 281, 247, 221, 185 };
// The two legacy tables are read by index: a value found in kLegacyHundredths becomes the
// kLegacyPoints entry at the same index, so both must keep the same length and order.
constexpr std::array<int, 26> kLegacyHundredths = { 185, 221, 247, 281, 315, 370, 388, 425, 493, 555, 637, 740, 842,
    966, 1110, 1267, 1693, 2540, 3386, 4515, 5926, 9600, 14300, 18500, 22000, 26400 };
constexpr std::array<int, 26> kLegacyPoints
    = { 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 21, 24, 27, 31, 36, 48, 72, 96, 128, 168, 272, 405, 524, 624, 748 };
} // namespace

int SizeToHundredthsMm(int sizeCode)
{
    // An inch is 2540 hundredths of a millimetre and 72 points, so 12 points gives 12 × 2540 / 72,
    // about 423.
    if (sizeCode > 0)
        return MulDiv(sizeCode, 2540, 72);
    // Out-of-range codes fall back to -9, so -20 reads kChineseSizes[9], which is 370.
    if (sizeCode < -14)
        sizeCode = -9;
    return kChineseSizes[static_cast<size_t>(-sizeCode)];
}

int ConvertLegacySize(int value)
{
    // Values below the smallest table entry come back unchanged, and so do values the table lacks;
    // 370 sits at index 5 and gives 10.
    if (value < 185)
        return value;
    for (size_t i = 0; i < kLegacyHundredths.size(); ++i)
        if (kLegacyHundredths[i] == value)
            return kLegacyPoints[i] == 0 ? -9 : kLegacyPoints[i];
    return value;
}

namespace {
constexpr FontSizeChoice kSizeChoices[] = {
    { "初号", 0 },
    { "小初号", -1 },
    { "一号", -2 },
    { "小一号", -3 },
    { "二号", -4 },
    { "小二号", -5 },
    { "三号", -6 },
    { "四号", -7 },
    { "小四号", -8 },
    { "五号", -9 },
    { "小五号", -10 },
    { "六号", -11 },
    { "小六号", -12 },
    { "七号", -13 },
    { "小七号", -14 },
    { "5", 5 },
    { "6", 6 },
    { "7", 7 },
    { "8", 8 },
    { "9", 9 },
    { "10", 10 },
    { "11", 11 },
    { "12", 12 },
    { "14", 14 },
    { "16", 16 },
    { "18", 18 },
    { "21", 21 },
    { "24", 24 },
    { "27", 27 },
    { "31", 31 },
    { "36", 36 },
    { "48", 48 },
    { "72", 72 },
    { "96", 96 },
    { "128", 128 },
    { "168", 168 },
    { "272", 272 },
    { "405", 405 },
    { "524", 524 },
    { "624", 624 },
    { "748", 748 },
};
} // namespace

std::span<const FontSizeChoice> FontSizeChoices()
{
    return kSizeChoices;
}

int SizeCodeToPoints(int sizeCode)
{
    // Indexed by -code, in the same order as kChineseSizes: -9 gives kPoints[9], which is 11.
    static constexpr int kPoints[] = { 42, 36, 26, 24, 22, 18, 16, 14, 12, 11, 9, 8, 7, 6, 5 };
    if (sizeCode > 0)
        return sizeCode;
    return kPoints[-NormaliseSizeCode(sizeCode)];
}

int NormaliseSizeCode(int sizeCode)
{
    return sizeCode < -14 ? -9 : sizeCode;
}

int FontSizeChoiceIndex(int sizeCode)
{
    const int code = NormaliseSizeCode(sizeCode);
    for (size_t i = 0; i < std::size(kSizeChoices); ++i)
        if (kSizeChoices[i].sizeCode == code)
            return static_cast<int>(i);
    return -1;
}

std::optional<int> SizeCodeFromChoice(std::string_view utf8)
{
    while (!utf8.empty() && (utf8.front() == ' ' || utf8.front() == '\t'))
        utf8.remove_prefix(1);
    while (!utf8.empty() && (utf8.back() == ' ' || utf8.back() == '\t'))
        utf8.remove_suffix(1);
    // Only the first fifteen entries, the Chinese names, are matched as text. Point sizes go
    // through the number parse, so a number not in the list, such as 13, is still accepted.
    for (size_t i = 0; i < 15; ++i)
        if (utf8 == kSizeChoices[i].name)
            return kSizeChoices[i].sizeCode;
    int points = 0;
    // from_chars reads leading digits only, so text after them is ignored. A number too large for
    // int fails with an error and gives no value.
    const auto [end, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), points);
    if (ec != std::errc() || points <= 0)
        return std::nullopt;
    return points;
}

} // namespace mirel
