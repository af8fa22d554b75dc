// CTableView: mouse, wheel and keyboard input.
#include "graphics/charts.h"
#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/settings.h"
#include "table/table_classes.h"
#include "text/text_frame.h"
#include "view/page/command_ids.h"
#include "view/page/context_menu.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

using mirel::Point;
using mirel::Rect;
using mirel::ScrollAction;

namespace {

// Converts a widget position to grid pixels: the fractional coordinates are truncated to int, then
// the view origin is subtracted. For example, position (130.7, 40.2) with view origin (10, -200)
// gives grid (120, 240).
Point GridPointOf(const CTableView& view, const QPointF& pos)
{
    return view.ClientToGrid({ static_cast<int>(pos.x()), static_cast<int>(pos.y()) });
}

} // namespace

// Only Shift and Control become flags; Alt is dropped and no button bit is set, so callers add
// LeftButton themselves where a press or drag needs it.
unsigned CTableView::MouseFlagsOf(Qt::KeyboardModifiers mods) const
{
    unsigned flags = 0;
    if (mods & Qt::ShiftModifier)
        flags |= mirel::MouseFlags::Shift;
    if (mods & Qt::ControlModifier)
        flags |= mirel::MouseFlags::Control;
    return flags;
}

// ---------------------------------------------------------------- mouse

