#pragma once
// Reading RTF written in a test into a new document, and looking at what
// came in: the runs of the body text, its tables and pictures, its text.
#include "graphics/image.h"
#include "import/rtf/rtf_import.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "table/table_classes.h"
#include "text/sentence.h"
#include "text/text_flow.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirel::test {

struct Imported {
    std::unique_ptr<CMirelData> doc = std::make_unique<CMirelData>();
    rtf::ImportResult result;

    CWorkForm& Form() const { return *doc->GetWorkForm(0); }
    // The runs of the body text (inline objects carry their copies).
    std::vector<FlowRun> Runs() const
    {
        TextFlow flow(Form());
        return flow.Runs(0, flow.Length());
    }
    // The first run holding text other than a paragraph mark.
    FlowRun FirstTextRun() const
    {
        for (const FlowRun& run : Runs()) {
            if (run.object)
                continue;
            if (run.cells.find_first_not_of(std::string_view("\r\0", 2)) != std::string::npos)
                return run;
        }
        ADD_FAILURE() << "no text was imported";
        return {};
    }
    // The run holding this text (UTF-8).
    FlowRun RunWith(std::string_view utf8) const
    {
        const std::string gbk = Utf8ToGbk(utf8).text;
        for (const FlowRun& run : Runs())
            if (!run.object && PlainGbk(run.cells).find(gbk) != std::string::npos)
                return run;
        ADD_FAILURE() << "no run holds " << utf8;
        return {};
    }
    // The tables carried in the body text, in order.
    std::vector<const CTableFrame*> Tables() const
    {
        std::vector<const CTableFrame*> out;
        for (const auto& row : AllRows())
            for (const auto& s : row->Sentences())
                if (const auto* t = DynamicCast<CTableFrame>(s->FollowObj()))
                    out.push_back(t);
        return out;
    }
    // Inline objects of the body text that are pictures (also in cells).
    int Pictures() const
    {
        int n = 0;
        auto count = [&](const CTextObj& obj, auto& self) -> void {
            for (const auto& row : obj.Rows())
                for (const auto& s : row->Sentences()) {
                    const CBasicObj* o = s->FollowObj();
                    if (DynamicCast<CFrameImage>(o) || DynamicCast<CWMFFrame>(o))
                        ++n;
                    if (const auto* t = DynamicCast<CTableFrame>(o))
                        for (int i = 0; i < t->CellCount(); ++i)
                            self(*t->GetCell(i), self);
                }
        };
        for (CTextObj* column : FlowChain(Form()))
            count(*column, count);
        return n;
    }
    // The text of the body, a paragraph a line, tables a row a line with
    // tabs between cells (UTF-8).
    std::string PlainText() const
    {
        std::string gbk;
        for (const auto& row : AllRows()) {
            for (const auto& s : row->Sentences()) {
                if (const auto* t = DynamicCast<CTableFrame>(s->FollowObj())) {
                    gbk += '\n';
                    for (int r = 0; r < t->RowCount(); ++r) {
                        for (CTableCell* cell : t->GetRowAt(r)->Cells())
                            gbk += cell->PlainText() + '\t';
                        gbk += '\n';
                    }
                    continue;
                }
                gbk += PlainGbk(std::string(s->GetText()));
            }
        }
        return GbkToUtf8(gbk).text;
    }

private:
    std::vector<const CTextRow*> AllRows() const
    {
        std::vector<const CTextRow*> rows;
        for (CTextObj* column : FlowChain(Form()))
            for (const auto& row : column->Rows())
                rows.push_back(row.get());
        return rows;
    }
    static std::string PlainGbk(const std::string& cells)
    {
        std::string out;
        for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
            if (cells[i + 1] != 0) {
                out += cells.substr(i, 2);
            } else if (cells[i] == '\r') {
                out += '\n';
            } else if (cells[i] != 0x16) {
                out += cells[i];
            }
        }
        return out;
    }
};

inline Imported ImportRtf(std::string_view rtf)
{
    Imported out;
    out.result = rtf::ImportRtfBytes(rtf, *out.doc);
    return out;
}

// GBK of UTF-8 text.
inline std::string Gbk(std::string_view utf8)
{
    return Utf8ToGbk(utf8).text;
}

} // namespace mirel::test
