#pragma once
// The characters Chinese line breaking treats specially, as cells.
#include <string_view>

namespace mirel {

// ! , . : ; ? % ) ] } 、 。 ’ ” 〕 〉 》 」 』 〗 】 ！ ， ． ： ； ？ ） ］ ｝,
// and as Chinese typesetting adds: ％ ‰ ℃ ° ′ ″ · ・ ～ ｝ 〃 々 ゝ
bool MayNotStartRow(unsigned char first, unsigned char second);
// ( [ { ‘ “ 〔 〈 《 「 『 〖 【 （ ［ ｛, and the currency signs $ ￥ ＄ ￡
// (they stay with the amount after them)
bool MayNotEndRow(unsigned char first, unsigned char second);
// A cell as its two bytes.
struct CellBytes {
    unsigned char first = 0;
    unsigned char second = 0;
};
// No row break may fall between cell `a` and the cell `b` after it (`before`
// the cell before `a`, `after` the one after `b`; zero bytes when there is
// none): the parts of a number with separators (1,234,567.89 2024-01-15
// 12:30 3/4), a sign or currency before digits, and the two halves of a
// two-em dash (——) or an ellipsis (……).
bool KeepTogether(CellBytes before, CellBytes a, CellBytes b, CellBytes after);
// A–Z, a–z, 0–9 in a single-byte cell: the characters Latin word wrap keeps together.
constexpr bool IsWordCell(unsigned char first, unsigned char second)
{
    return second == 0
        && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'));
}

} // namespace mirel
