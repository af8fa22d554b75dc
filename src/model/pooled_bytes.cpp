/*
 * Copies the length prefix and the bytes into one pool slot. Release hands back the same size it
 * allocated, which ReleaseSlot needs to find the slot's size class.
 */
#include "model/pooled_bytes.h"

#include "model/slot_pool.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace mirel {

PooledBytes::PooledBytes(std::string_view bytes)
{
    // Empty input keeps block_ null, so empty() is true and no slot is taken.
    if (bytes.empty())
        return;
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("text too long");
    const auto n = static_cast<uint32_t>(bytes.size());
    block_ = static_cast<char*>(AllocateSlot(kHeader + n));
    std::memcpy(block_, &n, kHeader);
    std::memcpy(block_ + kHeader, bytes.data(), n);
}

size_t PooledBytes::Footprint(size_t n)
{
    // An empty string takes no block, hence zero.
    return n ? SlotFootprint(kHeader + n) : 0;
}

void PooledBytes::Release() noexcept
{
    if (block_)
        ReleaseSlot(block_, kHeader + Length());
    block_ = nullptr;
}

} // namespace mirel
