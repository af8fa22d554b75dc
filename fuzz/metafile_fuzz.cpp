// Metafiles from documents and inserted files: the player takes any bytes
// (enhanced or Windows metafiles, stored or raw) without reading outside
// them, within its record, object and nesting bounds, and the loader either
// refuses the bytes or stores a metafile the player recognises.
#include "gui_application.h"
#include "model/metafile_player.h"
#include "model/picture.h"
#include "surface/fixed_font_metrics.h"
#include "surface/recording_surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const mirel::FixedFontMetrics metrics;
    mirel::RecordingSurface dc(mirel::RecordingSurface::defaultDevice(), &metrics);
    mirel::MetafilePlayStats stats;
    mirel::PlayMetafile(dc, bytes, mirel::Box { 0, 0, 64, 48 }, &stats);
    if (stats.records > mirel::kMaxMetafileRecords + 1)
        __builtin_trap();
    if (dc.hasPath())
        __builtin_trap(); // the player leaves no path behind
    CMetaFile mf;
    if (mf.LoadWmfBytes(bytes)) {
        if (mirel::DetectMetafile(mf.Data()) != mirel::MetafileKind::Enhanced)
            __builtin_trap();
        mirel::RecordingSurface again(mirel::RecordingSurface::defaultDevice(), &metrics);
        mf.Play(again, mirel::Box { 0, 0, 64, 48 });
    }
    return 0;
}