void CTableView::mousePressEvent(QMouseEvent* event)
{
    RestartCaretBlink();
    // A right press only takes the context-menu path while the left button is not held; a right
    // press during a left drag falls through to the base handler below.
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton)) {
        RightButtonPressed(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The focus is taken on a left press so that later keys and input-method events reach this
    // view.
    setFocus(Qt::MouseFocusReason);
    const Point p = GridPointOf(*this, event->position());
    if (CTablePage* hit = PageAt(p.x, p.y)) {
        // In preview the current page is drawn highlighted, so the old and new page rectangles,
        // grown by 2 pixels for the highlight border, are both repainted.
        if (hit != currentPage_ && preview_) {
            // The highlight of the current page moves in preview.
            const Rect oldRect = PageGridRect(currentPage_).Inflated(2);
            InvalidatePixels(oldRect);
            InvalidatePixels(PageGridRect(hit).Inflated(2));
        }
        SetCurrentPage(hit, false);
        // The listener runs after the hit page has become current and gets the grid point,
        // whichever tool then takes the press.
        if (pressListener_)
            pressListener_(*hit, p);
    }
    // The rulers are refreshed on every left press, also one that lands outside any page.
    if (host_)
        host_->UpdateRulers();
    const unsigned flags = MouseFlagsOf(event->modifiers()) | mirel::MouseFlags::LeftButton;
    // A tool that handles what lies under the press takes it (a table its
    // cells); with no tool chosen, a click into text starts the text tool; a
    // click on an object the default tool takes leaves the text tool.
    for (const auto& tool : clickTools_)
        if (tool.get() != currentTool_ && tool->WantsClick(*this, p)) {
            currentTool_ = tool.get();
            break;
        }
    // The text tool is only considered when no tool is current, so a click tool chosen just above
    // keeps the press; the text tool is left only when the default tool wants the click.
    if (!currentTool_ && textTool_ && textTool_->WantsClick(*this, p))
        currentTool_ = textTool_.get();
    else if (TextToolActive() && defaultTool_ && defaultTool_->WantsClick(*this, p))
        currentTool_ = defaultTool_;
    if (currentTool_)
        currentTool_->OnLButtonDown(*this, flags, p);
    // The auto-scroll timer runs from every left press until the release, or until a tick finds
    // the button up.
    autoScroll_.start();
    RaiseEvent(mirel::HostEventId::ButtonDown);
    if (host_)
        host_->RefreshCommandStates();
}

void CTableView::RightButtonPressed(QMouseEvent* event)
{
    // The unconverted client point positions the menu; the grid point is used for the page hit
    // test and the tool.
    const QPoint client = event->position().toPoint();
    const Point p = GridPointOf(*this, event->position());
    // Pressing on another page clears the selection first, so the menu never acts on objects of
    // the page that was current before.
    if (CTablePage* hit = PageAt(p.x, p.y); hit && hit != currentPage_) {
        ClearSelection();
        SetCurrentPage(hit, false);
    }
    // The selection tool picks what the menu is for, also while text is
    // being edited.
    mirel::ViewTool* tool = defaultTool_ ? defaultTool_ : currentTool_;
    // borderHit is true only when some tool exists and its right-press handling returns true; it
    // chooses the variant of the built-in menu.
    const bool borderHit = tool && tool->OnRButtonDown(*this, MouseFlagsOf(event->modifiers()), p);
    RaiseEvent(mirel::HostEventId::RightButtonDown);
    // No menu while the left button is down at this moment.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    // The component keeps its menu mode as a property of its own widget.
    QVariant mode;
    // The nearest widget, from this one up through its parents, that has the property decides.
    // With no property, or a value of 1, the menu shows; any other value, for example 0 on the
    // parent, returns here.
    for (const QWidget* w = this; w && !mode.isValid(); w = w->parentWidget())
        mode = w->property("mirelContextMenuMode");
    if (mode.isValid() && mode.toInt() != 1)
        return; // no menu (the menu file is not offered)
    if (host_)
        host_->RefreshCommandStates();
    // A chosen command goes to the host first; the view's own command table runs it only when
    // there is no host or the host does not execute it.
    mirel::ShowContextMenu(*this, mirel::BuiltInContextMenu(*this, borderHit), client, [this](int chosen) {
        if (!host_ || !host_->ExecuteCommand(chosen))
            commands_.Execute(chosen);
    });
}

void CTableView::mouseMoveEvent(QMouseEvent* event)
{
    const Point p = GridPointOf(*this, event->position());
    // buttons() is the button state during the move, not the button that caused an event.
    const bool leftDown = event->buttons() & Qt::LeftButton;
    // While text is dragged, the page under the mouse becomes current, so a text selection can
    // follow the mouse onto another page.
    if (leftDown && TextToolActive())
        if (CTablePage* hit = PageAt(p.x, p.y))
            SetCurrentPage(hit, false);
    // Under protection type 2 a move is dropped unless the current object exists and is either
    // unlocked or active; for example, a locked object that is not active ignores the mouse.
    // Protection type 1 is not checked here.
    if (document_ && document_->GetProtectType() == 2) {
        // Fill-in protection: only an object that may be filled in follows the mouse.
        const CBasicObj* current = CurrentObject();
        if (!current || (current->GetLock() != 0 && !current->IsActive()))
            return;
    }
    unsigned flags = MouseFlagsOf(event->modifiers());
    if (leftDown)
        flags |= mirel::MouseFlags::LeftButton;
    if (currentTool_)
        currentTool_->OnMouseMove(*this, flags, p);
}

void CTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release stops the auto-scroll and reaches the tool; other buttons go to the base
    // handler.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    autoScroll_.stop();
    const Point p = GridPointOf(*this, event->position());
    if (TextToolActive())
        if (CTablePage* hit = PageAt(p.x, p.y))
            SetCurrentPage(hit, false);
    if (currentTool_)
        currentTool_->OnLButtonUp(*this, MouseFlagsOf(event->modifiers()), p);
    // The font face and size are reported after each left release, before the ButtonUp event, so
    // the host sees the format at the new caret or object.
    ReportFormatState();
    RaiseEvent(mirel::HostEventId::ButtonUp);
    if (host_)
        host_->RefreshCommandStates();
}

void CTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Protection type 1 ignores every double click. Type 2 lets one through only when the current
    // object is a table, a text frame or a chart.
    const int protect = document_ ? document_->GetProtectType() : 0;
    if (protect == 1)
        return;
    if (protect == 2) {
        // Only tables, text boxes and charts can be opened for filling in.
        const CBasicObj* current = CurrentObject();
        if (!current
            || !(current->IsKindOf(CTableFrame::kClass) || current->IsKindOf(CTextFrame::kClass)
                || current->IsKindOf(CTableChart::kClass)))
            return;
    }
    const Point p = GridPointOf(*this, event->position());
    if (currentTool_)
        currentTool_->OnLButtonDblClk(*this, MouseFlagsOf(event->modifiers()) | mirel::MouseFlags::LeftButton, p);
    ReportFormatState();
    RaiseEvent(mirel::HostEventId::DoubleClick);
}

void CTableView::AutoScrollTick()
{
    // The timer may tick after the release was missed; a released button stops it here.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        autoScroll_.stop();
        return;
    }
    const QPoint at = mapFromGlobal(QCursor::pos());
    // The cursor inside the widget needs no scrolling.
    if (rect().contains(at))
        return;
    // Each axis scrolls at most one line per tick toward the cursor. For example, a cursor at (-5,
    // 300) in a widget 400 pixels high scrolls one line left and not vertically.
    if (at.x() < 0)
        ScrollHorizontal(ScrollAction::LineBack);
    else if (at.x() >= width())
        ScrollHorizontal(ScrollAction::LineForward);
    if (at.y() < 0)
        ScrollVertical(ScrollAction::LineBack);
    else if (at.y() >= height())
        ScrollVertical(ScrollAction::LineForward);
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    // The button is down (checked above): a drag goes on with its modifiers.
    const unsigned flags = MouseFlagsOf(mods) | mirel::MouseFlags::LeftButton;
    if (currentTool_)
        currentTool_->OnMouseMove(*this, flags, ClientToGrid({ at.x(), at.y() }));
}

void CTableView::wheelEvent(QWheelEvent* event)
{
    // One line per 120 units of delta: up for a positive delta.
    static thread_local int rest = 0;
    rest += event->angleDelta().y();
    while (rest >= 120) {
        ScrollVertical(ScrollAction::LineBack);
        rest -= 120;
    }
    while (rest <= -120) {
        ScrollVertical(ScrollAction::LineForward);
        rest += 120;
    }
    event->accept();
}

// ---------------------------------------------------------------- keys

void CTableView::SetCaretOn(bool on)
{
    // The tool is told about a blink only when the phase actually changes.
    if (caretOn_ == on)
        return;
    caretOn_ = on;
    if (currentTool_)
        currentTool_->CaretBlinked(*this);
}

void CTableView::RestartCaretBlink()
{
    SetCaretOn(true);
    // The blinking only runs with the focus and a positive flash time; a flash time of 0 leaves
    // the caret permanently on.
    if (hasFocus() && QGuiApplication::styleHints()->cursorFlashTime() > 0)
        caretBlink_.start();
}

void CTableView::focusInEvent(QFocusEvent* event)
{
    RestartCaretBlink();
    QWidget::focusInEvent(event);
}

void CTableView::focusOutEvent(QFocusEvent* event)
{
    // A menu or pop-up keeps the composition; anything else ends it.
    if (event->reason() != Qt::PopupFocusReason)
        EndComposition();
    caretBlink_.stop();
    SetCaretOn(false);
    QWidget::focusOutEvent(event);
}

