/*
 * Places and edits rotated characters and steps their font size. On a press, the tool asks for one
 * character, converts it to GBK through FirstCharacterGbk, and adds the self-sizing object at the
 * press point as one insertion undo step. EditRotateChar replaces the character of an existing
 * one, and the size commands step every eligible selected character; both record one snapshot undo
 * step first.
 */
#include "view/tools/rotate_char_tool.h"

#include "graphics/groups.h"
#include "model/page.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <QString>
#include <optional>
#include <vector>

namespace mirel {

namespace {

// The character the user types for a rotated character, in GBK; nothing
// when the entry is cancelled or empty, or the character cannot be kept.
std::optional<std::string> AskCharacter(const std::string& currentGbk)
{
    // The current GBK text is shown as UTF-8; an empty reply counts as cancelled.
    const std::optional<std::string> reply
        = CurrentPrompt().AskText("旋转字", "请输入旋转字：", GbkToUtf8(currentGbk).text, false, 0);
    if (!reply || reply->empty())
        return std::nullopt;
    // Only the first character is kept; one that GBK cannot hold gives a message.
    std::string gbk = FirstCharacterGbk(*reply);
    if (gbk.empty()) {
        ShowComponentMessage("这个字符不在国标字符集中，不能用作旋转字。", PromptIcon::Information);
        return std::nullopt;
    }
    return gbk;
}

} // namespace

std::string FirstCharacterGbk(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (text.isEmpty())
        return {};
    // A surrogate pair is two UTF-16 units, so a character outside the basic plane is taken whole
    // rather than split.
    const qsizetype units = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const Converted<std::string> gbk = Utf8ToGbk(text.left(units).toStdString());
    // Any character lost in the conversion means it cannot be stored, and an empty result signals
    // refusal.
    if (gbk.lost != 0 || gbk.text.empty())
        return {};
    return gbk.text;
}

void CRotateCharTool::OnLButtonDown(CTableView& view, unsigned, Point gridPoint)
{
    CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    if (ProtectionOf(view) != 0 || !page) {
        // With no page under the press, or while protected, the tool just goes back to selection.
        SelectToolCurrent(view);
        return;
    }
    const Point at = PagePoint(view, page, gridPoint);
    // A default CRotateChar supplies the text suggested in the entry.
    const std::optional<std::string> character = AskCharacter(CRotateChar().GetText());
    // The selection tool returns whether or not a character is then placed.
    SelectToolCurrent(view);
    if (!character)
        return;
    auto made = std::make_unique<CRotateChar>();
    made->SetText(nullptr, *character);
    // The object sizes itself from its text; only its position moves to the press, keeping that
    // width and height.
    const Rect r = made->GetRect();
    made->SetRect(at.x, at.y, at.x + r.Width(), at.y + r.Height());
    CBasicObj* obj = page->AddObject(std::move(made));
    obj->Invalidate(&view);
    view.ClearSelection();
    view.Select(obj, false);
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, { obj });
    MarkDocumentModified(view);
}

void CRotateCharTool::OnMouseMove(CTableView& view, unsigned, Point)
{
    view.setCursor(Qt::CrossCursor);
}

void CRotateCharTool::OnLButtonUp(CTableView&, unsigned, Point)
{
    // The character is placed on the press.
}

namespace {

// The selected rotated characters that have a named size beyond theirs.
std::vector<CRotateChar*> SteppableChars(const CTableView& view, bool larger)
{
    std::vector<CRotateChar*> out;
    // Only characters that NamedSizeStep can step in that direction are taken, so the enabled
    // check and the run agree on the same set.
    for (CBasicObj* obj : view.Selection())
        if (auto* c = DynamicCast<CRotateChar>(obj); c && NamedSizeStep(c->GetFontSize(), larger))
            out.push_back(c);
    return out;
}

void StepSelectedChars(CTableView& view, bool larger)
{
    if (ProtectionOf(view) != 0)
        return;
    const std::vector<CRotateChar*> chars = SteppableChars(view, larger);
    if (chars.empty())
        return;
    // The snapshot is taken before any size changes, so one undo restores all of them.
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, std::vector<CBasicObj*>(chars.begin(), chars.end()));
    for (CRotateChar* c : chars)
        c->SetFontSize(&view, *NamedSizeStep(c->GetFontSize(), larger)); // refits and redraws
    MarkDocumentModified(view);
}

} // namespace

void InstallRotateCharCommands(CTableView& view)
{
    for (const bool larger : { false, true })
        view.Commands().Add(Command { larger ? kCmdFontSizeLarger : kCmdFontSizeSmaller,
            larger ? "增大字号\tCtrl+]" : "减小字号\tCtrl+[", [&view, larger] { StepSelectedChars(view, larger); },
            [&view, larger] { return ProtectionOf(view) == 0 && !SteppableChars(view, larger).empty(); }, nullptr });
}

bool EditRotateChar(CTableView& view, CRotateChar& obj)
{
    if (ProtectionOf(view) != 0)
        return false;
    const std::optional<std::string> character = AskCharacter(obj.GetText());
    // An unchanged character records nothing and returns false.
    if (!character || *character == obj.GetText())
        return false;
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, { &obj });
    obj.SetText(&view, *character); // refits and redraws
    MarkDocumentModified(view);
    return true;
}

} // namespace mirel
