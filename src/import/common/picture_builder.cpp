/*
 * Turns picture bytes from imported documents into picture objects. Metafiles are size-checked and
 * loaded into a CWMFFrame. Every other kind goes through LoadDibFromBytes into a CFrameImage; a
 * headerless DIB first gets a BMP file header from BmpFileOfDib. Each failure returns null and,
 * when the caller passed error, a reason.
 */
#include "import/common/picture_builder.h"

#include "graphics/image.h"
#include "model/picture.h"

#include <cstdint>

namespace mirel::import {

namespace {

// Little-endian read; the caller keeps at+3 inside the string, which BmpFileOfDib does by
// requiring 40 bytes before reading offsets up to 35.
uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]))
        | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8
        | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t U16(const std::string& b, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Appends v little-endian, lowest byte first.
void PutU32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

} // namespace

std::string BmpFileOfDib(const std::string& dib)
{
    if (dib.size() < 40)
        return {};
    const uint32_t headerSize = U32(dib, 0);
    // The header size must lie between 40 and 124 bytes and fit inside the data.
    if (headerSize < 40 || headerSize > 124 || headerSize > dib.size())
        return {};
    // Offsets 12, 14, 16 and 32 of the bitmap info header hold the plane count, bits per pixel,
    // compression and colours used.
    const uint16_t planes = U16(dib, 12);
    const uint16_t bits = U16(dib, 14);
    const uint32_t compression = U32(dib, 16);
    uint32_t colours = U32(dib, 32);
    if (planes != 1 || colours > 256)
        return {};
    // Zero colours used means a full table at 8 bits or fewer, e.g. 4 bits gives 16 entries. A
    // 40-byte header with compression 3 at 16 or 32 bits is followed by three masks, counted as
    // three 4-byte entries.
    if (colours == 0) {
        if (bits <= 8)
            colours = 1u << bits;
        else if ((bits == 16 || bits == 32) && compression == 3 && headerSize == 40)
            colours = 3; // the bit-field masks after the header
    }
    // The file size field is 32 bits wide, so data whose file would be larger is refused.
    const uint64_t fileSize = 14 + static_cast<uint64_t>(dib.size());
    if (fileSize > 0xFFFFFFFFu)
        return {};
    std::string out = "BM";
    PutU32(out, static_cast<uint32_t>(fileSize));
    PutU32(out, 0);
    // Offset of the pixels: 14-byte file header, info header, 4 bytes per table entry; e.g. 14 +
    // 40 + 4*256 = 1078 for a full 8-bit palette.
    PutU32(out, 14 + headerSize + 4 * colours);
    out += dib;
    return out;
}

std::unique_ptr<CBasicObj> MakePicture(PictureKind kind, std::string bytes, int width, int height, std::string* error)
{
    if (kind == PictureKind::Wmf || kind == PictureKind::Emf) {
        if (bytes.size() > CMetaFile::kMaxBytes) {
            if (error)
                *error = "metafile too large";
            return nullptr;
        }
        auto frame = std::make_unique<CWMFFrame>();
        if (!frame->MetaFile().LoadWmfBytes(bytes)) {
            if (error)
                *error = "not a metafile";
            return nullptr;
        }
        // A metafile without a usable size in both directions gets 300 x 300 units.
        if (width <= 0 || height <= 0)
            width = height = 300;
        frame->SetRect(0, 0, width, height);
        return frame;
    }
    const char* hint = kind == PictureKind::Png ? "png" : kind == PictureKind::Jpeg ? "jpg" : "bmp";
    if (kind == PictureKind::Dib) {
        bytes = BmpFileOfDib(bytes);
        if (bytes.empty()) {
            if (error)
                *error = "not a bitmap";
            return nullptr;
        }
    }
    LoadedPicture loaded = LoadDibFromBytes(bytes, hint);
    if (!loaded.dib) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    auto image = std::make_unique<CFrameImage>();
    image->SetPicture(nullptr, std::move(*loaded.dib));
    // Without a positive size in both directions the image takes its natural size.
    if (width > 0 && height > 0)
        image->SetRect(0, 0, width, height);
    else
        image->FitToNaturalSize(nullptr);
    return image;
}

} // namespace mirel::import
