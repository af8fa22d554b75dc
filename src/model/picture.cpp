/*
 * Holds the picture data of drawing objects and loads it from files and streams. CDibmap keeps BMP
 * bytes, moving large ones to a spill store, parses the header into size and bit depth, and
 * decodes scaled copies kept in a shared cache keyed by the object; each change of its bytes drops
 * that object's copies. CMetaFile keeps an enhanced metafile with an optional placeable header,
 * wrapping older metafiles when loading them. CImage is a floating object owning a CDibmap, drawn
 * stretched, centred or tiled at a natural size taken from the pixels and the dpi. The loading
 * functions turn BMP, JPEG or any format Qt reads into BMP bytes within the pixel limits.
 */
#include "model/picture.h"

#include "model/archive.h"
#include "model/bmp_image.h"
#include "model/drawn_metafiles.h"
#include "model/jpeg_decode.h"
#include "model/metafile_player.h"
#include "model/scaled_pictures.h"
#include "model/spilled_bytes.h"
#include "model/view_context.h"
#include "platform/messages.h"
#include "platform/muldiv.h"
#include "surface/surface.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

// CDibmap and CMetaFile have a null base entry; CImage writes its CDibmap inside its own record by
// calling its Serialize.
MIREL_IMPLEMENT_CLASS(CImage, &CBasicObj::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CDibmap, nullptr, 2000)
MIREL_IMPLEMENT_CLASS(CMetaFile, nullptr, 2000)

using mirel::Box;

namespace {

// A picture file larger than this is not read at all.
constexpr uintmax_t kMaxPictureFileBytes = uintmax_t(512) << 20;

// The whole file when it is not empty and at most `limit` bytes long.
bool ReadWholeFile(const std::filesystem::path& path, uintmax_t limit, std::string& bytes)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // A missing, empty or oversized file fails before it is opened.
    if (ec || size == 0 || size > limit)
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(static_cast<size_t>(size), '\0');
    // A short read makes the result false.
    return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(size)));
}

[[noreturn]] void BadRecord(const char* why)
{
    throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, why);
}

} // namespace

// ---------------------------------------------------------------- CDibmap

CDibmap::~CDibmap()
{
    // Drops this object's scaled copies, so the cache holds none under a dead address.
    DropScaled();
}

void CDibmap::DropScaled() const
{
    mirel::ScaledPictures::Instance().Drop(this);
}

CDibmap::CDibmap(const CDibmap& other)
    : mirel::CMirelObject()
{
    *this = other;
}

CDibmap& CDibmap::operator=(const CDibmap& other)
{
    if (this != &other) {
        DropScaled();
        data_ = other.data_;
        spilled_ = other.spilled_; // never rewritten: shared
        bitsOffset_ = other.bitsOffset_;
        width_ = other.width_;
        height_ = other.height_;
        bitCount_ = other.bitCount_;
        plausible_ = other.plausible_;
    }
    return *this;
}

CDibmap& CDibmap::operator=(CDibmap&& other) noexcept
{
    DropScaled();
    data_ = std::move(other.data_);
    spilled_ = std::move(other.spilled_);
    bitsOffset_ = other.bitsOffset_;
    width_ = other.width_;
    height_ = other.height_;
    bitCount_ = other.bitCount_;
    plausible_ = other.plausible_;
    // SetData on empty bytes resets the source's header fields and drops its cached copies.
    other.SetData({});
    return *this;
}

void CDibmap::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        // The byte count as 32 bits, then the bytes with no further framing.
        ar.WriteI32(static_cast<int32_t>(Size()));
        if (spilled_) {
            // Read back piece by piece: saving holds no whole picture.
            std::string piece(std::min(spilled_->Size(), size_t(1) << 20), '\0');
            for (size_t at = 0; at < spilled_->Size(); at += piece.size()) {
                const size_t n = std::min(piece.size(), spilled_->Size() - at);
                if (!spilled_->ReadAt(at, piece.data(), n))
                    throw mirel::ArchiveError(mirel::ArchiveError::Kind::Unsupported,
                        "a picture could not be read back from the temporary spill file");
                ar.WriteBytes(std::string_view(piece.data(), n));
            }
        } else if (!data_.empty()) {
            ar.WriteBytes(data_);
        }
        return;
    }
    const int32_t n = ar.ReadI32();
    // A negative size is refused; zero gives empty data.
    if (n < 0)
        BadRecord("negative picture size");
    std::string bytes;
    if (n > 0) {
        // The size is charged to the stream before the bytes are read into memory.
        ar.Charge(static_cast<size_t>(n));
        bytes = ar.ReadBytes(static_cast<size_t>(n));
    }
    SetData(std::move(bytes));
}

