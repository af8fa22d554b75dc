#pragma once
// The properties sheet of text frames, "文字框属性": position and size,
// border and fill, and other attributes (lock, no-print, quick-input list).
// Only the page on top when the sheet closes with OK is applied, as one
// undo step; under document protection the sheet does not open.
#include <functional>
#include <vector>

class CBasicObj;
class CTableView;
class CTextFrame;

namespace mirel {

class ObjectSheet;
struct ObjectSheetValues;

// The text frame the sheet is for: the single selected object, or the
// frame the text tool edits; null when that is not a text frame (headers
// and footers have no sheet).
CTextFrame* FrameForSheet(const CTableView& view);
// Shows the sheet for `frame`; true when values were applied.
bool ShowFrameProperties(CTableView& view, CTextFrame& frame);
// Applies the page of `values` that was on top, recording one undo step.
void ApplyFrameSheet(CTableView& view, CTextFrame& frame, const ObjectSheetValues& values);
// Runs the sheet in place of its modal loop (tests set values and answer
// true for OK); nullptr restores the modal loop.
void SetObjectSheetRunner(std::function<bool(ObjectSheet&)> runner);
// Command 33063 "文字框属性(&O)...".
void InstallFrameSheetCommand(CTableView& view);

// The same sheet for the other objects, command 33158 "对象属性(&O)...":
// one selected object shows the pages its kind has (a group only the
// other-attributes page, a picture no fill controls, a button titled
// "控件属性", a text frame its own sheet); two or more selected objects
// share the other-attributes page, filled from the first of them. OK
// applies the page on top to every object as one undo step; nothing opens
// under protection. True when values were applied.
bool ShowObjectProperties(CTableView& view);
// Applies the page of `values` that was on top to the objects, recording
// one undo step.
void ApplyObjectSheet(CTableView& view, const std::vector<CBasicObj*>& objects, const ObjectSheetValues& values);

} // namespace mirel
