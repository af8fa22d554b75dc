/*
 * Draws a metafile from a bitmap kept in ScaledPictures under its owner and size. Its records are
 * played into a fresh transparent image only when no bitmap of that size is kept.
 */
#include "model/drawn_metafiles.h"

#include "model/metafile_player.h"
#include "model/scaled_pictures.h"
#include "surface/draw_surface.h"

#include <QImage>

namespace mirel {

bool DrawKeptMetafile(Surface& dc, std::string_view bytes, const Box& box, const void* owner)
{
    const Box b = box.normalized();
    // At four bytes a pixel, a 4096 by 4096 box needs exactly 64 MiB and still passes; the 64-bit
    // products cannot overflow.
    if (b.isEmpty() || uint64_t(b.width()) * uint64_t(b.height()) * 4 > kMaxDrawnMetafileBytes)
        return false;
    const QSize size(b.width(), b.height());
    ScaledPictures& kept = ScaledPictures::Instance();
    QImage drawn = kept.Find(owner, size);
    if (drawn.isNull()) {
        drawn = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (drawn.isNull())
            return false;
        drawn.fill(Qt::transparent);
        {
            const DeviceInfo& device = dc.deviceInfo();
            DrawSurface onto(drawn, device.dpiX, device.dpiY, &dc.metricsProvider());
            // The drawing surface lives only in this scope, so playing has ended before the image
            // is stored and blitted.
            PlayMetafile(onto, bytes, Box { 0, 0, size.width(), size.height() });
        }
        kept.Store(owner, drawn);
    }
    dc.drawImage(b, drawn);
    return true;
}

} // namespace mirel
