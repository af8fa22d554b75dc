/*
 * Builds the frame around the document: the constructor makes the rulers, the label bar, the two
 * shared scroll bars and a grey corner box as children, connects each bar to the frame through
 * callbacks, and shows a view for the document's first work form. There is one view per work form
 * in views_, found by work form pointer. Only the view of active_ is shown, and it alone holds the
 * scroll bars and receives the frame's focus. RecalcLayout places every child from the widget
 * size. After each command the merged command states are compared with the last set, so the
 * listener hears only changes.
 */
#include "view/frame/o_frame.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/settings.h"
#include "surface/system_colors.h"
#include "view/frame/label_bar.h"
#include "view/frame/ruler_bar.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"

#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

// files_ is built from *document_, so document_ must stay declared before files_ in the class, as
// it is now.
COFrame::COFrame(QWidget* parent)
    : QWidget(parent)
    , document_(std::make_unique<CMirelData>())
    , files_(*document_, this)
{
    hRuler_ = new mirel::RulerBar(Qt::Horizontal, this);
    vRuler_ = new mirel::RulerBar(Qt::Vertical, this);
    labelBar_ = new mirel::LabelBar(this);
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    sizeBox_ = new QWidget(this);
    sizeBox_->setAutoFillBackground(true);
    QPalette pal = sizeBox_->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    sizeBox_->setPalette(pal);
    // The scroll bars never take focus, so clicking them leaves typed keys going to the page view.
    for (QScrollBar* bar : { hBar_, vBar_ })
        bar->setFocusPolicy(Qt::NoFocus);

    // Where the current page stands along each ruler.
    auto span = [this](bool horizontal) {
        mirel::RulerSpan s;
        CTableView* view = ActiveView();
        const CTablePage* page = view ? view->GetCurrentPage() : nullptr;
        // An invalid span makes the ruler paint only its background, corner box and edge, with no
        // page or ticks.
        if (!view || !page || !active_)
            return s;
        const mirel::Rect r = view->PageGridRect(page);
        const mirel::Point client = view->GridToClient({ r.left, r.top });
        mirel::RulerBar* ruler = horizontal ? hRuler_ : vRuler_;
        s.valid = true;
        // This turns the page corner from view client coordinates into ruler coordinates. For
        // example, a view at x 30, a ruler at x 0 and a page at client x 12 give pageStart 42.
        s.pageStart = horizontal ? view->x() - ruler->x() + client.x : view->y() - ruler->y() + client.y;
        s.pageUnits = horizontal ? active_->pageWidth : active_->pageHeight;
        // Both rulers take the view's vertical DPI.
        s.dpi = view->DpiY();
        s.zoom = view->GetZoom();
        // Only the horizontal ruler gets a corner box, as wide as the vertical ruler, because
        // RecalcLayout stretches it from x 0 over the vertical ruler's column.
        s.cornerSize = horizontal && vRulerShown_ ? vRuler_->Thickness() : 0;
        return s;
    };
    // Each ruler asks for its span on every paint, so it follows the page without being told of
    // scrolling.
    hRuler_->SetSpanSource([span] { return span(true); });
    vRuler_->SetSpanSource([span] { return span(false); });
    for (mirel::RulerBar* ruler : { hRuler_, vRuler_ }) {
        // Page setup goes through ExecuteCommand, so the active view gets the first chance to run
        // it.
        ruler->SetOnDoubleClick([this] { ExecuteCommand(mirel::cmd::kPageSetup); });
        ruler->SetOnContextMenu([this](QPoint at) { ShowRulerMenu(at); });
    }

    // The tabs are rebuilt from the document each time the bar asks. GBK names are converted, a
    // work form with a password gets a leading '*', and the active one is matched by pointer.
    labelBar_->SetTabsSource([this] {
        std::vector<mirel::LabelTab> tabs;
        for (int i = 0; i < document_->WorkFormCount(); ++i) {
            const CWorkForm* wf = document_->GetWorkForm(i);
            QString text = mirel::GbkToQString(wf->name);
            if (!wf->sheetPassword.empty())
                text.prepend('*');
            tabs.push_back({ text, wf == active_ });
        }
        return tabs;
    });
    labelBar_->SetOnActivate([this](int index) { ActivateWorkForm(index); });
    labelBar_->SetOnContextMenu([this](int index, QPoint at) { ShowLabelMenu(index, at); });
    labelBar_->SetOnResize([this](int x) {
        const int barH = labelBar_->height();
        // A drag is accepted only while it leaves room for the bar's buttons and the scroll bar.
        // For example, with barH 17 and a frame width of 600, x must be between 39 and 549.
        if (x >= 2 * barH + 5 && x <= width() - 3 * barH)
            SetLabelBarWidth(x);
    });

    RegisterCommands();
    // ShowView ignores a null work form.
    ShowView(document_->GetWorkForm(0));
}

COFrame::~COFrame()
{
    // The views go first: they refer to the work forms of the document.
    for (CTableView* view : views_) {
        view->AttachDocument(nullptr, nullptr);
        delete view;
    }
    views_.clear();
}

