/*
 * A work form owns the pages of a document together with their shared setup: size, margins,
 * columns, header, footer, page numbers, watermark and background picture. It also numbers the
 * text columns that carry one flow of text across pages. Pages enter through InsertPage, which
 * ties them to the form, lays out their columns and rewrites page indices from the insertion point
 * on. maxFlow_ caches the highest flow index; it is set to kUnknownFlow wherever pages may change
 * it, and MaxFlowIndex rebuilds it by scanning. Loading reads the pages, then the setup fields in
 * an order set by the schema, and ends with FixUpAfterLoad.
 */
#include "model/work_form.h"

#include "model/archive.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/password.h"
#include "model/picture.h"
#include "text/text_frame.h"
#include "text/text_obj.h"

#include <algorithm>
#include <cstdio>

// 2005 is the newest schema, the one Serialize needs before it reads showPageTotal and
// numberBelowFooter.
MIREL_IMPLEMENT_CLASS(CWorkForm, nullptr, 2005)

using mirel::Rect;

CWorkForm::CWorkForm()
{
    // The form starts with one page; DeletePage refuses to remove the last one, and loading throws
    // on a record with no pages.
    AddPage();
}

CWorkForm::~CWorkForm() = default;

// ---------------------------------------------------------------- pages

CTablePage* CWorkForm::GetPage(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return pages_[index].get();
}

int CWorkForm::IndexOfPage(const CTablePage* page) const
{
    // Pages are mostly asked for at the end, or know their index through
    // their columns; both are checked before the search.
    const int count = PageCount();
    // The last page is checked first, then the index stored in the page's first column if that
    // entry points back to the page, then every page in turn; -1 when the page is not in the form.
    if (count && pages_.back().get() == page)
        return count - 1;
    if (const CTextObj* col = page ? page->TextColumn(0) : nullptr) {
        const int i = col->GetPageIndex();
        if (i >= 0 && i < count && pages_[i].get() == page)
            return i;
    }
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page)
            return static_cast<int>(i);
    return -1;
}

CTablePage* CWorkForm::AddPage()
{
    return InsertPage(PageCount(), std::make_unique<CTablePage>());
}

CTablePage* CWorkForm::InsertPage(int index, std::unique_ptr<CTablePage> page)
{
    // An index out of range is clamped, so -5 inserts at the front and anything past the end
    // appends.
    index = std::clamp(index, 0, PageCount());
    CTablePage* raw = page.get();
    // Flow indices the page brings with it may exceed the cached maximum, so the cache is dropped.
    if (!raw->TextColumns().empty())
        maxFlow_ = kUnknownFlow; // a page that brings columns of its own
    pages_.insert(pages_.begin() + index, std::move(page));
    raw->SetWorkForm(this);
    // Layout comes after SetWorkForm, since LayoutColumns does nothing without a work form.
    raw->LayoutColumns(view);
    // Every page from the insertion point on has moved, so its columns get their new page indices.
    for (int i = index; i < PageCount(); ++i)
        for (const auto& col : pages_[i]->TextColumns())
            col->SetPageIndex(i);
    return raw;
}

CTablePage* CWorkForm::DeletePage(CTablePage* page, bool del, std::unique_ptr<CTablePage>* released)
{
    // The only page is never deleted; null is returned then, as for a page not in the form.
    if (PageCount() <= 1)
        return nullptr;
    const int i = IndexOfPage(page);
    if (i < 0)
        return nullptr;
    std::unique_ptr<CTablePage> taken = std::move(pages_[i]);
    pages_.erase(pages_.begin() + i);
    maxFlow_ = kUnknownFlow;
    taken->SetWorkForm(nullptr);
    // The page is destroyed when del is set or no holder is given; otherwise it is handed to the
    // caller.
    if (!del && released)
        *released = std::move(taken);
    // The returned page is the one before the deleted page, or the new first page when the first
    // was deleted.
    return pages_[i > 0 ? i - 1 : 0].get();
}

// ---------------------------------------------------------------- setup

void CWorkForm::SetMargins(int l, int t, int r, int b)
{
    // The margins are rejected as a whole when they leave less than 10 units of content either
    // way: on a page 2100 wide, left and right margins of 1050 leave 0.
    if (pageWidth - r - l < 10 || pageHeight - b - t < 10)
        return;
    marginLeft = l;
    marginTop = t;
    marginRight = r;
    marginBottom = b;
}

void CWorkForm::SetBackgroundPicture(std::unique_ptr<CImage> picture)
{
    backgroundPicture_ = std::move(picture);
    // The picture is sized to the whole page as it stands when the picture is set.
    if (backgroundPicture_)
        backgroundPicture_->SetRect(0, 0, pageWidth, pageHeight);
}

