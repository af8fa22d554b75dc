#pragma once
// The text a document shows, as plain UTF-8 (`lanzhou --convert-to txt`):
// each work form's body text in flow order, a paragraph a line (a table
// carried in the text a row a line where it stands), then its
// tables page by page, a row a line with the cells' shown texts separated
// by tabs (a blank line before each table); work forms are separated by a
// form feed. Inline objects leave no text.
#include <string>

class CMirelData;

namespace mirel {

std::string DocumentPlainText(CMirelData& doc);

} // namespace mirel
