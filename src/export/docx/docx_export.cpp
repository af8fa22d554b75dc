#include "export/docx/docx_export.h"

#include "export/docx/docx_body.h"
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

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string Bytes(const QByteArray& a) { return std::string(a.constData(), static_cast<size_t>(a.size())); }

struct SectionParts {
    std::string header, footer, firstHeader, firstFooter; // relationship ids
};

void WriteSection(QXmlStreamWriter& x, const CWorkForm& wf, const SectionParts& parts)
{
    using docx::Twips;
    const docx::TextArea area = docx::BodyTextArea(wf);
    x.writeStartElement(kW, "sectPr");
    auto reference = [&](const char* element, const char* type, const std::string& id) {
        if (id.empty())
            return;
        x.writeEmptyElement(kW, element);
        x.writeAttribute(kW, "type", QString::fromLatin1(type));
        x.writeAttribute(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
            QStringLiteral("id"), QString::fromStdString(id));
    };
    reference("headerReference", "default", parts.header);
    reference("headerReference", "first", parts.firstHeader);
    reference("footerReference", "default", parts.footer);
    reference("footerReference", "first", parts.firstFooter);
    x.writeEmptyElement(kW, "type");
    x.writeAttribute(kW, "val", QStringLiteral("nextPage"));
    x.writeEmptyElement(kW, "pgSz");
    x.writeAttribute(kW, "w", QString::number(Twips(wf.pageWidth)));
    x.writeAttribute(kW, "h", QString::number(Twips(wf.pageHeight)));
    if (wf.pageWidth > wf.pageHeight)
        x.writeAttribute(kW, "orient", QStringLiteral("landscape"));
    x.writeEmptyElement(kW, "pgMar");
    x.writeAttribute(kW, "top", QString::number(area.topTwips));
    x.writeAttribute(kW, "right", QString::number(area.rightTwips));
    x.writeAttribute(kW, "bottom", QString::number(area.bottomTwips));
    x.writeAttribute(kW, "left", QString::number(area.leftTwips));
    // A header ends its text at the head margin; a footer begins at the
    // foot margin.
    int headerHeight = 60, footerHeight = 60;
    if (const CPageHeadFoot* h = wf.GetHeader(); h && h->RowCount())
        headerHeight = h->GetRow(h->RowCount() - 1)->GetRect().bottom;
    if (const CPageHeadFoot* f = wf.GetFooter(); f && f->RowCount())
        footerHeight = f->GetRow(f->RowCount() - 1)->GetRect().bottom;
    x.writeAttribute(kW, "header", QString::number(std::max<int64_t>(0, Twips(wf.headMargin - headerHeight))));
    x.writeAttribute(kW, "footer", QString::number(std::max<int64_t>(0, Twips(wf.footMargin - footerHeight))));
    x.writeAttribute(kW, "gutter", QStringLiteral("0"));
    if (wf.pageNumberFormat != 0) {
        x.writeEmptyElement(kW, "pgNumType");
        x.writeAttribute(kW, "start", QString::number(wf.pageNumberStart - (wf.firstPageUnnumbered ? 1 : 0)));
    }
    x.writeEmptyElement(kW, "cols");
    const int columns = std::clamp(wf.columnCount, 1, 5);
    x.writeAttribute(kW, "num", QString::number(columns));
    x.writeAttribute(kW, "space", QString::number(Twips(wf.columnGap)));
    if (columns > 1 && wf.columnLineType != 0)
        x.writeAttribute(kW, "sep", QStringLiteral("1"));
    if (!parts.firstHeader.empty() || !parts.firstFooter.empty())
        x.writeEmptyElement(kW, "titlePg");
    x.writeEndElement();
}

} // namespace

std::string DocxReport::Summary() const
{
    if (dropped.empty())
        return {};
    std::string s = "未能保存到Word文档中：";
    bool first = true;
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
    LayoutPendingText(doc);
    docx::DocxContext ctx;
    docx::PartRelations docRels;
    docRels.Add("styles", "styles.xml");
    docRels.Add("settings", "settings.xml");
    docRels.Add("fontTable", "fontTable.xml");
    docx::ZipPackage zip;
    int headers = 0, footers = 0;

    QByteArray body;
    body.reserve(1 << 20);
    QXmlStreamWriter x(&body);
    x.setAutoFormatting(false);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    docx::DeclareNamespaces(x);
    x.writeStartElement(kW, "document");
    x.writeStartElement(kW, "body");
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        CWorkForm& wf = *doc.GetWorkForm(w);
        SectionParts parts;
        auto addPart = [&](bool header, bool firstPage) {
            docx::PartRelations rels;
            const QByteArray xml = docx::HeaderFooterPart(wf, header, firstPage, ctx, rels);
            const std::string name
                = header ? "header" + std::to_string(++headers) + ".xml" : "footer" + std::to_string(++footers) + ".xml";
            zip.Add("word/" + name, Bytes(xml));
            if (!rels.All().empty())
                zip.Add("word/_rels/" + name + ".rels", Bytes(docx::PartRelationsXml(rels)));
            return docRels.Add(header ? "header" : "footer", name);
        };
        if (docx::NeedsHeader(wf)) {
            parts.header = addPart(true, false);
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
        ctx.rels = &docRels;
        docx::PartWriter writer(x, ctx);
        const bool lastForm = w + 1 == doc.WorkFormCount();
        if (lastForm) {
            docx::WriteWorkFormBody(writer, wf, nullptr);
            WriteSection(x, wf, parts);
        } else {
            docx::WriteWorkFormBody(writer, wf, [&wf, parts](QXmlStreamWriter& out) { WriteSection(out, wf, parts); });
        }
        if (!wf.sheetPassword.empty())
            ctx.Drop("工作表密码");
    }
    x.writeEndElement(); // body
    x.writeEndElement(); // document
    x.writeEndDocument();
    if (!doc.filePassword.empty())
        ctx.Drop("文件密码");

    zip.Add("[Content_Types].xml", Bytes(docx::ContentTypes(headers, footers, ctx.media)));
    zip.Add("_rels/.rels", Bytes(docx::PackageRelations()));
    zip.Add("word/document.xml", Bytes(body));
    zip.Add("word/_rels/document.xml.rels", Bytes(docx::PartRelationsXml(docRels)));
    zip.Add("word/styles.xml", Bytes(docx::Styles()));
    zip.Add("word/settings.xml", Bytes(docx::Settings(doc.GetProtectType())));
    zip.Add("word/fontTable.xml", Bytes(docx::FontTable(ctx.faces)));
    for (docx::MediaFile& m : ctx.media)
        zip.Add("word/media/" + m.name, std::move(m.bytes), !m.compressed);
    if (report) {
        report->dropped = ctx.dropped;
        report->pageBreaks = ctx.pageBreaks;
        report->pictures = static_cast<int>(ctx.media.size());
    }
    return zip.Finish(error);
}

FileOutcome SaveDocx(const std::string& path, CMirelData& doc, DocxReport* report)
{
    std::string error;
    const std::string bytes = DocxBytes(doc, report, &error);
    if (bytes.empty()) {
        FileOutcome failed;
        failed.status = FileOutcome::Status::Failed;
        failed.message = path + " : " + (error.empty() ? std::string("Write file error!") : error);
        return failed;
    }
    return WriteFileAtomically(path, bytes);
}

} // namespace mirel