void CWorkForm::SetHeader(std::unique_ptr<CPageHeadFoot> frame)
{
    header_ = std::move(frame);
}

void CWorkForm::SetFooter(std::unique_ptr<CPageHeadFoot> frame)
{
    footer_ = std::move(frame);
}

std::unique_ptr<CPageHeadFoot> CWorkForm::TakeHeader()
{
    // Taking leaves the form with no header; TakeFooter does the same for the footer.
    return std::move(header_);
}

std::unique_ptr<CPageHeadFoot> CWorkForm::TakeFooter()
{
    return std::move(footer_);
}

// ---------------------------------------------------------------- flow

CTextObj* CWorkForm::FindTextColumn(int flowIndex) const
{
    for (const auto& page : pages_)
        for (const auto& col : page->TextColumns())
            if (col->GetFlowIndex() == flowIndex)
                return col.get();
    return nullptr;
}

void CWorkForm::NoteFlowIndex(int flowIndex) const
{
    // The method is const and only raises a cache already known; an unknown cache stays unknown
    // until MaxFlowIndex scans.
    if (maxFlow_ != kUnknownFlow)
        maxFlow_ = std::max(maxFlow_, flowIndex);
}

int CWorkForm::MaxFlowIndex() const
{
    if (maxFlow_ != kUnknownFlow)
        return maxFlow_;
    // With no columns the maximum is -1, so the first new column gets flow index 0.
    int m = -1;
    for (const auto& page : pages_)
        for (const auto& col : page->TextColumns())
            m = std::max(m, col->GetFlowIndex());
    maxFlow_ = m;
    return m;
}

void CWorkForm::RenumberFlow()
{
    // Flow indices become 0, 1, 2… in page order, and each column's page index and page are set
    // again; the cache is left unknown.
    int k = 0;
    maxFlow_ = kUnknownFlow;
    for (size_t p = 0; p < pages_.size(); ++p)
        for (const auto& col : pages_[p]->TextColumns()) {
            col->SetFlowIndex(k++);
            col->SetPageIndex(static_cast<int>(p));
            col->SetPage(pages_[p].get());
        }
}

void CWorkForm::FixUpAfterLoad()
{
    // Pages are linked to the form before the flow is renumbered through them.
    for (const auto& page : pages_)
        page->SetWorkForm(this);
    RenumberFlow();
    // Objects are named only while the counter is zero, so a loaded counter above zero keeps
    // existing names.
    if (objectCounter == 0)
        for (const auto& page : pages_)
            page->NameObjects(objectCounter);
}

// ---------------------------------------------------------------- numbers

std::string CWorkForm::PageNumberText(int i) const
{
    const int count = PageCount();
    int format = pageNumberFormat;
    // An unnumbered first page shows nothing, and later pages count one lower: with a start of 1,
    // the second page (i = 1) shows 1.
    if (i == 0 && firstPageUnnumbered)
        format = 0;
    if (format == 0)
        return {};
    const int n = i + pageNumberStart - (firstPageUnnumbered ? 1 : 0);
    std::string total;
    // The total counts the same way: 5 pages from 1 give 4 with the first page unnumbered and 5
    // without.
    if (showPageTotal)
        total = std::to_string(count + pageNumberStart - 2 + (firstPageUnnumbered ? 0 : 1));
    const std::string num = std::to_string(n);
    const bool t = !total.empty();
    switch (format) {
    case 1:
        return t ? num + "/" + total : num;
    case 2:
        return t ? "- " + num + "/" + total + " -" : "- " + num + " -";
    case 3:
        return num + "." + total;
    case 4:
        return t ? "( " + num + "/" + total + " )" : "( " + num + " )";
    case 5:
        // Format 5 puts the number and total in Chinese text.
        return t ? "第 " + num + " 页  共 " + total + " 页" : "第 " + num + " 页";
    case 6:
        return t ? "·" + num + "/" + total + "·" : "·" + num + "·";
    case 7: // official documents: "— 1 —"
        return t ? "— " + num + "/" + total + " —" : "— " + num + " —";
    default:
        return num;
    }
}

