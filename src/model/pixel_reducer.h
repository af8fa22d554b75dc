#pragma once
// Averaging a picture down while its rows are read: the decoders hand over
// runs of pixels row by row, and each pixel of the result is the average
// of the source pixels that fall into it (source pixel x belongs to result
// pixel x * outWidth / width, rows alike), so a picture never exists at its
// full size when it is drawn smaller; only one row of sums is held. At the
// picture's own size the pixels are written as they come.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace mirel {

class PixelReducer {
public:
    // A picture of width x height averaged to `out` pixels (each side at
    // most the picture's); the result is made here (a null image when it
    // cannot be allocated). Rows are handed over top-down, or bottom-up (as
    // BMP files store them) with `bottomUp`.
    PixelReducer(int width, int height, QSize out, bool alpha, bool bottomUp = false);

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
    void FlushGroup(int outRow);
    // The result column and row a source column and row fall into.
    int BinX(int x) const { return static_cast<int>(int64_t(x) * out_.width() / width_); }
    int BinY(int y) const { return static_cast<int>(int64_t(y) * out_.height() / height_); }
    // The first source column of result column b.
    int StartX(int b) const { return static_cast<int>((int64_t(b) * width_ + out_.width() - 1) / out_.width()); }
    int StartY(int b) const { return static_cast<int>((int64_t(b) * height_ + out_.height() - 1) / out_.height()); }

    int width_, height_;
    bool bottomUp_;
    QImage out_;
    QRgb background_ = 0xFF000000u;
    int row_ = 0; // rows ended so far
    int filled_ = 0; // pixels of the current row given or filled
    std::vector<uint64_t> sums_; // four channels a result pixel, when reducing
};

} // namespace mirel
