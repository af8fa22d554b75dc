/*
 * Measures ascent, descent, average and widest character width, and per-character advances, from
 * Qt raw fonts loaded at a fixed kMeasureEm pixel size, and returns them in ems. rawFont caches
 * one QRawFont per family, weight and italic flag. faceDesign and advanceInEm first resolve the
 * face through FontMapper, then take mutex_ and look in their own caches, so rawFont is only
 * reached while that lock is held. An invalid raw font leaves the default FaceDesign, or an
 * advance of 0, and that result is cached like any other.
 */
#include "surface/qt_font_metrics.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <algorithm>

namespace mirel {

int normalizedWeight(int weight)
{
    // Example: 0 gives 400, 1500 gives 1000 and -5 gives 1.
    return weight == 0 ? 400 : std::clamp(weight, 1, 1000);
}

const QtFontMetrics& QtFontMetrics::shared()
{
    // Never destroyed: its raw fonts must not outlive the application's
    // font database, which goes away before static objects do.
    static const QtFontMetrics* metrics = new QtFontMetrics;
    return *metrics;
}

std::size_t QtFontMetrics::StyleHash::operator()(const StyleKey& k) const
{
    return qHash(k.family) ^ (static_cast<std::size_t>(k.weight) << 1) ^ std::size_t(k.italic);
}

std::size_t QtFontMetrics::CharHash::operator()(const CharKey& k) const
{
    // The families are folded in list order, so the same families in another order hash
    // differently; the result is then mixed with the character, weight and italic flag.
    std::size_t h = 0;
    for (const QString& f : k.families)
        h = h * 31 ^ qHash(f);
    return h ^ (static_cast<std::size_t>(k.c) * 2654435761u) ^ (static_cast<std::size_t>(k.weight) << 20)
        ^ std::size_t(k.italic);
}

const QRawFont& QtFontMetrics::rawFont(const QString& family, int weight, bool italic) const
{
    // Callers must already hold mutex_, because fonts_ is read and changed here with no lock of
    // its own.
    StyleKey key { family, weight, italic };
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    FontMapper::prepareFamily(family);
    QFont font(family);
    font.setPixelSize(kMeasureEm);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    // With no hinting and no font merging, the raw font carries only this family's own design
    // metrics; fallback across families is done by advanceInEm itself.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    QRawFont raw = QRawFont::fromFont(font);
    // The returned reference stays valid because unordered_map never moves its nodes on rehash and
    // this code never erases entries.
    return fonts_.emplace(key, raw).first->second;
}

FontMetricsProvider::FaceDesign QtFontMetrics::faceDesign(const FontSpec& fontSpec) const
{
    const ResolvedFace face = FontMapper::instance().resolve(fontSpec.faceName, fontSpec.charSet);
    const int weight = normalizedWeight(fontSpec.weight);
    std::lock_guard lock(mutex_);
    // The key is tagged with the CJK flag, so a family resolved as CJK does not share a cached
    // design with the same family resolved otherwise.
    StyleKey key { face.families.front() + QLatin1String(face.cjk ? "|cjk" : "|"), weight, fontSpec.italic };
    auto it = designs_.find(key);
    if (it != designs_.end())
        return it->second;
    FaceDesign d;
    if (face.cjk) {
        // The ideographic em box of Chinese fonts: baseline 0.12 em above
        // the bottom, characters one em tall, Latin cells half an em.
        d = FaceDesign { 0.88, 0.12, 0.5, 1.0 };
    } else {
        const QRawFont& raw = rawFont(face.families.front(), weight, fontSpec.italic);
        if (raw.isValid()) {
            const double em = kMeasureEm;
            // Each value is divided by the measuring em, so an ascent of 880 pixels becomes 0.88.
            d = FaceDesign { raw.ascent() / em, raw.descent() / em, raw.averageCharWidth() / em,
                raw.maxCharWidth() / em };
        }
    }
    designs_.emplace(key, d);
    return d;
}

double QtFontMetrics::advanceInEm(const FontSpec& fontSpec, char32_t c) const
{
    const ResolvedFace face = FontMapper::instance().resolve(fontSpec.faceName, fontSpec.charSet);
    const int weight = normalizedWeight(fontSpec.weight);
    std::lock_guard lock(mutex_);
    CharKey key { face.families, weight, fontSpec.italic, c };
    auto it = advances_.find(key);
    if (it != advances_.end())
        return it->second;

    const QString text = QString::fromUcs4(&c, 1);
    const QRawFont* chosen = nullptr;
    // Takes the first family in the resolved order that is valid and supports the character.
    for (const QString& family : face.families) {
        const QRawFont& raw = rawFont(family, weight, fontSpec.italic);
        if (raw.isValid() && raw.supportsCharacter(static_cast<uint>(c))) {
            chosen = &raw;
            break;
        }
    }
    if (!chosen) // nobody has it: the primary font's missing-glyph box
        chosen = &rawFont(face.families.front(), weight, fontSpec.italic);
    double advance = 0;
    if (chosen->isValid()) {
        const QList<quint32> glyphs = chosen->glyphIndexesForString(text);
        const QList<QPointF> adv
            = chosen->advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        // Sums every advance returned for the string's glyphs.
        for (const QPointF& a : adv)
            advance += a.x();
    }
    // Example: an advance of 556 pixels at the 1000-pixel em is cached as 0.556.
    advance /= kMeasureEm;
    advances_.emplace(key, advance);
    return advance;
}

} // namespace mirel
