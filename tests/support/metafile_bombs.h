#pragma once
// Enhanced metafiles made to cost as much as a metafile can: bitmaps that
// claim far more pixels than their bytes hold, hundreds of thousands of
// figures. Shared by the tests, the bench and the fuzz corpus writer.
#include <cstdint>
#include <cstring>
#include <string>

namespace mirel::test {

// Little-endian record bytes.
class EmfWriter {
public:
    // A picture whose frame is `side` x `side` pixels of a reference device
    // of 10 pixels a millimetre.
    explicit EmfWriter(int side = 1000)
        : side_(side)
    {
    }
    EmfWriter& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            rec_ += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    EmfWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    EmfWriter& u16(uint16_t v)
    {
        rec_ += static_cast<char>(v & 0xFF);
        rec_ += static_cast<char>(v >> 8);
        return *this;
    }
    EmfWriter& raw(const std::string& s)
    {
        rec_ += s;
        return *this;
    }
    // Ends the record of `type` whose parameters were written since the last.
    EmfWriter& end(uint32_t type)
    {
        while (rec_.size() % 4)
            rec_ += '\0';
        std::string head;
        for (uint32_t v : { type, static_cast<uint32_t>(8 + rec_.size()) })
            for (int i = 0; i < 4; ++i)
                head += static_cast<char>((v >> (8 * i)) & 0xFF);
        body_ += head + rec_;
        rec_.clear();
        ++records_;
        return *this;
    }
    std::string bytes()
    {
        const std::string body = body_;
        const int records = records_;
        rec_.clear();
        const int mm100 = side_ * 10; // 0.01 mm at 10 pixels a millimetre
        i32(1).i32(88).i32(0).i32(0).i32(side_ - 1).i32(side_ - 1).i32(0).i32(0).i32(mm100).i32(mm100);
        u32(0x464D4520).u32(0x10000).u32(0).u32(static_cast<uint32_t>(records + 2)).u32(16).u32(0).u32(0).u32(0);
        i32(1000).i32(1000).i32(100).i32(100);
        std::string all = rec_ + body;
        rec_.clear();
        i32(14).i32(20).i32(0).i32(16).i32(20);
        all += rec_;
        rec_.clear();
        const uint32_t n = static_cast<uint32_t>(all.size());
        std::memcpy(all.data() + 48, &n, 4);
        return all;
    }

private:
    int side_;
    std::string rec_;
    std::string body_;
    int records_ = 0;
};

// An 8-bit run-length bitmap (information header, two colours, the runs)
// of width x height whose rows are `runsPerRow` runs of `runLength` pixels
// (0: no rows at all, only the end of the bitmap).
inline std::string RunLengthDib(int width, int height, int runsPerRow, int runLength, std::string* bitsOut)
{
    EmfWriter h;
    std::string bits;
    for (int y = 0; runsPerRow > 0 && y < height; ++y) {
        for (int k = 0; k < runsPerRow; ++k) {
            bits += static_cast<char>(runLength);
            bits += static_cast<char>(k & 1);
        }
        bits += std::string("\0\0", 2); // end of line
    }
    bits += std::string("\0\1", 2); // end of bitmap
    h.i32(40).i32(width).i32(height).u16(1).u16(8).u32(1).u32(static_cast<uint32_t>(bits.size()));
    h.i32(3780).i32(3780).u32(2).u32(0);
    h.u32(0x00000000).u32(0x00FF8000); // black, a blue
    h.end(0);
    std::string bmi = h.bytes().substr(88 + 8, 48);
    *bitsOut = bits;
    return bmi;
}

// Writes one stretch-DIB record drawing `bmi` + `bits` over (x, y, w, h).
inline void StretchDib(EmfWriter& e, const std::string& bmi, const std::string& bits, int x, int y, int w, int h,
    int srcW, int srcH)
{
    e.i32(0).i32(0).i32(0).i32(0); // bounds
    e.i32(x).i32(y).i32(0).i32(0).i32(srcW).i32(srcH);
    e.u32(80).u32(static_cast<uint32_t>(bmi.size())).u32(static_cast<uint32_t>(80 + bmi.size()));
    e.u32(static_cast<uint32_t>(bits.size())).u32(0).u32(0x00CC0020).i32(w).i32(h);
    e.raw(bmi).raw(bits).end(81);
}

// `count` bitmap records, each a tiny run-length bitmap claiming
// `claimedWidth` x `claimedHeight` pixels, spread over the picture.
inline std::string BitmapBomb(int count = 200, int claimedWidth = 10'000, int claimedHeight = 10'000)
{
    EmfWriter e;
    std::string bits;
    const std::string bmi = RunLengthDib(claimedWidth, claimedHeight, 0, 0, &bits);
    for (int i = 0; i < count; ++i)
        StretchDib(e, bmi, bits, (i % 20) * 50, (i / 20) * 50, 50, 50, claimedWidth, claimedHeight);
    return e.bytes();
}

// `count` bitmap records of honest run-length bitmaps of 1000 x 1000
// pixels (rows of four runs).
inline std::string HonestBitmaps(int count)
{
    EmfWriter e;
    std::string bits;
    const std::string bmi = RunLengthDib(1000, 1000, 4, 250, &bits);
    for (int i = 0; i < count; ++i)
        StretchDib(e, bmi, bits, (i % 10) * 100, (i / 10) * 100, 100, 100, 1000, 1000);
    return e.bytes();
}

// `count` filled ellipses, each of `size` pixels of the frame, laid in
// rows over the picture, in the black stock brush.
inline std::string EllipseBomb(int count = 150'000, int size = 1000)
{
    EmfWriter e;
    e.u32(0x80000004).end(37); // select the black brush
    for (int i = 0; i < count; ++i) {
        const int x = size >= 1000 ? 0 : (i * 7) % (1000 - size);
        const int y = size >= 1000 ? 0 : (i * 13) % (1000 - size);
        e.i32(x).i32(y).i32(x + size).i32(y + size).end(42);
    }
    return e.bytes();
}

} // namespace mirel::test
