// Text in PDF: the runs of a row are held until the row is complete (the
// next thing drawn is not a run on the same baseline) and written as one
// text object, left to right, whatever order they were drawn in. Each
// glyph's advance, with the character spacing, reaches exactly to where
// the next glyph stands, so a reader that extracts text sees the row as
// the document has it: a space only where the document has one.
#include "surface/glyph_fonts.h"
#include "surface/pdf_surface.h"
#include "surface/pdf_syntax.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mirel {

using namespace pdf;

namespace {

// Runs further apart than this many ems on one baseline are not one row:
// the gap between them is left for readers to see.
constexpr double kRowGapEms = 2.0;
// Readers take a gap of a tenth of the em between two glyphs for a word
// break. Gaps from this width (thousandths of the em) on are covered by a
// glyph drawn with a wider advance, in steps of kWidenStep up to
// kWidenMost; what is left is less than a step.
constexpr double kSeenGap = 90;
constexpr int kWidenStep = 50;
constexpr int kWidenMost = 2000;

} // namespace

void PdfSurface::Keep(HeldRun& h, const TextRun& run, GlyphFace& face, const QTransform& frame)
{
    h.face = &face;
    h.frame = frame;
    h.chars.assign(run.chars.begin(), run.chars.end());
    h.offsets.assign(run.offsets.begin(), run.offsets.end());
    h.baseline = run.baseline;
    h.pixelSize = run.pixelSize;
    h.scaleX = run.scaleX;
    h.color = run.color;
}

void PdfSurface::renderText(const TextRun& run)
{
    const bool holdable = !run.clipRect && !run.opaqueRect && !run.background && !run.underline && !run.strikeOut
        && run.angle == 0 && !run.chars.empty();
    const QTransform frame = run.frame();
    if (holdable) {
        const double baseline = frame.dy() + run.baseline;
        if (heldCount_ > 0 && std::abs(held_.front().baseline + held_.front().frame.dy() - baseline) > 1e-6)
            flushText();
        applyClip(); // writes what is held first when the clip changes
        if (held_.size() <= heldCount_)
            held_.emplace_back();
        Keep(held_[heldCount_++], run, currentGlyphFace(), frame);
        return;
    }

    flushText();
    applyClip();
    std::string& o = out();
    const bool clipped = run.clipRect.has_value();
    std::optional<ColorRef> savedFill = fill_, savedStroke = stroke_;
    const double savedWidth = lineWidth_;
    const std::string savedDash = dash_;
    const double savedSpacing = charSpacing_;
    if (clipped) {
        o += "q ";
        num(o, run.clipRect->x());
        num(o, run.clipRect->y());
        num(o, run.clipRect->width());
        num(o, run.clipRect->height());
        o += "re W n\n";
    }
    if (run.opaqueRect) {
        setFill(run.opaqueColor);
        num(o, run.opaqueRect->x());
        num(o, run.opaqueRect->y());
        num(o, run.opaqueRect->width());
        num(o, run.opaqueRect->height());
        o += "re f\n";
    }
    auto fillBox = [&](const QRectF& box, ColorRef color) {
        setFill(color);
        const QPolygonF corners = frame.map(QPolygonF(box));
        QPainterPath p;
        p.addPolygon(corners);
        writePath(p);
        o += "f\n";
    };
    if (run.background && run.width > 0)
        fillBox(QRectF(run.left, run.baseline - run.ascent, run.width, run.ascent + run.descent), *run.background);

    if (!run.chars.empty()) {
        HeldRun one;
        Keep(one, run, currentGlyphFace(), frame);
        o += "BT\n";
        writeRun(one, std::nullopt);
        o += "ET\n";
    }

    if ((run.underline || run.strikeOut) && run.width > 0) {
        const GlyphFace::LineMetrics& lines = currentGlyphFace().lineMetrics(run.pixelSize, false);
        if (run.underline)
            fillBox(QRectF(run.left, run.baseline + lines.underline, run.width, lines.thickness), run.color);
        if (run.strikeOut)
            fillBox(QRectF(run.left, run.baseline - lines.strikeOut, run.width, lines.thickness), run.color);
    }
    if (clipped) {
        o += "Q\n";
        fill_ = savedFill;
        stroke_ = savedStroke;
        lineWidth_ = savedWidth;
        dash_ = savedDash;
        charSpacing_ = savedSpacing;
    }
}