Rect CWorkForm::PageNumberRect(int i, int* alignment) const
{
    const Rect content = GetContentRect();
    const int L = content.left, R = content.right;
    const int cx = L + (R - L) / 2;
    const int head = headMargin;
    const int footY = pageHeight - footMargin;
    // With numbers below the footer, the footer-band positions move down by the footer's height.
    const int f = (footer_ && numberBelowFooter) ? footer_->GetRect().Height() : 0;
    // my is the middle between the head margin and the foot line, used by the positions at the
    // sides.
    const int my = head + (footY - head) / 2;
    int position = pageNumberPosition;
    if (position == 8 || position == 9) {
        // n is the number shown, so odd and even follow the shown number: with a start of 1, the
        // first page shows 1 and counts as odd.
        const int n = i + pageNumberStart - (firstPageUnnumbered ? 1 : 0);
        if (position == 9) {
            // Official documents: odd numbers at the bottom right, even ones
            // at the bottom left, each one character in from the margin.
            constexpr int kInset = 50;
            if (alignment)
                *alignment = n % 2 == 0 ? 0 : 2;
            return n % 2 == 0 ? Rect { L + kInset, footY + f, L + 900, footY + f + 300 }
                              : Rect { R - 900, footY + f, R - kInset, footY + f + 300 };
        }
        // Position 8 alternates odd numbers to the right side (6) and even ones to the left (7).
        position = (n % 2 == 0) ? 7 : 6;
    }
    int align = 1;
    Rect r;
    // Positions 0–2 sit in the head band on the left, centre and right of the content, 3–5 in the
    // foot band, and 6 and 7 straddle the right and left content edges; alignment reports 0 left,
    // 1 centred, 2 right. With content from 200 to 1900, position 4 spans 600 to 1500.
    switch (position) {
    case 0:
        r = { L, head - 300, L + 900, head };
        align = 0;
        break;
    case 1:
        r = { cx - 450, head - 300, cx + 450, head };
        break;
    case 2:
        r = { R - 900, head - 300, R, head };
        align = 2;
        break;
    case 3:
        r = { L, footY + f, L + 900, footY + f + 300 };
        align = 0;
        break;
    case 4:
        r = { cx - 450, footY + f, cx + 450, footY + f + 300 };
        break;
    case 5:
        r = { R - 450, footY + f, R, footY + f + 450 };
        align = 2;
        break;
    case 6:
        r = { R - 450, my - 112, R + 450, my + 112 };
        break;
    case 7:
        r = { L - 450, my - 112, L + 450, my + 112 };
        break;
    default:
        r = { R - 450, footY + f, R, footY + f + 450 };
        align = 2;
        break;
    }
    if (alignment)
        *alignment = align;
    return r;
}

// ---------------------------------------------------------------- copy

void CWorkForm::CopyFrom(const CWorkForm& o)
{
    // The copy has the other's pages, not those of a new work form too.
    pages_.clear();
    for (const auto& page : o.pages_) {
        auto copy = page->Clone();
        // Clones come back as the base type and are cast to pages; InsertPage ties each one to
        // this form and lays out its columns.
        InsertPage(PageCount(), std::unique_ptr<CTablePage>(static_cast<CTablePage*>(copy.release())));
    }
    id = o.id;
    name = o.name;
    backgroundPicture_.reset();
    if (o.backgroundPicture_)
        backgroundPicture_.reset(static_cast<CImage*>(o.backgroundPicture_->Clone().release()));
    pageWidth = o.pageWidth;
    pageHeight = o.pageHeight;
    orientation = o.orientation;
    marginLeft = o.marginLeft;
    marginTop = o.marginTop;
    marginRight = o.marginRight;
    marginBottom = o.marginBottom;
    backgroundColor = o.backgroundColor;
    zoomMode = o.zoomMode;
    zoomPercent = o.zoomPercent;
    header_.reset();
    footer_.reset();
    if (o.header_)
        header_.reset(static_cast<CPageHeadFoot*>(o.header_->Clone().release()));
    if (o.footer_)
        footer_.reset(static_cast<CPageHeadFoot*>(o.footer_->Clone().release()));
    pageNumberFormat = o.pageNumberFormat;
    pageNumberPosition = o.pageNumberPosition;
    pageNumberStart = o.pageNumberStart;
    firstPageUnnumbered = o.firstPageUnnumbered;
    headMargin = o.headMargin;
    footMargin = o.footMargin;
    reservedValue = o.reservedValue;
    columnCount = o.columnCount;
    columnGap = o.columnGap;
    columnLineType = o.columnLineType;
    columnLineWidth = o.columnLineWidth;
    columnLineColor = o.columnLineColor;
    columnOrient = o.columnOrient;
    sheetPassword = o.sheetPassword;
    watermarkText = o.watermarkText;
    watermarkFont = o.watermarkFont;
    watermarkSize = o.watermarkSize;
    watermarkColor = o.watermarkColor;
    watermarkHorizontal = o.watermarkHorizontal;
    objectCounter = o.objectCounter;
    showPageTotal = o.showPageTotal;
    numberBelowFooter = o.numberBelowFooter;
    // The cloned columns keep the other form's flow and page indices, so they are numbered again
    // for this form.
    RenumberFlow();
}

// ---------------------------------------------------------------- the record

