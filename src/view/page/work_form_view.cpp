/*
 * Ties a CTableView widget to one work form. It attaches the document, turns the PageGrid's
 * layout, visibility and scroll numbers into repaints and Qt scroll bars, keeps the selection and
 * current page, and passes events to the host. Zoom changes and resizes go through Relayout, which
 * numbers pages, lays out the grid, lists the visible pages and sets both bars, in that order.
 * Scrolling runs the other way: a bar action becomes a ScrollAction, the grid moves, and
 * AfterScroll blits or repaints. The page that shows most then becomes current.
 */
#include "view/page/work_form_view.h"

#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/muldiv.h"
#include "table/table_classes.h"
#include "text/head_foot.h"
#include "view/page/command_ids.h"
#include "view/page/page_tip.h"
#include "view/page/view_features.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <cstdlib>

using mirel::Point;
using mirel::Rect;
using mirel::ScrollAction;

CTableView::CTableView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: pages or the grey around them
    setMouseTracking(true);
    autoScroll_.setInterval(50);
    QObject::connect(&autoScroll_, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    // The caret blinks at the desktop's rate; a rate of 0 means it does not.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // std::max keeps the interval at 100 ms or more even when the flash time is 0; for example, a
    // flash time of 1000 ms toggles the caret every 500 ms.
    caretBlink_.setInterval(std::max(100, flash / 2));
    if (flash > 0)
        QObject::connect(&caretBlink_, &QTimer::timeout, this, [this] { SetCaretOn(!caretOn_); });
    RegisterCommands();
    // Text editing, undo and the other features built around the view.
    setAttribute(Qt::WA_InputMethodEnabled);
    // The view's own commands are already registered when the features add theirs to the same
    // table.
    mirel::InstallViewFeatures(*this);
}

CTableView::~CTableView()
{
    DetachScrollBars();
    // The work form's back-pointer is cleared only if it still names this view, so another view
    // that took the work form keeps its link.
    if (workForm_ && workForm_->view == this)
        workForm_->view = nullptr;
}

// ---------------------------------------------------------------- attaching

void CTableView::AttachDocument(CMirelData* doc, CWorkForm* workForm)
{
    // The tools let go of what they worked on in the old work form.
    if (currentTool_ && currentTool_ != textTool_.get())
        currentTool_->Cancel(*this);
    // The text tool is cancelled here whether or not it is current; the check above keeps it from
    // being cancelled twice.
    if (textTool_)
        textTool_->Cancel(*this);
    if (workForm_ && workForm_->view == this)
        workForm_->view = nullptr;
    document_ = doc;
    workForm_ = workForm;
    // Every pointer into the old work form is dropped; OnInitialUpdate or SetCurrentPage sets the
    // current page again.
    currentPage_ = nullptr;
    selection_.clear();
    visiblePages_.clear();
    pendingTarget_ = nullptr;
    if (workForm_)
        workForm_->view = this;
}

bool CTableView::OnInitialUpdate()
{
    // max(1, ...) keeps the DPI used by every unit-pixel conversion above zero.
    grid_.dpiY = std::max(1, logicalDpiY());
    dpiX_ = std::max(1, logicalDpiX());
    // With no work form to show, the host is asked to close the document and the view reports
    // failure.
    if (!document_ || document_->WorkFormCount() == 0) {
        if (host_)
            host_->ExecuteCommand(mirel::cmd::kCloseDocument);
        return false;
    }
    if (!workForm_)
        AttachDocument(document_, document_->GetWorkForm(0));
    // The first page is made current before SetZoom, because Layout brings the current page's row
    // into view.
    currentPage_ = workForm_->GetPage(0);
    // The first page's text is laid out by the text engine when it draws.
    SetZoom(workForm_->zoomMode, workForm_->zoomPercent);
    // The tip is created once, with the view as its Qt parent.
    if (!pageTip_)
        pageTip_ = new mirel::PageTip(this);
    return true;
}