void CDibmap::SetData(std::string bytes)
{
    // The spill is cleared before ParseHeader reads data_, and Spill comes last because it empties
    // data_.
    data_ = std::move(bytes);
    spilled_.reset();
    ParseHeader();
    Spill();
}

void CDibmap::Spill()
{
    // Pictures under SpilledBytes::kMinimum stay in memory.
    if (data_.size() < mirel::SpilledBytes::kMinimum)
        return;
    spilled_ = mirel::SpilledBytes::Put(data_);
    // If Put fails the bytes stay in memory; swapping with an empty string gives back the capacity
    // too.
    if (spilled_)
        std::string().swap(data_);
}

bool CDibmap::Unspill()
{
    if (!spilled_)
        return true;
    std::string bytes;
    // On failure the spill stays and false comes back.
    if (!spilled_->Read(bytes))
        return false;
    data_ = std::move(bytes);
    spilled_.reset();
    return true;
}

std::string CDibmap::Data() const
{
    if (!spilled_)
        return data_;
    std::string bytes;
    // A failed read can give fewer bytes than Size(), which WriteToFile checks for.
    spilled_->Read(bytes);
    return bytes;
}

size_t CDibmap::Size() const
{
    return spilled_ ? spilled_->Size() : data_.size();
}

void CDibmap::ParseHeader()
{
    DropScaled();
    plausible_ = false;
    width_ = height_ = 0;
    bitCount_ = 0;
    bitsOffset_ = 0;
    mirel::BmpHeader h;
    if (!mirel::ParseBmpHeader(data_, h))
        return;
    width_ = h.width;
    height_ = h.height;
    bitCount_ = static_cast<int16_t>(h.bitCount);
    bitsOffset_ = h.bitsOffset;
    // plausible_ decides whether Paint decodes the pixels or draws the refused box.
    plausible_ = mirel::BmpPixelsPlausible(h, data_.size() - h.bitsOffset);
}

bool CDibmap::ReadFromFile(const std::filesystem::path& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, kMaxPictureFileBytes, bytes))
        return false;
    // The bytes are stored whatever they are; the result only says whether they start with "BM".
    const bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    SetData(std::move(bytes));
    return bmp;
}

bool CDibmap::WriteToFile(const std::filesystem::path& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::string bytes = Data();
    if (bytes.size() != Size())
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

QImage CDibmap::Image(QSize wanted) const
{
    // A null image for anything that is not a bitmap or whose pixels failed the plausibility test.
    if (!IsBitmap() || !plausible_)
        return {};
    const QSize size = mirel::DecodedSize(QSize(width_, height_), wanted);
    mirel::ScaledPictures& cache = mirel::ScaledPictures::Instance();
    // Cached copies are found by object and decoded size.
    QImage image = cache.Find(this, size);
    if (!image.isNull())
        return image;
    // A spilled picture is read back whole for decoding.
    image = spilled_ ? mirel::DecodeBmpScaled(Data(), size) : mirel::DecodeBmpScaled(data_, size);
    cache.Store(this, image, size);
    return image;
}

namespace {

// A refused picture: its box outlined and crossed in grey, the note in the
// middle when it fits.
void DrawRefusedPicture(mirel::Surface& dc, const Box& box)
{
    // Every setting changed here is saved and set back at the end.
    const mirel::Pen oldPen = dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, 0x808080 });
    const mirel::Brush oldBrush = dc.setBrush(mirel::Brush::solid(0xF4F4F4));
    dc.rectangle(box);
    dc.moveTo(QPoint(box.left, box.top));
    dc.lineTo(QPoint(box.right - 1, box.bottom - 1));
    dc.moveTo(QPoint(box.right - 1, box.top));
    dc.lineTo(QPoint(box.left, box.bottom - 1));
    mirel::FontSpec font;
    // A 300 by 60 box gives min(30, 20) = 20, capped at max(12, 96 / 6) = 16 at 96 dpi.
    font.height = -std::clamp(std::min(box.width() / 10, box.height() / 3), 1, std::max(12, dc.deviceInfo().dpiY / 6));
    const mirel::FontSpec oldFont = dc.setFont(font);
    const QString note = QString::fromUtf8(mirel::Message(mirel::kPictureRefusedMessage));
    const QSize extent = dc.textExtent(note);
    // The note is drawn only when it fits inside the box.
    if (extent.width() <= box.width() && extent.height() <= box.height()) {
        const mirel::ColorRef oldColor = dc.setTextColor(0x202020);
        const mirel::BkMode oldMode = dc.setBkMode(mirel::BkMode::Opaque);
        const mirel::ColorRef oldBk = dc.setBkColor(0xF4F4F4);
        const unsigned oldAlign = dc.setTextAlign(0);
        dc.textOut(QPoint(box.left + (box.width() - extent.width()) / 2, box.top + (box.height() - extent.height()) / 2),
            note);
        dc.setTextAlign(oldAlign);
        dc.setBkColor(oldBk);
        dc.setBkMode(oldMode);
        dc.setTextColor(oldColor);
    }
    dc.setFont(oldFont);
    dc.setBrush(oldBrush);
    dc.setPen(oldPen);
}

