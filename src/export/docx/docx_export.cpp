/*
 * Builds a whole .docx package in memory from a document and saves it. DocxBytes writes
 * document.xml with one section per work form. It builds each form's header and footer parts
 * first, so that their relationship ids can go into that form's section properties, and it gathers
 * pictures, faces and dropped items in one shared DocxContext. After the body, the zip receives
 * the content types, the package and document relationships, the styles, the settings, the font
 * table and the media, and the context's counts go into the report. SaveDocx turns an empty result
 * into a failure message and otherwise writes the file atomically.
 */
#include "export/docx/docx_export.h"

#include "export/docx/docx_body.h"
#include "export/docx/docx_namespaces.h"
#include "export/docx/docx_parts.h"
#include "export/docx/docx_writer.h"
#include "export/docx/zip_package.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_row.h"

#include <QByteArray>

namespace mirel {

namespace {

// The length is passed explicitly so that zero bytes inside the XML or zip data are kept.
std::string Bytes(const QByteArray& a)
{
    return std::string(a.constData(), static_cast<size_t>(a.size()));
}

struct SectionParts {
    std::string header, footer, firstHeader, firstFooter; // relationship ids
};

void WriteSection(docx::XmlOut& x, const CWorkForm& wf, const SectionParts& parts)
{
    using docx::Twips;
    const docx::TextArea area = docx::BodyTextArea(wf);
    x.writeStartElement(docx::kW, QStringLiteral("sectPr"));
    // A part that is absent leaves out its reference, so a form without a header writes no
    // headerReference.
    auto reference = [&](const char* element, const char* type, const std::string& id) {
        if (id.empty())
            return;
        x.writeEmptyElement(docx::kW, element);
        x.writeAttribute(docx::kW, QStringLiteral("type"), QString::fromLatin1(type));
        x.writeAttribute(docx::kR, QStringLiteral("id"), QString::fromStdString(id));
    };
    reference("headerReference", "default", parts.header);
    reference("headerReference", "first", parts.firstHeader);
    reference("footerReference", "default", parts.footer);
    reference("footerReference", "first", parts.firstFooter);
    // nextPage makes each work form start on a page of its own.
    x.writeEmptyElement(docx::kW, QStringLiteral("type"));
    x.writeAttribute(docx::kW, QStringLiteral("val"), QStringLiteral("nextPage"));
    x.writeEmptyElement(docx::kW, QStringLiteral("pgSz"));
    x.writeAttribute(docx::kW, QStringLiteral("w"), QString::number(Twips(wf.pageWidth)));
    x.writeAttribute(docx::kW, QStringLiteral("h"), QString::number(Twips(wf.pageHeight)));
    // Landscape is marked when the page is wider than it is tall; pgSz already carries both sizes.
    if (wf.pageWidth > wf.pageHeight)
        x.writeAttribute(docx::kW, QStringLiteral("orient"), QStringLiteral("landscape"));
    x.writeEmptyElement(docx::kW, QStringLiteral("pgMar"));
    x.writeAttribute(docx::kW, QStringLiteral("top"), QString::number(area.topTwips));
    x.writeAttribute(docx::kW, QStringLiteral("right"), QString::number(area.rightTwips));
    x.writeAttribute(docx::kW, QStringLiteral("bottom"), QString::number(area.bottomTwips));
    x.writeAttribute(docx::kW, QStringLiteral("left"), QString::number(area.leftTwips));
    // A header ends its text at the head margin; a footer begins at the
    // foot margin.
    int headerHeight = 60, footerHeight = 60;
    // Without rows, the header and footer are taken as 60 units tall. The header distance is
    // headMargin minus the bottom of the last row, never below 0: headMargin 200 with a bottom of
    // 150 gives Twips(50) = (72000 + 127) / 254 = 283.
    if (const CPageHeadFoot* h = wf.GetHeader(); h && h->RowCount())
        headerHeight = h->GetRow(h->RowCount() - 1)->GetRect().bottom;
    if (const CPageHeadFoot* f = wf.GetFooter(); f && f->RowCount())
        footerHeight = f->GetRow(f->RowCount() - 1)->GetRect().bottom;
    x.writeAttribute(
        docx::kW, QStringLiteral("header"), QString::number(std::max<int64_t>(0, Twips(wf.headMargin - headerHeight))));
    x.writeAttribute(
        docx::kW, QStringLiteral("footer"), QString::number(std::max<int64_t>(0, Twips(wf.footMargin - footerHeight))));
    x.writeAttribute(docx::kW, QStringLiteral("gutter"), QStringLiteral("0"));
    // With numbering on, the start is one less when the first page goes unnumbered, so with a
    // start of 1 the first page counts as 0 and the second shows 1.
    if (wf.pageNumberFormat != 0) {
        x.writeEmptyElement(docx::kW, QStringLiteral("pgNumType"));
        x.writeAttribute(
            docx::kW, QStringLiteral("start"), QString::number(wf.pageNumberStart - (wf.firstPageUnnumbered ? 1 : 0)));
    }
    x.writeEmptyElement(docx::kW, QStringLiteral("cols"));
    // The column count is clamped to 1..5, so 0 gives one column and 8 gives five. A separator is
    // set only with more than one column and a nonzero line type.
    const int columns = std::clamp(wf.columnCount, 1, 5);
    x.writeAttribute(docx::kW, QStringLiteral("num"), QString::number(columns));
    x.writeAttribute(docx::kW, QStringLiteral("space"), QString::number(Twips(wf.columnGap)));
    if (columns > 1 && wf.columnLineType != 0)
        x.writeAttribute(docx::kW, QStringLiteral("sep"), QStringLiteral("1"));
    // titlePg is written whenever either first-page part exists, so that the first-page references
    // take effect.
    if (!parts.firstHeader.empty() || !parts.firstFooter.empty())
        x.writeEmptyElement(docx::kW, QStringLiteral("titlePg"));
    x.writeEndElement();
}

} // namespace

std::string DocxReport::Summary() const
{
    // Nothing dropped gives an empty string rather than a message.
    if (dropped.empty())
        return {};
    std::string s = "未能保存到Word文档中：";
    bool first = true;
    // Entries follow std::map key order and are joined by a full-width comma, so {"文件密码": 1} gives
    // 未能保存到Word文档中：文件密码 1 处。
    for (const auto& [what, n] : dropped) {
        if (!first)
            s += "，";
        first = false;
        s += what + " " + std::to_string(n) + " 处";
    }
    return s + "。";
}

std::string DocxBytes(CMirelData& doc, DocxReport* report, std::string* error)
{
    // Text still waiting for layout is laid out first, so that rows and pages exist when the body
    // and the sections read them.
    LayoutPendingText(doc);
    docx::DocxContext ctx;
    // styles, settings and fontTable take rId1 to rId3. Header and footer relationships follow in
    // the order the parts are made.
    docx::PartRelations docRels;
    docRels.Add("styles", "styles.xml");
    docRels.Add("settings", "settings.xml");
    docRels.Add("fontTable", "fontTable.xml");
    docx::ZipPackage zip;
    // These counters run across all forms, so header and footer file names never repeat:
    // header1.xml, header2.xml and so on.
    int headers = 0, footers = 0;

    docx::XmlOut x;
    x.writeStartDocument();
    docx::DeclareNamespaces(x);
    x.writeStartElement(docx::kW, QStringLiteral("document"));
    x.writeStartElement(docx::kW, QStringLiteral("body"));
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        CWorkForm& wf = *doc.GetWorkForm(w);
        SectionParts parts;
        // Each part gets its own relationship list, written as a .rels file only when the part
        // added something to it. The id returned comes from the document's relationships.
        auto addPart = [&](bool header, bool firstPage) {
            docx::PartRelations rels;
            const QByteArray xml = docx::HeaderFooterPart(wf, header, firstPage, ctx, rels);
            const std::string name = header ? "header" + std::to_string(++headers) + ".xml"
                                            : "footer" + std::to_string(++footers) + ".xml";
            zip.Add("word/" + name, Bytes(xml));
            if (!rels.All().empty())
                zip.Add("word/_rels/" + name + ".rels", Bytes(docx::PartRelationsXml(rels)));
            return docRels.Add(header ? "header" : "footer", name);
        };
        if (docx::NeedsHeader(wf)) {
            parts.header = addPart(true, false);
            // A first-page part is made only when the first page goes unnumbered with numbering
            // on, and only on the side that carries the page number.
            if (wf.firstPageUnnumbered && wf.pageNumberFormat != 0 && docx::PageNumberInHeader(wf))
                parts.firstHeader = addPart(true, true);
        }
        if (docx::NeedsFooter(wf)) {
            parts.footer = addPart(false, false);
            if (wf.firstPageUnnumbered && wf.pageNumberFormat != 0 && !docx::PageNumberInHeader(wf))
                parts.firstFooter = addPart(false, true);
        }
        if (parts.firstHeader.empty() != parts.firstFooter.empty()) {
            // A first page of its own takes both parts: the other one is the same as on every page.
            if (parts.firstHeader.empty() && docx::NeedsHeader(wf))
                parts.firstHeader = addPart(true, true);
            if (parts.firstFooter.empty() && docx::NeedsFooter(wf))
                parts.firstFooter = addPart(false, true);
        }
        // Points the shared context at the document's relationships before the body is written, so
        // pictures the body adds are recorded in document.xml.rels.
        ctx.rels = &docRels;
        docx::PartWriter writer(x, ctx);
        const bool lastForm = w + 1 == doc.WorkFormCount();
        // The last form's sectPr goes straight into the body after its content. Earlier forms hand
        // WriteWorkFormBody a callback that writes theirs, capturing parts by value.
        if (lastForm) {
            docx::WriteWorkFormBody(writer, wf, nullptr);
            WriteSection(x, wf, parts);
        } else {
            docx::WriteWorkFormBody(writer, wf, [&wf, parts](docx::XmlOut& out) { WriteSection(out, wf, parts); });
        }
        // Sheet passwords are not written to the package; each form that has one adds to the
        // count.
        if (!wf.sheetPassword.empty())
            ctx.Drop("工作表密码");
    }
    x.writeEndElement(); // body
    x.writeEndElement(); // document
    if (!doc.filePassword.empty())
        ctx.Drop("文件密码");