void CTableView::AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical)
{
    // Old connections are cut first, so attaching again does not run each action twice.
    DetachScrollBars();
    hBar_ = horizontal;
    vBar_ = vertical;
    for (QScrollBar* bar : { horizontal, vertical }) {
        if (!bar)
            continue;
        // Either bar may be null. isVertical is captured per bar, so one handler serves both.
        const bool isVertical = bar == vertical;
        bar->setTracking(true);
        barConnections_.push_back(QObject::connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, isVertical](int action) { OnScrollBarAction(isVertical, action); }));
        if (isVertical) {
            barConnections_.push_back(
                QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this] { ShowPageTip(false); }));
        }
    }
    UpdateScrollBars();
}

void CTableView::DetachScrollBars()
{
    for (const auto& c : barConnections_)
        QObject::disconnect(c);
    barConnections_.clear();
    hBar_ = nullptr;
    vBar_ = nullptr;
}

int CTableView::PageCount() const
{
    return workForm_ ? workForm_->PageCount() : 0;
}

// ---------------------------------------------------------------- zoom and layout

void CTableView::SetZoom(int mode, int percent)
{
    if (!workForm_)
        return;
    // Page size in pixels at 100 %, as ToPixels gives it at zoom 100; for example, 21000 units at
    // 96 dpi gives 21000×100×96/25400 ≈ 7937 pixels.
    const int pageW100 = mirel::MulDiv(100 * workForm_->pageWidth, grid_.dpiY, 25400);
    const int pageH100 = mirel::MulDiv(100 * workForm_->pageHeight, grid_.dpiY, 25400);
    const mirel::ZoomSetting z = mirel::ResolveZoom(mode, percent, grid_.zoom, width(), height(), pageW100, pageH100);
    // A relative step is stored as the percentage it gave, so that applying
    // the stored setting again does not step again.
    const mirel::ZoomSetting stored = mode == mirel::kZoomStep ? z : mirel::ZoomSetting { mode, percent };
    // The work form records the setting before the checks below, so even a work form with no pages
    // or no page size keeps it.
    workForm_->SetZoomMode(stored.mode);
    workForm_->SetZoomPercent(stored.percent);
    if (PageCount() == 0 || workForm_->pageWidth <= 0 || workForm_->pageHeight <= 0)
        return;
    // request_ keeps what resizeEvent applies again. The grid gets the resolved mode and
    // percentage, where a step has become mode 1.
    request_ = stored;
    grid_.zoomMode = z.mode;
    grid_.zoom = z.percent;
    // No blit here: after a zoom change the whole view is repainted.
    Relayout(false);
    if (host_)
        host_->UpdateRulers();
    // With no argument, EnsureVisible scrolls to the current object, or else to the current page.
    EnsureVisible();
    bufferNextPaint_ = true;
    update();
}

void CTableView::LayoutPages(bool scroll)
{
    if (!workForm_ || PageCount() == 0)
        return;
    grid_.clientW = width();
    grid_.clientH = height();
    const int oldX = grid_.gridOriginX;
    const int dy = grid_.Layout(workForm_->GetPageSize(), PageCount(), CurrentPageIndex());
    // A blit happens only when the horizontal origin stayed and the vertical move is non-zero and
    // shorter than the client area. Only the uncovered band plus 3 pixels is then repainted: dy =
    // 40 repaints rows 0..42, and dy = -40 at height 600 repaints 43 rows from 557.
    if (scroll && grid_.gridOriginX == oldX && dy != 0 && std::abs(dy) < grid_.clientH) {
        QWidget::scroll(0, dy);
        update(dy > 0 ? QRect(0, 0, width(), dy + 3) : QRect(0, height() + dy - 3, width(), 3 - dy));
    } else {
        update();
    }
}

void CTableView::PlaceVisiblePages()
{
    // The list is cleared first, so an empty work form leaves no stale pages.
    visiblePages_.clear();
    if (!workForm_ || PageCount() == 0)
        return;
    // Text that flowed onto new pages changes the count: place again then.
    grid_.PlaceVisible(PageCount());
    // When last < first, no page is visible and the loop adds none.
    for (int i = grid_.first; i <= grid_.last; ++i)
        visiblePages_.push_back(workForm_->GetPage(i));
}