// `part` of a picture of `from` pixels, in a copy of it of `to` pixels.
Box MapPart(const Box& part, QSize from, QSize to)
{
    // lo rounds down and hi rounds up, so the mapped part covers every pixel it touches: pixels 0
    // to 3 of 10 map to 0 to 2 of 4.
    const auto lo = [](int v, int a, int b) { return static_cast<int>(int64_t(v) * b / a); };
    const auto hi = [](int v, int a, int b) { return static_cast<int>((int64_t(v) * b + a - 1) / a); };
    return Box { lo(part.left, from.width(), to.width()), lo(part.top, from.height(), to.height()),
        hi(part.right, from.width(), to.width()), hi(part.bottom, from.height(), to.height()) };
}

} // namespace

void CDibmap::Paint(mirel::Surface& dc, const Box& dest, const Box& source) const
{
    if (!IsBitmap())
        return;
    const Box d = dest.normalized();
    if (d.isEmpty())
        return;
    if (!plausible_) {
        // A picture whose pixels failed the check shows as the crossed box instead.
        DrawRefusedPicture(dc, d);
        return;
    }
    const Box n = source.normalized();
    // The source is clipped to the picture; nothing is drawn when nothing is left.
    const Box s { std::max(n.left, 0), std::max(n.top, 0), std::min(n.right, width_), std::min(n.bottom, height_) };
    if (s.isEmpty())
        return;
    // The pixels the drawing needs: the whole picture at the scale its part
    // is drawn at, no finer than kPrintPictureDpi on a printer or PDF.
    double fx = double(d.width()) / s.width(), fy = double(d.height()) / s.height();
    if (dc.isPrinting()) {
        const mirel::DeviceInfo& device = dc.deviceInfo();
        fx *= std::min(1.0, double(kPrintPictureDpi) / std::max(1, device.dpiX));
        fy *= std::min(1.0, double(kPrintPictureDpi) / std::max(1, device.dpiY));
    }
    // A whole 400 by 300 picture drawn into 200 by 150 asks for 200 by 150; a larger destination
    // asks for no more than the picture's own pixels, and the 1e-9 keeps 200.0000001 from rounding
    // up to 201.
    const QSize wanted(static_cast<int>(std::min<double>(width_, std::ceil(width_ * fx - 1e-9))),
        static_cast<int>(std::min<double>(height_, std::ceil(height_ * fy - 1e-9))));
    // Only a whole picture decoded at exactly the destination size is drawn without stretching.
    const bool whole = s == Box { 0, 0, width_, height_ };
    QImage image;
    // Tiles cut at the edges ask for sizes a pixel apart: a copy a little
    // finer than asked serves them.
    if (!whole)
        image = mirel::ScaledPictures::Instance().FindCovering(this, mirel::DecodedSize(QSize(width_, height_), wanted));
    if (image.isNull())
        image = Image(wanted);
    if (image.isNull())
        return;
    if (whole && image.size() == QSize(d.width(), d.height())) {
        dc.drawImage(d, image);
        return;
    }
    // The stretch mode is set for this drawing and put back afterwards.
    const mirel::StretchMode saved = dc.setStretchMode(mirel::StretchMode::Smooth);
    dc.drawImage(d, image, MapPart(s, QSize(width_, height_), image.size()));
    dc.setStretchMode(saved);
}

