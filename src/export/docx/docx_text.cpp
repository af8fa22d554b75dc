// Paragraphs and runs: character and paragraph attributes as
// WordprocessingML properties.
#include "export/docx/docx_namespaces.h"
#include "export/docx/docx_writer.h"
#include "model/font_size.h"
#include "platform/gbk.h"
#include "table/table_classes.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <algorithm>

namespace mirel::docx {

namespace {

} // namespace

// Half points of a size code: the Chinese size names by their points (三号
// is 16 points), point sizes as they are.
int HalfPoints(int sizeCode)
{
    // Codes from -1 to -14 index this table, 0 reads its first entry, and codes below -14 fall
    // back to index 9. Positive codes are points, doubled and capped at 1638 points: 12 gives 24,
    // and 5000 gives 3276.
    static const int kNamed[] = { 84, 72, 52, 48, 44, 36, 32, 28, 24, 21, 18, 15, 13, 11, 10 };
    if (sizeCode > 0)
        return std::min(sizeCode, 1638) * 2;
    if (sizeCode < -14)
        sizeCode = -9;
    return kNamed[-sizeCode];
}

namespace {

// An empty w: element carrying only w:val, the shape most run and paragraph properties take.
void Val(XmlOut& x, const char* element, const QString& value)
{
    x.writeEmptyElement(kW, element);
    x.writeAttribute(kW, QStringLiteral("val"), value);
}

} // namespace

// Six upper-case hex digits in RRGGBB order, with red taken from the low byte: 0x0000FF gives
// "FF0000". Bits above the third byte are ignored.
std::string HexColor(uint32_t c)
{
    static const char* digits = "0123456789ABCDEF";
    const uint8_t rgb[3] = { uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF) };
    std::string s;
    for (uint8_t b : rgb) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Each cell is two bytes. A lead byte of 0x80 or more with a nonzero second byte is one GBK
// character. Otherwise only the first byte counts: a high byte becomes U+FFFD, and control bytes
// other than tab are dropped. A trailing odd byte is ignored.
QString CellsToText(std::string_view cells)
{
    QString out;
    out.reserve(static_cast<qsizetype>(cells.size() / 2));
    for (size_t i = 0; i + 1 < cells.size(); i += 2) {
        const auto first = static_cast<unsigned char>(cells[i]);
        const auto second = static_cast<unsigned char>(cells[i + 1]);
        if (second != 0 && first >= 0x80) {
            const char32_t cp = GbkPairToCodePoint(first, second);
            out.append(QString::fromUcs4(&cp, 1));
        } else if (first == '\t' || first >= 0x20) {
            if (first < 0x80)
                out.append(QChar(first));
            else
                out.append(QChar(0xFFFD));
        }
    }
    return out;
}

// The children follow the element order of the rPr sequence in WordprocessingML, so a new property
// must be put at its place in that order. sz and szCs are written for every call; the others are
// written only when set.
void PartWriter::WriteRunProperties(const SentenceAttributes& a, bool paragraphMark)
{
    XmlOut& x = xml_;
    x.writeStartElement(kW, QStringLiteral("rPr"));
    // Runs mostly share a few faces: the last one's name is kept converted.
    if (a.faceName != faceGbk_) {
        faceGbk_ = a.faceName;
        face_ = GbkToQStringCounted(a.faceName).text;
        // Each nonempty converted face is recorded in ctx_.faces.
        if (!face_.isEmpty())
            ctx_.faces.insert(face_.toStdString());
    }
    const QString& face = face_;
    if (!face.isEmpty()) {
        x.writeEmptyElement(kW, QStringLiteral("rFonts"));
        x.writeAttribute(kW, QStringLiteral("ascii"), face);
        x.writeAttribute(kW, QStringLiteral("hAnsi"), face);
        x.writeAttribute(kW, QStringLiteral("eastAsia"), face);
        x.writeAttribute(kW, QStringLiteral("cs"), face);
    }
    if (a.weight >= 600) {
        x.writeEmptyElement(kW, QStringLiteral("b"));
        x.writeEmptyElement(kW, QStringLiteral("bCs"));
    }
    if (a.italic) {
        x.writeEmptyElement(kW, QStringLiteral("i"));
        x.writeEmptyElement(kW, QStringLiteral("iCs"));
    }
    if (a.strikeOut)
        x.writeEmptyElement(kW, QStringLiteral("strike"));
    // Several codes share one effect: 2, 4 and 5 give emboss, 6 and 7 give imprint, and unlisted
    // codes write nothing.
    switch (a.effect) {
    case 1:
        x.writeEmptyElement(kW, QStringLiteral("shadow"));
        break;
    case 2:
    case 4:
    case 5:
        x.writeEmptyElement(kW, QStringLiteral("emboss"));
        break;
    case 3:
        x.writeEmptyElement(kW, QStringLiteral("outline"));
        break;
    case 6:
    case 7:
        x.writeEmptyElement(kW, QStringLiteral("imprint"));
        break;
    default:
        break;
    }
    if (a.color != 0)
        Val(x, "color", QString::fromLatin1(HexColor(a.color)));
    if (a.charMargin != 0)
        Val(x, "spacing", QString::number(Twips(a.charMargin)));
    // Only positive scales other than 100 are written, clamped to 1..600, so 800 is written as
    // 600.
    if (a.scale != 100 && a.scale > 0)
        Val(x, "w", QString::number(std::clamp(a.scale, 1, 600)));
    const QString size = QString::number(HalfPoints(a.sizeCode));
    Val(x, "sz", size);
    Val(x, "szCs", size);
    if (a.underline)
        Val(x, "u", QStringLiteral("single"));
    // A white background writes no shading; any other color fills the run through w:shd.
    if (a.backColor != 0xFFFFFF) {
        x.writeEmptyElement(kW, QStringLiteral("shd"));
        x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("clear"));
        x.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
        x.writeAttribute(kW, QStringLiteral("fill"), QString::fromLatin1(HexColor(a.backColor)));
    }
    if (a.senType == 1 || a.senType == 2)
        Val(x, "vertAlign", a.senType == 1 ? QStringLiteral("superscript") : QStringLiteral("subscript"));
    x.writeEndElement();
    // The paragraph mark's properties skip these reports, so only text runs pass them to
    // ctx_.Drop.
    if (!paragraphMark) {
        if (!a.autoCommand.empty())
            ctx_.Drop("点击指令");
        if (a.emend)
            ctx_.Drop("修订标记");
    }
}