void CTableView::UpdateScrollBars()
{
    // The scale is computed first, because the vertical line step below divides by vScrollScale.
    grid_.ComputeScrollScale();
    const mirel::ScrollBarState h = grid_.Horizontal();
    const mirel::ScrollBarState v = grid_.Vertical();
    auto apply = [](QScrollBar* bar, const mirel::ScrollBarState& s, int line) {
        if (!bar)
            return;
        bar->setRange(0, s.MaxPosition());
        // Steps are at least 1, even for an empty client area.
        bar->setPageStep(std::max(1, s.page));
        bar->setSingleStep(std::max(1, line));
        bar->setValue(s.position);
        // The frame keeps room for its bars; a bar that is not needed is disabled.
        bar->setEnabled(s.shown);
    };
    apply(hBar_, h, grid_.clientW / 10);
    // A line is a tenth of the client area, and vertically it is in scaled units: clientH 600 with
    // scale 4 gives 600/10/4 = 15.
    apply(vBar_, v, std::max(1, grid_.clientH / 10 / grid_.vScrollScale));
}

void CTableView::Relayout(bool scroll)
{
    // Page numbers follow the pages there are now.
    if (workForm_)
        mirel::ApplyPageNumbers(*workForm_, this);
    // Layout comes first, because placing the visible pages and setting the bars both read the
    // grid it sets.
    LayoutPages(scroll);
    PlaceVisiblePages();
    UpdateScrollBars();
}

// ---------------------------------------------------------------- pages

int CTableView::CurrentPageIndex() const
{
    if (!workForm_ || !currentPage_)
        return 0;
    // A page the work form does not hold, which gives a negative index, counts as index 0.
    return std::max(0, workForm_->IndexOfPage(currentPage_));
}

CTablePage* CTableView::PageAt(int x, int y) const
{
    const int i = grid_.PageAt({ x, y });
    return i >= 0 && workForm_ ? workForm_->GetPage(i) : nullptr;
}

void CTableView::SetCurrentPage(CTablePage* page, bool relayout)
{
    // A null page, or the page already current, changes nothing, and the rulers are not touched.
    if (!page || page == currentPage_)
        return;
    currentPage_ = page;
    // relayout only makes the host update its rulers; no layout runs here.
    if (relayout && host_)
        host_->UpdateRulers();
}

Rect CTableView::PageGridRect(const CTablePage* page) const
{
    const int index = workForm_ && page ? workForm_->IndexOfPage(page) : -1;
    // A page not in the work form gets a page-sized rectangle whose top-left corner is (-32767,
    // -32767).
    if (index < 0)
        return { -32767, -32767, -32767 + grid_.pageW, -32767 + grid_.pageH };
    return grid_.PageRect(index);
}

Point CTableView::PageOrigin(const CTablePage* page) const
{
    // Headers, footers and page-number boxes belong to no page: they stand
    // on the page being drawn, which is current while it draws.
    const Rect r = PageGridRect(page ? page : currentPage_);
    return { r.left, r.top };
}

Point CTableView::PageToGrid(Point p, const CTablePage* page) const
{
    const Point o = PageOrigin(page);
    // The page-relative offset is scaled by the zoom, then added to the page's grid origin.
    return { o.x + ToPixels(p.x), o.y + ToPixels(p.y) };
}

Rect CTableView::OffsetByPage(const Rect& r, const CTablePage* page) const
{
    const Point o = PageOrigin(page);
    return r.Offset(o.x, o.y);
}

QRect CTableView::DocRectToClient(const Rect& docRect, const CTablePage* page) const
{
    // Units become grid pixels on the page, then client pixels; width and height carry over, since
    // the last step only shifts.
    const Rect g = OffsetByPage(ToPixels(docRect), page);
    const Point tl = GridToClient({ g.left, g.top });
    return QRect(tl.x, tl.y, g.Width(), g.Height());
}

