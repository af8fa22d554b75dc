#pragma once
// The text tool's clipboard: formatted text as "Mirel FormatText"
// (application/x-mirel-formattext: an archive stream holding one object
// array of CTextRow, the rows the selection touches cut to the selection)
// together with the same text as plain text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CTableView;
class CTextTool;
class QMimeData;

namespace mirel {

class TextFlow;

inline constexpr char kFormatTextMime[] = "application/x-mirel-formattext";

// The archive bytes of the formatted text in [from, to) of a flow.
std::string FormatTextBytes(const TextFlow& flow, int from, int to);

bool CopyText(CTableView& view, CTextTool& tool);
bool CutText(CTableView& view, CTextTool& tool);
// Formatted text when the clipboard offers it, else plain text in the
// typing attributes; one undo step. False when nothing was pasted.
bool PasteText(CTableView& view, CTextTool& tool);
bool PasteMimeData(CTableView& view, CTextTool& tool, const QMimeData& data);
bool ClipboardOffersText();

// The plain text of clipboard data as text cells: line ends become
// paragraph marks, a tab four spaces, other control characters go; `lost`
// counts the characters GBK cannot hold (they became "?"). None when the
// data holds no text or nothing remains.
struct PlainCells {
    std::string cells;
    size_t lost = 0;
};
std::optional<PlainCells> PlainTextCells(const QMimeData& data);
// Tells the user how many characters became "?" (nothing for none).
void TellLostCharacters(size_t lost);

} // namespace mirel
