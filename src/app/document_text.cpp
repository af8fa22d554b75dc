/*
 * DocumentPlainText reads each work form twice: first its text flow, whose runs of two-byte cells
 * PlainGbk turns into GBK bytes and whose inline table objects are expanded row by row through
 * TableTextRows, then its pages, whose CTableFrame objects each add their rows. The flow's GBK is
 * converted to UTF-8 once per work form, while each page table's rows are converted one by one as
 * they are appended. The result is built form by form into one string.
 */
#include "app/document_text.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "table/table_classes.h"
#include "table/table_text.h"
#include "text/text_flow.h"

namespace mirel {

namespace {

constexpr char kParagraphMark = '\r';
constexpr char kInlineObject = 0x16;

// Cells (two bytes each) to GBK text with "\n" for paragraph marks.
std::string PlainGbk(const std::string& cells)
{
    std::string out;
    out.reserve(cells.size());
    // A trailing odd byte has no partner and is dropped; for example, 5 bytes give 2 cells.
    for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
        const char first = cells[i];
        // A non-zero second byte marks a double-byte character, so both bytes are kept; a zero
        // second byte means a single-byte cell: "\r\0" becomes "\n", "A\0" becomes "A", and
        // kInlineObject or a zero cell gives nothing.
        if (cells[i + 1] != 0) {
            out.push_back(first);
            out.push_back(cells[i + 1]);
        } else if (first == kParagraphMark) {
            out.push_back('\n');
        } else if (first != kInlineObject && first != 0) {
            out.push_back(first);
        }
    }
    return out;
}

} // namespace

std::string DocumentPlainText(CMirelData& doc)
{
    std::string text;
    // The form feed goes before every work form but the first, so none leads or trails.
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        if (w > 0)
            text.push_back('\f');
        const TextFlow flow(*doc.GetWorkForm(w));
        // A table carried in the text (an imported document's) gives its
        // rows where it stands.
        std::string gbk;
        for (const FlowRun& run : flow.Runs(0, flow.Length())) {
            const auto* inlineTable = run.object ? DynamicCast<CTableFrame>(run.object.get()) : nullptr;
            if (!inlineTable) {
                gbk += PlainGbk(run.cells);
                continue;
            }
            // Rows of an inline table must start on a line of their own, even when the preceding
            // text had no paragraph mark.
            if (!gbk.empty() && gbk.back() != '\n')
                gbk.push_back('\n');
            for (const std::string& row : TableTextRows(*inlineTable))
                gbk += row + '\n';
        }
        // Only the converted text is kept; whatever else GbkToUtf8 reports is ignored here.
        std::string body = GbkToUtf8(gbk).text;
        if (!body.empty() && body.back() != '\n')
            body.push_back('\n');
        const CWorkForm& wf = *doc.GetWorkForm(w);
        for (int p = 0; p < wf.PageCount(); ++p) {
            for (const auto& obj : wf.GetPage(p)->Objects()) {
                const auto* table = DynamicCast<CTableFrame>(obj.get());
                if (!table)
                    continue;
                // The blank line before a page table is skipped when the work form has no text at
                // all.
                if (!body.empty())
                    body.push_back('\n');
                for (const std::string& row : TableTextRows(*table))
                    body += GbkToUtf8(row).text + '\n';
            }
        }
        text += body;
    }
    return text;
}

} // namespace mirel