// ---------------------------------------------------------------- views

CTableView* COFrame::ActiveView() const
{
    return ViewOf(active_);
}

// This is a linear search by pointer. A null work form, or one with no view yet, yields null.
CTableView* COFrame::ViewOf(const CWorkForm* wf) const
{
    if (!wf)
        return nullptr;
    for (CTableView* view : views_)
        if (view->GetWorkForm() == wf)
            return view;
    return nullptr;
}

// Gives the position in the document's order, or -1 when the work form is not in the document
// (null included).
int COFrame::IndexOf(const CWorkForm* wf) const
{
    for (int i = 0; i < document_->WorkFormCount(); ++i)
        if (document_->GetWorkForm(i) == wf)
            return i;
    return -1;
}

int COFrame::ActiveWorkFormIndex() const
{
    return IndexOf(active_);
}

// The view is created hidden, and ShowView is what shows it. It is in views_ before
// OnInitialUpdate runs.
CTableView* COFrame::CreateView(CWorkForm* wf)
{
    auto* view = new CTableView(this);
    view->hide();
    view->SetHost(this);
    view->AttachDocument(document_.get(), wf);
    views_.push_back(view);
    view->OnInitialUpdate();
    return view;
}

void COFrame::DestroyView(CTableView* view)
{
    // Removing the view first means that nothing found through views_ can reach it while it is
    // torn down.
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    view->DetachScrollBars();
    view->AttachDocument(nullptr, nullptr);
    delete view;
}

void COFrame::RetireView(CTableView* view)
{
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    view->DetachScrollBars();
    view->AttachDocument(nullptr, nullptr);
    view->hide();
    // deleteLater waits until control returns to the event loop, so a view whose own code is still
    // running survives this call.
    view->deleteLater();
}

void COFrame::ShowView(CWorkForm* wf)
{
    if (!wf)
        return;
    CTableView* old = ActiveView();
    CTableView* view = ViewOf(wf);
    if (!view)
        view = CreateView(wf);
    // Both views share one pair of scroll bars, so the old view lets go of them before the new one
    // attaches.
    if (old && old != view) {
        old->DetachScrollBars();
        old->hide();
    }
    active_ = wf;
    view->AttachScrollBars(hBar_, vBar_);
    view->show();
    // This must come after active_ is set: RecalcLayout sizes whichever view ActiveView returns.
    RecalcLayout();
    // Whoever gives the frame (or the control around it) the focus gives
    // it to the page: keys typed after a dialog or a toolbar box reach it.
    setFocusProxy(view);
    view->setFocus(Qt::OtherFocusReason);
    labelBar_->Refresh();
    UpdateRulers();
    RefreshCommandStates();
}

void COFrame::ResetViews()
{
    CTableView* keep = ActiveView();
    // With no active view, the first view is kept instead; with no views at all, ShowView creates
    // one.
    if (!keep && !views_.empty())
        keep = views_.front();
    // This is a copy, because DestroyView erases entries from views_ during the loop.
    const std::vector<CTableView*> all = views_;
    for (CTableView* view : all)
        if (view != keep)
            DestroyView(view);
    active_ = document_->GetWorkForm(0);
    if (keep) {
        keep->ClearSelection();
        if (keep->UndoStack())
            keep->UndoStack()->Clear();
        // The kept view is attached to the new active_, so the ShowView below finds it instead of
        // creating another.
        keep->AttachDocument(document_.get(), active_);
        keep->OnInitialUpdate();
    }
    ShowView(active_);
}

// ---------------------------------------------------------------- layout

void COFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
    labelBar_->update();
    hRuler_->update();
    vRuler_->update();
}

// The horizontal ruler spans the full width at the top, and the vertical ruler runs below it. The
// label bar and the horizontal scroll bar share the bottom strip. For example, with w 800, h 600,
// ruler thickness 30, a scroll extent of 17 and a label width of 350: the view is 753x553 at
// (30,30), and the horizontal bar starts at x 380 and is 403 wide.
void COFrame::RecalcLayout()
{
    const int w = width(), h = height();
    const int thick = hRuler_->Thickness();
    int left = 0, top = 0;
    hRuler_->setVisible(hRulerShown_);
    vRuler_->setVisible(vRulerShown_);
    if (hRulerShown_) {
        hRuler_->setGeometry(0, 0, w, thick);
        top = thick;
    }
    if (vRulerShown_) {
        vRuler_->setGeometry(0, top, vRuler_->Thickness(), std::max(0, h - top));
        left = vRuler_->Thickness();
    }
    const int sx = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vBar_);
    const int sy = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, hBar_);
    // std::max keeps right and bottom from falling before left and top in a tiny frame, so no
    // width goes negative.
    const int right = std::max(left, w - sx);
    const int bottom = std::max(top, h - sy);
    // The clamp needs right - left >= 0, which the std::max lines above ensure. The stored width
    // stays as it is, so widening the frame again brings it back.
    const int labelW = std::clamp(labelBarWidth_, 0, right - left);
    labelBar_->setGeometry(left, bottom, labelW, sy);
    hBar_->setGeometry(left + labelW, bottom, std::max(0, right - left - labelW), sy);
    vBar_->setGeometry(right, top, sx, std::max(0, bottom - top));
    sizeBox_->setGeometry(right, bottom, sx, sy);
    if (CTableView* view = ActiveView())
        view->setGeometry(left, top, right - left, bottom - top);
}

