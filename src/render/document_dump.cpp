/*
 * Writes a whole document as indented text, one item per line, two spaces deeper per level. The
 * output is the document header, then each work form with its pages, each page's text columns and
 * then its floating objects. The document info comes last when it exists. Dumper recurses: Object
 * writes a header and descends into a table's cells or a text object's rows and sentences, then
 * into the object's children. Objects held by cells and sentences go through Object again one
 * level deeper. GBK strings are shown in UTF-8.
 */
#include "render/document_dump.h"

#include "model/basic_obj.h"
#include "model/doc_info.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "table/cell_attributes.h"
#include "table/cell_format.h"
#include "table/table_classes.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <sstream>

namespace mirel {

namespace {

std::string Utf8(const std::string& gbk)
{
    // Only the converted text is kept; anything else the conversion returns is dropped.
    return GbkToUtf8(gbk).text;
}

std::string RectText(const Rect& r)
{
    std::ostringstream s;
    s << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
    return s.str();
}

class Dumper {
public:
    std::string Take() { return out_.str(); }

    // Every line, the last included, ends in a newline.
    void Line(int depth, const std::string& text) { out_ << std::string(depth * 2, ' ') << text << '\n'; }

    void Object(int depth, const CBasicObj& obj)
    {
        std::string head = std::string(obj.GetClass().name) + " " + RectText(obj.GetRect());
        if (!obj.GetName().empty())
            head += " name=\"" + Utf8(obj.GetName()) + "\"";
        if (obj.GetLock())
            head += " lock=" + std::to_string(obj.GetLock());
        if (obj.GetNoPrint())
            head += " noPrint=1";
        // Only objects below the text are marked; above the text is the unmarked case.
        if (!obj.IsAboveText())
            head += " below";
        // Text objects carry their flow index and row count on the header line, with their rows
        // listed under it.
        if (const CTextObj* t = DynamicCast<CTextObj>(&obj))
            head += " flow=" + std::to_string(t->GetFlowIndex()) + " rows=" + std::to_string(t->RowCount());
        Line(depth, head);
        // The table test comes first, so an object that passes both casts is dumped as a table
        // only.
        if (const CTableFrame* table = DynamicCast<CTableFrame>(&obj))
            Table(depth + 1, *table);
        else if (const CTextObj* t = DynamicCast<CTextObj>(&obj))
            Text(depth + 1, *t);
        // Children come after the table or text body, one level deeper.
        for (int i = 0; i < obj.ChildCount(); ++i)
            Object(depth + 1, *obj.GetChild(i));
    }

    // A table: its grid and border, then each cell with its grid position,
    // rectangle, span, lines, text (raw text when a format rewrote it) and
    // format.
    void Table(int depth, const CTableFrame& t)
    {
        std::ostringstream head;
        head << "table number=" << t.tableNumber << " grid=" << t.RowCount() << "x" << t.ColumnCount()
             << " border=" << t.borderStyle << "/" << t.borderWidth << "/0x" << std::hex << t.borderColor << std::dec
             << " sides=" << t.borderVisible[0] << t.borderVisible[1] << t.borderVisible[2] << t.borderVisible[3];
        // A style index of -1 is left out of the line.
        if (t.styleIndex != -1)
            head << " style=" << t.styleIndex;
        // A fill colour appears only when GetNoFill() returns 0; the std::dec after each hex value
        // keeps the numbers that follow in decimal.
        if (t.GetNoFill() == 0)
            head << " fill=0x" << std::hex << t.GetFillColor() << std::dec;
        Line(depth, head.str());
        for (int r = 0; r < t.RowCount(); ++r) {
            for (const CTableCell* cell : t.GetRowAt(r)->Cells()) {
                const GridIndex at = t.IndexOfCell(cell);
                const GridSpan span = t.SpanOfCell(cell);
                const CellAttributes& a = cell->Attributes();
                std::ostringstream line;
                line << "cell [" << at.row << "," << at.column << "] span=" << span.rows << "x" << span.columns << " "
                     << RectText(cell->GetRect()) << " lines=" << a.rightLineStyle << "/" << a.bottomLineStyle;
                // A vertical alignment of 1 is left out of the line.
                if (a.verAlignment != 1)
                    line << " valign=" << a.verAlignment;
                if (cell->GetNoFill() == 0)
                    line << " fill=0x" << std::hex << cell->GetFillColor() << std::dec;
                line << " text=\"" << Shown(cell->PlainText()) << "\"";
                const CCell_Attrib* format = cell->Format();
                // When a format other than plain text has been applied, the stored raw text is
                // listed beside the text shown.
                if (format && format->IsApplied() && !DynamicCast<CAttrib_Text>(format))
                    line << " raw=\"" << Shown(format->rawText) << "\"";
                if (format)
                    line << " format=" << DescribeCellFormat(format);
                if (!a.formula.empty())
                    line << " formula=\"" << Utf8(a.formula) << "\"";
                if (!a.postil.empty())
                    line << " note=\"" << Utf8(a.postil) << "\"";
                if (cell->controlType)
                    line << " control=" << cell->controlType << "/" << cell->checkState;
                Line(depth, line.str());
                for (int i = 0; i < cell->ChildCount(); ++i)
                    Object(depth + 1, *cell->GetChild(i));
            }
        }
    }

