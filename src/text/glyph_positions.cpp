/*
 * Computes where each cell of a run stands: natural advances come from a TextMeasure built from
 * the run's attributes. Trailing spaces are zeroed when the row's spaces hang, and any width left
 * over in a justified row is shared among the gaps. Edges accumulate each advance plus its extra.
 * The two-argument form takes the width from the run's rectangle and the hanging flag from its
 * parent row.
 */
#include "text/glyph_positions.h"

#include "model/basic_obj.h"
#include "text/sentence.h"
#include "text/text_measure.h"
#include "text/text_row.h"

namespace mirel {

bool HangsInRow(const CSentence& s)
{
    // True only when the parent is a CTextRow flagged kHangingSpaces and this sentence is its last
    // one.
    const CTextRow* row = DynamicCast<CTextRow>(s.GetParent());
    return row && (row->flag & CTextRow::kHangingSpaces) && row->SentenceCount() > 0
        && row->GetSentence(row->SentenceCount() - 1) == &s;
}

void ComputeGlyphPositions(const CSentence& s, GlyphPositions& out)
{
    ComputeGlyphPositions(s, s.GetRect().Width(), HangsInRow(s), out);
}

void ComputeGlyphPositions(const CSentence& s, long long width, bool hangs, GlyphPositions& out)
{
    const std::string_view text = s.GetText();
    // Two bytes per cell; SetText pads text to an even length, so the division loses nothing.
    const int cells = static_cast<int>(text.size() / 2);
    out.edges.assign(static_cast<size_t>(cells) + 1, 0);
    out.natural.assign(static_cast<size_t>(cells), 0);
    // A leading paragraph mark keeps advance 0 and edge 0, since the measuring and gap loops begin
    // at `first`.
    out.first = s.StartsParagraph() ? 1 : 0;
    if (cells == 0)
        return;
    const TextMeasure m(s.Attributes());
    if (const CBasicObj* follow = s.FollowObj()) {
        // The placeholder cell stands for the whole object.
        out.natural[0] = m.CellAdvance(0x16, 0, follow);
        // Every later edge equals the object's right edge, so any offset after the placeholder
        // puts the caret after the object.
        out.edges[1] = out.natural[0];
        for (int k = 2; k <= cells; ++k)
            out.edges[static_cast<size_t>(k)] = out.edges[1];
        return;
    }
    auto byte = [&](int k, int b) { return static_cast<unsigned char>(text[static_cast<size_t>(2 * k + b)]); };
    long long sum = 0;
    for (int k = out.first; k < cells; ++k) {
        out.natural[static_cast<size_t>(k)] = m.CellAdvance(byte(k, 0), byte(k, 1));
        sum += out.natural[static_cast<size_t>(k)];
    }
    if (hangs) {
        // Walks back from the last cell over single-byte spaces only, stopping at `first`. With
        // cells "ab␣␣", the two spaces lose their advances, so they add nothing to `sum` and get
        // no justification width.
        for (int k = cells - 1; k >= out.first && byte(k, 0) == 0x20 && byte(k, 1) == 0; --k) {
            sum -= out.natural[static_cast<size_t>(k)];
            out.natural[static_cast<size_t>(k)] = 0;
        }
    }
    // Extra width from justification goes into the gaps: after a
    // double-byte character, before one, and after a space. Less than
    // rounding (0.05 mm) is no extra at all.
    std::vector<long long> extra(static_cast<size_t>(cells), 0);
    // `width` is in 0.1 mm and advances in 0.01 mm, hence the factor 10.
    const long long free = width * 10 - sum;
    // A run with fewer than two drawn cells has no gap to widen.
    if (free > 5 && cells - out.first > 1) {
        long long gaps = 0;
        for (int k = out.first; k + 1 < cells; ++k)
            if (byte(k, 0) >= 0x80 || byte(k + 1, 0) >= 0x80 || byte(k, 0) == 0x20)
                ++gaps;
        if (gaps > 0) {
            // Each gap gets free / gaps and the last gets the remainder, so the extras add up
            // exactly to `free`. For example, 10 over 3 gaps gives 3, 3, 4.
            const long long each = free / gaps;
            long long given = 0;
            long long seen = 0;
            for (int k = out.first; k + 1 < cells; ++k) {
                if (!(byte(k, 0) >= 0x80 || byte(k + 1, 0) >= 0x80 || byte(k, 0) == 0x20))
                    continue;
                ++seen;
                extra[static_cast<size_t>(k)] = seen == gaps ? free - given : each;
                given += each;
            }
        }
    }
    long long x = 0;
    for (int k = 0; k < cells; ++k) {
        out.edges[static_cast<size_t>(k)] = x;
        // extra[k] is added after cell k, so a gap's width lies right of the glyph that opens it.
        x += out.natural[static_cast<size_t>(k)] + extra[static_cast<size_t>(k)];
    }
    out.edges[static_cast<size_t>(cells)] = x;
}

} // namespace mirel
