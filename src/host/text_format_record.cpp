/*
 * Packs a TextFormat into the 28-byte record and back, four little-endian bytes per field. The
 * face name travels as a FaceNameTable handle, so ToBytes may add the name to the table while
 * FromBytes only looks it up.
 */
#include "host/text_format_record.h"

#include <algorithm>

namespace mirel {

namespace {

// Writes the lowest byte first: 0x01020304 at offset 0 gives the bytes 04 03 02 01.
void Put(TextFormatRecord& r, std::size_t at, uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        r[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get(const TextFormatRecord& r, std::size_t at)
{
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(r[at + i]) << (8 * i);
    return v;
}

} // namespace

// Handles are list positions plus one, so 0 stays free for no name. A repeated name finds its
// earlier entry and gets the same handle. For example, the second distinct name gets 2.
uint32_t FaceNameTable::HandleOf(const std::string& name)
{
    if (name.empty())
        return 0;
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it != names_.end())
        return static_cast<uint32_t>(it - names_.begin()) + 1;
    names_.push_back(name);
    return static_cast<uint32_t>(names_.size());
}

std::string FaceNameTable::NameOf(uint32_t handle) const
{
    if (handle == 0 || handle > names_.size())
        return {};
    return names_[handle - 1];
}

TextFormatRecord ToBytes(const TextFormat& f, FaceNameTable& faces)
{
    TextFormatRecord r {};
    Put(r, 0, static_cast<uint32_t>(f.reserved));
    Put(r, 4, f.bold ? 1 : 0);
    Put(r, 8, f.italic ? 1 : 0);
    Put(r, 12, f.color);
    Put(r, 16, f.underline ? 1 : 0);
    Put(r, 20, static_cast<uint32_t>(f.size));
    Put(r, 24, faces.HandleOf(f.faceName));
    return r;
}

TextFormat FromBytes(const TextFormatRecord& r, const FaceNameTable& faces)
{
    TextFormat f;
    f.reserved = static_cast<int32_t>(Get(r, 0));
    f.bold = static_cast<int32_t>(Get(r, 4));
    f.italic = static_cast<int32_t>(Get(r, 8));
    f.color = Get(r, 12);
    f.underline = static_cast<int32_t>(Get(r, 16));
    f.size = static_cast<int32_t>(Get(r, 20));
    f.faceName = faces.NameOf(Get(r, 24));
    return f;
}

} // namespace mirel
