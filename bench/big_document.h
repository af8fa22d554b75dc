#pragma once
// The large document of the reader and writer benchmarks: pages with a full
// text column (rows of 40 characters in two runs of two formats) and twenty
// text boxes each, about 12 KB a page on disk.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <memory>
#include <string>

namespace mirel::bench {

// Cells of n characters: Chinese with some Latin words.
inline std::string SampleCells(int n, int seed)
{
    static const char* hanzi[]
        = { "\xB9\xAB", "\xCE\xC4", "\xB1\xA8", "\xB8\xE6", "\xB2\xC6", "\xCE\xF1", "\xB1\xED", "\xB8\xF1" };
    std::string cells;
    cells.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        if ((i + seed) % 5 == 0) {
            cells += 'a' + (i % 26);
            cells += '\0';
        } else {
            cells += hanzi[(i * 7 + seed) % 8];
        }
    }
    return cells;
}

// A column holding `chars` characters in rows of 40, two runs a row.
inline void FillColumn(CTextObj& col, int chars, int seed)
{
    col.ClearRows();
    const int perRow = 40;
    for (int done = 0, r = 0; done < chars; done += perRow, ++r) {
        auto row = std::make_unique<CTextRow>();
        row->SetRect(0, r * 50, 1700, r * 50 + 45);
        for (int half = 0; half < 2; ++half) {
            auto s = std::make_unique<CSentence>();
            s->SetRect(half * 850, 0, half * 850 + 850, 45);
            s->SetText(SampleCells(perRow / 2, seed + r + half));
            if (half)
                s->MutableAttributes().weight = 700;
            row->InsertSentence(row->SentenceCount(), std::move(s));
        }
        col.InsertRow(col.RowCount(), std::move(row));
    }
}

inline std::unique_ptr<CMirelData> BigDocument(int pages)
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm* wf = doc->GetWorkForm(0);
    for (int p = 0; p < pages; ++p) {
        CTablePage* page = p == 0 ? wf->GetPage(0) : wf->AddPage();
        FillColumn(*page->TextColumn(0), 2000, p);
        for (int k = 0; k < 20; ++k) {
            auto box = std::make_unique<CTextObj>();
            box->SetRect(100 + k * 50, 100 + k * 100, 600 + k * 50, 300 + k * 100);
            FillColumn(*box, 10, k);
            if (k % 4 == 0)
                box->SetBelowText();
            page->AddObject(std::move(box));
        }
    }
    wf->objectCounter = pages * 20;
    return doc;
}

} // namespace mirel::bench