void CTableView::EnsureVisible(const CBasicObj* obj)
{
    // Nothing happens before the widget has a size or while there are no pages.
    if (!workForm_ || PageCount() == 0 || width() <= 0 || height() <= 0)
        return;
    if (!obj)
        obj = CurrentObject();
    Rect target;
    if (obj) {
        target = obj->GetClientRect(*this).Inflated(4); // with its handles
    } else if (currentPage_) {
        target = PageGridRect(currentPage_);
    } else {
        return;
    }
    // The target is in grid pixels; ScrollIntoView wants client pixels, so it is shifted and keeps
    // its size.
    const Point tl = GridToClient({ target.left, target.top });
    const Rect client { tl.x, tl.y, tl.x + target.Width(), tl.y + target.Height() };
    const Point d = grid_.ScrollIntoView(client);
    // AfterScroll runs only on a real move, so a target that already shows causes no repaint or
    // ruler update.
    if (d.x != 0 || d.y != 0)
        AfterScroll(d.x, d.y);
}

void CTableView::ScrollToShow(const Rect& gridRect)
{
    // Works like EnsureVisible, but for a rectangle already in grid pixels.
    if (!workForm_ || PageCount() == 0 || width() <= 0 || height() <= 0)
        return;
    const Point tl = GridToClient({ gridRect.left, gridRect.top });
    const Rect client { tl.x, tl.y, tl.x + gridRect.Width(), tl.y + gridRect.Height() };
    const Point d = grid_.ScrollIntoView(client);
    if (d.x != 0 || d.y != 0)
        AfterScroll(d.x, d.y);
}

// ---------------------------------------------------------------- selection

void CTableView::Select(CBasicObj* obj, bool add)
{
    if (!obj)
        return;
    // When replacing, every other selected object is invalidated before it leaves the list, so its
    // handles are erased; obj stays if it was already selected.
    if (!add) {
        for (CBasicObj* o : selection_)
            if (o != obj)
                o->Invalidate(this);
        selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [obj](CBasicObj* o) { return o != obj; }),
            selection_.end());
    }
    // obj joins the list only when missing, so the selection holds no duplicates.
    if (!IsSelected(obj))
        selection_.push_back(obj);
    // obj is invalidated even when already selected, so its handles are drawn again.
    obj->Invalidate(this);
}

void CTableView::Deselect(CBasicObj* obj)
{
    const auto it = std::find(selection_.begin(), selection_.end(), obj);
    // An object not in the selection is left alone.
    if (it == selection_.end())
        return;
    obj->Invalidate(this); // while still selected: the handles' margin too
    selection_.erase(it);
}

void CTableView::ClearSelection()
{
    for (CBasicObj* o : selection_)
        o->Invalidate(this);
    selection_.clear();
}

bool CTableView::IsSelected(const CBasicObj* obj) const
{
    if (paintingPages_)
        return false; // handles are painted once, on top of everything
    return std::find(selection_.begin(), selection_.end(), obj) != selection_.end();
}

void CTableView::SetPendingTarget(const CBasicObj* obj)
{
    // The old target and the new one are both invalidated, so the old marking is erased and the
    // new one drawn; passing null just erases.
    if (pendingTarget_)
        Invalidate(kInvalidateObject, pendingTarget_);
    pendingTarget_ = obj;
    if (pendingTarget_)
        Invalidate(kInvalidateObject, pendingTarget_);
}

// ---------------------------------------------------------------- invalidation

void CTableView::Invalidate(int hint, const CBasicObj* obj)
{
    switch (hint) {
    case kInvalidateObject:
        if (obj)
            obj->Invalidate(this);
        break;
    case kInvalidateSelection:
        for (CBasicObj* o : selection_)
            o->Redraw(this);
        break;
    case kInvalidateGroup:
        // The text flowing around each member is re-flowed by the text engine.
        if (obj)
            for (int i = 0; i < obj->ChildCount(); ++i)
                obj->GetChild(i)->Invalidate(this);
        break;
    default:
        // Any other hint repaints the whole widget, and while recording, the whole widget
        // rectangle is logged.
        update();
        if (recordInvalidation_)
            invalidated_.push_back(rect());
        break;
    }
}

