#pragma once
// What a display format makes of a cell's text: a pure function of the
// format's fields and the text, so that the rewriting is tested (and
// fuzzed) without cells. Texts are GBK.
#include <cstdint>
#include <string>
#include <string_view>

class CCell_Attrib;

namespace mirel {

// Currency symbols by index: 0 none ("无"), 1 ￥, 2 ＄, 3 US＄, 4 \, 5 ￡.
inline constexpr int kCurrencySymbolCount = 6;
// The symbol shown (GBK); "" for 0 and for indices outside the table.
std::string CurrencySymbol(int index);
// The symbol's name as the dialog lists it (UTF-8; index 0 is "无").
const char* CurrencyName(int index);

struct FormattedCell {
    enum class Color { Keep, Black, Red, RedToBlack };
    enum class Align { Keep, Fixed, RightIfOneParagraph };

    bool applied = false; // false: the cell stays as it is
    bool rewrite = false; // the shown text replaces the cell text
    std::string text; // the shown text
    Color color = Color::Keep;
    Align align = Align::Keep;
    int alignment = 0; // with Align::Fixed
};

// The rewriting of `text` (the number as typed) by `format`.
FormattedCell FormatCellText(const CCell_Attrib& format, std::string_view text);

// A short description of a format for listings ("number thousands=1
// decimals=2 negative=0"); "general" for none.
std::string DescribeCellFormat(const CCell_Attrib* format);

} // namespace mirel
