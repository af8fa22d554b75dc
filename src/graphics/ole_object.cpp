/*
 * Reads, writes, copies and draws embedded items from other programs. COleItem stores an item's
 * kind name, its own data and a BMP picture as counted byte blocks. COleObj places one such item
 * on a page and also keeps two reserved integers that are written back exactly as they were read.
 * Drawing decodes the stored picture each time and falls back to a grey, labelled box when there
 * is no picture or it cannot be decoded.
 */
#include "graphics/ole_object.h"

#include "model/archive.h"
#include "model/bmp_image.h"
#include "model/record_schema.h"
#include "model/view_context.h"
#include "platform/gbk.h"
#include "surface/surface.h"

MIREL_IMPLEMENT_CLASS(COleObj, &CBasicObj::kClass, 2001)
MIREL_IMPLEMENT_CLASS(COleItem, nullptr, 2000)

using mirel::Archive;
using mirel::ArchiveError;

namespace {

// A block is a 32-bit length followed by the raw bytes, which is the form ReadBlock expects.
void WriteBlock(Archive& ar, const std::string& bytes)
{
    ar.WriteU32(static_cast<uint32_t>(bytes.size()));
    ar.WriteBytes(bytes);
}

// A counted block of bytes, bounded by what is left and by the item limit.
std::string ReadBlock(Archive& ar)
{
    const uint32_t n = ar.ReadU32();
    // Both limits are checked before anything is allocated, so a corrupt length cannot make the
    // reader allocate more than the file holds or more than 256 MiB.
    if (n > COleItem::kMaxBytes || n > ar.Remaining())
        throw ArchiveError(ArchiveError::Kind::TooLarge, "embedded item larger than its file");
    return ar.ReadBytes(n);
}

} // namespace

// ---------------------------------------------------------------- COleItem

void COleItem::Serialize(Archive& ar)
{
    // Accepts schemas up to 2000; the field order below is the same for storing and loading.
    mirel::CheckedRecordSchema(ar, kClass, 2000);
    if (ar.IsStoring()) {
        ar.WriteString(className_);
        WriteBlock(ar, native_);
        WriteBlock(ar, presentation_);
        return;
    }
    className_ = ar.ReadString();
    native_ = ReadBlock(ar);
    presentation_ = ReadBlock(ar);
}

// ---------------------------------------------------------------- COleObj

COleObj::COleObj() = default;
COleObj::~COleObj() = default;

void COleObj::Serialize(Archive& ar)
{
    mirel::CheckedRecordSchema(ar, kClass, 2001);
    SerializeBase(ar);
    if (ar.IsStoring()) {
        ar.WriteI32(reserved_[0]);
        ar.WriteI32(reserved_[1]);
        // The item goes out as an owned object record, between the reserved integers and the wrap
        // fields; loading reads them in the same order.
        ar.WriteObject(item_.get());
        SerializeWrapFields(ar);
        return;
    }
    reserved_[0] = ar.ReadI32();
    reserved_[1] = ar.ReadI32();
    item_ = ar.ReadOwned<COleItem>();
    SerializeWrapFields(ar);
}

void COleObj::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<COleObj>(&other)) {
        reserved_[0] = o->reserved_[0];
        reserved_[1] = o->reserved_[1];
        // The old item is dropped first, so a source without an item leaves this object with none.
        item_.reset();
        if (o->item_) {
            // A fresh item is built field by field, so the two objects never share item data.
            item_ = std::make_unique<COleItem>();
            item_->SetClassName(o->item_->ClassName());
            item_->SetNative(o->item_->Native());
            item_->SetPresentation(o->item_->Presentation());
        }
    }
}

std::string COleObj::Label() const
{
    std::string label = "OLE对象";
    // The kind name is stored as GBK and converted to UTF-8 for the label. An empty name or a
    // missing item leaves the fixed prefix alone.
    if (item_ && !item_->ClassName().empty())
        label += " " + mirel::GbkToUtf8(item_->ClassName()).text;
    return label;
}

void COleObj::Draw(ViewContext& view, Surface& dc) const
{
    // Objects marked not to print are left out from the printer, from print preview and from any
    // view that prints, such as PDF export.
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    if (printing && noPrint_)
        return;
    const Rect px = GetClientRect(view).Normalized();
    const mirel::Box box { px.left, px.top, px.right, px.bottom };
    // An empty picture block or a picture that cannot be decoded gives a null image, which leads
    // to the labelled box.
    const QImage picture = item_ && !item_->Presentation().empty() ? mirel::DecodeBmp(item_->Presentation()) : QImage();
    if (!picture.isNull()) {
        dc.drawImage(box, picture);
    } else {
        // No picture: a grey box with the item's kind written in it.
        const mirel::Pen oldPen = dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, 0x808080 });
        const mirel::Brush oldBrush = dc.setBrush(mirel::Brush::solid(0xF0F0F0));
        dc.rectangle(box);
        mirel::FontSpec font;
        // The text is 40 units high at the current zoom, and never less than 8 pixels.
        font.height = -std::max(8, view.ToPixels(40));
        const mirel::FontSpec oldFont = dc.setFont(font);
        const mirel::ColorRef oldColor = dc.setTextColor(0x404040);
        const mirel::BkMode oldMode = dc.setBkMode(mirel::BkMode::Transparent);
        const std::optional<mirel::Region> oldClip = dc.clipRegion();
        dc.intersectClipRect(box); // the label stays inside the box
        // The baseline sits one text height below the box's top, plus a 4-pixel inset.
        dc.textOut(QPoint(box.left + 4, box.top + 4 + std::max(8, view.ToPixels(40))), QString::fromStdString(Label()));
        // Clip, background mode, text colour, font, brush and pen are put back in the reverse
        // order they were changed, so later drawing on dc is unaffected.
        dc.selectClipRegion(oldClip);
        dc.setBkMode(oldMode);
        dc.setTextColor(oldColor);
        dc.setFont(oldFont);
        dc.setBrush(oldBrush);
        dc.setPen(oldPen);
    }
    CBasicObj::Draw(view, dc);
}