// Tabs become w:tab elements between w:t pieces: "a\tb" gives t "a", tab, t "b", and "\t\t" gives
// two tabs with no w:t. xml:space keeps each piece's leading and trailing spaces.
void PartWriter::WriteTextRun(const SentenceAttributes& a, const QString& text)
{
    XmlOut& x = xml_;
    x.writeStartElement(kW, QStringLiteral("r"));
    WriteRunProperties(a);
    qsizetype start = 0;
    auto flushText = [&](qsizetype end) {
        if (end > start) {
            x.writeStartElement(kW, QStringLiteral("t"));
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writeCharacters(text.mid(start, end - start));
            x.writeEndElement();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\t')) {
            flushText(i);
            x.writeEmptyElement(kW, QStringLiteral("tab"));
            start = i + 1;
        }
    }
    flushText(text.size());
    x.writeEndElement();
}

// Writes the collected run only when it has attributes and text, then empties the collector, so a
// second call writes nothing.
void PartWriter::FlushRun()
{
    if (runAttrs_ && !runText_.isEmpty())
        WriteTextRun(*runAttrs_, runText_);
    runAttrs_ = nullptr;
    runText_.clear();
}

// Keeps the paragraph's attributes and extras so that AddSentence can reopen an equal paragraph
// after an inline table. A page break held in pendingBreak_ is used up by this paragraph.
void PartWriter::BeginParagraph(const ParagraphAttributes& para, const SentenceAttributes& markAttrs,
    const SentenceAttributes* firstRun, const ParagraphExtras& extras)
{
    para_ = para;
    markAttrs_ = markAttrs;
    extras_ = extras;
    inParagraph_ = true;
    XmlOut& x = xml_;
    x.writeStartElement(kW, QStringLiteral("p"));
    x.writeStartElement(kW, QStringLiteral("pPr"));
    if (extras.pageBreakBefore || pendingBreak_)
        x.writeEmptyElement(kW, QStringLiteral("pageBreakBefore"));
    pendingBreak_ = false;
    // Our rows break where layout puts them: no widow and orphan rule.
    Val(x, "widowControl", QStringLiteral("0"));
    Val(x, "autoSpaceDE", QStringLiteral("0"));
    Val(x, "autoSpaceDN", QStringLiteral("0"));
    // Space before and after is always zero. A line value is written only when a pitch is known:
    // exact, or as a minimum when the rows differ or hold objects.
    x.writeEmptyElement(kW, QStringLiteral("spacing"));
    x.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
    x.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    if (extras.pitch > 0) {
        x.writeAttribute(kW, QStringLiteral("line"), QString::number(Twips(extras.pitch)));
        x.writeAttribute(
            kW, QStringLiteral("lineRule"), extras.atLeast ? QStringLiteral("atLeast") : QStringLiteral("exact"));
    }
    // Table cells get no first-line indent. A positive indent counts characters, capped at 100;
    // firstLine is that many widths of the first run, in tenths of a millimetre rounded from the
    // size. E.g. 2 characters, a size of 423 and no char margin give em = 42 and Twips(84). A
    // negative indent is written by its magnitude.
    if (!extras.tableCell && para.firstLineIndent != 0) {
        x.writeEmptyElement(kW, QStringLiteral("ind"));
        if (para.firstLineIndent > 0) {
            const int chars = std::min(para.firstLineIndent, 100);
            const SentenceAttributes& run = firstRun ? *firstRun : markAttrs;
            const int em = (SizeToHundredthsMm(run.sizeCode) + 5) / 10 + run.charMargin;
            x.writeAttribute(kW, QStringLiteral("firstLineChars"), QString::number(chars * 100));
            x.writeAttribute(kW, QStringLiteral("firstLine"), QString::number(Twips(int64_t(chars) * em)));
        } else {
            x.writeAttribute(kW, QStringLiteral("firstLine"), QString::number(Twips(-int64_t(para.firstLineIndent))));
        }
    }
    static const char* const kJustify[] = { "left", "center", "right", "both", "distribute" };
    // Alignment codes outside 0..4 are clamped, so -1 reads as left and 9 as distribute.
    Val(x, "jc", QString::fromLatin1(kJustify[std::clamp(para.alignment, 0, 4)]));
    if (para.verAlignment == 0 || para.verAlignment == 1)
        Val(x, "textAlignment", para.verAlignment == 0 ? QStringLiteral("top") : QStringLiteral("center"));
    // The mark's run properties go inside pPr. The section callback comes after them, because
    // sectPr must be pPr's last child.
    WriteRunProperties(markAttrs, true);
    if (extras.section)
        extras.section(x);
    x.writeEndElement(); // pPr
}

