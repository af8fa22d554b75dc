/*
 * Shrinks a picture while its rows stream in. Put and Fill write runs of the current row, EndRow
 * closes the row, and Finish closes the rest and returns the image. When either factor is above 1,
 * each run's four channels are added into one row of sums, one group of four per output column.
 * EndRow turns those sums into averages and writes an output row once the last source row of a
 * group arrives. filled_ records how far the row has been given, so a gap before a later x takes
 * the background, and a run starting before filled_ is dropped.
 */
#include "model/pixel_reducer.h"

#include <algorithm>
#include <cstring>

namespace mirel {

int ReductionFactor(int size, int wanted)
{
    // A wanted count of 0 or less gives the whole size as the factor, so the axis collapses to one
    // pixel. Example: size 1000, wanted 300 gives 3.
    return wanted <= 0 ? std::max(size, 1) : std::max(1, size / wanted);
}

PixelReducer::PixelReducer(int width, int height, int kx, int ky, bool alpha, bool bottomUp)
    : width_(width)
    , height_(height)
    , kx_(std::max(kx, 1))
    , ky_(std::max(ky, 1))
    , bottomUp_(bottomUp)
{
    if (width <= 0 || height <= 0)
        return;
    // Output size is rounded up, so a partial block still gets a pixel. Example: width 10 with kx
    // 3 gives 4 columns, and the last of them covers one source column.
    const int w = (width + kx_ - 1) / kx_, h = (height + ky_ - 1) / ky_;
    out_ = QImage(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Sums exist only when reducing. If allocation failed, out_ is null and every later call
    // returns at once.
    if (!out_.isNull() && (kx_ > 1 || ky_ > 1))
        sums_.assign(size_t(w) * 4, 0);
}

void PixelReducer::Accumulate(int x, QRgb colour, int n)
{
    const uint64_t a = qAlpha(colour), r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    while (n > 0) {
        const int bin = x / kx_;
        // take stops at the bin's right edge. Example: x 5, kx 4, n 10 gives bin 1 taking 3, then
        // bin 2 taking 4, then bin 3 taking 3.
        const int take = std::min(n, (bin + 1) * kx_ - x);
        uint64_t* s = sums_.data() + size_t(bin) * 4;
        s[0] += a * uint64_t(take);
        s[1] += r * uint64_t(take);
        s[2] += g * uint64_t(take);
        s[3] += b * uint64_t(take);
        x += take;
        n -= take;
    }
}

void PixelReducer::Fill(int x, int n, QRgb colour)
{
    // A run starting before filled_ (going back or repeating pixels) or past the width is dropped
    // whole. A run crossing the right edge is clipped below.
    if (out_.isNull() || row_ >= height_ || x < filled_ || x >= width_ || n <= 0)
        return;
    n = std::min(n, width_ - x);
    // The recursive call starts at filled_, so it cannot recurse again.
    if (x > filled_)
        Fill(filled_, x - filled_, background_);
    if (sums_.empty()) {
        // PictureRow turns the arrival index into a top-down row for bottom-up input.
        auto* dst = reinterpret_cast<QRgb*>(out_.scanLine(PictureRow())) + x;
        std::fill(dst, dst + n, colour);
    } else {
        Accumulate(x, colour, n);
    }
    filled_ = x + n;
}

void PixelReducer::Put(int x, const QRgb* pixels, int n)
{
    if (out_.isNull() || row_ >= height_ || x < filled_ || x >= width_ || n <= 0)
        return;
    n = std::min(n, width_ - x);
    if (x > filled_)
        Fill(filled_, x - filled_, background_);
    if (sums_.empty()) {
        std::memcpy(reinterpret_cast<QRgb*>(out_.scanLine(PictureRow())) + x, pixels, size_t(n) * sizeof(QRgb));
    } else {
        for (int i = 0; i < n;) {
            const int bin = (x + i) / kx_;
            // end is an index into pixels where the current bin stops. Example: x 2 with kx 4 ends
            // bin 0 at i = 2.
            const int end = std::min(n, (bin + 1) * kx_ - x);
            uint64_t* s = sums_.data() + size_t(bin) * 4;
            for (; i < end; ++i) {
                const QRgb p = pixels[i];
                s[0] += qAlpha(p);
                s[1] += qRed(p);
                s[2] += qGreen(p);
                s[3] += qBlue(p);
            }
        }
    }
    filled_ = x + n;
}

void PixelReducer::EndRow()
{
    if (out_.isNull() || row_ >= height_)
        return;
    // The rest of the row is filled first so that every column of the block is counted in the sums
    // the average divides by.
    if (filled_ < width_)
        Fill(filled_, width_ - filled_, background_);
    filled_ = 0;
    const int p = PictureRow();
    ++row_;
    // A group of ky picture rows is complete at its last row in the order given.
    const bool last = bottomUp_ ? p % ky_ == 0 : (p + 1) % ky_ == 0 || p == height_ - 1;
    if (!sums_.empty() && last)
        FlushGroup(p);
}

void PixelReducer::SkipRows(int64_t count)
{
    // Stops at the height, so a huge count does not loop past the picture.
    for (int64_t i = 0; i < count && row_ < height_; ++i)
        EndRow();
}

void PixelReducer::FlushGroup(int pictureRow)
{
    const int outRow = pictureRow / ky_;
    // Rows in this group are fewer in the last one. Example: height 10, ky 4, outRow 2 gives 10 -
    // 8 = 2.
    const uint64_t rows = uint64_t(std::min(height_, (outRow + 1) * ky_) - outRow * ky_);
    auto* dst = reinterpret_cast<QRgb*>(out_.scanLine(outRow));
    const bool alpha = out_.hasAlphaChannel();
    for (int b = 0; b < out_.width(); ++b) {
        const uint64_t cols = uint64_t(std::min(width_, (b + 1) * kx_) - b * kx_);
        const uint64_t count = cols * rows;
        uint64_t* s = sums_.data() + size_t(b) * 4;
        // Adding half the count rounds to nearest. Example: a sum of 7 over 2 pixels gives 4.
        const auto avg = [&](int i) { return int((s[i] + count / 2) / count); };
        // Output without alpha is written opaque. The column's sums are then zeroed for the next
        // group.
        dst[b] = qRgba(avg(1), avg(2), avg(3), alpha ? avg(0) : 255);
        std::fill(s, s + 4, 0);
    }
}

QImage PixelReducer::Finish()
{
    if (out_.isNull())
        return {};
    // Rows never ended are closed through EndRow, which gives them the background and flushes
    // their groups.
    while (row_ < height_)
        EndRow();
    return out_;
}

} // namespace mirel