size_t CDibmap::Pixel24Offset(int x, int y) const
{
    // Rows are padded to 4 bytes (width 5 takes 15 bytes, padded to 16) and stored bottom-up, so
    // row y from the top is row height - y - 1.
    const size_t rowBytes = ((size_t(width_) * 24 + 31) / 32) * 4;
    return bitsOffset_ + size_t(x) * 3 + rowBytes * size_t(height_ - y - 1);
}

bool CDibmap::GetPixel24(int x, int y, uint32_t& value) const
{
    if (bitCount_ != 24 || x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    uint8_t p[3];
    if (spilled_) {
        if (!spilled_->ReadAt(Pixel24Offset(x, y), reinterpret_cast<char*>(p), 3))
            return false;
    } else {
        std::memcpy(p, data_.data() + Pixel24Offset(x, y), 3);
    }
    // The first stored byte goes to bits 16 to 23, the order SetPixel24 writes back.
    value = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return true;
}

bool CDibmap::SetPixel24(int x, int y, uint32_t value)
{
    // Unspill first, so the change goes to this object's own bytes and not to a spill store copies
    // may share.
    if (bitCount_ != 24 || x < 0 || y < 0 || x >= width_ || y >= height_ || !Unspill())
        return false;
    char* p = data_.data() + Pixel24Offset(x, y);
    p[0] = char((value >> 16) & 0xFF);
    p[1] = char((value >> 8) & 0xFF);
    p[2] = char(value & 0xFF);
    DropScaled();
    return true;
}

bool CDibmap::MirrorHorizontally()
{
    if (bitCount_ != 24 || !IsBitmap() || !Unspill())
        return false;
    // Rows are reversed in place; the row order (top-down or bottom-up)
    // does not matter for a left-right mirror.
    const size_t rowBytes = ((size_t(width_) * 24 + 31) / 32) * 4;
    for (int y = 0; y < height_; ++y) {
        char* row = data_.data() + bitsOffset_ + rowBytes * size_t(y);
        // Pixels swap from both ends: width 5 swaps 0 with 4 and 1 with 3, and pixel 2 stays.
        for (int a = 0, b = width_ - 1; a < b; ++a, --b)
            std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
    }
    DropScaled();
    return true;
}

// ---------------------------------------------------------------- CMetaFile

CMetaFile::CMetaFile(const CMetaFile& other)
    : mirel::CMirelObject()
    , placeable_(other.placeable_)
    , data_(other.data_)
{
}

CMetaFile& CMetaFile::operator=(const CMetaFile& other)
{
    if (this != &other) {
        placeable_ = other.placeable_;
        data_ = other.data_;
        // Kept drawings of the old metafile are dropped.
        DropDrawn();
    }
    return *this;
}

CMetaFile::~CMetaFile()
{
    DropDrawn();
}

void CMetaFile::DropDrawn() const
{
    mirel::ScaledPictures::Instance().Drop(this);
}

void CMetaFile::SetData(std::string emf)
{
    data_ = std::move(emf);
    DropDrawn();
}

void CMetaFile::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        // The 24-byte placeable header is written raw, whether or not it is set.
        ar.WriteBytes(std::string_view(placeable_.data(), placeable_.size()));
        ar.WriteI32(static_cast<int32_t>(data_.size()));
        if (!data_.empty())
            ar.WriteBytes(data_);
        return;
    }
    const std::string header = ar.ReadBytes(placeable_.size());
    std::memcpy(placeable_.data(), header.data(), placeable_.size());
    const int32_t n = ar.ReadI32();
    if (n < 0 || static_cast<size_t>(n) > kMaxBytes)
        BadRecord("metafile size out of range");
    // The old data and kept drawings go before the read, so a failure while reading the bytes
    // leaves an empty metafile.
    data_.clear();
    DropDrawn();
    if (n > 0) {
        ar.Charge(static_cast<size_t>(n));
        data_ = ar.ReadBytes(static_cast<size_t>(n));
    }
}