// Any collected run is flushed before an attached object. The reopened paragraph drops the page
// break and section, which this paragraph already wrote, and its first-line indent, so the text
// after the table is not indented again. The table gets its own PartWriter, which shares the XML
// and context but not this writer's run and face state.
void PartWriter::AddSentence(const CSentence& s)
{
    if (const CBasicObj* follow = s.FollowObj()) {
        FlushRun();
        if (const auto* table = DynamicCast<CTableFrame>(follow)) {
            // A table stands between paragraphs: the paragraph goes on after it.
            const ParagraphAttributes keptPara = para_;
            const SentenceAttributes keptMark = markAttrs_;
            ParagraphExtras again = extras_;
            EndParagraph();
            PartWriter(xml_, ctx_).WriteTable(*table, 0, false);
            again.pageBreakBefore = false;
            again.section = nullptr;
            ParagraphAttributes para = keptPara;
            para.firstLineIndent = 0;
            BeginParagraph(para, keptMark, nullptr, again);
            return;
        }
        AddDrawingRun(*follow, false);
        return;
    }
    // Text starts at TextStart; empty cells, or cells that convert to nothing, add no run.
    const std::string_view cells = s.GetText().substr(static_cast<size_t>(s.TextStart()));
    if (cells.empty())
        return;
    const QString text = CellsToText(cells);
    if (text.isEmpty())
        return;
    const SentenceAttributes& a = s.Attributes();
    // Sentences with the same attributes object, or with SameFormat, join one run; the first that
    // differs flushes it. runAttrs_ points into the sentence, so the sentence must live until the
    // run is flushed.
    if (runAttrs_ && !(runAttrs_ == &a || runAttrs_->SameFormat(a)))
        FlushRun();
    if (!runAttrs_)
        runAttrs_ = &a;
    runText_ += text;
}

