// Cell text through the number routines and every display format: any text
// is either a number or not, and what the routines make of it holds together.
#include "table/cell_attributes.h"
#include "table/cell_format.h"
#include "table/chinese_numerals.h"
#include "table/number_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the fields, the rest is the cell's text.
    const int a = static_cast<int8_t>(data[0]);
    const int b = static_cast<int8_t>(data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const bool number = mirel::IsNumber(text);
    const mirel::ParsedNumber parsed = mirel::ParseNumber(text);
    Check(!parsed.kind || number);
    Check(mirel::DecimalCount(text) >= (number ? 0 : -1));
    const std::string fixed = mirel::FormatFixedText(text, a);
    Check(number == !fixed.empty());
    if (number) {
        Check(mirel::IsNumber(fixed));
        Check(mirel::IsNumber(mirel::TimesHundred(text)));
        Check(mirel::IsNumber(mirel::InsertThousands(fixed)));
    }
    mirel::InsertThousands(text);
    mirel::StripZeros(text);
    mirel::RemoveCommas(text);
    for (int kind = 0; kind < 3; ++kind) {
        const std::string spelled = mirel::ChineseNumber(text, kind);
        // Numerals are double-byte characters, with "." between the parts.
        for (size_t i = 0; i < spelled.size(); ++i)
            if (static_cast<unsigned char>(spelled[i]) < 0x80)
                Check(spelled[i] == '.');
    }
    mirel::ChineseDigits(text, a & 1);
    if (size >= 10) {
        double v;
        __builtin_memcpy(&v, data + 2, sizeof v);
        mirel::FormatFixed(v, a);
    }

    std::unique_ptr<CCell_Attrib> formats[] = {
        std::make_unique<CAttrib_Amount>(b & 1, a, b >> 1),
        std::make_unique<CAttrib_Money>(b, a, b >> 2),
        std::make_unique<CAttrib_Accountant>(b, a),
        std::make_unique<CAttrib_Percent>(a),
        std::make_unique<CAttrib_Special>(b),
        std::make_unique<CAttrib_Text>(),
    };
    for (const auto& f : formats) {
        const mirel::FormattedCell shown = mirel::FormatCellText(*f, text);
        Check(!shown.rewrite || shown.applied);
        Check(number || !shown.rewrite);
    }
    return 0;
}
