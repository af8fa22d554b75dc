// Bitmap records of a metafile playing: decoding the device-independent
// bitmaps they carry, masks, alpha and turned transfers.
#include "model/metafile_play_state.h"

#include "model/bmp_image.h"

#include <algorithm>
#include <cmath>

namespace mirel::metafile_play {

// The pixel size an information header claims (empty when it is too short).
QSize ClaimedSize(std::string_view bmi)
{
    const Bytes h { bmi };
    if (!h.has(0, 12))
        return {};
    if (h.u32(0) == 12)
        return QSize(h.u16(4), h.u16(6));
    const int64_t w = std::abs(int64_t(h.i32(4))), rows = std::abs(int64_t(h.i32(8)));
    if (w > kMaxPicturePixels || rows > kMaxPicturePixels)
        return {};
    return QSize(static_cast<int>(w), static_cast<int>(rows));
}

QImage DecodeDib(std::string_view bmi, std::string_view bits, MetafilePlayStats& stats, QSize wanted)
{
    const QSize claimed = ClaimedSize(bmi);
    if (claimed.isEmpty() || bmi.size() + bits.size() > (size_t(1) << 30))
        return {};
    const QSize size = DecodedSize(claimed, wanted);
    const uint64_t pixels = uint64_t(size.width()) * uint64_t(size.height());
    if (stats.decodedPixels + pixels > kMetafileDecodeBudget) {
        stats.overBudget = true;
        return {};
    }
    QImage img = DecodeDibScaled(bmi, bits, wanted);
    if (img.isNull()) {
        // A header the reader refuses, or a picture claiming more pixels
        // than its bytes can hold.
        ++stats.skipped;
        return {};
    }
    stats.decodedPixels += pixels;
    return img;
}

// A source rectangle of bitmap pixels from record fields: each value held
// within what any bitmap can reach, so that no corner overflows.
QRect SourceRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto held = [](int32_t v) { return std::clamp<int32_t>(v, -(1 << 24), 1 << 24); };
    return QRect(held(x), held(y), held(w), held(h));
}

// The part of a decoded bitmap a source rectangle names; a bitmap decoded
// smaller than it claims takes the rectangle scaled with it.
QImage SourceOf(QImage img, std::string_view bmi, QRect src)
{
    if (img.isNull() || bmi.size() < 12)
        return {};
    // Source rectangles count their rows from the bottom of bottom-up images.
    const int32_t h = Bytes { bmi }.i32(8);
    QRect s = src.normalized();
    const QSize claimed = ClaimedSize(bmi);
    if (!claimed.isEmpty() && claimed != img.size() && !s.isEmpty()) {
        const auto lo = [](int v, int from, int to) { return static_cast<int>(std::floor(double(v) * to / from)); };
        const auto hi = [](int v, int from, int to) { return static_cast<int>(std::ceil(double(v) * to / from)); };
        const int w = claimed.width(), rows = claimed.height(), iw = img.width(), ih = img.height();
        s = QRect(QPoint(lo(s.left(), w, iw), lo(s.top(), rows, ih)),
            QPoint(hi(s.left() + s.width(), w, iw) - 1, hi(s.top() + s.height(), rows, ih) - 1));
    }
    if (h > 0 && !s.isEmpty())
        s.moveTop(img.height() - s.top() - s.height());
    if (s.isEmpty())
        s = img.rect();
    s = s.intersected(img.rect());
    if (s.isEmpty())
        return {};
    return s != img.rect() ? img.copy(s) : img;
}

QImage SourcePart(std::string_view bmi, std::string_view bits, QRect src, MetafilePlayStats& stats, QSize shown = {})
{
    if (bmi.size() < 12)
        return {};
    // Decoded at the scale it is shown at: the source rectangle's pixels
    // become `shown` pixels, so the whole bitmap needs that many times its
    // size, never more than it has.
    QSize wanted;
    const QSize claimed = ClaimedSize(bmi);
    const QRect s = src.normalized();
    if (!shown.isEmpty() && !claimed.isEmpty()) {
        const double fx = s.isEmpty() ? double(shown.width()) / claimed.width() : double(shown.width()) / s.width();
        const double fy
            = s.isEmpty() ? double(shown.height()) / claimed.height() : double(shown.height()) / s.height();
        wanted = QSize(static_cast<int>(std::ceil(std::min(1.0, fx) * claimed.width())),
            static_cast<int>(std::ceil(std::min(1.0, fy) * claimed.height())));
    }
    return SourceOf(DecodeDib(bmi, bits, stats, wanted), bmi, src);
}