void CTableView::InvalidatePixels(const Rect& gridPixels)
{
    // Normalizing lets callers give the corners in any order; an empty rectangle repaints nothing.
    const Rect r = gridPixels.Normalized();
    if (r.IsEmpty())
        return;
    const Point tl = GridToClient({ r.left, r.top });
    const QRect client(tl.x, tl.y, r.Width(), r.Height());
    update(client);
    if (recordInvalidation_)
        invalidated_.push_back(client);
}

void CTableView::RecordInvalidation(bool on)
{
    recordInvalidation_ = on;
    // Switching recording on or off drops whatever was gathered before.
    invalidated_.clear();
}

std::vector<QRect> CTableView::TakeInvalidated()
{
    std::vector<QRect> out;
    // The swap hands over the list and leaves it empty, while recording stays as it was.
    out.swap(invalidated_);
    return out;
}

// ---------------------------------------------------------------- scrolling

namespace {

// The visible page that shows the most of itself in the client area (the
// first of equals), or -1 when none shows.
int MostShownPage(const mirel::PageGrid& grid)
{
    // The client area in grid pixels.
    const Rect client { -grid.viewOriginX, -grid.viewOriginY, grid.clientW - grid.viewOriginX,
        grid.clientH - grid.viewOriginY };
    int best = -1;
    long long bestArea = 0;
    for (int i = grid.first; i <= grid.last; ++i) {
        const Rect r = grid.PageRect(i);
        // Each page's overlap with the client area is computed in long long, so w × h cannot
        // overflow; a page showing 300×200 beats one showing 300×150.
        const long long w = std::min(r.right, client.right) - std::max(r.left, client.left);
        const long long h = std::min(r.bottom, client.bottom) - std::max(r.top, client.top);
        // The strict > keeps the first of equal pages, and a page with no overlap never wins, so
        // best stays -1 when nothing shows.
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = i;
        }
    }
    return best;
}

// After the user scrolls, the page the user now looks at is the current one
// (the status bar's page, the vertical ruler, where a paste lands).
void FollowShownPage(CTableView& view)
{
    CWorkForm* wf = view.GetWorkForm();
    const int shown = MostShownPage(view.Grid());
    if (wf && shown >= 0 && shown < wf->PageCount())
        view.SetCurrentPage(wf->GetPage(shown), true);
}

} // namespace

void CTableView::ScrollVertical(ScrollAction action, int thumb)
{
    const int dy = grid_.ScrollVertical(action, thumb);
    // AfterScroll runs even when dy is 0, so the visible list and the bars are refreshed; the
    // current page changes only when the grid moved.
    AfterScroll(0, dy);
    if (dy != 0)
        FollowShownPage(*this);
}

void CTableView::ScrollHorizontal(ScrollAction action, int thumb)
{
    const int dx = grid_.ScrollHorizontal(action, thumb);
    AfterScroll(dx, 0);
    if (dx != 0)
        FollowShownPage(*this);
}

void CTableView::AfterScroll(int dx, int dy)
{
    PlaceVisiblePages();
    UpdateScrollBars();
    if (dx == 0 && dy == 0)
        return;
    // The rulers' scales move with the pages.
    if (host_)
        host_->UpdateRulers();
    // A move larger than the client area, or a move along both axes, is not blitted; the whole
    // view is repainted instead.
    if (std::abs(dx) > grid_.clientW || std::abs(dy) > grid_.clientH || (dx != 0 && dy != 0)) {
        bufferNextPaint_ = true;
        update();
        return;
    }
    // QWidget::scroll repaints the area it uncovers; a vertical move also repaints 3 more rows
    // next to it.
    QWidget::scroll(dx, dy);
    if (dy > 0)
        update(QRect(0, 0, width(), dy + 3));
    else if (dy < 0)
        update(QRect(0, height() + dy - 3, width(), 3 - dy));
}

