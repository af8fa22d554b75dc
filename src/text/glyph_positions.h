#pragma once
// Where each character of a run stands as drawn. Drawing, the caret, hit
// testing and the selection all take their x positions from here, so a
// click on a character of a justified row lands on that character.
#include <string>
#include <vector>

class CSentence;

namespace mirel {

struct GlyphPositions {
    // x before each cell and after the last, in 0.01 mm from the run's
    // left edge: edges[k] for the k-th cell of the text (a leading paragraph
    // mark is cell 0 and stands at 0). Extra width that justification gave
    // the run is added after the character that opens each gap.
    std::vector<long long> edges;
    // The natural advance of each cell (what the glyph itself covers).
    std::vector<int> natural;
    // Cell index of the first character drawn (after a paragraph mark).
    int first = 0;
};

// The positions of a run laid out `width` (0.1 mm) wide. `hangs`: trailing
// spaces count 0 (the run ends a full row whose spaces hang).
void ComputeGlyphPositions(const CSentence& s, long long width, bool hangs, GlyphPositions& out);
// The same for a run in its row, with the row's hanging spaces.
void ComputeGlyphPositions(const CSentence& s, GlyphPositions& out);
// Whether the run ends a row whose trailing spaces hang.
bool HangsInRow(const CSentence& s);

} // namespace mirel
