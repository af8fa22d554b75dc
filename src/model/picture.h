#pragma once
// The pictures the document model itself holds: CImage, the picture object
// a work form keeps as its background and a filled object as its fill, and
// the two containers a picture keeps its data in, CDibmap (a BMP file image
// in memory) and CMetaFile (an enhanced metafile). The picture families that
// stand on pages (framed pictures, metafile frames) are in graphics/image.h.
//
// A CDibmap keeps the stored bytes verbatim and decodes them when drawn
// only, so opening a long document with a picture on every page decodes
// nothing until a page is shown. It decodes at the size drawn, never
// larger than its own pixels, and the pixels live only in the one cache of
// decoded pictures (model/scaled_pictures.h), under its budget; they go
// when the bytes change. A picture claiming more pixels than its bytes can
// hold is never decoded: it draws its box crossed, with a short note. Large
// bytes are kept in the spill file (model/spilled_bytes.h), not in memory,
// and read back to decode or save.

#include "model/basic_obj.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace mirel {
struct Box;
class Surface;
class SpilledBytes;
} // namespace mirel

class CDibmap : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(CDibmap)
public:
    CDibmap() = default;
    ~CDibmap() override;
    CDibmap(const CDibmap& other);
    CDibmap& operator=(const CDibmap& other);
    CDibmap& operator=(CDibmap&& other) noexcept;
    void Serialize(mirel::Archive& ar) override;

    // Replaces the bytes. The header fields (width, height, depth, pixel
    // offset) are taken only from bytes that begin with "BM" and whose
    // headers agree with their length; other bytes are kept but paint nothing.
    void SetData(std::string bytes);
    // The bytes (read back from the spill file when they were spilled; empty
    // when that failed).
    std::string Data() const;
    size_t Size() const;
    // Allocated and non-empty: the record holds a picture.
    bool IsValid() const { return Size() != 0; }
    // The bytes are a BMP file image this program understands.
    bool IsBitmap() const { return width_ > 0; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBitCount() const { return bitCount_; }
    size_t BitsOffset() const { return bitsOffset_; }

    // The whole file into the bytes; true only when it begins with "BM".
    bool ReadFromFile(const std::filesystem::path& path);
    // Creates or truncates the file and writes the bytes; false on failure.
    bool WriteToFile(const std::filesystem::path& path) const;

    // The header is one this reader takes but claims more pixels than the
    // bytes can hold: the picture is refused and never decoded.
    bool IsRefused() const { return width_ > 0 && !plausible_; }
    // The pixels decoded at mirel::DecodedSize(picture, wanted) (the whole
    // picture when `wanted` is empty), through the cache of decoded
    // pictures; a null image when the bytes are no BMP image this reader
    // accepts or are refused.
    QImage Image(QSize wanted = {}) const;
    // Stretches the part `source` of the picture (pixels, rows counted from
    // the top) over `dest`, decoded at the size it is drawn at (at most
    // kPrintPictureDpi on printers and PDF) and kept in the cache of decoded
    // pictures until the size changes, the bytes change, or the budget of
    // the cache or the view drops it. A refused picture draws its box
    // crossed with the note "图片过大，未显示".
    void Paint(mirel::Surface& dc, const mirel::Box& dest, const mirel::Box& source) const;
    // Drops this picture's decoded copies.
    void DropScaled() const;

    // The finest resolution pictures are decoded at for printers and PDF:
    // the resolution inserted pictures are resampled to, so that a page of
    // pictures costs at most an A4 page at 300 dpi (8.7 megapixels).
    static constexpr int kPrintPictureDpi = 300;

    // Reverses every row of a 24-bit image; other depths are left alone and
    // the answer is false.
    bool MirrorHorizontally();
    // Pixel (x, y), y counted from the top, of a 24-bit image as
    // byte0 << 16 | byte1 << 8 | byte2; false outside the image or for
    // other depths.
    bool GetPixel24(int x, int y, uint32_t& value) const;
    bool SetPixel24(int x, int y, uint32_t value);

private:
    void ParseHeader();
    // Moves large bytes to the spill file (they stay in memory when it fails).
    void Spill();
    // Brings spilled bytes back into memory before they are changed; false
    // when they cannot be read.
    bool Unspill();
    size_t Pixel24Offset(int x, int y) const;

    std::string data_;
    std::shared_ptr<const mirel::SpilledBytes> spilled_; // the bytes, when spilled (data_ empty)
    size_t bitsOffset_ = 0;
    int width_ = 0;
    int height_ = 0;
    int16_t bitCount_ = 0;
    bool plausible_ = false; // the bytes can hold the pixels the header claims
};

