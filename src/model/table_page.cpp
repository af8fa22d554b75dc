/*
 * A page of a work form owns its text columns, its other objects and an optional number frame; it
 * places the columns from the form's geometry, names its objects, draws the paper under them and
 * reads and writes its record. The page takes its index and its geometry from workForm_, so
 * LayoutColumns and DrawPaper do nothing, and AttachObject sets no index, until the page has a
 * work form. Objects are kept with those above the text first: AddObject inserts to keep that
 * order, and Serialize writes and reads the two groups apart.
 */
#include "model/table_page.h"

#include "graphics/image.h"
#include "graphics/watermark.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "persist/archive.h"
#include "surface/surface.h"
#include "text/text_frame.h"
#include "text/text_obj.h"

#include <algorithm>
#include <string>

// The 2002 here matches the newest branch of Serialize, where a record holds its columns first and
// then the objects above and below the text.
MIREL_IMPLEMENT_CLASS(CTablePage, &CBasicObj::kClass, 2002)

using mirel::Point;
using mirel::Rect;

CTablePage::CTablePage() = default;
CTablePage::~CTablePage() = default;

// ---------------------------------------------------------------- objects

void CTablePage::AttachObject(CBasicObj* obj)
{
    // Without a work form the object gets its page but keeps whatever page index it had.
    obj->SetPage(this);
    if (workForm_)
        obj->SetPageIndex(workForm_->IndexOfPage(this));
}

// Objects above the text stay at the front of the list: a new one goes in before the first object
// below the text, so [A1, A2, B1] plus A3 gives [A1, A2, A3, B1]. Others are appended.
CBasicObj* CTablePage::AddObject(std::unique_ptr<CBasicObj> obj)
{
    CBasicObj* raw = obj.get();
    auto pos = objects_.end();
    if (raw->IsAboveText())
        pos = std::find_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->IsAboveText(); });
    objects_.insert(pos, std::move(obj));
    AttachObject(raw);
    return raw;
}

// Hands ownership back to the caller without clearing the object's page; null when the object is
// not on this page.
std::unique_ptr<CBasicObj> CTablePage::TakeObject(CBasicObj* obj)
{
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == obj) {
            std::unique_ptr<CBasicObj> taken = std::move(*it);
            objects_.erase(it);
            return taken;
        }
    }
    return nullptr;
}

CTextObj* CTablePage::TextColumn(int i) const
{
    // Any index outside the columns, negative ones included, gives null.
    if (i < 0 || i >= static_cast<int>(textColumns_.size()))
        return nullptr;
    return textColumns_[i].get();
}

void CTablePage::AppendTextColumn(std::unique_ptr<CTextObj> column)
{
    // The column is tied to this page and made active, but its page index is left for
    // LayoutColumns or the work form to set.
    column->SetPage(this);
    column->SetActiveFlag(true);
    textColumns_.push_back(std::move(column));
}

void CTablePage::SetNumberFrame(std::unique_ptr<CTextFrame> frame)
{
    numberFrame_ = std::move(frame);
}

// ---------------------------------------------------------------- columns

void CTablePage::LayoutColumns(ViewContext* view)
{
    if (!workForm_)
        return;
    const CWorkForm& wf = *workForm_;
    // The column count is held to 1..5, so a stored 0 gives one column and 7 gives five.
    const int n = std::clamp(static_cast<int>(wf.columnCount), 1, 5);
    const int gap = wf.columnGap;
    // Each column gets an equal share of the width between the margins, less the gaps; for example
    // a 2100-wide page with margins of 200, two columns and a gap of 100 gives (2100 - 100 - 400)
    // / 2 = 800. Integer division drops any remainder.
    const int w = (wf.pageWidth - (n - 1) * gap - wf.marginRight - wf.marginLeft) / n;
    // The column height subtracts the larger of the bottom and foot margins and the top margin,
    // while the top edge uses the larger of the top and head margins.
    const int h = wf.pageHeight - std::max(wf.marginBottom, wf.footMargin) - wf.marginTop;
    const int y = std::max(wf.marginTop, wf.headMargin);
    const int pageIndex = wf.IndexOfPage(this);

    // The attributes shared by all columns come from the work form's first column.
    const CTablePage* firstPage = wf.GetPage(0);
    // The first page may be this page itself; then its first column is the source and is skipped
    // below.
    const CTextObj* first = firstPage ? firstPage->TextColumn(0) : nullptr;

    int x = wf.marginLeft;
    for (int i = 0; i < n; ++i, x += w + gap) {
        const Rect r{x, y, x + w, y + h};
        // A column that already exists is only moved, and marked for layout only when its
        // rectangle changed.
        if (i < static_cast<int>(textColumns_.size())) {
            CTextObj* col = textColumns_[i].get();
            if (col->GetRect() != r) {
                col->SetRect(r);
                col->SetNeedsLayout(true);
            }
        } else {
            auto col = std::make_unique<CTextObj>();
            col->SetRect(r);
            // A new column takes the number after the highest flow index in the form;
            // NoteFlowIndex raises the cached maximum so the next new column gets the next number.
            col->SetFlowIndex(workForm_->MaxFlowIndex() + 1);
            workForm_->NoteFlowIndex(col->GetFlowIndex());
            col->SetNeedsLayout(true);
            AppendTextColumn(std::move(col));
        }
    }
    // Columns past the n-th are left in place and, like the others, get the page index, the page,
    // the active flag and the first column's row lines.
    for (const auto& col : textColumns_) {
        col->SetPageIndex(pageIndex);
        col->SetPage(this);
        col->SetActiveFlag(true);
        if (first && first != col.get())
            col->CopyRowLineFrom(*first);
    }
}

