/*
 * Keeps a page's floating objects and text columns and writes or reads them as the page's record.
 * The object list stays split in two parts, above-text objects first and below-text ones after
 * them: AddObject inserts into the right part, ObjectAt searches each part from its end, and
 * Serialize writes the parts as two counted lists and sets each object's flag from the list it was
 * read from. Attaching an object gives it this page and, once the page is in a work form, its page
 * index there. LayoutColumns sizes or creates up to five text columns from the work form's page
 * setup.
 */
#include "model/page.h"

#include "model/archive.h"
#include "model/picture.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "text/text_frame.h"
#include "text/text_obj.h"

#include <algorithm>
#include <string>

// Records read with a schema below 2002 follow the older layouts handled at the end of Serialize.
MIREL_IMPLEMENT_CLASS(CTablePage, &CBasicObj::kClass, 2002)

using mirel::Point;
using mirel::Rect;

CTablePage::CTablePage() = default;
CTablePage::~CTablePage() = default;

// ---------------------------------------------------------------- objects

void CTablePage::AttachObject(CBasicObj* obj)
{
    obj->SetPage(this);
    // A page not yet in a work form leaves the object's page index as it was.
    if (workForm_)
        obj->SetPageIndex(workForm_->IndexOfPage(this));
}

CBasicObj* CTablePage::AddObject(std::unique_ptr<CBasicObj> obj)
{
    CBasicObj* raw = obj.get();
    auto pos = objects_.end();
    // The search stops at the first below-text object, so with A1 A2 B1 a new above-text A3 gives
    // A1 A2 A3 B1; a below-text object keeps pos at the end.
    if (raw->IsAboveText())
        pos = std::find_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->IsAboveText(); });
    objects_.insert(pos, std::move(obj));
    AttachObject(raw);
    return raw;
}

// Only ownership moves to the caller; the object keeps its page pointer, and null comes back when
// the object is not in the list.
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

int CTablePage::IndexOfObject(const CBasicObj* obj) const
{
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].get() == obj)
            return static_cast<int>(i);
    return -1;
}

CBasicObj* CTablePage::InsertObjectAt(int index, std::unique_ptr<CBasicObj> obj)
{
    CBasicObj* raw = obj.get();
    // An index of -3 becomes 0 and one past the end appends. The above/below flag is not checked,
    // so the index has to keep the above-text part in front, which ObjectAt relies on.
    const size_t at = std::min<size_t>(static_cast<size_t>(std::max(index, 0)), objects_.size());
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(at), std::move(obj));
    AttachObject(raw);
    return raw;
}

bool CTablePage::SetObjectOrder(const std::vector<CBasicObj*>& order)
{
    if (order.size() != objects_.size())
        return false;
    std::vector<const CBasicObj*> wanted(order.begin(), order.end());
    std::vector<const CBasicObj*> held;
    held.reserve(objects_.size());
    for (const auto& o : objects_)
        held.push_back(o.get());
    // Sorted pointer lists are equal only when order names each held object once: order {a, a}
    // against held {a, b} fails, and nothing has been moved yet.
    std::sort(wanted.begin(), wanted.end());
    std::sort(held.begin(), held.end());
    if (wanted != held)
        return false;
    std::vector<std::unique_ptr<CBasicObj>> reordered;
    reordered.reserve(order.size());
    for (CBasicObj* obj : order)
        reordered.push_back(std::move(objects_[static_cast<size_t>(IndexOfObject(obj))]));
    objects_ = std::move(reordered);
    return true;
}

CBasicObj* CTablePage::ObjectAt(Point p, const ViewContext* view) const
{
    // A one-unit rectangle at the click, so the ordinary rectangle test serves as a point test.
    const Rect click { p.x, p.y, p.x + 1, p.y + 1 };
    // Above-text objects come first in the list, each group in drawing order.
    const auto below = std::find_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->IsAboveText(); });
    // The above-text part, walked from its last object back to the front.
    for (auto it = std::make_reverse_iterator(below); it != objects_.rend(); ++it)
        if ((*it)->IntersectsRect(click, view))
            return it->get();
    // Then the below-text part, from the list's end back to where it starts.
    for (auto it = objects_.rbegin(); it != std::make_reverse_iterator(below); ++it)
        if ((*it)->IntersectsRect(click, view))
            return it->get();
    return nullptr;
}

CTextObj* CTablePage::TextColumn(int i) const
{
    if (i < 0 || i >= static_cast<int>(textColumns_.size()))
        return nullptr;
    return textColumns_[i].get();
}

