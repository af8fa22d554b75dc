#include "export/docx/docx_parts.h"

#include "export/docx/docx_faces.h"
#include "export/docx/docx_writer.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "text/text_frame.h"

namespace mirel::docx {

namespace {

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kV = "urn:schemas-microsoft-com:vml";
constexpr const char* kO = "urn:schemas-microsoft-com:office:office";
constexpr const char* kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

void Val(QXmlStreamWriter& x, const char* element, const QString& value)
{
    x.writeEmptyElement(kW, element);
    x.writeAttribute(kW, "val", value);
}

void StartXml(QXmlStreamWriter& x)
{
    x.setAutoFormatting(false);
    x.writeStartDocument(QStringLiteral("1.0"), true);
}

void TextRun(QXmlStreamWriter& x, const QString& text)
{
    if (text.isEmpty())
        return;
    x.writeStartElement(kW, "r");
    x.writeStartElement(kW, "t");
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    x.writeCharacters(text);
    x.writeEndElement();
    x.writeEndElement();
}

void FieldRun(QXmlStreamWriter& x, const char* field, const QString& shown)
{
    x.writeStartElement(kW, "r");
    x.writeEmptyElement(kW, "fldChar");
    x.writeAttribute(kW, "fldCharType", QStringLiteral("begin"));
    x.writeEndElement();
    x.writeStartElement(kW, "r");
    x.writeStartElement(kW, "instrText");
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    x.writeCharacters(QString::fromLatin1(field));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(kW, "r");
    x.writeEmptyElement(kW, "fldChar");
    x.writeAttribute(kW, "fldCharType", QStringLiteral("separate"));
    x.writeEndElement();
    TextRun(x, shown);
    x.writeStartElement(kW, "r");
    x.writeEmptyElement(kW, "fldChar");
    x.writeAttribute(kW, "fldCharType", QStringLiteral("end"));
    x.writeEndElement();
}

// The page number paragraph: the work form's format around PAGE (and
// NUMPAGES for the total).
void PageNumberParagraph(QXmlStreamWriter& x, const CWorkForm& wf)
{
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
    default:
        between = QStringLiteral("/");
        break;
    }
    static const char* const kJc[] = { "left", "center", "right", "left", "center", "right", "right", "left", "center" };
    x.writeStartElement(kW, "p");
    x.writeStartElement(kW, "pPr");
    Val(x, "jc", QString::fromLatin1(kJc[std::clamp(wf.pageNumberPosition, 0, 8)]));
    x.writeEndElement();
    TextRun(x, before);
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
void Watermark(QXmlStreamWriter& x, const CWorkForm& wf)
{
    const QString text = GbkToQStringCounted(wf.watermarkText).text;
    const QString face = GbkToQStringCounted(wf.watermarkFont).text;
    const int points = std::clamp(wf.watermarkSize * 72 / 2540, 8, 400);
    const double width = std::min(500.0, points * 0.9 * text.size());
    x.writeStartElement(kW, "p");
    x.writeStartElement(kW, "r");
    x.writeStartElement(kW, "pict");
    x.writeStartElement(kV, "shapetype");
    x.writeAttribute("id", QStringLiteral("_x0000_t136"));
    x.writeAttribute("coordsize", QStringLiteral("21600,21600"));
    x.writeAttribute(kO, "spt", QStringLiteral("136"));
    x.writeAttribute("adj", QStringLiteral("10800"));
    x.writeAttribute("path", QStringLiteral("m@7,l@8,m@5,21600l@6,21600e"));
    x.writeEmptyElement(kV, "path");
    x.writeAttribute("textpathok", QStringLiteral("t"));
    x.writeAttribute(kO, "connecttype", QStringLiteral("custom"));
    x.writeEmptyElement(kV, "textpath");
    x.writeAttribute("on", QStringLiteral("t"));
    x.writeAttribute("fitshape", QStringLiteral("t"));
    x.writeEndElement(); // shapetype
    x.writeStartElement(kV, "shape");
    x.writeAttribute("id", QStringLiteral("PowerPlusWaterMarkObject1"));
    x.writeAttribute(kO, "spid", QStringLiteral("_x0000_s2049"));
    x.writeAttribute("type", QStringLiteral("#_x0000_t136"));
    x.writeAttribute("style",
        QStringLiteral("position:absolute;margin-left:0;margin-top:0;width:%1pt;height:%2pt;%3z-index:-251657216;"
                       "mso-position-horizontal:center;mso-position-horizontal-relative:page;"
                       "mso-position-vertical:center;mso-position-vertical-relative:page")
            .arg(width, 0, 'f', 1)
            .arg(double(points), 0, 'f', 1)
            .arg(wf.watermarkHorizontal ? QString() : QStringLiteral("rotation:315;")));
    x.writeAttribute(kO, "allowincell", QStringLiteral("f"));
    x.writeAttribute("fillcolor", QStringLiteral("#") + QString::fromLatin1(HexColor(wf.watermarkColor)));
    x.writeAttribute("stroked", QStringLiteral("f"));
    x.writeEmptyElement(kV, "textpath");
    x.writeAttribute("style", QStringLiteral("font-family:\"%1\";font-size:1pt").arg(face));
    x.writeAttribute("string", text);
    x.writeEndElement(); // shape
    x.writeEndElement(); // pict
    x.writeEndElement(); // r
    x.writeEndElement(); // p
}

} // namespace

void DeclareNamespaces(QXmlStreamWriter& x)
{
    x.writeNamespace(QString::fromLatin1(kW), QStringLiteral("w"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
        QStringLiteral("r"));
    x.writeNamespace(
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"), QStringLiteral("wp"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"), QStringLiteral("a"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"), QStringLiteral("pic"));
    x.writeNamespace(
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingShape"), QStringLiteral("wps"));
    x.writeNamespace(QString::fromLatin1(kV), QStringLiteral("v"));
    x.writeNamespace(QString::fromLatin1(kO), QStringLiteral("o"));
}

QByteArray ContentTypes(int headers, int footers, const std::vector<MediaFile>& media)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    StartXml(x);
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
    x.writeDefaultNamespace(ns);
    x.writeStartElement(ns, "Types");
    auto def = [&](const char* ext, const char* type) {
        x.writeEmptyElement(ns, "Default");
        x.writeAttribute("Extension", QString::fromLatin1(ext));
        x.writeAttribute("ContentType", QString::fromLatin1(type));
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    bool png = false, emf = false;
    for (const MediaFile& m : media) {
        png = png || m.name.ends_with(".png");
        emf = emf || m.name.ends_with(".emf");
    }
    if (png)
        def("png", "image/png");
    if (emf)
        def("emf", "image/x-emf");
    auto over = [&](const QString& part, const QString& type) {
        x.writeEmptyElement(ns, "Override");
        x.writeAttribute("PartName", part);
        x.writeAttribute("ContentType", QString::fromLatin1(kMain) + type);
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
    return out;
}

QByteArray PartRelationsXml(const PartRelations& rels)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    StartXml(x);
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    x.writeDefaultNamespace(ns);
    x.writeStartElement(ns, "Relationships");
    for (const Relationship& r : rels.All()) {
        x.writeEmptyElement(ns, "Relationship");
        x.writeAttribute("Id", QString::fromStdString(r.id));
        x.writeAttribute("Type", QString::fromLatin1(kRelBase) + QString::fromStdString(r.type));
        x.writeAttribute("Target", QString::fromStdString(r.target));
    }
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

QByteArray PackageRelations()
{
    PartRelations rels;
    rels.Add("officeDocument", "word/document.xml");
    return PartRelationsXml(rels);
}

QByteArray Styles()
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    StartXml(x);
    x.writeNamespace(QString::fromLatin1(kW), QStringLiteral("w"));
    x.writeStartElement(kW, "styles");
    x.writeStartElement(kW, "docDefaults");
    x.writeStartElement(kW, "rPrDefault");
    x.writeStartElement(kW, "rPr");
    x.writeEmptyElement(kW, "rFonts");
    x.writeAttribute(kW, "ascii", QStringLiteral("宋体"));
    x.writeAttribute(kW, "hAnsi", QStringLiteral("宋体"));
    x.writeAttribute(kW, "eastAsia", QStringLiteral("宋体"));
    x.writeAttribute(kW, "cs", QStringLiteral("宋体"));
    Val(x, "kern", QStringLiteral("0"));
    Val(x, "sz", QStringLiteral("21")); // 五号
    Val(x, "szCs", QStringLiteral("21"));
    x.writeEmptyElement(kW, "lang");
    x.writeAttribute(kW, "val", QStringLiteral("en-US"));
    x.writeAttribute(kW, "eastAsia", QStringLiteral("zh-CN"));
    x.writeAttribute(kW, "bidi", QStringLiteral("ar-SA"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(kW, "pPrDefault");
    x.writeStartElement(kW, "pPr");
    x.writeEmptyElement(kW, "spacing");
    x.writeAttribute(kW, "after", QStringLiteral("0"));
    x.writeAttribute(kW, "line", QStringLiteral("240"));
    x.writeAttribute(kW, "lineRule", QStringLiteral("auto"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // docDefaults
    auto style = [&](const char* type, const char* id, const char* name) {
        x.writeStartElement(kW, "style");
        x.writeAttribute(kW, "type", QString::fromLatin1(type));
        x.writeAttribute(kW, "default", QStringLiteral("1"));
        x.writeAttribute(kW, "styleId", QString::fromLatin1(id));
        Val(x, "name", QString::fromLatin1(name));
        x.writeEmptyElement(kW, "qFormat");
    };
    style("paragraph", "Normal", "Normal");
    x.writeStartElement(kW, "pPr");
    Val(x, "widowControl", QStringLiteral("0"));
    x.writeEndElement();
    x.writeEndElement();
    style("character", "DefaultParagraphFont", "Default Paragraph Font");
    x.writeEndElement();
    style("table", "TableNormal", "Normal Table");
    x.writeStartElement(kW, "tblPr");
    x.writeStartElement(kW, "tblCellMar");
    for (const char* side : { "top", "left", "bottom", "right" }) {
        x.writeEmptyElement(kW, side);
        x.writeAttribute(kW, "w", QStringLiteral("0"));
        x.writeAttribute(kW, "type", QStringLiteral("dxa"));
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // styles
    x.writeEndDocument();
    return out;
}

QByteArray Settings(int protectType)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    StartXml(x);
    x.writeNamespace(QString::fromLatin1(kW), QStringLiteral("w"));
    x.writeStartElement(kW, "settings");
    x.writeEmptyElement(kW, "zoom");
    x.writeAttribute(kW, "percent", QStringLiteral("100"));
    if (protectType == 1 || protectType == 2) {
        // The mode travels; our protection password is not Word's and stays behind.
        x.writeEmptyElement(kW, "documentProtection");
        x.writeAttribute(kW, "edit", protectType == 1 ? QStringLiteral("readOnly") : QStringLiteral("forms"));
        x.writeAttribute(kW, "enforcement", QStringLiteral("1"));
    }
    Val(x, "defaultTabStop", QStringLiteral("420"));
    // Chinese punctuation keeps its full width, as in our rows.
    Val(x, "characterSpacingControl", QStringLiteral("doNotCompress"));
    x.writeStartElement(kW, "compat");
    x.writeEmptyElement(kW, "compatSetting");
    x.writeAttribute(kW, "name", QStringLiteral("compatibilityMode"));
    x.writeAttribute(kW, "uri", QStringLiteral("http://schemas.microsoft.com/office/word"));
    x.writeAttribute(kW, "val", QStringLiteral("15"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

QByteArray FontTable(const std::set<std::string>& faces)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    StartXml(x);
    x.writeNamespace(QString::fromLatin1(kW), QStringLiteral("w"));
    x.writeStartElement(kW, "fonts");
    std::set<std::string> all = faces;
    all.insert("宋体");
    for (const std::string& face : all) {
        const FaceInfo info = DescribeFace(face);
        x.writeStartElement(kW, "font");
        x.writeAttribute(kW, "name", QString::fromStdString(face));
        if (!info.altName.empty())
            Val(x, "altName", QString::fromStdString(info.altName));
        if (info.chinese)
            Val(x, "charset", QStringLiteral("86"));
        Val(x, "family", QString::fromStdString(info.family));
        Val(x, "pitch", QStringLiteral("variable"));
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

bool PageNumberInHeader(const CWorkForm& wf) { return wf.pageNumberPosition >= 0 && wf.pageNumberPosition <= 2; }

bool NeedsHeader(const CWorkForm& wf)
{
    return wf.GetHeader() || !wf.watermarkText.empty() || (wf.pageNumberFormat != 0 && PageNumberInHeader(wf));
}

bool NeedsFooter(const CWorkForm& wf) { return wf.GetFooter() || (wf.pageNumberFormat != 0 && !PageNumberInHeader(wf)); }

QByteArray HeaderFooterPart(const CWorkForm& wf, bool header, bool firstPage, DocxContext& ctx, PartRelations& rels)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    StartXml(x);
    DeclareNamespaces(x);
    x.writeStartElement(kW, header ? "hdr" : "ftr");
    PartRelations* outer = ctx.rels;
    ctx.rels = &rels;
    PartWriter writer(x, ctx);
    const CPageHeadFoot* frame = header ? wf.GetHeader() : wf.GetFooter();
    bool wrote = false;
    if (frame) {
        writer.WriteTextObject(*frame, false);
        wrote = true;
        if (frame->ChildCount() > 0) {
            // Objects placed in it, anchored on the page where they stand.
            const Rect at = frame->GetRect();
            x.writeStartElement(kW, "p");
            for (int i = 0; i < frame->ChildCount(); ++i) {
                const CBasicObj* child = frame->GetChild(i);
                const Rect r = child->GetRect().Normalized();
                x.writeStartElement(kW, "r");
                writer.WriteDrawing(*child, true, at.left + r.left, at.top + r.top);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
    }
    if (!firstPage && wf.pageNumberFormat != 0 && PageNumberInHeader(wf) == header) {
        PageNumberParagraph(x, wf);
        wrote = true;
    }
    if (header && !wf.watermarkText.empty()) {
        Watermark(x, wf);
        wrote = true;
    }
    if (!wrote) {
        x.writeEmptyElement(kW, "p");
    }
    ctx.rels = outer;
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

} // namespace mirel::docx