void COFrame::SetLabelBarWidth(int width)
{
    // A negative width is stored as 0.
    labelBarWidth_ = std::max(0, width);
    RecalcLayout();
}

// ---------------------------------------------------------------- rulers

void COFrame::ShowRuler(bool horizontal, bool show)
{
    (horizontal ? hRulerShown_ : vRulerShown_) = show;
    RecalcLayout();
    UpdateRulers();
    // The host restores ruler states itself; the frame only records them.
    mirel::Profile::Application().WriteRulerState(hRulerShown_, vRulerShown_);
}

void COFrame::SetRulerStyle(int style)
{
    // Only styles 0 to 2 are taken; any other value leaves the current style unchanged.
    if (style < 0 || style > 2)
        return;
    rulerStyle_ = style;
    UpdateRulers();
}

void COFrame::SetRulerUnit(int unit)
{
    // RulerBar clamps the unit to 0..3.
    hRuler_->SetUnit(unit);
    vRuler_->SetUnit(unit);
}

void COFrame::UpdateRulers()
{
    hRuler_->update();
    vRuler_->update();
    // The listener hears about it after the repaints are requested, whether or not anything moved.
    if (viewListener_)
        viewListener_();
}

void COFrame::ShowRulerMenu(QPoint globalPos)
{
    QMenu menu(this);
    for (const int id :
        { mirel::cmd::kRulerStyleScale, mirel::cmd::kRulerStyleRowColumn, mirel::cmd::kRulerStyleTableHeader }) {
        // The text and check state come from the frame's own table. A style id missing from it
        // gives an empty, unchecked item.
        const mirel::Command* c = commands_.Find(id);
        QAction* action = menu.addAction(QString::fromStdString(c ? c->text : std::string()));
        action->setCheckable(true);
        action->setChecked(commands_.IsChecked(id).value_or(false));
        action->setData(id);
    }
    // exec blocks until the menu closes. The chosen id goes through ExecuteCommand so the states
    // are refreshed afterwards.
    if (QAction* chosen = menu.exec(globalPos))
        ExecuteCommand(chosen->data().toInt());
}

// ---------------------------------------------------------------- commands

bool COFrame::ExecuteCommand(int id)
{
    bool ran = false;
    CTableView* view = ActiveView();
    if (view)
        view->EndComposition(); // a command acts on the text without the composition
    // The active view's table wins for any id it has, and the frame's table runs only the rest.
    // States are refreshed whether or not the command ran.
    if (view && view->Commands().Has(id))
        ran = view->Commands().Execute(id);
    else
        ran = commands_.Execute(id);
    RefreshCommandStates();
    return ran;
}

bool COFrame::IsCommandEnabled(int id) const
{
    return CommandStateOf(id).enabled;
}

mirel::CommandState COFrame::CommandStateOf(int id) const
{
    const CTableView* view = ActiveView();
    // This uses the same routing as ExecuteCommand, so the state shown belongs to whoever would
    // run the id.
    if (view && view->Commands().Has(id))
        return view->Commands().State(id);
    return commands_.State(id);
}

void COFrame::RefreshCommandStates()
{
    std::map<int, mirel::CommandState> states;
    for (const int id : commands_.Ids())
        states[id] = commands_.State(id);
    // The view's entries overwrite the frame's for a shared id, matching ExecuteCommand's routing.
    if (const CTableView* view = ActiveView())
        for (const int id : view->Commands().Ids())
            states[id] = view->Commands().State(id);
    // Unchanged states end here, so the listener is not called for every command.
    if (states == states_)
        return;
    states_ = std::move(states);
    if (stateListener_)
        stateListener_();
}

// ---------------------------------------------------------------- host

void COFrame::RaiseHostEvent(const mirel::HostEvent& event)
{
    // With no sink set, the event is dropped.
    if (sink_)
        sink_(event);
}

void COFrame::OnMessageActiveWorkForm(int index, const std::string* name)
{
    // A name, when given, takes precedence over the index.
    if (name)
        ActivateWorkFormByName(*name);
    else
        ActivateWorkForm(index);
}

void COFrame::OnMessageInsertWorkForm(int position, std::unique_ptr<CWorkForm> wf)
{
    InsertWorkForm(position, std::move(wf));
}

void COFrame::OnMessageMoveCursorPos()
{
    // The caret belongs to the text tool: it moves itself when it is built
    // in; the frame only keeps the rulers in step.
    UpdateRulers();
}

bool COFrame::Protected() const
{
    // Any nonzero protect type counts as protected.
    return document_->GetProtectType() != 0;
}