void CTablePage::AppendTextColumn(std::unique_ptr<CTextObj> column)
{
    // A column added here takes this page and is marked active, whether appended by reading or by
    // LayoutColumns.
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
    // A column count of 0 still gives one column, 9 gives five.
    const int n = std::clamp(static_cast<int>(wf.columnCount), 1, 5);
    const int gap = wf.columnGap;
    // With page width 2100, left and right margins 200, two columns and gap 100: (2100 - 100 -
    // 400) / 2 = 800, so the columns start at x = 200 and 1100.
    const int w = (wf.pageWidth - (n - 1) * gap - wf.marginRight - wf.marginLeft) / n;
    const int h = wf.pageHeight - std::max(wf.marginBottom, wf.footMargin) - wf.marginTop;
    const int y = std::max(wf.marginTop, wf.headMargin);
    const int pageIndex = wf.IndexOfPage(this);

    // The attributes shared by all columns come from the work form's first column.
    const CTablePage* firstPage = wf.GetPage(0);
    const CTextObj* first = firstPage ? firstPage->TextColumn(0) : nullptr;

    int x = wf.marginLeft;
    for (int i = 0; i < n; ++i, x += w + gap) {
        const Rect r { x, y, x + w, y + h };
        // Columns beyond n are kept; the loop below still re-links them to the page.
        if (i < static_cast<int>(textColumns_.size())) {
            CTextObj* col = textColumns_[i].get();
            // Only a column whose rectangle changed is marked for layout again.
            if (col->GetRect() != r) {
                col->SetRect(r);
                col->SetNeedsLayout(true);
            }
        } else {
            auto col = std::make_unique<CTextObj>();
            col->SetRect(r);
            // The work form notes the new flow index, so the next new column gets one higher
            // still.
            col->SetFlowIndex(workForm_->MaxFlowIndex() + 1);
            workForm_->NoteFlowIndex(col->GetFlowIndex());
            col->SetNeedsLayout(true);
            AppendTextColumn(std::move(col));
        }
    }
    for (const auto& col : textColumns_) {
        col->SetPageIndex(pageIndex);
        col->SetPage(this);
        col->SetActiveFlag(true);
        // On page 0 the first column is `first` itself and is skipped.
        if (first && first != col.get())
            col->CopyRowLineFrom(*first);
    }
}

// ---------------------------------------------------------------- names

void CTablePage::NameObjects(int32_t& counter)
{
    for (const auto& obj : objects_) {
        // The counter advances for every object, named or not: from 4, objects [unnamed, "Box",
        // unnamed] become Obj5, Box, Obj7 and the counter ends at 7.
        ++counter;
        if (obj->GetName().empty())
            obj->SetName("Obj" + std::to_string(counter));
    }
}

void CTablePage::PrefixObjectNames(int pageNumber)
{
    for (const auto& obj : objects_) {
        std::string name = obj->GetName();
        // Going from 1000 down removes "Page12" whole before "Page1" is tried, which would leave a
        // stray "2"; "Page3Obj5" on page 7 becomes "Page7Obj5".
        for (int k = 1000; k >= 0; --k) {
            const std::string tag = "Page" + std::to_string(k);
            for (size_t at; (at = name.find(tag)) != std::string::npos;)
                name.erase(at, tag.size());
        }
        obj->SetName("Page" + std::to_string(pageNumber) + name);
    }
}

// ---------------------------------------------------------------- the record

void CTablePage::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        // Written in the schema-2002 layout: the columns, then the above-text objects, then the
        // below-text ones, each list after its count.
        SerializeBase(ar);
        ar.WriteCount(textColumns_.size());
        for (const auto& col : textColumns_)
            ar.WriteObject(col.get());
        const auto above
            = std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->IsAboveText(); });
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
            if (!col)
                throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, "null text column");
            AppendTextColumn(std::move(col));
        }
    };
    auto readObjects = [&](bool above) {
        const uint32_t n = ar.ReadCount(2);
        ar.ExpectObjects(n, sizeof(CBasicObj));
        for (uint32_t i = 0; i < n; ++i) {
            std::unique_ptr<CBasicObj> obj = ar.ReadOwned<CBasicObj>();
            if (!obj)
                continue; // a null entry holds nothing
            // Each object kept is charged a further placement footprint to the stream.
            ar.Charge(CBasicObj::PlacementFootprint());
            // The flag follows the list the object came from, and above-text objects are read
            // first, so the list keeps its two parts in order.
            if (above)
                obj->SetAboveText();
            else
                obj->SetBelowText();
            CBasicObj* raw = obj.get();
            objects_.push_back(std::move(obj));
            AttachObject(raw);
        }
    };
    // Schema 2002 has columns, above and below lists; 2001 has one object list, all taken as
    // above-text, then the columns; older records hold only that object list.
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
