/*
 * Builds the XML parts of a .docx package other than the main body: content types, package and
 * part relationships, styles, settings, font table, and header and footer parts. Each builder
 * starts its own XmlOut, writes a single root element and returns the bytes from Take(). Header
 * and footer parts hand their text and placed objects to a PartWriter that shares the caller's
 * DocxContext, pointing ctx.rels at the part's own relationships while they are written so that
 * pictures are registered against that part. Page numbers become Word fields, and the text
 * watermark becomes a VML shape inside the header.
 */
#include "export/docx/docx_parts.h"

#include "export/docx/docx_faces.h"
#include "export/docx/docx_namespaces.h"
#include "export/docx/docx_writer.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "text/text_frame.h"

namespace mirel::docx {

namespace {

// Relationship types are stored as short suffixes such as "officeDocument" and joined to this base
// when the relationships part is written.
const QString kRelBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// The content types of the WordprocessingML parts share this prefix; ContentTypes appends the part
// kind, e.g. "header+xml".
const QString kMain = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");

// Writes the common <w:element w:val="..."/> form used for most single-valued properties.
void Val(XmlOut& x, const char* element, const QString& value)
{
    x.writeEmptyElement(kW, element);
    x.writeAttribute(kW, QStringLiteral("val"), value);
}

void StartXml(XmlOut& x)
{
    x.writeStartDocument();
}

// Empty text writes no run at all, so the empty decorations in PageNumberParagraph leave nothing
// behind.
void TextRun(XmlOut& x, const QString& text)
{
    if (text.isEmpty())
        return;
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeStartElement(kW, QStringLiteral("t"));
    // Keeps leading and trailing spaces such as those in "- " and " -", which XML readers would
    // otherwise be free to drop.
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    x.writeCharacters(text);
    x.writeEndElement();
    x.writeEndElement();
}

// A complex field takes five runs in this order: begin marker, instruction text, separate marker,
// the shown result, and end marker. The shown text is what a reader displays until the field is
// recalculated.
void FieldRun(XmlOut& x, const char* field, const QString& shown)
{
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeEmptyElement(kW, QStringLiteral("fldChar"));
    x.writeAttribute(kW, QStringLiteral("fldCharType"), QStringLiteral("begin"));
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeStartElement(kW, QStringLiteral("instrText"));
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    x.writeCharacters(QString::fromLatin1(field));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeEmptyElement(kW, QStringLiteral("fldChar"));
    x.writeAttribute(kW, QStringLiteral("fldCharType"), QStringLiteral("separate"));
    x.writeEndElement();
    TextRun(x, shown);
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeEmptyElement(kW, QStringLiteral("fldChar"));
    x.writeAttribute(kW, QStringLiteral("fldCharType"), QStringLiteral("end"));
    x.writeEndElement();
}

// The page number paragraph: the work form's format around PAGE (and
// NUMPAGES for the total).
void PageNumberParagraph(XmlOut& x, const CWorkForm& wf)
{
    // Worked results with the placeholder "1": format 2 gives "- 1 -", or "- 1/1 -" with the
    // total; format 5 gives "第 1 页", or "第 1 页  共 1 页"; format 3 gives "1.", but "1.1" with the
    // total because the trailing dot is dropped.
    const bool total = wf.showPageTotal != 0;
    QString before, between, after;
    switch (wf.pageNumberFormat) {
    case 2:
        before = QStringLiteral("- ");
        between = QStringLiteral("/");
        after = QStringLiteral(" -");
        break;
    case 3:
        between = QStringLiteral(".");
        after = total ? QString() : QStringLiteral(".");
        break;
    case 4:
        before = QStringLiteral("( ");
        between = QStringLiteral("/");
        after = QStringLiteral(" )");
        break;
    case 5:
        before = QStringLiteral("第 ");
        between = QStringLiteral(" 页  共 ");
        after = QStringLiteral(" 页");
        break;
    case 6:
        before = QStringLiteral("·");
        between = QStringLiteral("/");
        after = QStringLiteral("·");
        break;
    // Formats outside 2 to 6 decorate nothing: "1", or "1/1" with the total.
    default:
        between = QStringLiteral("/");
        break;
    }
    // Alignment per position: 0 to 2 are the header positions (see PageNumberInHeader), and the
    // others repeat the same left, center and right choices for the footer.
    static const char* const kJc[]
        = { "left", "center", "right", "left", "center", "right", "right", "left", "center" };
    x.writeStartElement(kW, QStringLiteral("p"));
    x.writeStartElement(kW, QStringLiteral("pPr"));
    // Clamping keeps an out-of-range position inside the nine-entry table, so it never reads past
    // either end.
    Val(x, "jc", QString::fromLatin1(kJc[std::clamp(wf.pageNumberPosition, 0, 8)]));
    x.writeEndElement();
    TextRun(x, before);
    // The between text and the NUMPAGES field are written only when the total is shown.
    FieldRun(x, " PAGE ", QStringLiteral("1"));
    if (total) {
        TextRun(x, between);
        FieldRun(x, " NUMPAGES ", QStringLiteral("1"));
        if (wf.pageNumberFormat == 5)
            TextRun(x, after);
        else
            TextRun(x, after);
    } else {
        TextRun(x, after);
    }
    x.writeEndElement();
}

// The text watermark as Word writes one: a VML text path behind the text,
// centred on the page, slanted unless the work form draws it level.
void Watermark(XmlOut& x, const CWorkForm& wf)
{
    // The work form keeps the text and the face name in GBK, and both are converted here for the
    // XML writer.
    const QString text = GbkToQStringCounted(wf.watermarkText).text;
    const QString face = GbkToQStringCounted(wf.watermarkFont).text;
    // Treats 2540 units as one inch (72 points): a size of 2540 gives 72 pt, 1000 gives 28 pt, and
    // the result is held between 8 and 400 pt.
    const int points = std::clamp(wf.watermarkSize * 72 / 2540, 8, 400);
    // The box is estimated at 0.9 of the point size per character and capped at 500 pt; four
    // characters at 72 pt give 259.2 pt.
    const double width = std::min(500.0, points * 0.9 * text.size());
    x.writeStartElement(kW, QStringLiteral("p"));
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeStartElement(kW, QStringLiteral("pict"));
    x.writeStartElement(kV, QStringLiteral("shapetype"));
    x.writeAttribute(QStringLiteral("id"), QStringLiteral("_x0000_t136"));
    x.writeAttribute(QStringLiteral("coordsize"), QStringLiteral("21600,21600"));
    x.writeAttribute(kO, QStringLiteral("spt"), QStringLiteral("136"));
    x.writeAttribute(QStringLiteral("adj"), QStringLiteral("10800"));
    x.writeAttribute(QStringLiteral("path"), QStringLiteral("m@7,l@8,m@5,21600l@6,21600e"));
    x.writeEmptyElement(kV, QStringLiteral("path"));
    x.writeAttribute(QStringLiteral("textpathok"), QStringLiteral("t"));
    x.writeAttribute(kO, QStringLiteral("connecttype"), QStringLiteral("custom"));
    x.writeEmptyElement(kV, QStringLiteral("textpath"));
    x.writeAttribute(QStringLiteral("on"), QStringLiteral("t"));
    x.writeAttribute(QStringLiteral("fitshape"), QStringLiteral("t"));
    x.writeEndElement(); // shapetype
    x.writeStartElement(kV, QStringLiteral("shape"));
    x.writeAttribute(QStringLiteral("id"), QStringLiteral("PowerPlusWaterMarkObject1"));
    x.writeAttribute(kO, QStringLiteral("spid"), QStringLiteral("_x0000_s2049"));
    x.writeAttribute(QStringLiteral("type"), QStringLiteral("#_x0000_t136"));
    // The negative z-index puts the shape behind the text, and the centre positions relative to
    // the page keep it in the middle whatever the margins are.
    x.writeAttribute(QStringLiteral("style"),
        QStringLiteral("position:absolute;margin-left:0;margin-top:0;width:%1pt;height:%2pt;%3z-index:-251657216;"
                       "mso-position-horizontal:center;mso-position-horizontal-relative:page;"
                       "mso-position-vertical:center;mso-position-vertical-relative:page")
            .arg(width, 0, 'f', 1)
            .arg(double(points), 0, 'f', 1)
            .arg(wf.watermarkHorizontal ? QString() : QStringLiteral("rotation:315;")));
    x.writeAttribute(kO, QStringLiteral("allowincell"), QStringLiteral("f"));
    // VML wants a leading "#" on the colour, which HexColor does not supply.
    x.writeAttribute(
        QStringLiteral("fillcolor"), QStringLiteral("#") + QString::fromLatin1(HexColor(wf.watermarkColor)));
    x.writeAttribute(QStringLiteral("stroked"), QStringLiteral("f"));
    x.writeEmptyElement(kV, QStringLiteral("textpath"));
    // The 1 pt size is only nominal, because fitshape on the shape type stretches the text to the
    // box given above.
    x.writeAttribute(QStringLiteral("style"), QStringLiteral("font-family:\"%1\";font-size:1pt").arg(face));
    x.writeAttribute(QStringLiteral("string"), text);
    x.writeEndElement(); // shape
    x.writeEndElement(); // pict
    x.writeEndElement(); // r
    x.writeEndElement(); // p
}

} // namespace

// The content parts' root elements bind all eight prefixes, so that text, pictures, shapes and VML
// can appear anywhere below them.
void DeclareNamespaces(XmlOut& x)
{
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeNamespace(kR, QStringLiteral("r"));
    x.writeNamespace(
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"), QStringLiteral("wp"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"), QStringLiteral("a"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"), QStringLiteral("pic"));
    x.writeNamespace(
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingShape"), QStringLiteral("wps"));
    x.writeNamespace(kV, QStringLiteral("v"));
    x.writeNamespace(kO, QStringLiteral("o"));
}

// Callers must name their parts /word/header1.xml to headerN.xml and footer1.xml to footerN.xml,
// because only those names get Override entries.
QByteArray ContentTypes(int headers, int footers, const std::vector<MediaFile>& media)
{
    XmlOut x;
    StartXml(x);
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
    x.writeDefaultNamespace(ns);
    x.writeStartElement(ns, "Types");
    auto def = [&](const char* ext, const char* type) {
        x.writeEmptyElement(ns, "Default");
        x.writeAttribute(QStringLiteral("Extension"), QString::fromLatin1(ext));
        x.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    // A Default entry is written only for an image extension that appears among the media, so each
    // extension gets at most one entry.
    bool png = false, jpeg = false, emf = false;
    for (const MediaFile& m : media) {
        png = png || m.name.ends_with(".png");
        jpeg = jpeg || m.name.ends_with(".jpeg");
        emf = emf || m.name.ends_with(".emf");
    }
    if (png)
        def("png", "image/png");
    if (jpeg)
        def("jpeg", "image/jpeg");
    if (emf)
        def("emf", "image/x-emf");
    auto over = [&](const QString& part, const QString& type) {
        x.writeEmptyElement(ns, "Override");
        x.writeAttribute(QStringLiteral("PartName"), part);
        x.writeAttribute(QStringLiteral("ContentType"), kMain + type);
    };
    over(QStringLiteral("/word/document.xml"), QStringLiteral("document.main+xml"));
    over(QStringLiteral("/word/styles.xml"), QStringLiteral("styles+xml"));
    over(QStringLiteral("/word/settings.xml"), QStringLiteral("settings+xml"));
    over(QStringLiteral("/word/fontTable.xml"), QStringLiteral("fontTable+xml"));
    for (int i = 1; i <= headers; ++i)
        over(QStringLiteral("/word/header%1.xml").arg(i), QStringLiteral("header+xml"));
    for (int i = 1; i <= footers; ++i)
        over(QStringLiteral("/word/footer%1.xml").arg(i), QStringLiteral("footer+xml"));
    x.writeEndElement();
    x.writeEndDocument();
    return QByteArray::fromStdString(x.Take());
}

QByteArray PartRelationsXml(const PartRelations& rels)
{
    XmlOut x;
    StartXml(x);
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    x.writeDefaultNamespace(ns);
    x.writeStartElement(ns, "Relationships");
    // Each relationship keeps its id and target as given; only the type gets the base prefix.
    for (const Relationship& r : rels.All()) {
        x.writeEmptyElement(ns, "Relationship");
        x.writeAttribute(QStringLiteral("Id"), QString::fromStdString(r.id));
        x.writeAttribute(QStringLiteral("Type"), kRelBase + QString::fromStdString(r.type));
        x.writeAttribute(QStringLiteral("Target"), QString::fromStdString(r.target));
    }
    x.writeEndElement();
    x.writeEndDocument();
    return QByteArray::fromStdString(x.Take());
}

QByteArray PackageRelations()
{
    PartRelations rels;
    // The package holds exactly one relationship, pointing at the main document part.
    rels.Add("officeDocument", "word/document.xml");
    return PartRelationsXml(rels);
}

// Document defaults are 宋体 in every script slot, 10.5 pt (sz counts half-points, so 21), no space
// after paragraphs and single line spacing (240 with lineRule auto).
QByteArray Styles()
{
    XmlOut x;
    StartXml(x);
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeStartElement(kW, QStringLiteral("styles"));
    x.writeStartElement(kW, QStringLiteral("docDefaults"));
    x.writeStartElement(kW, QStringLiteral("rPrDefault"));
    x.writeStartElement(kW, QStringLiteral("rPr"));
    x.writeEmptyElement(kW, QStringLiteral("rFonts"));
    x.writeAttribute(kW, QStringLiteral("ascii"), QStringLiteral("宋体"));
    x.writeAttribute(kW, QStringLiteral("hAnsi"), QStringLiteral("宋体"));
    x.writeAttribute(kW, QStringLiteral("eastAsia"), QStringLiteral("宋体"));
    x.writeAttribute(kW, QStringLiteral("cs"), QStringLiteral("宋体"));
    Val(x, "kern", QStringLiteral("0"));
    Val(x, "sz", QStringLiteral("21")); // 五号
    Val(x, "szCs", QStringLiteral("21"));
    x.writeEmptyElement(kW, QStringLiteral("lang"));
    x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("en-US"));
    x.writeAttribute(kW, QStringLiteral("eastAsia"), QStringLiteral("zh-CN"));
    x.writeAttribute(kW, QStringLiteral("bidi"), QStringLiteral("ar-SA"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("pPrDefault"));
    x.writeStartElement(kW, QStringLiteral("pPr"));
    x.writeEmptyElement(kW, QStringLiteral("spacing"));
    x.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    x.writeAttribute(kW, QStringLiteral("line"), QStringLiteral("240"));
    x.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("auto"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // docDefaults
    // Opens a style element and leaves it open, so each call below adds any properties and then
    // closes the element itself.
    auto style = [&](const char* type, const char* id, const char* name) {
        x.writeStartElement(kW, QStringLiteral("style"));
        x.writeAttribute(kW, QStringLiteral("type"), QString::fromLatin1(type));
        x.writeAttribute(kW, QStringLiteral("default"), QStringLiteral("1"));
        x.writeAttribute(kW, QStringLiteral("styleId"), QString::fromLatin1(id));
        Val(x, "name", QString::fromLatin1(name));
        x.writeEmptyElement(kW, QStringLiteral("qFormat"));
    };
    style("paragraph", "Normal", "Normal");
    // The Normal paragraph style turns off widow control.
    x.writeStartElement(kW, QStringLiteral("pPr"));
    Val(x, "widowControl", QStringLiteral("0"));
    x.writeEndElement();
    x.writeEndElement();
    style("character", "DefaultParagraphFont", "Default Paragraph Font");
    x.writeEndElement();
    style("table", "TableNormal", "Normal Table");
    x.writeStartElement(kW, QStringLiteral("tblPr"));
    x.writeStartElement(kW, QStringLiteral("tblCellMar"));
    // The default table style has zero cell margins, and each table written later sets its own
    // margins.
    for (const char* side : { "top", "left", "bottom", "right" }) {
        x.writeEmptyElement(kW, side);
        x.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("0"));
        x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // styles
    x.writeEndDocument();
    return QByteArray::fromStdString(x.Take());
}

// Protection type 1 becomes read-only and type 2 forms-only; any other value writes no protection
// element.
QByteArray Settings(int protectType)
{
    XmlOut x;
    StartXml(x);
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeStartElement(kW, QStringLiteral("settings"));
    x.writeEmptyElement(kW, QStringLiteral("zoom"));
    x.writeAttribute(kW, QStringLiteral("percent"), QStringLiteral("100"));
    if (protectType == 1 || protectType == 2) {
        // The mode travels; our protection password is not Word's and stays behind.
        x.writeEmptyElement(kW, QStringLiteral("documentProtection"));
        x.writeAttribute(
            kW, QStringLiteral("edit"), protectType == 1 ? QStringLiteral("readOnly") : QStringLiteral("forms"));
        x.writeAttribute(kW, QStringLiteral("enforcement"), QStringLiteral("1"));
    }
    Val(x, "defaultTabStop", QStringLiteral("420"));
    // Chinese punctuation keeps its full width, as in our rows.
    Val(x, "characterSpacingControl", QStringLiteral("doNotCompress"));
    x.writeStartElement(kW, QStringLiteral("compat"));
    x.writeEmptyElement(kW, QStringLiteral("compatSetting"));
    x.writeAttribute(kW, QStringLiteral("name"), QStringLiteral("compatibilityMode"));
    x.writeAttribute(kW, QStringLiteral("uri"), QStringLiteral("http://schemas.microsoft.com/office/word"));
    x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("15"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return QByteArray::fromStdString(x.Take());
}

QByteArray FontTable(const std::set<std::string>& faces)
{
    XmlOut x;
    StartXml(x);
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeStartElement(kW, QStringLiteral("fonts"));
    // 宋体 is always listed because the style defaults name it, even when no run uses it; the set
    // also keeps each face to one entry, sorted.
    std::set<std::string> all = faces;
    all.insert("宋体");
    for (const std::string& face : all) {
        const FaceInfo info = DescribeFace(face);
        x.writeStartElement(kW, QStringLiteral("font"));
        x.writeAttribute(kW, QStringLiteral("name"), QString::fromStdString(face));
        if (!info.altName.empty())
            Val(x, "altName", QString::fromStdString(info.altName));
        // Character set 86 marks a Chinese face for readers that have to substitute it.
        if (info.chinese)
            Val(x, "charset", QStringLiteral("86"));
        Val(x, "family", QString::fromStdString(info.family));
        Val(x, "pitch", QStringLiteral("variable"));
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    return QByteArray::fromStdString(x.Take());
}

bool PageNumberInHeader(const CWorkForm& wf)
{
    return wf.pageNumberPosition >= 0 && wf.pageNumberPosition <= 2;
}

bool NeedsHeader(const CWorkForm& wf)
{
    // A header part is needed for header text, for a watermark, or for a page number placed at
    // positions 0 to 2.
    return wf.GetHeader() || !wf.watermarkText.empty() || (wf.pageNumberFormat != 0 && PageNumberInHeader(wf));
}

bool NeedsFooter(const CWorkForm& wf)
{
    // A footer part is needed for footer text or for a page number at any position other than 0 to
    // 2.
    return wf.GetFooter() || (wf.pageNumberFormat != 0 && !PageNumberInHeader(wf));
}

// When firstPage is set, the page number is left out of this part, while text, objects and the
// watermark are still written.
QByteArray HeaderFooterPart(const CWorkForm& wf, bool header, bool firstPage, DocxContext& ctx, PartRelations& rels)
{
    XmlOut x;
    StartXml(x);
    DeclareNamespaces(x);
    x.writeStartElement(kW, header ? "hdr" : "ftr");
    // Swaps in this part's relationships so that pictures written through ctx get ids in the
    // header or footer part. The previous pointer is put back before returning.
    PartRelations* outer = ctx.rels;
    ctx.rels = &rels;
    PartWriter writer(x, ctx);
    const CPageHeadFoot* frame = header ? wf.GetHeader() : wf.GetFooter();
    bool wrote = false;
    if (frame) {
        writer.WriteTextObject(*frame, false);
        wrote = true;
        // All the frame's child objects share one paragraph, each in its own run.
        if (frame->ChildCount() > 0) {
            // Objects placed in it, anchored on the page where they stand.
            const Rect at = frame->GetRect();
            x.writeStartElement(kW, QStringLiteral("p"));
            for (int i = 0; i < frame->ChildCount(); ++i) {
                const CBasicObj* child = frame->GetChild(i);
                const Rect r = child->GetRect().Normalized();
                x.writeStartElement(kW, QStringLiteral("r"));
                // A child's rectangle is relative to the frame, so the frame's corner is added to
                // give the position on the page.
                writer.WriteDrawing(*child, true, at.left + r.left, at.top + r.top);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
    }
    // The page number goes only into the kind of part (header or footer) that PageNumberInHeader
    // chooses.
    if (!firstPage && wf.pageNumberFormat != 0 && PageNumberInHeader(wf) == header) {
        PageNumberParagraph(x, wf);
        wrote = true;
    }
    if (header && !wf.watermarkText.empty()) {
        Watermark(x, wf);
        wrote = true;
    }
    // A part with nothing written still gets one empty paragraph, since a header or footer must
    // contain at least one block element.
    if (!wrote) {
        x.writeEmptyElement(kW, QStringLiteral("p"));
    }
    ctx.rels = outer;
    x.writeEndElement();
    x.writeEndDocument();
    return QByteArray::fromStdString(x.Take());
}

} // namespace mirel::docx
