#pragma once
// An immutable byte string held in one block from the slot pool: its length
// (32 bits), then its bytes. It takes 8 bytes where it is held, against the
// 32 of a std::string, and its block comes in 16-byte steps without a heap
// header: the text of a run, of which a large document holds millions.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace mirel {

class PooledBytes {
public:
    PooledBytes() = default;
    // Throws std::length_error beyond 4 GiB.
    explicit PooledBytes(std::string_view bytes);
    PooledBytes(const PooledBytes&) = delete;
    PooledBytes& operator=(const PooledBytes&) = delete;
    PooledBytes(PooledBytes&& o) noexcept
        : block_(std::exchange(o.block_, nullptr))
    {
    }
    PooledBytes& operator=(PooledBytes&& o) noexcept
    {
        std::swap(block_, o.block_);
        return *this;
    }
    ~PooledBytes() { Release(); }

    std::string_view view() const { return block_ ? std::string_view(block_ + kHeader, Length()) : std::string_view(); }
    size_t size() const { return block_ ? Length() : 0; }
    // What the bytes of a string of `n` bytes take in memory.
    static size_t Footprint(size_t n);
    bool empty() const { return block_ == nullptr; }

private:
    static constexpr size_t kHeader = sizeof(uint32_t);
    uint32_t Length() const
    {
        uint32_t n;
        std::memcpy(&n, block_, kHeader);
        return n;
    }
    void Release() noexcept;
    char* block_ = nullptr; // null when empty
};

} // namespace mirel