// ---------------------------------------------------------------- names

void CTablePage::NameObjects(int32_t& counter)
{
    for (const auto& obj : objects_) {
        // The counter advances for every object, named or not, and only unnamed ones take it: with
        // the counter at 4 and objects [unnamed, "X"], the first becomes "Obj5" and the counter
        // ends at 6.
        ++counter;
        if (obj->GetName().empty())
            obj->SetName("Obj" + std::to_string(counter));
    }
}

void CTablePage::PrefixObjectNames(int pageNumber)
{
    for (const auto& obj : objects_) {
        std::string name = obj->GetName();
        // Tags are stripped from Page1000 down to Page0 so that longer numbers go first: in
        // "Page12Cell", Page12 is removed whole, whereas Page1 first would leave "2Cell". Every
        // occurrence is removed before the new prefix is added.
        for (int k = 1000; k >= 0; --k) {
            const std::string tag = "Page" + std::to_string(k);
            for (size_t at; (at = name.find(tag)) != std::string::npos;)
                name.erase(at, tag.size());
        }
        obj->SetName("Page" + std::to_string(pageNumber) + name);
    }
}

// ---------------------------------------------------------------- paper

namespace {
// Draws the outline of a box with no fill, then puts back the pen and brush that were set before.
void FrameBox(mirel::Surface& dc, const mirel::Box& box, int width, uint32_t color)
{
    const mirel::Pen pen = dc.setPen(mirel::Pen{mirel::LineStyle::InsideFrame, width, color});
    const mirel::Brush brush = dc.setBrush(mirel::Brush::hollow());
    dc.rectangle(box);
    dc.setBrush(brush);
    dc.setPen(pen);
}
}  // namespace