class CMetaFile : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(CMetaFile)
public:
    static constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
    // What one metafile may hold; larger files are refused.
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    CMetaFile() = default;
    CMetaFile(const CMetaFile& other);
    CMetaFile& operator=(const CMetaFile& other);
    ~CMetaFile() override;

    void Serialize(mirel::Archive& ar) override;

    // The 22-byte placeable header of the source file and two zero bytes;
    // all zero when the source had none.
    const std::array<char, 24>& PlaceableHeader() const { return placeable_; }
    bool HasPlaceableHeader() const;
    // The enhanced-metafile bytes as stored (empty: no metafile).
    const std::string& Data() const { return data_; }
    void SetData(std::string emf);
    bool IsEmpty() const { return data_.empty(); }

    // Reads a ".wmf" file: its placeable header when there is one, then the
    // metafile header (type 1 or 2, size in 16-bit words), then the records.
    // False for a short file or another type.
    bool LoadWmf(const std::filesystem::path& path);
    // The same from bytes in memory. The records are stored as an enhanced
    // metafile carrying them (an enhanced metafile is taken as it is).
    bool LoadWmfBytes(std::string_view bytes);
    // Draws the metafile stretched over `box` (logical units of `dc`); on
    // the screen from a bitmap kept at the size shown.
    void Play(mirel::Surface& dc, const mirel::Box& box) const;

private:
    // Forgets the bitmap kept of the picture as shown.
    void DropDrawn() const;

    std::array<char, 24> placeable_ {};
    std::string data_;
};

class CImage : public CBasicObj {
    MIREL_DECLARE_CLASS(CImage)
public:
    enum DisplayMode : int32_t { kCentred = 0, kTiled = 1, kStretched = 2 };
    static constexpr int32_t kDefaultPictureAttribute = 0x010101;

    CImage();
    ~CImage() override;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;

    // True when the picture is shown tiled or stretched over the whole page.
    virtual bool CoversPage() const { return dib_.IsBitmap() && displayMode_ != kCentred; }

    int GetDisplayMode() const { return displayMode_; }
    void SetDisplayMode(int mode) { displayMode_ = mode; }
    const CDibmap& Dib() const { return dib_; }
    CDibmap& Dib() { return dib_; }
    // Replaces the picture with a copy of `source` and recomputes the
    // natural size (at the view's resolution, 96 dpi without one).
    void SetPicture(const ViewContext* view, const CDibmap& source);
    void SetPicture(const ViewContext* view, CDibmap&& source);
    // Sets the rectangle's right and bottom to its natural size.
    void FitToNaturalSize(const ViewContext* view);
    int NaturalWidth() const { return naturalWidth_; }
    int NaturalHeight() const { return naturalHeight_; }
    int GetPictureAttribute() const { return pictureAttribute_; }
    void SetPictureAttribute(int v) { pictureAttribute_ = v; }

protected:
    void SerializeImage(mirel::Archive& ar);
    void ComputeNaturalSize(const ViewContext* view) const;
    void RefreshNaturalSize(const ViewContext& view, const Surface& dc) const;
    // The picture in the pixel box `box` by the display mode.
    void DrawPicture(ViewContext& view, Surface& dc, const mirel::Box& box) const;
    // The object's rectangle in view pixels (a picture on no page nor in
    // any object is drawn where the caller has put the origin).
    mirel::Box PixelBox(const ViewContext& view) const;

    CDibmap dib_;
    int32_t displayMode_ = kStretched;
    int32_t pictureAttribute_ = kDefaultPictureAttribute;
    mutable int32_t naturalWidth_ = 0;
    mutable int32_t naturalHeight_ = 0;
};

namespace mirel {

// The outcome of loading a picture file: the picture, or why there is none
// (a message for the user, UTF-8).
struct LoadedPicture {
    std::unique_ptr<CDibmap> dib;
    std::string error;
};

// Reads a picture file of any kind this program takes (BMP through its own
// reader, JPEG through libjpeg-turbo, PNG, GIF, TIFF, WebP through Qt's
// readers) as a BMP file image.
LoadedPicture LoadDibFromFile(const std::filesystem::path& path);
// The same from bytes in memory (clipboard, drops); `hint` is a file name
// extension or MIME subtype that helps choose the reader.
LoadedPicture LoadDibFromBytes(std::string_view bytes, std::string_view hint = {});

// The picture smoothed down to w x h: first halved quickly while it is
// more than twice as large, then smoothed, which looks the same as one
// smooth step at a fraction of its cost for camera pictures.
QImage ScaleDownPicture(const QImage& image, int w, int h);

// True when the path is non-empty, at most 260 characters and names an
// existing file or folder (a trailing "/" or "\" removed first).
bool FileExists(const std::string& path);

} // namespace mirel

// The picture-file loader of every command that inserts or assigns a
// picture: a CImage of (0, 0, 100, 100), stretched, or null when the file is
// missing or cannot be decoded (LoadDibFromFile says why).
std::unique_ptr<CImage> LoadPicture(const std::filesystem::path& path);
std::unique_ptr<CDibmap> LoadDib(const std::filesystem::path& path);