void PartWriter::AddDrawingRun(const CBasicObj& obj, bool anchored, int pageLeft, int pageTop)
{
    FlushRun();
    xml_.writeStartElement(kW, QStringLiteral("r"));
    WriteDrawing(obj, anchored, pageLeft, pageTop);
    xml_.writeEndElement();
}

// Does nothing outside a paragraph, so a second call is harmless; the pending run is written
// before w:p closes.
void PartWriter::EndParagraph()
{
    if (!inParagraph_)
        return;
    FlushRun();
    xml_.writeEndElement(); // p
    inParagraph_ = false;
}

namespace {

// The pitch of a paragraph's rows [first, last): the tallest row, and
// whether they differ or hold objects.
void MeasureRows(const CTextObj& obj, int first, int last, bool body, ParagraphExtras& extras)
{
    // An empty range, or rows of no height, leave extras untouched through the hi <= 0 return.
    int lo = INT32_MAX, hi = 0;
    bool objects = false;
    for (int r = first; r < last; ++r) {
        const CTextRow* row = obj.GetRow(r);
        int h = row->GetRect().Height();
        if (body && r == 0)
            h += std::max(0, row->Paragraph().lineSpace); // a column's first row has no space above
        lo = std::min(lo, h);
        hi = std::max(hi, h);
        for (const auto& s : row->Sentences())
            if (s->FollowObj())
                objects = true;
    }
    if (hi <= 0)
        return;
    // Rows within 2 of each other give an exact pitch of the tallest: 50 and 51 give exact 51. A
    // wider spread, or any attached object, gives at least the shortest: 50, 50 and 53 give at
    // least 50.
    extras.pitch = objects ? lo : hi;
    extras.atLeast = objects || hi - lo > 2;
    if (extras.atLeast)
        extras.pitch = lo;
}

} // namespace

// A paragraph runs from a row up to the next row that StartsParagraph. Its mark takes the first
// sentence's attributes, or the typing attributes when that row has no sentence.
void PartWriter::WriteTextObject(const CTextObj& obj, bool tableCell)
{
    const int rows = obj.RowCount();
    int r = 0;
    bool wrote = false;
    while (r < rows) {
        int end = r + 1;
        while (end < rows && !obj.GetRow(end)->StartsParagraph())
            ++end;
        ParagraphExtras extras;
        extras.tableCell = tableCell;
        MeasureRows(obj, r, end, false, extras);
        const CTextRow* first = obj.GetRow(r);
        const CSentence* s0 = first->SentenceCount() ? first->GetSentence(0) : nullptr;
        const SentenceAttributes mark = s0 ? s0->Attributes() : obj.TypingAttributes();
        BeginParagraph(first->Paragraph(), mark, s0 ? &s0->Attributes() : nullptr, extras);
        for (int k = r; k < end; ++k)
            for (const auto& s : obj.GetRow(k)->Sentences())
                AddSentence(*s);
        EndParagraph();
        wrote = true;
        r = end;
    }
    // Table cells and text box contents must hold at least one paragraph in WordprocessingML.
    if (!wrote) {
        BeginParagraph(obj.DefaultParagraph(), obj.TypingAttributes(), nullptr, [&] {
            ParagraphExtras e;
            e.tableCell = tableCell;
            return e;
        }());
        EndParagraph();
    }
}

// Used by the body walk.
void MeasureParagraphRows(const CTextObj& obj, int first, int last, bool body, ParagraphExtras& extras)
{
    MeasureRows(obj, first, last, body, extras);
}

} // namespace mirel::docx
