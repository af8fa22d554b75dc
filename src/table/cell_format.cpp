/*
 * Turns a display format and the number as typed into a FormattedCell: whether the cell changes,
 * its new text, its colour and its alignment. FormatCellText picks a helper by the format's
 * dynamic class. The text format is applied without any rewriting, and every other format leaves
 * text that IsNumber rejects untouched. Number and currency share Signed for the negative styles
 * and right alignment, while accounting and the numerals use a fixed alignment. One symbol table
 * serves both the shown text (GBK) and the dialog names (UTF-8).
 */
#include "table/cell_format.h"

#include "platform/gbk.h"
#include "platform/messages.h"
#include "table/cell_attributes.h"
#include "table/chinese_numerals.h"
#include "table/number_text.h"

#include <algorithm>
#include <array>

namespace mirel {

namespace {

constexpr std::array<const char*, kCurrencySymbolCount> kSymbolNames { "无", "￥", "＄", "US＄", "\\", "￡" };

using Color = FormattedCell::Color;
using Align = FormattedCell::Align;

// Negative styles: 0 black, 1 red, 2 black in parentheses, 3 red in
// parentheses; others leave colour and text alone. The minus sign stays
// inside the parentheses.
void NegativeStyle(FormattedCell& out, int style)
{
    switch (style) {
    case 0:
        out.color = Color::Black;
        break;
    case 1:
        out.color = Color::Red;
        break;
    case 2:
        out.color = Color::Black;
        // For example, style 2 on "-5" gives "(-5)" in black.
        out.text = "(" + out.text + ")";
        break;
    case 3:
        out.color = Color::Red;
        out.text = "(" + out.text + ")";
        break;
    default:
        break;
    }
}

// The number as shown before symbols: fixed decimals, or as typed (-1).
std::string Digits(std::string_view text, int decimals)
{
    if (decimals >= 0)
        return FormatFixedText(text, decimals);
    // With decimals -1 the typed digits are kept, and only the surrounding blanks are removed.
    return std::string(TrimBlanks(text));
}

// Numbers and currency: the shown text, the negative style for a negative
// value (a red positive one turns black), right-aligned.
FormattedCell Signed(std::string shown, bool negative, int negativeStyle)
{
    FormattedCell out;
    out.applied = out.rewrite = true;
    out.text = std::move(shown);
    if (negative)
        NegativeStyle(out, negativeStyle);
    else
        out.color = Color::RedToBlack;
    out.align = Align::RightIfOneParagraph;
    return out;
}

FormattedCell Number(const CAttrib_Amount& f, std::string_view text)
{
    std::string shown = Digits(text, f.decimals);
    if (f.thousands == 1)
        shown = InsertThousands(shown);
    // The sign is read from the shown text, after the fixed decimals and separators are in place.
    const bool negative = IsNegativeNumber(shown);
    return Signed(std::move(shown), negative, f.negativeStyle);
}

FormattedCell Currency(const CAttrib_Money& f, std::string_view text)
{
    // Index 0 (no symbol) and indices past the table give an empty result, so the cell keeps its
    // text; accounting, below, accepts 0.
    if (f.currency < 1 || f.currency >= kCurrencySymbolCount)
        return {};
    // Thousands separators are always inserted here, because the currency format has no switch for
    // them.
    const std::string digits = InsertThousands(Digits(text, f.decimals));
    return Signed(CurrencySymbol(f.currency) + digits, IsNegativeNumber(digits), f.negativeStyle);
}

FormattedCell Accounting(const CAttrib_Accountant& f, std::string_view text)
{
    FormattedCell out;
    if (f.currency < 0 || f.currency >= kCurrencySymbolCount)
        return out;
    out.applied = out.rewrite = true;
    out.text = CurrencySymbol(f.currency) + InsertThousands(Digits(text, f.decimals));
    out.align = Align::Fixed;
    // The fixed alignment value depends only on whether a symbol is shown.
    out.alignment = f.currency == 0 ? 2 : 4;
    return out;
}

FormattedCell Percentage(const CAttrib_Percent& f, std::string_view text)
{
    FormattedCell out;
    // The multiplication needs a parsed number; text that ParseNumber rejects leaves the cell as
    // it is.
    if (ParseNumber(text).kind == kNotNumber)
        return out;
    out.applied = out.rewrite = true;
    out.text = FormatFixedText(TimesHundred(text), f.decimals) + "%";
    out.align = Align::RightIfOneParagraph;
    return out;
}

FormattedCell Special(const CAttrib_Special& f, std::string_view text)
{
    FormattedCell out;
    out.applied = true;
    if (f.numeralKind < kCapitalNumerals || f.numeralKind > kAmountInCapitals)
        return out; // an unknown kind counts as applied and shows the text
    std::string_view digits = TrimBlanks(text);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    std::string spelled = ChineseNumber(digits, f.numeralKind);
    if (spelled.empty())
        return {}; // more digits than the numerals can say: left as typed
    // A zero has no sign: -0.00 is 零元整, and so is -0.001 in money,
    // which counts two decimals.
    std::string counted = std::string("-").append(digits);
    // Money counts two decimals: "-0.001" has its point at index 2 and is cut to five characters,
    // "-0.00", so a value that shows as zero gets no sign. Other kinds test the digits whole.
    if (f.numeralKind == kAmountInCapitals && counted.find('.') != std::string::npos)
        counted = counted.substr(0, std::min(counted.size(), counted.find('.') + 3));
    if (negative && IsNegativeNumber(counted))
        spelled = Utf8ToGbk(Message(41600)).text + spelled;
    out.rewrite = true;
    out.text = std::move(spelled);
    out.align = Align::Fixed;
    out.alignment = 0;
    return out;
}

} // namespace

std::string CurrencySymbol(int index)
{
    if (index < 1 || index >= kCurrencySymbolCount)
        return {};
    // The symbols are stored in UTF-8 and converted for the cell text. CurrencyName returns the
    // same entries unconverted and also answers for index 0.
    return Utf8ToGbk(kSymbolNames[static_cast<size_t>(index)]).text;
}

const char* CurrencyName(int index)
{
    if (index < 0 || index >= kCurrencySymbolCount)
        return "";
    return kSymbolNames[static_cast<size_t>(index)];
}

FormattedCell FormatCellText(const CCell_Attrib& format, std::string_view text)
{
    // This check comes before IsNumber, so a text format applies to any text; it never rewrites
    // anything and only marks the cell applied.
    if (const auto* f = DynamicCast<CAttrib_Text>(&format)) {
        (void)f;
        FormattedCell out;
        out.applied = true;
        return out;
    }
    if (!IsNumber(text))
        return {};
    if (const auto* f = DynamicCast<CAttrib_Amount>(&format))
        return Number(*f, text);
    if (const auto* f = DynamicCast<CAttrib_Money>(&format))
        return Currency(*f, text);
    if (const auto* f = DynamicCast<CAttrib_Accountant>(&format))
        return Accounting(*f, text);
    if (const auto* f = DynamicCast<CAttrib_Percent>(&format))
        return Percentage(*f, text);
    if (const auto* f = DynamicCast<CAttrib_Special>(&format))
        return Special(*f, text);
    // A general or unknown format changes nothing.
    return {};
}

std::string DescribeCellFormat(const CCell_Attrib* format)
{
    if (!format)
        return "general";
    auto n = [](auto v) { return std::to_string(v); };
    std::string s;
    if (const auto* f = DynamicCast<CAttrib_Amount>(format))
        s = "number thousands=" + n(f->thousands) + " decimals=" + n(f->decimals) + " negative=" + n(f->negativeStyle);
    else if (const auto* f = DynamicCast<CAttrib_Money>(format))
        s = "currency symbol=" + n(f->currency) + " decimals=" + n(f->decimals) + " negative=" + n(f->negativeStyle);
    else if (const auto* f = DynamicCast<CAttrib_Accountant>(format))
        s = "accounting symbol=" + n(f->currency) + " decimals=" + n(f->decimals);
    else if (const auto* f = DynamicCast<CAttrib_Percent>(format))
        s = "percentage decimals=" + n(f->decimals);
    else if (const auto* f = DynamicCast<CAttrib_Special>(format))
        s = "special kind=" + n(f->numeralKind);
    else if (DynamicCast<CAttrib_Text>(format))
        s = "text";
    else
        s = "format type=" + n(format->formatType);
    // Every description ends with the applied flag, for example "text applied=1".
    return s + " applied=" + n(format->applied);
}

} // namespace mirel