void CTablePage::DrawPaper(ViewContext& view, Surface& dc) const
{
    if (!workForm_)
        return;
    const CWorkForm& wf = *workForm_;
    // A picture that covers the page makes the background fill needless, so the fill is skipped
    // then.
    const CImage* picture = wf.GetBackgroundPicture();
    const bool pictureCovers = picture && picture->CoversPage();
    // Paper, printers and exported files get the page's background, picture
    // and watermark only when asked to print the background, and never what
    // is meant for the screen (shadow, margin marks).
    if (dc.isPrinting() || view.IsPrinting()) {
        if (!view.PrintsBackground())
            return;
        const Point origin = view.PageOrigin(this);
        // Drawing is done with the page's top-left as origin (0, 0); the old origin is restored on
        // both paths before returning.
        const QPoint savedOrigin = dc.offsetViewportOrigin(origin.x, origin.y);
        const mirel::Box paper{0, 0, view.ToPixels(wf.pageWidth), view.ToPixels(wf.pageHeight)};
        // A white background is not filled on output.
        if (!pictureCovers && wf.backgroundColor != 0xFFFFFF)
            dc.fillRect(paper, mirel::Brush::solid(wf.backgroundColor));
        if (picture)
            picture->Draw(view, dc);
        DrawWatermark(wf, view, dc);
        dc.setViewportOrigin(savedOrigin);
        return;
    }
    const Point origin = view.PageOrigin(this);
    const QPoint savedOrigin = dc.offsetViewportOrigin(origin.x, origin.y);

    const mirel::Box paper{0, 0, view.ToPixels(wf.pageWidth), view.ToPixels(wf.pageHeight)};
    // The current page is framed in preview with a two-pixel line in its own colour; every other
    // page gets a one-pixel black line.
    const bool current = view.CurrentPage() == this;

    if (view.IsPreviewing()) {
        // Preview shows the background colour only when the background is printed and no picture
        // covers it; otherwise the page shows white.
        const bool useBackground = view.PrintsBackground() && !pictureCovers;
        dc.fillRect(paper, mirel::Brush::solid(useBackground ? wf.backgroundColor : 0xFFFFFF));
        if (current)
            FrameBox(dc, paper, 2, 0xA00000);
        else
            FrameBox(dc, paper, 1, 0x000000);
        if (picture && view.PrintsBackground())
            picture->Draw(view, dc);
    } else {
        if (!pictureCovers)
            dc.fillRect(paper, mirel::Brush::solid(wf.backgroundColor));
        if (picture)
            picture->Draw(view, dc);
    }

    DrawWatermark(wf, view, dc);

    // A one-pixel shadow along the right and bottom edges: the page
    // rectangle moved by one pixel, less the page rectangle.
    const mirel::Brush shadow = mirel::Brush::solid((current && view.IsPreviewing()) ? 0xA00000 : 0x000000);
    // For a paper of {0, 0, 800, 1100} the two strips are {800, 1, 801, 1101} on the right and {1,
    // 1100, 801, 1101} along the bottom.
    dc.fillRect({paper.right, paper.top + 1, paper.right + 1, paper.bottom + 1}, shadow);
    dc.fillRect({paper.left + 1, paper.bottom, paper.right + 1, paper.bottom + 1}, shadow);

    // Marks are drawn only when the option is set and at least one margin is not zero: two 60-unit
    // lines at each corner of the content rectangle, in units converted to pixels.
    if (wf.showMarginMarks && (wf.marginLeft || wf.marginTop || wf.marginRight || wf.marginBottom)) {
        const Rect c = wf.GetContentRect();
        const int m = 60;
        const mirel::Pen pen = dc.setPen(mirel::Pen{mirel::LineStyle::Solid, 1, 0xC0C0C0});
        auto line = [&](int x1, int y1, int x2, int y2) {
            dc.moveTo({view.ToPixels(x1), view.ToPixels(y1)});
            dc.lineTo({view.ToPixels(x2), view.ToPixels(y2)});
        };
        for (const int x : {c.left, c.right}) {
            // The lines point outwards from the content, so at a top-left corner of (200, 200)
            // they run to (140, 200) and (200, 140).
            const int out = x == c.left ? -m : m;
            for (const int y : {c.top, c.bottom}) {
                line(x, y, x + out, y);
                line(x, y, x, y + (y == c.top ? -m : m));
            }
        }
        dc.setPen(pen);
    }
    dc.setViewportOrigin(savedOrigin);
}

// ---------------------------------------------------------------- the record

void CTablePage::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        SerializeBase(ar);
        ar.WriteCount(textColumns_.size());
        for (const auto& col : textColumns_)
            ar.WriteObject(col.get());
        // Objects are written grouped by their own flag, whatever their order in the list, each
        // group after its count.
        const auto above = std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->IsAboveText(); });
        ar.WriteCount(static_cast<size_t>(above));
        for (const auto& o : objects_)
            if (o->IsAboveText())
                ar.WriteObject(o.get());
        ar.WriteCount(objects_.size() - static_cast<size_t>(above));
        for (const auto& o : objects_)
            if (!o->IsAboveText())
                ar.WriteObject(o.get());
        return;
    }

    const uint32_t schema = ar.GetObjectSchema();
    SerializeBase(ar);
    auto readColumns = [&] {
        const uint32_t n = ar.ReadCount(2);
        for (uint32_t i = 0; i < n; ++i) {
            std::unique_ptr<CTextObj> col = ar.ReadOwned<CTextObj>();
            // A null column makes the record bad, whereas a null object is only skipped.
            if (!col)
                throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, "null text column");
            AppendTextColumn(std::move(col));
        }
    };
    auto readObjects = [&](bool above) {
        const uint32_t n = ar.ReadCount(2);
        for (uint32_t i = 0; i < n; ++i) {
            std::unique_ptr<CBasicObj> obj = ar.ReadOwned<CBasicObj>();
            if (!obj)
                continue;   // a null entry holds nothing
            // The group an object was read in sets its flag.
            if (above)
                obj->SetAboveText();
            else
                obj->SetBelowText();
            CBasicObj* raw = obj.get();
            // Appending keeps the above-text group first, since every branch below reads it before
            // any objects below the text.
            objects_.push_back(std::move(obj));
            AttachObject(raw);
        }
    };
    // Records of 2002 or later hold columns, objects above the text, then objects below it; 2001
    // holds objects and then columns; older records hold one list of objects, which is all taken
    // as above the text.
    if (schema >= 2002) {
        readColumns();
        readObjects(true);
        readObjects(false);
    } else if (schema == 2001) {
        readObjects(true);
        readColumns();
    } else {
        readObjects(true);
    }
}