void PdfSurface::flushText()
{
    if (heldCount_ == 0)
        return;
    // Left to right by the first glyph; runs drawn at one place keep their
    // order.
    order_.resize(heldCount_);
    std::iota(order_.begin(), order_.end(), std::size_t(0));
    auto startOf = [&](std::size_t i) { return held_[i].frame.dx() + held_[i].offsets.front(); };
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return startOf(a) < startOf(b); });
    std::string& o = out();
    o += "BT\n";
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const HeldRun& run = held_[order_[k]];
        std::optional<double> next;
        if (k + 1 < order_.size()) {
            // In the run's own frame: the frames differ by a translation.
            const double at = startOf(order_[k + 1]) - run.frame.dx();
            if (at - run.offsets.back() <= kRowGapEms * run.pixelSize * run.scaleX)
                next = at;
        }
        writeRun(run, next);
    }
    o += "ET\n";
    heldCount_ = 0;
}

void PdfSurface::writeRun(const HeldRun& run, std::optional<double> next)
{
    std::string& o = out();
    GlyphFace& face = *run.face;
    const double size = run.pixelSize;
    const std::size_t n = run.chars.size();
    setFill(run.color);
    for (std::size_t begin = 0; begin < n;) {
        const GlyphFace::Choice first = face.glyphFor(run.chars[begin]);
        PdfDocument::Font& font = doc_.fontFor(face, first.font);
        // Glyph space (thousandths of the em, y up) to the page.
        const QTransform text(size * run.scaleX, 0, 0, -size, run.offsets[begin], run.baseline);
        const QTransform m = text * run.frame;
        if (font.emboldened) {
            setStroke(run.color);
            setLineWidth(size / 32.0);
            setDash("[]0");
        }
        o += "/" + font.name + " 1 Tf ";
        num(o, m.m11());
        num(o, m.m12());
        num(o, m.m21());
        num(o, m.m22());
        num(o, m.dx());
        num(o, m.dy());
        o += font.emboldened ? "Tm 2 Tr " : "Tm ";
        // Positions in thousandths of the em along the baseline. The pen
        // moves by each glyph's advance and the run's character spacing;
        // where layout put a glyph further than rounding to pixels moves it,
        // TJ moves it there.
        const double unit = size * run.scaleX;
        std::size_t end = begin + 1;
        while (end < n && face.glyphFor(run.chars[end]).font == first.font)
            ++end;
        // Where the glyph after this piece stands: the next piece of the run
        // (another font) or the next run of the row.
        std::optional<double> after;
        if (end < n)
            after = (run.offsets[end] - run.offsets[begin]) / unit * 1000.0;
        else if (next)
            after = (*next - run.offsets[begin]) / unit * 1000.0;
        auto targetOf = [&](std::size_t i) { return (run.offsets[i] - run.offsets[begin]) / unit * 1000.0; };
        codes_.clear();
        long natural = 0;
        for (std::size_t i = begin; i < end; ++i) {
            quint16 code = font.codeFor(run.chars[i], i == begin ? first.glyph : face.glyphFor(run.chars[i]).glyph);
            const std::optional<double> following = i + 1 < end ? std::optional<double>(targetOf(i + 1)) : after;
            if (following) {
                const double gap = *following - targetOf(i) - font.advances[code];
                if (gap >= kSeenGap)
                    code = font.widened(code, std::min(kWidenMost, static_cast<int>(gap) / kWidenStep * kWidenStep));
            }
            codes_.push_back(code);
            if (i + 1 < end)
                natural += font.advances[code];
        }
        // Justified rows spread their free width evenly: character spacing.
        double spacing = 0;
        if (end - begin > 1) {
            const double span = (run.offsets[end - 1] - run.offsets[begin]) / unit * 1000.0;
            spacing = std::round((span - static_cast<double>(natural)) / static_cast<double>(end - begin - 1) * 1000.0)
                / 1000.0;
        }
        if (spacing != charSpacing_) {
            num(o, spacing / 1000.0, 6);
            o += "Tc ";
            charSpacing_ = spacing;
        }
        o += "[(";
        // Three quarters of a device pixel (at 1200 dpi, 0.016 mm), in
        // thousandths of the em: below what rounding to pixels moves.
        const double tolerance = 750.0 / unit;
        double pen = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const quint16 code = codes_[i - begin];
            const double target = targetOf(i);
            if (i > begin && std::abs(pen - target) >= tolerance) {
                const long adjust = std::lround(pen - target);
                o += ")";
                num(o, static_cast<double>(adjust));
                o += '(';
                pen -= static_cast<double>(adjust);
            }
            if (i + 1 == end && after) {
                // The last glyph's spacing takes it to the next glyph.
                const double reach = std::round((*after - pen - font.advances[code]) * 1000.0) / 1000.0;
                if (std::abs(reach - charSpacing_) >= tolerance) {
                    o += ")] TJ ";
                    num(o, reach / 1000.0, 6);
                    o += "Tc [(";
                    charSpacing_ = reach;
                }
            }
            pen += font.advances[code] + charSpacing_;
            code2(o, code);
        }
        o += font.emboldened ? ")] TJ 0 Tr\n" : ")] TJ\n";
        begin = end;
    }
}

} // namespace mirel
