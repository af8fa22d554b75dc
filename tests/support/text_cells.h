#pragma once
// Cell text for tests: from UTF-8 into the two-byte cells of the text
// engine and back, with "¶" for the paragraph mark.
#include "platform/cells.h"
#include "platform/gbk.h"

#include <string>
#include <string_view>

namespace mirel::test {

// UTF-8 to cells ("\r" becomes the paragraph mark).
inline std::string Cells(std::string_view utf8)
{
    return ToCells(Utf8ToGbk(utf8).text, false);
}

// Cells back to UTF-8, the paragraph mark as "¶".
inline std::string Text(std::string_view cells)
{
    std::string out;
    for (size_t i = 0; i + 1 < cells.size(); i += 2) {
        if (cells[i] == '\r' && cells[i + 1] == 0)
            out += "¶";
        else
            out += GbkToUtf8(FromCells(cells.substr(i, 2), false)).text;
    }
    return out;
}

} // namespace mirel::test