bool CMetaFile::LoadWmf(const std::filesystem::path& path)
{
    std::string bytes;
    return ReadWholeFile(path, kMaxBytes, bytes) && LoadWmfBytes(bytes);
}

bool CMetaFile::LoadWmfBytes(std::string_view bytes)
{
    // An enhanced metafile is taken as it is.
    if (mirel::DetectMetafile(bytes) == mirel::MetafileKind::Enhanced) {
        if (bytes.size() > kMaxBytes)
            return false;
        // An enhanced metafile has no placeable header: it is zeroed.
        placeable_.fill(0);
        data_.assign(bytes);
        DropDrawn();
        return true;
    }
    // Shorter input leaves the key zero and takes the path without a placeable header.
    uint32_t key = 0;
    if (bytes.size() >= 4)
        std::memcpy(&key, bytes.data(), 4);
    std::array<char, 24> placeable {};
    size_t start = 0;
    if (key == kPlaceableKey) {
        if (bytes.size() < 22)
            return false;
        // The 22 header bytes fill the 24-byte array; its last two stay zero.
        std::memcpy(placeable.data(), bytes.data(), 22);
        start = 22;
    }
    if (bytes.size() < start + 18)
        return false;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data() + start);
    const unsigned type = h[0] | h[1] << 8;
    const uint64_t words = uint64_t(h[6]) | uint64_t(h[7]) << 8 | uint64_t(h[8]) << 16 | uint64_t(h[9]) << 24;
    // The type must be 1 or 2, and the size, in 16-bit words at offset 6, must cover the 18-byte
    // header (at least 9 words) and fit in the bytes after the start.
    if ((type != 1 && type != 2) || words * 2 < 18 || words * 2 > bytes.size() - start)
        return false;
    // Only the metafile's own words are wrapped; trailing bytes are ignored.
    std::string emf = mirel::WrapWindowsMetafile(
        bytes.substr(start, static_cast<size_t>(words * 2)), start ? bytes.substr(0, 22) : std::string_view());
    if (emf.empty() || emf.size() > kMaxBytes)
        return false;
    // Members change only after every check passed, so a failed load keeps the previous metafile.
    placeable_ = placeable;
    data_ = std::move(emf);
    DropDrawn();
    return true;
}

void CMetaFile::Play(mirel::Surface& dc, const Box& box) const
{
    if (data_.empty())
        return;
    // On screen a kept drawing is tried first; printing plays the metafile each time.
    if (!dc.isPrinting() && mirel::DrawKeptMetafile(dc, data_, box, this))
        return;
    mirel::PlayMetafile(dc, data_, box);
}

bool CMetaFile::HasPlaceableHeader() const
{
    uint32_t key = 0;
    std::memcpy(&key, placeable_.data(), 4);
    return key == kPlaceableKey;
}

// ---------------------------------------------------------------- CImage

CImage::CImage()
{
    // A new picture object starts with a 100 by 100 rectangle.
    SetRectDirect(0, 0, 100, 100);
}
CImage::~CImage() = default;

void CImage::SerializeImage(mirel::Archive& ar)
{
    SerializeBase(ar);
    dib_.Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteI32(displayMode_);
    } else {
        displayMode_ = ar.ReadI32();
        // The natural size is zeroed after reading and recomputed when the picture is next drawn.
        naturalWidth_ = naturalHeight_ = 0;
    }
}

void CImage::Serialize(mirel::Archive& ar)
{
    SerializeImage(ar);
}

void CImage::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CImage>(&other)) {
        displayMode_ = o->displayMode_;
        dib_ = o->dib_;
        naturalWidth_ = o->naturalWidth_;
        naturalHeight_ = o->naturalHeight_;
    }
}

void CImage::ComputeNaturalSize(const ViewContext* view) const
{
    const int dpi = view && view->DpiY() > 0 ? view->DpiY() : 96;
    // Pixels times 254 over dpi: 960 pixels at 96 dpi give 2540.
    naturalWidth_ = mirel::MulDiv(dib_.GetWidth(), 254, dpi);
    naturalHeight_ = mirel::MulDiv(dib_.GetHeight(), 254, dpi);
}

void CImage::SetPicture(const ViewContext* view, const CDibmap& source)
{
    dib_ = source;
    ComputeNaturalSize(view);
}

