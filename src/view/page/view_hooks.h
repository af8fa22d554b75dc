#pragma once
// What the view hands on to parts built around it: the mouse and text tools
// that receive page input, the undo history, and the host that owns the
// frame (ruler updates, host events, command-state refreshes).
#include "model/geometry.h"

#include <QRect>
#include <QString>
#include <string>

namespace mirel {
class Surface;
}
class CTableView;
class CTablePage;

namespace mirel {

// Modifier flags passed with mouse input, as the tools expect them.
namespace MouseFlags {
inline constexpr unsigned LeftButton = 0x1;
inline constexpr unsigned Shift = 0x4;
inline constexpr unsigned Control = 0x8;
} // namespace MouseFlags

// A tool that receives the input of the current page: the mouse tools
// (select, rectangle, locate, polyline, table lines) and each view's text
// tool. The view knows tools only through this interface: it hands them
// mouse input, keys, typed text and the input method's composition, asks
// them for the caret and their feedback, and lets a tool that wants a click
// start on it. Points are grid pixels. A new tool derives from ViewTool,
// overrides what it takes and is made current with SetCurrentTool (see
// docs/editing.md).
class ViewTool {
public:
    virtual ~ViewTool() = default;

    // --- the mouse ---
    virtual void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) { }
    virtual void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) { }
    virtual void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) { }
    virtual void OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint) { }
    // The right button went down (the selection may change); true when the
    // press met the border of the one selected object.
    virtual bool OnRButtonDown(CTableView& view, unsigned flags, Point gridPoint) { return false; }
    // With no tool current, does a press at the point start this tool (the
    // text tool: a press into text it edits)?
    virtual bool WantsClick(const CTableView& view, Point gridPoint) const { return false; }

    // --- keys and text ---
    // A key (Windows virtual-key code) for the tool; true when it used it.
    virtual bool OnKeyDown(CTableView& view, int key, unsigned flags) { return false; }
    // Whether the tool takes typed text and the input method (the view
    // enables the input method and starts the tool on typing).
    virtual bool TakesText() const { return false; }
    // Text typed or committed by the input method, taken whole.
    virtual void TypeText(CTableView& view, const QString& text) { }
    // The input method's composition, shown inline at the caret until
    // committed (empty: none); `cursor` is the input method's cursor inside
    // it in characters (-1: at its end).
    virtual void SetPreedit(CTableView& view, const QString& text, int cursor) { }
    // Drops a composition in progress from the text (before a command, a
    // save, or when the focus goes).
    virtual void EndComposition(CTableView& view) { }
    // Whether a composition is in progress.
    virtual bool Composing() const { return false; }
    // The caret in client pixels, where the input method places its window;
    // empty when the tool has none.
    virtual QRect CaretClientRect(const CTableView& view) const { return {}; }

    // Leaves the operation in progress (Esc, or the view's document goes).
    virtual void Cancel(CTableView& view) { }
    // Rubber bands, drag outlines, the caret and text highlight, painted on
    // top of the pages on screen (grid pixels).
    virtual void DrawFeedback(CTableView& view, Surface& dc) { }
    // The caret blinked (CTableView::CaretOn changed): repaint it.
    virtual void CaretBlinked(CTableView& view) { }
    // The caret's text object has a text selection (copy and cut are enabled).
    virtual bool HasTextSelection() const { return false; }
    // The face name (GBK) and size code at the caret, for the host's boxes.
    virtual bool CaretFormat(std::string& faceGbk, int& sizeCode) const { return false; }
    // Text tools: the caret to the start of the page's first text column of
    // the body text; false when there is none.
    virtual bool PutCaretAtPageStart(CTableView& view, const CTablePage& page) { return false; }
};

// A view's undo and redo stacks.
class UndoHistory {
public:
    virtual ~UndoHistory() = default;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Clear() = 0;
};

// An event raised towards the host.
struct HostEvent {
    int id = 0; // 0 press, 1 double click, 2 release, 3 face name, 4 size, 13 key ...
    std::string text; // UTF-8: the face name (3), the cell name (9, 10, 12), the button name (11)
    int value = 0; // the size code (4), the key code (13)
    bool flag = false; // the Control flag (13)
    std::string text2; // UTF-8: the cell text (9, 10, 12)

    static HostEvent Of(int id)
    {
        HostEvent e;
        e.id = id;
        return e;
    }
};

namespace HostEventId {
inline constexpr int ButtonDown = 0;
inline constexpr int DoubleClick = 1;
inline constexpr int ButtonUp = 2;
inline constexpr int FaceName = 3;
inline constexpr int FontSize = 4;
inline constexpr int OpeningFile = 5;
inline constexpr int FileOpened = 6;
inline constexpr int SavingFile = 7;
inline constexpr int FileSaved = 8;
inline constexpr int CellEditEnded = 9;
inline constexpr int CellValueChanged = 10;
inline constexpr int CellEntered = 12;
inline constexpr int KeyDown = 13;
inline constexpr int ButtonObjectClicked = 11;
inline constexpr int RightButtonDown = 14;
} // namespace HostEventId

// What the view asks of the window that holds it (the frame).
class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual void UpdateRulers() { }
    virtual void RaiseHostEvent(const HostEvent&) { }
    // Command states are evaluated again (the idle update).
    virtual void RefreshCommandStates() { }
    // Runs a command of the frame or the view; false when none ran.
    virtual bool ExecuteCommand(int id) { return false; }
    // Makes the work form of this name (UTF-8) the active one; false (after
    // the message) when there is none.
    virtual bool ActivateWorkFormNamed(const std::string&) { return false; }
    // Opens a document file (UTF-8 path) in the component.
    virtual bool OpenDocumentFile(const std::string&) { return false; }
};

} // namespace mirel
