// Text: placed by the alignment flags and the escapement and drawn as runs
// of glyphs at the given advances (measured with the surface's metrics
// provider only where the caller gives none), so that what is drawn matches
// what layout measured.

#include "surface/font_mapper.h"
#include "surface/glyph_fonts.h"
#include "surface/qt_font_metrics.h"
#include "surface/surface.h"

#include <algorithm>
#include <cmath>

namespace mirel {

QTransform Surface::TextRun::frame() const
{
    QTransform t = QTransform::fromTranslate(origin.x(), origin.y());
    if (angle != 0)
        t.rotate(-angle);
    return t;
}

QFont Surface::qtFont(const FontSpec& fontSpec) const
{
    const ResolvedFace face = FontMapper::instance().resolve(fontSpec.faceName, fontSpec.charSet);
    for (const QString& family : face.families)
        FontMapper::prepareFamily(family);
    QFont f;
    f.setFamilies(face.families);
    // Absurd sizes from damaged documents are held to what a glyph cache
    // can take.
    const double em = std::clamp(metrics_->emSize(fontSpec), 1.0, 32767.0);
    f.setPixelSize(static_cast<int>(std::lround(em)));
    f.setWeight(static_cast<QFont::Weight>(normalizedWeight(fontSpec.weight)));
    f.setItalic(fontSpec.italic);
    f.setKerning(false);
    // Positions come from the metrics; hinting may only touch glyph shapes,
    // and printers get none at all.
    f.setHintingPreference(device_.isPrinter ? QFont::PreferNoHinting : QFont::PreferVerticalHinting);
    return f;
}

FontMetricsValues Surface::textMetrics() const
{
    return fontCache().metrics;
}

QSize Surface::textExtent(QStringView text) const
{
    return QSize(metrics_->textWidth(state_.font, text), fontCache().metrics.height);
}

std::vector<int> Surface::charWidths(QStringView text) const
{
    return metrics_->charWidths(state_.font, text);
}

const Surface::FontCache& Surface::fontCache() const
{
    if (!fontCache_.valid) {
        const FontSpec& fontSpec = state_.font;
        // Text that alternates fonts (Chinese and Latin runs) finds them
        // among the recent ones, without asking the metrics again.
        for (const auto& [key, cached] : recentFonts_) {
            if (key == fontSpec) {
                fontCache_ = cached;
                return fontCache_;
            }
        }
        fontCache_.metrics = metrics_->metrics(fontSpec);
        fontCache_.scaleX = metrics_->horizontalScale(fontSpec);
        // Absurd sizes from damaged documents are held to what a glyph
        // cache can take.
        fontCache_.pixelSize = static_cast<int>(std::lround(std::clamp(metrics_->emSize(fontSpec), 1.0, 32767.0)));
        fontCache_.face = nullptr; // looked up when glyphs are first needed
        fontCache_.valid = true;
        if (recentFonts_.size() >= 16)
            recentFonts_.erase(recentFonts_.begin());
        recentFonts_.emplace_back(fontSpec, fontCache_);
    }
    return fontCache_;
}

GlyphFace& Surface::currentGlyphFace() const
{
    const FontCache& font = fontCache();
    if (!font.face) {
        fontCache_.face = &glyphFaceFor(state_.font);
        for (auto& [key, cached] : recentFonts_)
            if (key == state_.font)
                cached.face = fontCache_.face;
    }
    return *fontCache_.face;
}

Surface::TextRun Surface::layoutText(QPoint p, QStringView text, std::span<const int> advances)
{
    const FontSpec& fontSpec = state_.font;
    const FontCache& font = fontCache();
    runChars_.clear();
    runOffsets_.clear();
    // The natural widths are measured only for characters the caller gave
    // no advance for.
    std::vector<int> natural;
    double x = 0;
    std::size_t i = 0;
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        char32_t c = text[k].unicode();
        if (QChar::isHighSurrogate(c) && k + 1 < n && QChar::isLowSurrogate(text[k + 1].unicode()))
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[++k].unicode());
        runChars_.push_back(c);
        runOffsets_.push_back(x);
        if (i < advances.size()) {
            x += advances[i];
        } else {
            if (natural.empty())
                natural = metrics_->charWidths(fontSpec, text);
            x += i < natural.size() ? natural[i] : 0;
        }
        ++i;
    }
    TextRun run;
    run.width = x;
    run.ascent = font.metrics.ascent;
    run.descent = font.metrics.descent;

    switch (state_.textAlign & TextAlign::HorizontalMask) {
    case TextAlign::Center:
        run.left = -std::floor(run.width / 2);
        break;
    case TextAlign::Right:
        run.left = -run.width;
        break;
    default:
        run.left = 0;
        break;
    }
    if (run.left != 0)
        for (double& o : runOffsets_)
            o += run.left;
    switch (state_.textAlign & TextAlign::VerticalMask) {
    case TextAlign::Baseline:
        run.baseline = 0;
        break;
    case TextAlign::Bottom:
        run.baseline = -run.descent;
        break;
    default:
        run.baseline = run.ascent;
        break;
    }

    run.origin = toDevice(p);
    run.angle = fontSpec.escapement / 10.0;
    run.fontSpec = &fontSpec;
    run.pixelSize = font.pixelSize;
    run.scaleX = font.scaleX;
    run.chars = runChars_;
    run.offsets = runOffsets_;
    run.underline = fontSpec.underline;
    run.strikeOut = fontSpec.strikeOut;
    run.color = state_.textColor;
    if (state_.bkMode == BkMode::Opaque)
        run.background = state_.bkColor;
    return run;
}

void Surface::emitText(const TextRun& run)
{
    if (pathOpen()) {
        // Glyph outlines become part of the path.
        const QTransform frame = run.frame();
        GlyphFace& face = currentGlyphFace();
        for (std::size_t i = 0; i < run.chars.size(); ++i) {
            const GlyphFace::Choice g = face.glyphFor(run.chars[i]);
            const QRawFont& raw = face.fontAt(g.font, run.pixelSize, false);
            QTransform t = QTransform::fromTranslate(run.offsets[i], run.baseline);
            t.scale(run.scaleX, 1);
            path_.addPath((t * frame).map(raw.pathForGlyph(g.glyph)));
        }
        return;
    }
    if (run.chars.empty() && !run.opaqueRect)
        return;
    renderText(run);
}

void Surface::textOut(QPoint p, QStringView text, std::span<const int> advances)
{
    emitText(layoutText(p, text, advances));
}

void Surface::extTextOut(QPoint p, unsigned options, const Box& rect, QStringView text, std::span<const int> advances)
{
    TextRun run = layoutText(p, text, advances);
    const QRect dev = rect.normalized().toQRect().translated(state_.origin);
    if (options & TextOutOption::Opaque) {
        run.opaqueRect = dev;
        run.opaqueColor = state_.bkColor;
    }
    if (options & TextOutOption::Clipped)
        run.clipRect = dev;
    emitText(run);
}

} // namespace mirel
