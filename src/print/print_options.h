#pragma once
// The print options of a view: kept between print runs of the same view
// (except the selected-only and large-page flags, cleared after every run),
// reset by closing a preview, never stored in the document.
#include "print/print_layout.h"

namespace mirel::print {

struct PrintOptions {
    bool selectedOnly = false; // only the selected floating objects (text still printed)
    bool monochrome = false; // text and lines in black
    int scale = 100; // percent
    bool background = false; // page colour, background picture and watermark
    bool mirror = false; // every page as a left-right mirrored picture
    bool largePage = false; // this run spreads the current page over sheets
    LargePageRequest large;
    bool tiled = false; // one page repeated over a sheet
    int tileGapX = 0, tileGapY = 0; // mm
    bool tileMarks = true; // cut marks at every copy's corners

    // What lasts after a run: everything but the per-run flags.
    void EndRun()
    {
        selectedOnly = false;
        largePage = false;
    }
};

} // namespace mirel::print
