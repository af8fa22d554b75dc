#pragma once
// SpilledBytes: a block of bytes kept in the process's spill file instead of
// in memory. Pictures are stored in documents as uncompressed bitmaps, so a
// report with a photo on each of 200 pages carries 600 MB of pixels; held
// in memory they would need that much again. Spilled, they cost disk pages
// that the kernel caches as memory allows, and a picture is read back only
// while it is decoded or saved.
//
// The spill file has no name from the start (O_TMPFILE, or unlinked at
// once): nothing else can open or change it, and it goes with the process.
// Blocks are written once and never rewritten; a block that goes gives its
// disk space back.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mirel {

class SpilledBytes {
public:
    // Blocks smaller than this stay in memory: spilling them saves little.
    static constexpr size_t kMinimum = size_t(256) << 10;

    // Writes the bytes to the spill file; null when there is no spill file
    // or writing failed (the caller keeps the bytes in memory).
    static std::shared_ptr<const SpilledBytes> Put(std::string_view bytes);
    ~SpilledBytes();
    SpilledBytes(const SpilledBytes&) = delete;
    SpilledBytes& operator=(const SpilledBytes&) = delete;

    size_t Size() const { return size_; }
    // The bytes, read back. False when the read failed (an I/O error of the
    // disk under the temporary folder); `out` is empty then.
    bool Read(std::string& out) const;
    // Reads `n` bytes from `offset` within the block; false past its end or
    // on an I/O error.
    bool ReadAt(size_t offset, char* dst, size_t n) const;

    // What all spilled blocks hold now (bytes), for tests and benches.
    static uint64_t InUse();

private:
    SpilledBytes(uint64_t offset, size_t size)
        : offset_(offset)
        , size_(size)
    {
    }
    uint64_t offset_;
    size_t size_;
};

} // namespace mirel