// A 32-bit bitmap whose fourth bytes are alpha, premultiplied (what alpha
// blending reads): the decoded colours with that alpha. Other bitmaps come
// back as they decode, opaque.
QImage WithAlpha(std::string_view bmi, std::string_view bits, MetafilePlayStats& stats)
{
    QImage img = DecodeDib(bmi, bits, stats);
    const Bytes h { bmi };
    if (img.isNull() || !h.has(0, 40) || h.u16(14) != 32 || (h.u32(16) != 0 && h.u32(16) != 3)
        || img.size() != ClaimedSize(bmi))
        return img;
    const int w = img.width(), rows = img.height();
    const size_t stride = size_t(w) * 4;
    if (bits.size() / stride < size_t(rows))
        return img;
    const bool bottomUp = h.i32(8) > 0;
    QImage out(w, rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows; ++y) {
        const auto* src
            = reinterpret_cast<const unsigned char*>(bits.data()) + stride * size_t(bottomUp ? rows - 1 - y : y);
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = src[4 * x + 3];
            const QRgb c = in[x];
            row[x] = qRgba(std::min(qRed(c), a), std::min(qGreen(c), a), std::min(qBlue(c), a), a);
        }
    }
    return out;
}

// Every pixel's alpha scaled by `alpha` of 255.
QImage Faded(const QImage& img, int alpha)
{
    if (alpha >= 255)
        return img;
    QImage out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x];
            row[x] = qRgba(
                qRed(c) * alpha / 255, qGreen(c) * alpha / 255, qBlue(c) * alpha / 255, qAlpha(c) * alpha / 255);
        }
    }
    return out;
}

// The raster operations a masked transfer applies per pixel.
enum class MaskOp { Source, Keep, Black, White };
MaskOp MaskOpOf(uint32_t rop3Index, MaskOp otherwise)
{
    switch (rop3Index) {
    case 0xCC:
        return MaskOp::Source;
    case 0xAA:
        return MaskOp::Keep;
    case 0x00:
        return MaskOp::Black;
    case 0xFF:
        return MaskOp::White;
    default:
        return otherwise;
    }
}

// The source with the mask applied: where the mask bit is 1 the foreground
// operation, elsewhere the background one; kept pixels are transparent.
QImage Masked(const QImage& source, const QImage& mask, MaskOp fore, MaskOp back)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    const bool indexed = mask.colorCount() > 0;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            bool on = false;
            if (x < mask.width() && y < mask.height())
                on = indexed ? mask.pixelIndex(x, y) != 0 : qGray(mask.pixel(x, y)) > 127;
            switch (on ? fore : back) {
            case MaskOp::Source:
                row[x] |= 0xFF000000u;
                break;
            case MaskOp::Keep:
                row[x] = 0;
                break;
            case MaskOp::Black:
                row[x] = 0xFF000000u;
                break;
            case MaskOp::White:
                row[x] = 0xFFFFFFFFu;
                break;
            }
        }
    }
    return out;
}