    // GBK text in UTF-8, line breaks as ¶.
    static std::string Shown(const std::string& gbk)
    {
        std::string out = Utf8(gbk);
        // Each search starts from the front again, and the loop ends when no \r\n is left.
        for (size_t at; (at = out.find("\r\n")) != std::string::npos;)
            out.replace(at, 2, "¶");
        return out;
    }

    void Text(int depth, const CTextObj& t)
    {
        // offset adds up the text length of all earlier sentences across rows, so each row line
        // shows where that row begins in the object's text.
        int offset = 0;
        for (int r = 0; r < t.RowCount(); ++r) {
            const CTextRow& row = *t.GetRow(r);
            const auto& p = row.Paragraph();
            Line(depth,
                "row " + std::to_string(r) + " offset=" + std::to_string(offset) + " " + RectText(row.GetRect())
                    + " align=" + std::to_string(p.alignment) + " space=" + std::to_string(p.lineSpace)
                    + " indent=" + std::to_string(p.firstLineIndent));
            for (const auto& s : row.Sentences()) {
                Sentence(depth + 1, *s);
                offset += s->GetTextLength();
            }
        }
    }

    void Sentence(int depth, const CSentence& s)
    {
        const auto& a = s.Attributes();
        std::ostringstream line;
        line << "sentence " << RectText(s.GetRect()) << " face=" << Utf8(a.faceName) << " size=" << a.sizeCode;
        // A weight of 400, a back colour of 0xFFFFFF and a scale of 100 are left out of the line.
        if (a.weight != 400)
            line << " weight=" << a.weight;
        if (a.italic)
            line << " italic";
        if (a.underline)
            line << " underline";
        if (a.strikeOut)
            line << " strike";
        if (a.color)
            line << " color=" << std::hex << a.color << std::dec;
        if (a.backColor != 0xFFFFFF)
            line << " back=" << std::hex << a.backColor << std::dec;
        if (a.senType)
            line << " script=" << a.senType;
        if (a.scale != 100)
            line << " scale=" << a.scale;
        if (a.effect)
            line << " effect=" << a.effect;
        if (!a.autoCommand.empty())
            line << " command=\"" << Utf8(a.autoCommand) << "\"";
        // The text in UTF-8 with the paragraph mark shown as ¶.
        std::string text;
        const std::string_view cells = s.GetText();
        // The text is read as two-byte cells; the i + 1 bound drops a trailing odd byte.
        for (size_t i = 0; i + 1 < cells.size(); i += 2) {
            const unsigned char c = cells[i];
            // The two special codes are matched only when the second byte is zero.
            if (c == '\r' && cells[i + 1] == 0)
                text += "¶";
            else if (c == 0x16 && cells[i + 1] == 0)
                text += "[object]";
            else if (c >= 0x80)
                text += Utf8(std::string(cells.substr(i, 2)));
            else if (c >= 0x20 && c != 0x7F)
                text += static_cast<char>(c);
            else
                text += "?";
        }
        line << " \"" << text << "\"";
        Line(depth, line.str());
        // An object that follows the sentence is dumped beneath it.
        if (s.FollowObj())
            Object(depth + 1, *s.FollowObj());
    }

private:
    std::ostringstream out_;
};

} // namespace

std::string DumpDocument(const CMirelData& doc)
{
    Dumper d;
    // For the file password, only whether it is set is written; its value is not.
    d.Line(0,
        "document version=" + std::to_string(doc.fileVersion) + " charset=" + std::to_string(doc.charSet)
            + " counter=" + std::to_string(doc.workFormCounter) + " protect=" + std::to_string(doc.protectType)
            + (doc.filePassword.empty() ? "" : " password") + " workforms=" + std::to_string(doc.WorkFormCount()));
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const CWorkForm& wf = *doc.GetWorkForm(w);
        std::ostringstream head;
        head << "workform \"" << Utf8(wf.name) << "\" id=0x" << std::hex << wf.id << std::dec
             << " page=" << wf.pageWidth << "x" << wf.pageHeight << " margins=(" << wf.marginLeft << "," << wf.marginTop
             << "," << wf.marginRight << "," << wf.marginBottom << ") columns=" << wf.columnCount
             << " gap=" << wf.columnGap << " numbering=" << wf.pageNumberFormat << "/" << wf.pageNumberPosition;
        // As with the file password, only the presence of a sheet password is written.
        if (!wf.sheetPassword.empty())
            head << " sheet-password";
        if (!wf.watermarkText.empty())
            head << " watermark=\"" << Utf8(wf.watermarkText) << "\"";
        d.Line(1, head.str());
        for (int p = 0; p < wf.PageCount(); ++p) {
            const CTablePage& page = *wf.GetPage(p);
            d.Line(2,
                "page " + std::to_string(p) + " columns=" + std::to_string(page.TextColumns().size())
                    + " objects=" + std::to_string(page.Objects().size()));
            // On each page, text columns are listed before floating objects, both at depth 3.
            for (const auto& col : page.TextColumns())
                d.Object(3, *col);
            for (const auto& obj : page.Objects())
                d.Object(3, *obj);
        }
    }
    // Document info is written last, and only when FindDocInfo returns one.
    if (const CDocInfo* info = doc.FindDocInfo())
        d.Line(1,
            "info title=\"" + Utf8(info->title) + "\" author=\"" + Utf8(info->author) + "\" company=\""
                + Utf8(info->company) + "\"");
    return d.Take();
}

} // namespace mirel
