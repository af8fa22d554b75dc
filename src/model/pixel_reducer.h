#pragma once
// Averaging a picture down while its rows are read: the decoders hand over
// runs of pixels row by row, and each block of kx x ky source pixels
// becomes one pixel of the result, so a picture never exists at its full
// size when it is drawn smaller. With kx = ky = 1 the pixels are written
// as they come.
#include <QImage>
#include <cstdint>
#include <vector>

namespace mirel {

class PixelReducer {
public:
    // The result is ceil(width / kx) x ceil(height / ky) pixels; `out` is
    // made here (a null image when it cannot be allocated). Rows are handed
    // over top-down, or bottom-up (as BMP files store them) with `bottomUp`.
    PixelReducer(int width, int height, int kx, int ky, bool alpha, bool bottomUp = false);

    bool IsNull() const { return out_.isNull(); }
    // Pixels x ... x + n - 1 of the current row; x never goes back within a
    // row, and a pixel is given once at most. Pixels not given are
    // `background`.
    void Put(int x, const QRgb* pixels, int n);
    // n pixels of one colour from x.
    void Fill(int x, int n, QRgb colour);
    // Ends the current row (its pixels not given take the background).
    void EndRow();
    // Ends `count` rows at once, all background beyond what was given.
    void SkipRows(int64_t count);
    void SetBackground(QRgb colour) { background_ = colour; }
    // The rows not yet ended take the background; the result.
    QImage Finish();

private:
    // The picture row the given row is (rows counted from the top).
    int PictureRow() const { return bottomUp_ ? height_ - 1 - row_ : row_; }
    void Accumulate(int x, QRgb colour, int n);
    void FlushGroup(int pictureRow);

    int width_, height_, kx_, ky_;
    bool bottomUp_;
    QImage out_;
    QRgb background_ = 0xFF000000u;
    int row_ = 0; // rows ended so far
    int filled_ = 0; // pixels of the current row given or filled
    std::vector<uint64_t> sums_; // four channels a result pixel, kx > 1 or ky > 1
};

// The whole-number reduction that keeps at least `wanted` pixels on an axis
// of `size`: floor(size / wanted), at least 1.
int ReductionFactor(int size, int wanted);

} // namespace mirel