void CTableView::keyPressEvent(QKeyEvent* event)
{
    RestartCaretBlink();
    const int key = mirel::VirtualKeyFromQt(event->key());
    // A key without a virtual-key code is handled as characters only; when it carries no text, the
    // base handler gets it.
    if (key == 0) {
        TypeCharacters(event);
        if (!event->text().isEmpty())
            return;
        QWidget::keyPressEvent(event);
        return;
    }
    // Alt together with Control does not count as these shortcuts.
    if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier)
        && (key == mirel::vk::OemPlus || key == mirel::vk::OemMinus)) {
        // Alt+= and Alt+-: the current table column wider or narrower.
        const int id = key == mirel::vk::OemPlus ? 2935 : 2936;
        if (host_)
            host_->ExecuteCommand(id);
        else
            commands_.Execute(id);
        event->accept();
        return;
    }
    // A key counts as typed when its first character is printable (not below 0x20 and not 0x7F)
    // and Control is not held.
    const bool typed = !event->text().isEmpty() && event->text().front().unicode() >= 0x20
        && event->text().front().unicode() != 0x7F && !(event->modifiers() & Qt::ControlModifier);
    // Delete is excluded so that it follows the normal key path with its Control state. For a
    // typed key the view's handling and host event 13 come first, then the character.
    if (typed && key != mirel::vk::Delete) {
        // A character key: the view's handling (and host event 13), then
        // the character itself.
        HandleKey(key, false, event->modifiers() & Qt::ShiftModifier);
        TypeCharacters(event);
        event->accept();
        return;
    }
    HandleKey(key, event->modifiers() & Qt::ControlModifier, event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void CTableView::TypeCharacters(QKeyEvent* event)
{
    // Characters go to the text tool when it is current or nothing is
    // selected (typing then starts the text tool).
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return;
    const QString text = event->text();
    if (text.isEmpty() || text.front().unicode() < 0x20 || text.front().unicode() == 0x7F)
        return;
    // A current tool that takes text (a table with a current cell) gets it.
    const bool currentTakes = currentTool_ && currentTool_->TakesText();
    mirel::ViewTool* tool = currentTakes ? currentTool_ : textTool_.get();
    // Key 0 is not Escape, so protection type 1 blocks all typing, and type 2 blocks it unless the
    // current object is unlocked or active.
    if (!tool || !tool->TakesText() || KeyBlockedByProtection(0))
        return;
    // The text tool only becomes current through typing when nothing is selected.
    if (!currentTakes) {
        if (!selection_.empty())
            return; // a selected object takes typing through its own tool
        currentTool_ = tool;
    }
    tool->TypeText(*this, text);
    if (host_)
        host_->RefreshCommandStates();
}

void CTableView::inputMethodEvent(QInputMethodEvent* event)
{
    RestartCaretBlink();
    const bool currentTakes = currentTool_ && currentTool_->TakesText();
    mirel::ViewTool* tool = currentTakes ? currentTool_ : textTool_.get();
    if (!tool || !tool->TakesText() || KeyBlockedByProtection(0)) {
        event->ignore();
        return;
    }
    // The same choice as for typed keys. An event is ignored when its tool could not become
    // current because something is selected.
    if (!currentTakes && selection_.empty())
        currentTool_ = tool;
    if (currentTool_ != tool) {
        event->ignore();
        return;
    }
    // The result is taken whole, however long; the composition shows at
    // the caret until it is committed.
    // The committed text replaces the composition; a new composition then
    // stands after it.
    int cursor = -1;
    // The last Cursor attribute gives the caret position inside the composition; -1 when there is
    // none.
    for (const QInputMethodEvent::Attribute& a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            cursor = a.start;
    // The committed text is typed before the new composition is set, so the new composition stands
    // after it.
    if (!event->commitString().isEmpty())
        tool->TypeText(*this, event->commitString());
    tool->SetPreedit(*this, event->preeditString(), cursor);
    event->accept();
    if (host_)
        host_->RefreshCommandStates();
}

void CTableView::EndComposition()
{
    if (!textTool_)
        return;
    // The state is read before ending the composition, so the input method is reset only when a
    // composition was in progress, and only while the view has the focus.
    const bool composing = textTool_->Composing();
    textTool_->EndComposition(*this);
    if (composing && hasFocus())
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->reset();
}

QVariant CTableView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const mirel::ViewTool* tool = textTool_.get();
    switch (query) {
    case Qt::ImEnabled:
        // Input methods are enabled only with a text tool that takes text and an attached work
        // form.
        return tool != nullptr && tool->TakesText() && workForm_ != nullptr;
    case Qt::ImCursorRectangle:
        // The caret of a current tool that takes text (a table cell) comes before the text tool's
        // caret; an empty rectangle means there is no text tool.
        if (currentTool_ && currentTool_->TakesText())
            return QRectF(currentTool_->CaretClientRect(*this));
        if (tool)
            return QRectF(tool->CaretClientRect(*this));
        return QRectF();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

bool CTableView::KeyBlockedByProtection(int key) const
{
    const int protect = document_ ? document_->GetProtectType() : 0;
    if (protect == 1)
        return true;
    // Escape stays free under protection type 2 so that a tool can still be cancelled; callers
    // pass key 0 for text.
    if (protect == 2 && key != mirel::vk::Escape) {
        const CBasicObj* current = CurrentObject();
        return !current || (current->GetLock() != 0 && !current->IsActive());
    }
    return false;
}

void CTableView::HandleKey(int key, bool control, bool shift)
{
    namespace vk = mirel::vk;
    namespace cmd = mirel::cmd;
    // Unlike the menu path, the host's result is ignored here: the command table runs only when
    // there is no host.
    auto run = [this](int id) {
        if (host_)
            host_->ExecuteCommand(id);
        else
            commands_.Execute(id);
    };
    auto handled = [&]() -> bool {
        if (key == vk::F5 || key == vk::F6) { // the frame's accelerators
            run(key == vk::F5 ? cmd::kPreviousWorkForm : cmd::kNextWorkForm);
            return true;
        }
        // Control+Shift is tested before Control alone, so that with Shift held Home and End
        // extend the selection instead of only moving.
        if (control && shift && (key == vk::End || key == vk::Home)) {
            run(key == vk::End ? cmd::kExtendToDocumentEnd : cmd::kExtendToDocumentStart);
            return true;
        }
        if (control && (key == vk::End || key == vk::Home)) {
            run(key == vk::End ? cmd::kCaretToDocumentEnd : cmd::kCaretToDocumentStart);
            return true;
        }
        if (control) {
            switch (key) {
            case 'A':
                run(cmd::kSelectAll);
                return true;
            case 'C':
                run(cmd::kCopy);
                return true;
            case 'V':
                run(cmd::kPaste);
                return true;
            case 'X':
                run(cmd::kCut);
                return true;
            case 'Y':
                run(cmd::kRedo);
                return true;
            case 'Z':
                run(cmd::kUndo);
                return true;
            case vk::OemPlus: // the current table row higher or lower
            case vk::OemMinus:
                run(key == vk::OemPlus ? 2932 : 2933);
                return true;
            default:
                break;
            }
        }
        // The Shift extensions, and the Page Up and Page Down scrolling below, come before the
        // protection check, so they work in protected documents too.
        if (shift) {
            switch (key) {
            case vk::End:
                run(cmd::kExtendToLineEnd);
                return true;
            case vk::Home:
                run(cmd::kExtendToLineStart);
                return true;
            case vk::Left:
                run(cmd::kExtendLeft);
                return true;
            case vk::Up:
                run(cmd::kExtendUp);
                return true;
            case vk::Right:
                run(cmd::kExtendRight);
                return true;
            case vk::Down:
                run(cmd::kExtendDown);
                return true;
            default:
                break;
            }
        }
        if (key == vk::Prior || key == vk::Next) {
            // The text tool leaves a pending selection and puts its caret on
            // the newly shown page when it gets the key after the scroll.
            ScrollVertical(key == vk::Prior ? ScrollAction::PageBack : ScrollAction::PageForward);
            if (TextToolActive())
                textTool_->OnKeyDown(*this, key, 0);
            return true;
        }
        if (KeyBlockedByProtection(key))
            return true;
        if (TextToolActive() && textTool_->OnKeyDown(*this, key, shift ? mirel::MouseFlags::Shift : 0))
            return true;
        // Editing in place means exactly one selected object, and that object is active.
        const bool singleEditing = selection_.size() == 1 && selection_.front()->IsActive();
        // Delete and Backspace reach the delete command only when the text tool did not consume
        // the key.
        if (key == vk::Delete || key == vk::Back) {
            run(cmd::kDelete);
            if (host_)
                host_->RefreshCommandStates();
            return true;
        }
        if (key == vk::Escape) {
            if (currentTool_)
                currentTool_->Cancel(*this);
            if (defaultTool_)
                currentTool_ = defaultTool_;
            return true;
        }
        // With no in-place editing, the arrows move by the profile's step; for example, a step of
        // 10 and Left give dx -10, dy 0. The default tool gets the first chance to move the
        // objects.
        if (!singleEditing && (key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down)) {
            const int step = mirel::Profile::Application().MoveStep();
            const int dx = key == vk::Left ? -step : key == vk::Right ? step : 0;
            const int dy = key == vk::Up ? -step : key == vk::Down ? step : 0;
            // The selection tool moves the objects as one undo step.
            if (!(defaultTool_ && defaultTool_->OnKeyDown(*this, key, 0)))
                MoveSelection(dx, dy);
            return true;
        }
        // A single object being edited in place (a table editing a cell)
        // takes every other key through its tool.
        if (singleEditing && currentTool_)
            return currentTool_->OnKeyDown(*this, key, shift ? mirel::MouseFlags::Shift : 0);
        return false;
    };
    // The result is not used: the host events are raised whether or not the key was handled.
    handled();
    // The flag is true only for the Control key itself. With Control held, a second KeyDown
    // follows with the flag set; Ctrl+C, for example, raises key 'C' first with false, then with
    // true.
    RaiseEvent(mirel::HostEventId::KeyDown, {}, key, key == vk::Control);
    if (control && key != vk::Control)
        RaiseEvent(mirel::HostEventId::KeyDown, {}, key, true);
}

void CTableView::MoveSelection(int dx, int dy)
{
    // An empty selection or a zero move leaves the document's modified flag untouched.
    if (selection_.empty() || (dx == 0 && dy == 0))
        return;
    bool moved = false;
    for (CBasicObj* obj : selection_)
        moved = obj->MoveBy(this, dx, dy) || moved; // refuses locked objects and read-only documents
    if (moved && document_)
        document_->SetModified(true);
}

void CTableView::GoToDocumentEnd(bool end)
{
    // The text tool receives Control+End or Control+Home as a key and moves its caret itself.
    if (TextToolActive()) {
        textTool_->OnKeyDown(*this, end ? mirel::vk::End : mirel::vk::Home, mirel::MouseFlags::Control);
        return;
    }
    if (!workForm_ || PageCount() == 0)
        return;
    // Otherwise the first or last page becomes current, with the rulers updated, and the view
    // scrolls to the start or the end.
    SetCurrentPage(workForm_->GetPage(end ? PageCount() - 1 : 0), true);
    ScrollVertical(end ? ScrollAction::ToEnd : ScrollAction::ToStart);
}

// ---------------------------------------------------------------- reports

void CTableView::ReportFormatState()
{
    // The default face is held as GBK bytes and converted to UTF-8 when reported.
    std::string face = "\xCB\xCE\xCC\xE5"; // 宋体
    int size = -9;
    // The caret's format wins when the text tool is active and reports one; otherwise the current
    // object's face and size are used; with neither, the defaults stay.
    if (TextToolActive() && textTool_->CaretFormat(face, size)) {
        // the caret's format
    } else if (const CBasicObj* current = CurrentObject()) {
        face = current->GetFaceName();
        size = current->GetFontSize();
    }
    RaiseEvent(mirel::HostEventId::FaceName, mirel::GbkToUtf8(face).text);
    RaiseEvent(mirel::HostEventId::FontSize, {}, size);
}