    // The content types are written after the body because they need the header and footer counts
    // and the media list.
    zip.Add("[Content_Types].xml", Bytes(docx::ContentTypes(headers, footers, ctx.media)));
    zip.Add("_rels/.rels", Bytes(docx::PackageRelations()));
    zip.Add("word/document.xml", x.Take());
    zip.Add("word/_rels/document.xml.rels", Bytes(docx::PartRelationsXml(docRels)));
    zip.Add("word/styles.xml", Bytes(docx::Styles()));
    zip.Add("word/settings.xml", Bytes(docx::Settings(doc.GetProtectType())));
    zip.Add("word/fontTable.xml", Bytes(docx::FontTable(ctx.faces)));
    // The bytes are moved into the zip, which leaves the entries empty, but ctx.media keeps its
    // size and still gives the picture count for the report.
    for (docx::MediaFile& m : ctx.media)
        zip.Add("word/media/" + m.name, std::move(m.bytes), !m.compressed);
    if (report) {
        report->dropped = ctx.dropped;
        report->pageBreaks = ctx.pageBreaks;
        report->pictures = static_cast<int>(ctx.media.size());
    }
    // Finish returns the package bytes; when it fails, the result is empty and error carries the
    // reason.
    return zip.Finish(error);
}

FileOutcome SaveDocx(const std::string& path, CMirelData& doc, DocxReport* report)
{
    std::string error;
    const std::string bytes = DocxBytes(doc, report, &error);
    // Empty bytes mean that building the package failed. The message joins the path with the
    // error, or with a generic text when there is none.
    if (bytes.empty()) {
        FileOutcome failed;
        failed.status = FileOutcome::Status::Failed;
        failed.message = path + " : " + (error.empty() ? std::string("Write file error!") : error);
        return failed;
    }
    // Only a package that was built successfully reaches the disk, through the atomic write.
    return WriteFileAtomically(path, bytes);
}

} // namespace mirel
