#pragma once
// Rotated characters: the tool that places one where the page is clicked
// (command 33338), and editing one with a double click. Both ask for the
// character in the "旋转字" entry.
#include "view/tools/draw_tools.h"

#include <string>
#include <string_view>

class CRotateChar;

namespace mirel {

class CRotateCharTool : public CDrawTool {
public:
    CRotateCharTool()
        : CDrawTool(ToolKind::RotateChar)
    {
    }
    // A click on a page asks for the character and puts it there, its
    // top-left corner at the click, as one undo step; then the selection
    // tool is back (also when the entry is cancelled).
    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
};

// Commands 41715 and 41716 on the selected rotated characters: one named
// size smaller or larger, as for text, refitting each; one undo step.
void InstallRotateCharCommands(CTableView& view);

// Asks for a new character for `obj`; one undo step when it changed.
// False when nothing changed.
bool EditRotateChar(CTableView& view, CRotateChar& obj);

// The first character of a UTF-8 reply in GBK (one or two bytes); empty
// for an empty reply or a character GBK lacks.
std::string FirstCharacterGbk(std::string_view utf8);

} // namespace mirel
