#pragma once
// What stands on every page of a work form besides its text: the header
// and footer, placed between the page's margins before each page is drawn,
// and the page-number box of each page.
class CWorkForm;
class CTablePage;
class CPageHeadFoot;

namespace mirel {

class ViewContext;

// Gives every page of the work form the page-number box its numbering
// settings ask for (or none), laid out; a box whose text and place are
// unchanged is kept.
void ApplyPageNumbers(CWorkForm& wf, ViewContext* view = nullptr);

// Places the header and footer of the page's work form for drawing on that
// page (the page index tells them which page they stand on), laying their
// text out again when their width changed.
void PrepareHeadFoot(const CTablePage& page, ViewContext* view = nullptr);

// A new header (or footer) with the text given (UTF-8, "\n" between
// paragraphs), installed in the work form and placed. Returns it.
CPageHeadFoot* InstallHeadFoot(CWorkForm& wf, bool header, const char* utf8 = "");

} // namespace mirel
