#pragma once
// Little-endian reads from bytes read from a file: every read outside the
// bytes gives 0, so a reader checks only the lengths it relies on (has).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mirel {

struct LittleEndianBytes {
    std::string_view d;

    bool has(size_t off, size_t n) const { return off <= d.size() && n <= d.size() - off; }
    uint32_t u32(size_t off) const
    {
        if (!has(off, 4))
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(d.data() + off);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t i32(size_t off) const { return static_cast<int32_t>(u32(off)); }
    uint16_t u16(size_t off) const
    {
        if (!has(off, 2))
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(d.data() + off);
        return uint16_t(p[0] | p[1] << 8);
    }
    int16_t i16(size_t off) const { return static_cast<int16_t>(u16(off)); }
    uint8_t u8(size_t off) const { return has(off, 1) ? static_cast<uint8_t>(d[off]) : 0; }
    // A 32-bit float; not a number and infinities read as 0.
    float f32(size_t off) const
    {
        const uint32_t v = u32(off);
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    std::string_view sub(size_t off, size_t n) const { return has(off, n) ? d.substr(off, n) : std::string_view(); }
};

} // namespace mirel
