#pragma once
// The body of the document part: the body text of every work form, one
// section each, with its tables placed between the paragraphs where they
// stand on their pages and its other objects anchored on their pages.
#include "export/docx/docx_writer.h"

#include <functional>

class CWorkForm;

namespace mirel::docx {

// Where the body text stands on the page in the package's terms, so that
// paragraphs break into the same rows and pages.
struct TextArea {
    int left = 0, top = 0, right = 0, bottom = 0; // page margins, 0.1 mm
    int64_t leftTwips = 0, rightTwips = 0, topTwips = 0, bottomTwips = 0;
};
TextArea BodyTextArea(const CWorkForm& wf);

// Writes the work form's body; `section`, when given, writes its section
// properties into a last paragraph of no height (the last work form's
// section goes after the body instead, where no paragraph is needed).
void WriteWorkFormBody(PartWriter& out, CWorkForm& wf, const std::function<void(XmlOut&)>& section);

} // namespace mirel::docx
