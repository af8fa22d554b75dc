#pragma once
// Writes the content of one part of the package (the body, a header, a
// footer) as WordprocessingML: paragraphs and runs (docx_text.cpp), tables
// (docx_table.cpp), pictures, text boxes and shapes (docx_drawing.cpp).
// The body's walk over pages lives in docx_body.cpp.
#include "export/docx/docx_context.h"
#include "export/docx/docx_xml.h"
#include "text/attributes.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class CBasicObj;
class CSentence;
class CTableFrame;
class CTableCell;
class CTextObj;
class CTextRow;

namespace mirel::docx {

// What a paragraph gets besides its own attributes.
struct ParagraphExtras {
    bool pageBreakBefore = false;
    bool tableCell = false;
    // The line pitch the paragraph's rows have (0.1 mm); 0: none known.
    int pitch = 0;
    bool atLeast = false; // rows of different heights or holding objects
    // Writes a section's properties at the end of the paragraph's (the
    // last paragraph of a work form).
    std::function<void(XmlOut&)> section;
};

class PartWriter {
public:
    PartWriter(XmlOut& xml, DocxContext& ctx)
        : xml_(xml)
        , ctx_(ctx)
    {
    }

    // --- text (docx_text.cpp) ---
    // Every paragraph of a text object that is not the body text (a cell,
    // a text box, a header); an empty object gives one empty paragraph.
    void WriteTextObject(const CTextObj& obj, bool tableCell);
    void BeginParagraph(const ParagraphAttributes& para, const SentenceAttributes& markAttrs,
        const SentenceAttributes* firstRun, const ParagraphExtras& extras);
    // Text runs of the sentence (its paragraph mark left out); an inline
    // object becomes a drawing run, an inline table closes the paragraph,
    // is written, and a paragraph like it is opened again.
    void AddSentence(const CSentence& s);
    // Writes a run holding a drawing the caller made.
    void AddDrawingRun(const CBasicObj& obj, bool anchored, int pageLeft = 0, int pageTop = 0);
    void EndParagraph();
    bool InParagraph() const { return inParagraph_; }

    // --- tables (docx_table.cpp) ---
    // `indent`: the table's left edge from the text's left edge (0.1 mm).
    void WriteTable(const CTableFrame& table, int indent, bool pageBreakBefore);

    // --- drawings (docx_drawing.cpp) ---
    // A w:drawing element for the object, inline or anchored at its place
    // on the page (page coordinates of its rectangle given by the caller).
    void WriteDrawing(const CBasicObj& obj, bool anchored, int pageLeft, int pageTop);

    XmlOut& Xml() { return xml_; }
    DocxContext& Context() { return ctx_; }

private:
    void FlushRun();
    void WriteRunProperties(const SentenceAttributes& a, bool paragraphMark = false);
    void WriteTextRun(const SentenceAttributes& a, const QString& text);
    void WritePicture(const CBasicObj& obj, const std::string& relId, int64_t cx, int64_t cy);
    void WriteTextBox(const CTextObj& box, int64_t cx, int64_t cy);
    void WriteShape(const CBasicObj& obj, const char* geometry, int64_t cx, int64_t cy);
    void WriteAnchorStart(const CBasicObj& obj, int pageLeft, int pageTop, int64_t cx, int64_t cy);
    std::string PictureOf(const CBasicObj& obj, int64_t* cx, int64_t* cy);

    XmlOut& xml_;
    DocxContext& ctx_;
    bool inParagraph_ = false;
    // The next paragraph begins a page (a table's first cell).
    bool pendingBreak_ = false;
    // The paragraph being written, to open it again after an inline table.
    ParagraphAttributes para_;
    SentenceAttributes markAttrs_;
    ParagraphExtras extras_;
    // Runs of equal format are written as one.
    const SentenceAttributes* runAttrs_ = nullptr;
    SentenceAttributes runCopy_;
    QString runText_;
    std::string faceGbk_ = "\x01"; // no face converted yet
    QString face_;
};

// The line pitch of a paragraph's rows [first, last) of `obj` (body: the
// first row of a column has no line space above it).
void MeasureParagraphRows(const CTextObj& obj, int first, int last, bool body, ParagraphExtras& extras);

// Half points of a font size code (Chinese size names by their points).
int HalfPoints(int sizeCode);

// Cells to UTF-16 text: the paragraph mark and inline placeholders left
// out, other control characters but the tab dropped.
QString CellsToText(std::string_view cells);

} // namespace mirel::docx