void Player::maskBlt(Bytes r)
{
    if (r.d.size() < 128) {
        ++stats_.skipped;
        return;
    }
    const QRectF d(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const uint32_t rop = r.u32(40);
    const MaskOp fore = MaskOpOf((rop >> 16) & 0xFF, MaskOp::Source);
    const MaskOp back = MaskOpOf((rop >> 24) & 0xFF, MaskOp::Keep);
    std::string converted;
    const std::string_view bmi = dibColours(r.sub(r.u32(84), r.u32(88)), r.u32(80), converted);
    const QRect src = SourceRect(r.i32(44), r.i32(48), r.i32(32), r.i32(36));
    QImage img = SourcePart(bmi, r.sub(r.u32(92), r.u32(96)), src, stats_);
    if (img.isNull())
        return;
    // The mask is a one-bit picture of the same size at (xMask, yMask).
    const std::string_view maskBmi = r.sub(r.u32(112), r.u32(116));
    const QImage mask = maskBmi.empty() ? QImage()
                                        : SourcePart(maskBmi, r.sub(r.u32(120), r.u32(124)),
                                            SourceRect(r.i32(100), r.i32(104), img.width(), img.height()), stats_);
    if (mask.isNull() && fore != MaskOp::Source)
        return; // no mask: the foreground operation everywhere, drawn only for a copy
    drawPicture(mask.isNull() ? img : Masked(img, mask, fore, back), d);
}

void Player::alphaBlend(Bytes r)
{
    if (r.d.size() < 108) {
        ++stats_.skipped;
        return;
    }
    const QRectF d(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    // Blend function: operation, flags, constant alpha, alpha format.
    const uint32_t blend = r.u32(40);
    const int constant = static_cast<int>((blend >> 16) & 0xFF);
    const bool perPixel = (blend >> 24) & 1;
    std::string converted;
    const std::string_view bmi = dibColours(r.sub(r.u32(84), r.u32(88)), r.u32(80), converted);
    const std::string_view bits = r.sub(r.u32(92), r.u32(96));
    if (bmi.size() < 12 || constant == 0)
        return;
    const QRect src = SourceRect(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
    const QImage img = SourceOf(perPixel ? WithAlpha(bmi, bits, stats_) : DecodeDib(bmi, bits, stats_), bmi, src);
    if (!img.isNull())
        drawPicture(Faded(img, constant), d);
}

void Player::plgBlt(Bytes r)
{
    if (r.d.size() < 140) {
        ++stats_.skipped;
        return;
    }
    // Where the source's top left, top right and bottom left corners go.
    const QPointF a = xf_.map(QPointF(r.i32(24), r.i32(28)));
    const QPointF b = xf_.map(QPointF(r.i32(32), r.i32(36)));
    const QPointF c = xf_.map(QPointF(r.i32(40), r.i32(44)));
    std::string converted;
    const std::string_view bmi = dibColours(r.sub(r.u32(96), r.u32(100)), r.u32(92), converted);
    QImage img = SourcePart(bmi, r.sub(r.u32(104), r.u32(108)), SourceRect(r.i32(48), r.i32(52), r.i32(56), r.i32(60)), stats_);
    if (img.isNull())
        return;
    const std::string_view maskBmi = r.sub(r.u32(124), r.u32(128));
    if (!maskBmi.empty()) {
        const QImage mask = SourcePart(
            maskBmi, r.sub(r.u32(132), r.u32(136)), SourceRect(r.i32(112), r.i32(116), img.width(), img.height()), stats_);
        if (!mask.isNull())
            img = Masked(img, mask, MaskOp::Source, MaskOp::Keep);
    }
    const QTransform onto((b.x() - a.x()) / img.width(), (b.y() - a.y()) / img.width(), (c.x() - a.x()) / img.height(),
        (c.y() - a.y()) / img.height(), a.x(), a.y());
    const QPolygonF corners = onto.map(QPolygonF(QRectF(img.rect())));
    drawLayer(corners.boundingRect(), [&](QPainter& p) {
        p.setTransform(onto, true);
        p.drawImage(QPointF(0, 0), img);
    });
}

void Player::drawLayer(QRectF area, const std::function<void(QPainter&)>& paint)
{
    DrawThroughLayer(dc_, dest_, area, layerBudget_, paint);
}

void Player::image(std::string_view bmi, std::string_view bits, QRectF dest, QRect src)
{
    const Box shown = mapBox(dest.left(), dest.top(), dest.right(), dest.bottom());
    QImage img = SourcePart(bmi, bits, src, stats_, QSize(shown.width(), shown.height()));
    if (!img.isNull())
        drawPicture(std::move(img), dest);
}

void Player::drawPicture(QImage img, QRectF dest)
{
    QPointF a = xf_.map(dest.topLeft()), c = xf_.map(dest.bottomRight());
    if (a.x() > c.x())
        img = img.mirrored(true, false);
    if (a.y() > c.y())
        img = img.mirrored(false, true);
    const Box box = mapBox(dest.left(), dest.top(), dest.right(), dest.bottom());
    if (box.isEmpty())
        return;
    charge(QRect(box.left, box.top, box.width(), box.height()), true);
    dc_.drawImage(box, img);
}

} // namespace mirel::metafile_play