void CImage::SetPicture(const ViewContext* view, CDibmap&& source)
{
    dib_ = std::move(source);
    ComputeNaturalSize(view);
}

void CImage::FitToNaturalSize(const ViewContext* view)
{
    ComputeNaturalSize(view);
    const Rect r = GetRect();
    // The top-left corner stays; the rectangle takes the natural size.
    SetRect(r.left, r.top, r.left + naturalWidth_, r.top + naturalHeight_);
}

Box CImage::PixelBox(const ViewContext& view) const
{
    const Rect r = GetRect();
    // An object with neither parent nor page converts its rectangle directly; otherwise through
    // ToViewPixels.
    if (!GetParent() && !GetPage())
        return Box { view.ToPixels(r.left), view.ToPixels(r.top), view.ToPixels(r.right), view.ToPixels(r.bottom) };
    const Point tl = ToViewPixels(view, { r.left, r.top });
    const Point br = ToViewPixels(view, { r.right, r.bottom });
    return Box { tl.x, tl.y, br.x, br.y };
}

void CImage::DrawPicture(ViewContext& view, Surface& dc, const Box& box) const
{
    if (!dib_.IsBitmap() || box.isEmpty())
        return;
    const int bw = dib_.GetWidth(), bh = dib_.GetHeight();
    const int W = box.width(), H = box.height();
    switch (displayMode_) {
    case kCentred: {
        const int w = view.ToPixels(naturalWidth_), h = view.ToPixels(naturalHeight_);
        if (w <= 0 || h <= 0)
            return;
        const int vw = std::min(W, w), vh = std::min(H, h);
        const int dx = (W - vw) / 2, dy = (H - vh) / 2;
        // Natural width 300 pixels in a 200-wide box with a 600-pixel bitmap: vw = 200, dx = 0, sx
        // = MulDiv(50, 600, 300) = 100 and sw = 400, the middle two thirds.
        const int sx = w > W ? mirel::MulDiv((w - W) / 2, bw, w) : 0;
        const int sy = h > H ? mirel::MulDiv((h - H) / 2, bh, h) : 0;
        const int sw = mirel::MulDiv(vw, bw, w), sh = mirel::MulDiv(vh, bh, h);
        dib_.Paint(dc, Box { box.left + dx, box.top + dy, box.left + dx + vw, box.top + dy + vh },
            Box { sx, sy, sx + sw, sy + sh });
        break;
    }
    case kTiled: {
        const int w = view.ToPixels(naturalWidth_), h = view.ToPixels(naturalHeight_);
        if (w <= 0 || h <= 0)
            return;
        // Column by column, top to bottom; a tile crossing the right or
        // bottom edge is cut there with its source cut in proportion.
        for (int64_t x = 0; x < W; x += w) {
            // Box width 250 with tiles 100 wide gives tiles of 100, 100 and 50, the last taking
            // half the bitmap's width.
            const int tw = static_cast<int>(std::min<int64_t>(w, W - x));
            for (int64_t y = 0; y < H; y += h) {
                const int th = static_cast<int>(std::min<int64_t>(h, H - y));
                const int left = box.left + static_cast<int>(x), top = box.top + static_cast<int>(y);
                dib_.Paint(dc, Box { left, top, left + tw, top + th },
                    Box { 0, 0, mirel::MulDiv(tw, bw, w), mirel::MulDiv(th, bh, h) });
            }
        }
        break;
    }
    default:
        // Any other mode stretches the whole picture over the box.
        dib_.Paint(dc, box, Box { 0, 0, bw, bh });
        break;
    }
}

void CImage::RefreshNaturalSize(const ViewContext& view, const Surface& dc) const
{
    // The natural size follows the screen: recomputed for every screen
    // drawing, kept for printers, PDF and images (or taken at 96 dpi when
    // no screen drawing came first), so that a picture tiles and centres
    // on paper as it does on screen.
    const bool printing = dc.isPrinting() || view.IsPrinting();
    if (!printing)
        ComputeNaturalSize(&view);
    else if (naturalWidth_ == 0 && naturalHeight_ == 0)
        ComputeNaturalSize(nullptr);
}