void CTableView::OnScrollBarAction(bool vertical, int action)
{
    // A bar that has been destroyed gives null, and the action is dropped.
    QScrollBar* bar = vertical ? vBar_.data() : hBar_.data();
    if (!bar)
        return;
    ScrollAction a;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        a = ScrollAction::LineForward;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        a = ScrollAction::LineBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        a = ScrollAction::PageForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        a = ScrollAction::PageBack;
        break;
    case QAbstractSlider::SliderToMinimum:
        a = ScrollAction::ToStart;
        break;
    case QAbstractSlider::SliderToMaximum:
        a = ScrollAction::ToEnd;
        break;
    case QAbstractSlider::SliderMove:
        a = ScrollAction::Thumb;
        break;
    // SliderNoAction and any other value are ignored.
    default:
        return;
    }
    // Qt emits actionTriggered after moving the slider position for the action but before the
    // value changes, so the new position is read here.
    const int thumb = bar->sliderPosition();
    if (vertical)
        ScrollVertical(a, thumb);
    else
        ScrollHorizontal(a, thumb);
    // The slider takes the position the grid settled on.
    bar->setSliderPosition(vertical ? grid_.Vertical().position : grid_.Horizontal().position);
    // The tip shows only while the thumb is held; sliderReleased hides it.
    if (vertical && a == ScrollAction::Thumb && bar->isSliderDown())
        ShowPageTip(true);
}

void CTableView::ShowPageTip(bool show)
{
    if (!pageTip_)
        return;
    if (!show || !vBar_) {
        pageTip_->hide();
        return;
    }
    // With a bar of 0..1000, 50 rows and 1 column, a thumb at 500 gives page 500×50/1000 + 1 = 26.
    const int n = mirel::PageTip::PageForPosition(vBar_->sliderPosition(), vBar_->minimum(),
        std::max(1, vBar_->maximum() - vBar_->minimum()), grid_.rows, grid_.columns, PageCount());
    // The tip's right edge sits 40 pixels inside the view's right edge, at the cursor's height.
    const QPoint at(mapToGlobal(QPoint(width() - 40, 0)).x(), QCursor::pos().y());
    pageTip_->ShowPage(n, at);
}

// ---------------------------------------------------------------- tools and undo

void CTableView::SetTextTool(std::unique_ptr<mirel::ViewTool> tool)
{
    // The new tool takes over as current before the old one is destroyed, so currentTool_ is never
    // left pointing at a deleted tool.
    if (currentTool_ == textTool_.get())
        currentTool_ = tool.get();
    textTool_ = std::move(tool);
}

void CTableView::SetUndoHistory(std::unique_ptr<mirel::UndoHistory> undo)
{
    undo_ = std::move(undo);
}

// ---------------------------------------------------------------- events

void CTableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With no pages there is nothing to lay out, and SetZoom would only store the setting again.
    if (!workForm_ || PageCount() == 0)
        return;
    // A change of client size re-applies the current mode and percentage.
    SetZoom(request_.mode, request_.percent);
}

void CTableView::RaiseEvent(int id, const std::string& text, int value, bool flag)
{
    // Without a host the event is dropped; text2 stays empty for these events.
    if (host_)
        host_->RaiseHostEvent(mirel::HostEvent { id, text, value, flag, {} });
}

void CTableView::RaiseCellEvent(int id, const std::string& nameGbk, const std::string& textGbk)
{
    // Only named cells raise events, and the name and text go to the host as UTF-8.
    if (host_ && !nameGbk.empty())
        host_->RaiseHostEvent(
            mirel::HostEvent { id, mirel::GbkToUtf8(nameGbk).text, 0, false, mirel::GbkToUtf8(textGbk).text });
}

void CTableView::NamedValueChanged(const CBasicObj& obj)
{
    // Only table cells raise CellValueChanged; any other object changes nothing.
    if (const auto* cell = mirel::DynamicCast<CTableCell>(&obj))
        RaiseCellEvent(mirel::HostEventId::CellValueChanged, cell->GetName(), cell->PlainText());
}