void CWorkForm::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        // Fields are written in the order in which they are read; those after reservedValue are
        // read only from newer schemas, so a new field goes at the end under a new schema check.
        ar.WriteCount(pages_.size());
        for (const auto& p : pages_)
            ar.WriteObject(p.get());
        ar.WriteI32(id);
        ar.WriteString(name);
        ar.WriteObject(backgroundPicture_.get());
        ar.WriteI32(pageWidth);
        ar.WriteI32(pageHeight);
        ar.WriteI32(orientation);
        ar.WriteI32(marginLeft);
        ar.WriteI32(marginTop);
        ar.WriteI32(marginRight);
        ar.WriteI32(marginBottom);
        ar.WriteU32(backgroundColor);
        ar.WriteI32(zoomMode);
        ar.WriteI32(zoomPercent);
        ar.WriteObject(header_.get());
        ar.WriteObject(footer_.get());
        ar.WriteI32(pageNumberFormat);
        ar.WriteI32(pageNumberPosition);
        ar.WriteI32(pageNumberStart);
        ar.WriteI32(firstPageUnnumbered);
        ar.WriteI32(headMargin);
        ar.WriteI32(footMargin);
        ar.WriteI32(reservedValue);
        ar.WriteI32(columnCount);
        ar.WriteI32(columnGap);
        ar.WriteI32(columnLineType);
        ar.WriteI32(columnLineWidth);
        ar.WriteU32(columnLineColor);
        ar.WriteI32(columnOrient);
        // The password is stored scrambled, or as an empty string when scrambling gives nothing.
        ar.WriteString(mirel::ScramblePassword(sheetPassword).value_or(std::string()));
        ar.WriteString(watermarkText);
        ar.WriteString(watermarkFont);
        ar.WriteI16(watermarkSize);
        ar.WriteU32(watermarkColor);
        ar.WriteI32(watermarkHorizontal);
        ar.WriteI32(objectCounter);
        ar.WriteI32(showPageTotal);
        ar.WriteI32(numberBelowFooter);
        return;
    }

    const uint32_t schema = ar.GetObjectSchema();
    // Any pages already here, such as the constructor's page, are dropped first.
    pages_.clear();
    const uint32_t n = ar.ReadCount(2);
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<CTablePage> page = ar.ReadOwned<CTablePage>();
        if (!page)
            throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, "null page");
        // Loaded pages are linked but not laid out; their flow and page indices are set by
        // FixUpAfterLoad.
        page->SetWorkForm(this);
        pages_.push_back(std::move(page));
    }
    if (pages_.empty())
        throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, "a work form without pages");
    id = ar.ReadI32();
    name = ar.ReadString();
    backgroundPicture_ = ar.ReadOwned<CImage>();
    pageWidth = ar.ReadI32();
    pageHeight = ar.ReadI32();
    orientation = ar.ReadI32();
    marginLeft = ar.ReadI32();
    marginTop = ar.ReadI32();
    marginRight = ar.ReadI32();
    marginBottom = ar.ReadI32();
    backgroundColor = ar.ReadU32();
    zoomMode = ar.ReadI32();
    zoomPercent = ar.ReadI32();
    header_ = ar.ReadOwned<CPageHeadFoot>();
    footer_ = ar.ReadOwned<CPageHeadFoot>();
    pageNumberFormat = ar.ReadI32();
    pageNumberPosition = ar.ReadI32();
    pageNumberStart = ar.ReadI32();
    firstPageUnnumbered = ar.ReadI32();
    headMargin = ar.ReadI32();
    footMargin = ar.ReadI32();
    reservedValue = ar.ReadI32();
    // Each step of schema adds a group: columns after 2000, the password after 2001, the watermark
    // after 2002, the counter after 2003 and the numbering options after 2004. Fields a record
    // lacks keep their previous values.
    if (schema > 2000) {
        columnCount = ar.ReadI32();
        // A stored column count of 0 is read as one column.
        if (columnCount == 0)
            columnCount = 1;
        columnGap = ar.ReadI32();
        columnLineType = ar.ReadI32();
        columnLineWidth = ar.ReadI32();
        columnLineColor = ar.ReadU32();
        columnOrient = ar.ReadI32();
    }
    if (schema > 2001)
        sheetPassword = mirel::UnscramblePassword(ar.ReadString());
    if (schema > 2002) {
        watermarkText = ar.ReadString();
        watermarkFont = ar.ReadString();
        watermarkSize = ar.ReadI16();
        watermarkColor = ar.ReadU32();
        watermarkHorizontal = ar.ReadI32();
    }
    if (schema > 2003)
        objectCounter = ar.ReadI32();
    if (schema > 2004) {
        showPageTotal = ar.ReadI32();
        numberBelowFooter = ar.ReadI32();
    }
    FixUpAfterLoad();
}
