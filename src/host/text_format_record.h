#pragma once
// The text-format record in the binary form the host exchanges with the
// component: 28 bytes, every field a little-endian 32-bit value.
//
//   0 reserved (0)   4 bold   8 italic   12 colour (0x00BBGGRR)
//   16 underline   20 size in points   24 face name
//
// The face-name field stands for a zero-terminated string owned by the
// host. A 64-bit process cannot put its pointer into 4 bytes, so the field
// holds a handle instead: the host keeps the names in a FaceNameTable and
// the record carries the name's handle (0: no name).
#include "host/mirel_control.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mirel {

inline constexpr std::size_t kTextFormatRecordSize = 28;
using TextFormatRecord = std::array<uint8_t, kTextFormatRecordSize>;

// The host's face names, each kept for as long as the table lives; equal
// names share one handle.
class FaceNameTable {
public:
    // The handle of `name` (UTF-8), added when new; 0 for an empty name.
    uint32_t HandleOf(const std::string& name);
    // The name of a handle; empty for 0 and for a handle the table never gave.
    std::string NameOf(uint32_t handle) const;

private:
    std::vector<std::string> names_;
};

TextFormatRecord ToBytes(const TextFormat& format, FaceNameTable& faces);
// A face handle the table does not know gives an empty face name, which
// SetTextFormat leaves unapplied.
TextFormat FromBytes(const TextFormatRecord& bytes, const FaceNameTable& faces);

} // namespace mirel
