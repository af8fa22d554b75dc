#pragma once
// Font sizes: points (positive) or Chinese size codes (初号 0 … 小七号 -14),
// resolved to 0.01 mm, and the size lists the font pages and dialogs show.
#include <optional>
#include <span>
#include <string_view>

namespace mirel {

// A font size resolved to 0.01 mm: points, or a Chinese size code 0 … -14
// (codes below -14 count as -9).
int SizeToHundredthsMm(int sizeCode);
// Points for a size code: 0 -> 42 (初号) … -14 -> 5 (小七号); positive codes
// are points already; codes below -14 count as -9 (11 points).
int SizeCodeToPoints(int sizeCode);
// A size read from an old file in 0.01 mm, turned into points where it is
// one of the old table's values.
int ConvertLegacySize(int value);

// The size lists of the font pages and the seal dialog: the fifteen Chinese
// size names (初号 … 小七号, code 0 … -14), then the point sizes 5 … 748.
struct FontSizeChoice {
    const char* name; // UTF-8, as shown
    int sizeCode;
};
std::span<const FontSizeChoice> FontSizeChoices();
// A size code as a list shows it: codes below -14 become -9.
int NormaliseSizeCode(int sizeCode);
// The list entry to select for a size code, or -1 when it is not listed.
int FontSizeChoiceIndex(int sizeCode);
// The size code an entry of the list stands for: a listed name gives its
// code, a number gives points; a number that reads as 0 (or no number)
// changes nothing and gives no value.
std::optional<int> SizeCodeFromChoice(std::string_view utf8);

} // namespace mirel
