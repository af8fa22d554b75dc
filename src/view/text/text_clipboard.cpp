/*
 * Moves text between the text tool and the system clipboard. Copy puts the selection on the
 * clipboard twice: as archive bytes of its runs under kFormatTextMime, and as plain GBK text
 * converted to a QString. Paste prefers the archive bytes, which keep the pasted paragraphs'
 * formats, and falls back to the plain text, which is cleaned up and typed in the tool's typing
 * attributes. Cut is a copy followed by deleting the selection, and it deletes only when the copy
 * succeeded. All editing goes through CTextTool, which records the undo step and lays the text out
 * again.
 */
#include "view/text/text_clipboard.h"

#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "text/format_text.h"
#include "text/text_flow.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <vector>

namespace mirel {

namespace {

// Paste takes no more than this from the clipboard.
constexpr qsizetype kMaxClipboardBytes = 64 * 1024 * 1024;

// Builds the plain text of a string of two-byte cells. The cells of one paragraph collect in
// `part`, which FromCells turns back into text when a paragraph mark ends it. For example, the
// cells of A, a mark, then B give A, "\r\n", then B.
std::string PlainText(const std::string& cells)
{
    // Paragraph marks become line ends.
    std::string out;
    std::string part;
    // The offset argument of the callback is not needed here.
    ForEachCell(cells, [&](Cell c, size_t) {
        if (c.IsParagraphMark()) {
            out += FromCells(part, false) + "\r\n";
            part.clear();
            return;
        }
        if (c.first == 0x16 && c.second == 0)
            return; // inline objects have no text
        part.push_back(static_cast<char>(c.first));
        part.push_back(static_cast<char>(c.second));
    });
    // The last paragraph gets no line end unless a mark closes it.
    return out + FromCells(part, false);
}

} // namespace

std::string FormatTextBytes(const TextFlow& flow, int from, int to)
{
    return WriteFormatText(flow.Runs(from, to));
}

bool CopyText(CTableView& view, CTextTool& tool)
{
    const std::optional<TextFlow> flow = tool.Flow(view);
    // A missing flow or an empty selection puts nothing on the clipboard and returns false, so
    // CutText then deletes nothing.
    if (!flow || !tool.HasSelection())
        return false;
    const std::string bytes = FormatTextBytes(*flow, tool.SelectionStart(), tool.SelectionEnd());
    auto data = std::make_unique<QMimeData>();
    data->setData(kFormatTextMime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const std::string plain = PlainText(tool.SelectedCells(view));
    // The text format is offered only when the selection yields any plain text. A selection of
    // inline objects alone carries the formatted data only.
    if (!plain.empty())
        data->setText(GbkToQString(plain));
    // release() hands the QMimeData to the clipboard, which takes ownership of it.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool CutText(CTableView& view, CTextTool& tool)
{
    if (!CopyText(view, tool))
        return false;
    tool.DeleteSelection(view);
    return true;
}

bool ClipboardOffersText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A clipboard with no data at all counts as offering nothing.
    return data && (data->hasFormat(kFormatTextMime) || data->hasText());
}

std::optional<PlainCells> PlainTextCells(const QMimeData& data)
{
    if (!data.hasText())
        return std::nullopt;
    QString text = data.text();
    // QString counts UTF-16 units, so the cap is half of kMaxClipboardBytes: 32 Mi units. Any text
    // beyond that is dropped before it is cleaned.
    if (text.size() > kMaxClipboardBytes / 2)
        text.truncate(kMaxClipboardBytes / 2);
    // Line ends become paragraph marks, a tab four spaces, other control
    // characters go.
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair gives one mark, and a lone CR or a lone LF gives one each. For example,
            // "a\r\n\nb" becomes a, CR, CR, b, which is two paragraph marks.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            clean.append(u'\r');
        } else if (c == u'\t') {
            clean.append(QStringLiteral("    "));
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            clean.append(c);
        }
    }
    // Text made only of control characters other than tabs and line ends leaves nothing, and
    // yields no result.
    if (clean.isEmpty())
        return std::nullopt;
    const Converted<std::string> gbk = QStringToGbkCounted(clean);
    return PlainCells { ToCells(gbk.text, false), gbk.lost };
}

void TellLostCharacters(size_t lost)
{
    if (lost > 0)
        ShowComponentMessage(
            "有 " + std::to_string(lost) + " 个字符无法保存为 GBK 文字，已换成“?”。", PromptIcon::Information);
}

bool PasteMimeData(CTableView& view, CTextTool& tool, const QMimeData& data)
{
    std::vector<FlowRun> runs;
    // The formatted data is tried first. When it is too large, does not read, or reads as no runs,
    // the plain text is used instead.
    if (data.hasFormat(kFormatTextMime)) {
        const QByteArray bytes = data.data(kFormatTextMime);
        if (bytes.size() <= kMaxClipboardBytes
            && ReadFormatText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), runs)
            && !runs.empty()) {
            // The runs replace the selection. With no selection, start and end are both the caret,
            // so the runs are inserted there.
            tool.ReplaceWithRuns(view, tool.SelectionStart(), tool.SelectionEnd(), runs);
            return true;
        }
    }
    const std::optional<PlainCells> plain = PlainTextCells(data);
    if (!plain)
        return false;
    // Plain text takes the current typing attributes.
    tool.ReplaceRange(view, tool.SelectionStart(), tool.SelectionEnd(), plain->cells, tool.TypingAttributes());
    // The message comes after the text is in place, and only when some characters were lost.
    TellLostCharacters(plain->lost);
    return true;
}

bool PasteText(CTableView& view, CTextTool& tool)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && PasteMimeData(view, tool, *data);
}

} // namespace mirel
