/*
 * Holds the namespace URIs that the package's XML parts pass to XmlOut when writing elements and
 * attributes. Being inline constants, all translation units share one definition of each. The
 * prefixes they print under are bound elsewhere with writeNamespace.
 */
#pragma once
// The namespaces of WordprocessingML and DrawingML the parts are written in.
#include <QString>

namespace mirel::docx {

inline const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString kR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString kWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
inline const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
inline const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
inline const QString kWps = QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
inline const QString kV = QStringLiteral("urn:schemas-microsoft-com:vml");
inline const QString kO = QStringLiteral("urn:schemas-microsoft-com:office:office");

} // namespace mirel::docx