void CImage::Draw(ViewContext& view, Surface& dc) const
{
    RefreshNaturalSize(view, dc);
    DrawPicture(view, dc, PixelBox(view));
    // The base drawing comes after the picture and lands over it.
    CBasicObj::Draw(view, dc);
}

// ---------------------------------------------------------------- loading

namespace mirel {

QImage ScaleDownPicture(const QImage& image, int w, int h)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return {};
    QImage step = image;
    // Halving fast while both sides are at least four times the target: 4000 to 500 goes 2000,
    // 1000, then a smooth scale to 500.
    while (step.width() >= 4 * w && step.height() >= 4 * h)
        step = step.scaled(step.width() / 2, step.height() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return step.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool FileExists(const std::string& path)
{
    // Empty paths and paths over 260 characters count as missing.
    if (path.empty() || path.size() > 260)
        return false;
    std::string p = path;
    // One trailing slash is removed, but a one-character path such as "/" is kept.
    if (p.size() > 1 && (p.back() == '/' || p.back() == '\\'))
        p.pop_back();
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(p), ec);
}

LoadedPicture LoadDibFromBytes(std::string_view bytes, std::string_view hint)
{
    LoadedPicture result;
    if (bytes.empty()) {
        result.error = "图片文件是空的";
        return result;
    }
    std::string bmp;
    // BMP bytes are checked and kept as they are, JPEG goes through its own decoder, and anything
    // else through Qt, all ending as BMP bytes.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        BmpHeader h;
        if (!ParseBmpHeader(bytes, h, &result.error)
            || !BmpPixelsPlausible(h, bytes.size() - h.bitsOffset, &result.error))
            return result;
        bmp.assign(bytes);
    } else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8) {
        bmp = DecodeJpegToBmp(bytes, &result.error);
        if (bmp.empty())
            return result;
    } else {
        QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, hint.empty() ? QByteArray() : QByteArray(hint.data(), qsizetype(hint.size())));
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        // Qt's limit is in MiB: 4 bytes for each allowed pixel, plus one.
        reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1 << 20)) + 1);
        const QSize size = reader.size();
        // When the reader knows the size, oversized pictures are refused before decoding.
        if (size.isValid() && int64_t(size.width()) * size.height() > kMaxPicturePixels) {
            result.error = "图片太大（超过一亿像素）";
            return result;
        }
        // Kept at most at the pixels one decoding makes, as JPEG is.
        if (size.isValid() && int64_t(size.width()) * size.height() > kMaxDecodedPixels)
            reader.setScaledSize(DecodedSize(size, size));
        const QImage img = reader.read();
        if (img.isNull()) {
            result.error = "无法识别的图片格式，或者图片已损坏";
            return result;
        }
        // Checked again after decoding, for readers that could not tell the size ahead.
        if (int64_t(img.width()) * img.height() > kMaxPicturePixels) {
            result.error = "图片太大（超过一亿像素）";
            return result;
        }
        // Every Qt-decoded picture is stored as BMP bytes.
        bmp = EncodeBmp(img);
    }
    result.dib = std::make_unique<CDibmap>();
    result.dib->SetData(std::move(bmp));
    return result;
}

LoadedPicture LoadDibFromFile(const std::filesystem::path& path)
{
    LoadedPicture result;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = "找不到图片文件";
        return result;
    }
    if (size > kMaxPictureFileBytes) {
        result.error = "图片文件太大";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        result.error = "无法读取图片文件";
        return result;
    }
    // The extension, without its dot and in lower case, is only a hint; the reader decides the
    // format from the content.
    std::string ext = path.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return LoadDibFromBytes(bytes, ext);
}

} // namespace mirel

std::unique_ptr<CDibmap> LoadDib(const std::filesystem::path& path)
{
    return mirel::LoadDibFromFile(path).dib;
}

std::unique_ptr<CImage> LoadPicture(const std::filesystem::path& path)
{
    if (!mirel::FileExists(path.string()))
        return nullptr;
    std::unique_ptr<CDibmap> dib = LoadDib(path);
    if (!dib)
        return nullptr;
    auto image = std::make_unique<CImage>();
    image->SetRectDirect(0, 0, 100, 100);
    image->SetDisplayMode(CImage::kStretched);
    // A null view gives the natural size at 96 dpi.
    image->SetPicture(nullptr, std::move(*dib));
    return image;
}
