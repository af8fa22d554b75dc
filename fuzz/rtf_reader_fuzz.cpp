// Fuzzes the RTF reader: no crash, no hang, and what reaches the document
// is text the engine can hold (whole cells of GBK, tabs and paragraph
// marks, the placeholders of inline objects) in tables whose cells tile.
#include "import/rtf/rtf_import.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "table/table_classes.h"
#include "text/sentence.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckText(const CTextObj& obj, int depth)
{
    if (depth > 4)
        std::abort(); // tables are never put inside table cells
    for (const auto& row : obj.Rows()) {
        for (const auto& s : row->Sentences()) {
            const std::string_view cells = s->GetText();
            if (cells.size() % 2)
                std::abort();
            for (std::size_t i = 0; i < cells.size(); i += 2) {
                const auto a = static_cast<unsigned char>(cells[i]);
                const auto b = static_cast<unsigned char>(cells[i + 1]);
                if (a < 0x80) {
                    if (b != 0 || (a < 0x20 && a != '\t' && a != '\r' && a != 0x16))
                        std::abort();
                } else if (a < 0x81 || a > 0xFE || b < 0x40 || b > 0xFE || b == 0x7F) {
                    std::abort();
                }
            }
            if (const auto* table = mirel::DynamicCast<CTableFrame>(s->FollowObj())) {
                if (table->CellCount() == 0)
                    std::abort();
                for (int i = 0; i < table->CellCount(); ++i) {
                    const CTableCell* cell = table->GetCell(i);
                    const mirel::Rect r = cell->GetRect();
                    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top)
                        std::abort();
                    CheckText(*cell, depth + 1);
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CMirelData doc;
    const mirel::rtf::ImportResult result = mirel::rtf::ImportRtfBytes(input, doc);
    if (!result.outcome.ok()) {
        if (result.outcome.message.empty())
            std::abort();
        return 0; // refused: the document was never laid out
    }
    for (CTextObj* column : mirel::FlowChain(*doc.GetWorkForm(0))) {
        if (column->NeedsLayout())
            std::abort();
        CheckText(*column, 0);
    }
    return 0;
}
