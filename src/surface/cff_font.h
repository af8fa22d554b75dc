#pragma once
// A bare CFF font program (Compact Font Format, Type 2 charstrings) made
// from glyph outlines, for embedding the glyphs a PDF uses. Glyph outlines
// are in thousandths of the em, y up; glyph 0 is .notdef. The font is
// name-keyed, so a PDF CIDFontType0 selects its glyphs by CID = glyph index.

#include <QPainterPath>
#include <string>
#include <vector>

namespace mirel {

struct CffGlyph {
    QPainterPath outline; // thousandths of the em, y up
    int advance = 1000; // thousandths of the em
    int sameAs = -1; // an earlier glyph with this outline (then `outline` is unused)
};

// `name` is the PostScript name (ASCII, no spaces).
std::string BuildCffFont(const std::string& name, const std::vector<CffGlyph>& glyphs);

} // namespace mirel
