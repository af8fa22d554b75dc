#pragma once
// The fixed parts of a .docx package and the frame every XML part starts
// with: content types, package relationships, styles with the document
// defaults (宋体 五号), settings, the font table, and headers and footers.
#include "export/docx/docx_context.h"
#include "export/docx/docx_xml.h"

#include <QByteArray>
#include <string>
#include <vector>

class CWorkForm;
class CPageHeadFoot;

namespace mirel::docx {

// Namespaces every content part declares on its root element.
void DeclareNamespaces(XmlOut& x);

QByteArray ContentTypes(int headers, int footers, const std::vector<MediaFile>& media);
QByteArray PackageRelations();
QByteArray PartRelationsXml(const PartRelations& rels);
QByteArray Styles();
QByteArray Settings(int protectType);
QByteArray FontTable(const std::set<std::string>& faces);

// A header (or footer) part of a work form: its text and the objects placed
// in it, the page number where the work form shows it there, and (headers)
// the text watermark. Pictures go through ctx with the part's own
// relationships in `rels`.
QByteArray HeaderFooterPart(const CWorkForm& wf, bool header, bool firstPage, DocxContext& ctx, PartRelations& rels);

// Whether the work form shows anything in its header (footer) part.
bool NeedsHeader(const CWorkForm& wf);
bool NeedsFooter(const CWorkForm& wf);
// The page number stands in the header (positions 0 to 2), else in the footer.
bool PageNumberInHeader(const CWorkForm& wf);

} // namespace mirel::docx
