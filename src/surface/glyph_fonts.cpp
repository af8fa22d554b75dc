/*
 * Maps a FontSpec to a per-thread GlyphFace and answers glyph questions from lazily filled tables.
 * glyphFaceFor looks a spec up by face name, char set, normalized weight and italic; on a miss it
 * asks FontMapper::resolve for the family list and shares one GlyphFace among every name that
 * resolves to the same families, weight and italic. A GlyphFace finds each character's glyph once
 * by probing its families' design fonts in order, and caches sized raw fonts and line metrics per
 * pixel size and hinting. Each path that builds a font of a family calls FontMapper::prepareFamily
 * first.
 */
#include "surface/glyph_fonts.h"

#include "surface/font_description.h"
#include "surface/font_mapper.h"
#include "surface/qt_font_metrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace mirel {

namespace {

// One page per 256 code points across all of Unicode: 0x110000 / 256 = 4352 page slots, each empty
// until used.
constexpr std::size_t kPages = 0x110000 / 256;

struct FaceKey {
    QString name;
    int charSet;
    int weight;
    bool italic;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

struct FaceKeyHash {
    std::size_t operator()(const FaceKey& k) const
    {
        return qHash(k.name) ^ (static_cast<std::size_t>(k.charSet) << 1) ^ (static_cast<std::size_t>(k.weight) << 12)
            ^ std::size_t(k.italic);
    }
};

struct FamilyKey {
    QStringList families;
    int weight;
    bool italic;
    friend bool operator==(const FamilyKey&, const FamilyKey&) = default;
};

struct FamilyKeyHash {
    std::size_t operator()(const FamilyKey& k) const
    {
        std::size_t h = static_cast<std::size_t>(k.weight) * 2 + std::size_t(k.italic);
        for (const QString& f : k.families)
            h = h * 31 ^ qHash(f);
        return h;
    }
};

// Faces by document name, and by what they resolve to, so that 宋体 and
// SimSun share one set of tables.
struct FaceTables {
    // Points into the faces byFamilies owns; rehashing moves the unique_ptrs, not the faces, so
    // these stay valid.
    std::unordered_map<FaceKey, GlyphFace*, FaceKeyHash> byName;
    std::unordered_map<FamilyKey, std::unique_ptr<GlyphFace>, FamilyKeyHash> byFamilies;
};

FaceTables& tables()
{
    // Never destroyed: raw fonts must not outlive the application's font
    // database, which goes away before thread and static objects do.
    thread_local FaceTables* t = new FaceTables;
    return *t;
}

} // namespace

GlyphFace::GlyphFace(const QStringList& families, int weight, bool italic)
    : weight_(weight)
    , italic_(italic)
    , pages_(kPages)
{
    for (const QString& name : families) {
        Family f;
        f.name = name;
        families_.push_back(std::move(f));
    }
}

const QRawFont& GlyphFace::designFont(int font)
{
    Family& f = families_[static_cast<std::size_t>(font)];
    if (!f.loaded) {
        FontMapper::prepareFamily(f.name);
        // Made once even if loading fails; glyphFor then skips the invalid font.
        f.design = QRawFont::fromFont(makeFont(f.name, QtFontMetrics::kMeasureEm, false));
        f.loaded = true;
    }
    return f.design;
}

QFont GlyphFace::makeFont(const QString& family, int pixelSize, bool hinted) const
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight_));
    font.setItalic(italic_);
    font.setKerning(false);
    // No merging, so a raw font holds only this family's glyphs; falling back across families is
    // glyphFor's job.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(hinted ? QFont::PreferVerticalHinting : QFont::PreferNoHinting);
    return font;
}

QFont GlyphFace::qtFont(int pixelSize, bool hinted) const
{
    if (!families_.empty())
        FontMapper::prepareFamily(families_.front().name);
    QFont font = makeFont(families_.empty() ? QString() : families_.front().name, pixelSize, hinted);
    // The Qt font may merge fonts, unlike the raw fonts.
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

const GlyphFace::LineMetrics& GlyphFace::lineMetrics(int pixelSize, bool hinted)
{
    // Packs size and hinting: 12 pixels hinted is 25, unhinted 24.
    const int key = pixelSize * 2 + (hinted ? 1 : 0);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        const QFontMetricsF fm(qtFont(pixelSize, hinted));
        LineMetrics m;
        // Whole pixels; thickness and underline offset are at least 1.
        m.thickness = std::max(1.0, std::round(fm.lineWidth()));
        m.underline = std::max(1.0, std::round(fm.underlinePos()));
        m.strikeOut = std::round(fm.strikeOutPos());
        it = lines_.emplace(key, m).first;
    }
    return it->second;
}

GlyphFace::Choice GlyphFace::glyphFor(char32_t c)
{
    // Out of range or no families: glyph 0 of font 0.
    if (c >= 0x110000 || families_.empty())
        return {};
    // U+5B8B lands in page 0x5B, slot 0x8B.
    auto& page = pages_[c >> 8];
    if (!page)
        page = std::make_unique<std::array<std::uint32_t, 256>>();
    std::uint32_t& slot = (*page)[c & 0xFF];
    if (slot == 0) {
        // The same choice measuring makes: the first family that has it.
        Choice choice;
        const QChar units[2] = { QChar::highSurrogate(c), QChar::lowSurrogate(c) };
        const QChar single(static_cast<char16_t>(c));
        // Code points above U+FFFF are looked up as their surrogate pair.
        const bool pair = QChar::requiresSurrogates(c);
        for (int i = 0; i < fontCount(); ++i) {
            const QRawFont& raw = designFont(i);
            if (!raw.isValid())
                continue;
            quint32 glyphs[2] = { 0, 0 };
            int n = 2;
            if (!raw.glyphIndexesForChars(pair ? units : &single, pair ? 2 : 1, glyphs, &n) || n < 1)
                continue;
            // Glyph 0 is the missing glyph, so the next family is tried.
            if (glyphs[0] != 0) {
                choice = { glyphs[0], i };
                break;
            }
        }
        // Font index plus one in the top byte keeps every stored slot non-zero: glyph 0x1234 in
        // font 1 stores 0x02001234, and a character no family has stores 1 << 24, decoding to font
        // 0's missing glyph without being probed again.
        slot = (static_cast<std::uint32_t>(choice.font + 1) << 24) | (choice.glyph & 0xFFFFFF);
    }
    return { slot & 0xFFFFFF, static_cast<int>(slot >> 24) - 1 };
}

const QRawFont& GlyphFace::fontAt(int font, int pixelSize, bool hinted)
{
    Family& f = families_[static_cast<std::size_t>(font)];
    // Same size and hinting key as lineMetrics.
    const int key = pixelSize * 2 + (hinted ? 1 : 0);
    auto it = f.sized.find(key);
    if (it == f.sized.end()) {
        FontMapper::prepareFamily(f.name);
        it = f.sized.emplace(key, QRawFont::fromFont(makeFont(f.name, pixelSize, hinted))).first;
    }
    return it->second;
}

GlyphFace& glyphFaceFor(const FontSpec& fontSpec)
{
    FaceTables& t = tables();
    // Weights that normalize alike share one face.
    const int weight = normalizedWeight(fontSpec.weight);
    FaceKey key { fontSpec.faceName, fontSpec.charSet, weight, fontSpec.italic };
    auto it = t.byName.find(key);
    if (it != t.byName.end())
        return *it->second;
    const ResolvedFace resolved = FontMapper::instance().resolve(fontSpec.faceName, fontSpec.charSet);
    FamilyKey families { resolved.families, weight, fontSpec.italic };
    auto face = t.byFamilies.find(families);
    // Names resolving to the same families, such as 宋体 and SimSun, reuse one face and its tables.
    if (face == t.byFamilies.end())
        face = t.byFamilies.emplace(families, std::make_unique<GlyphFace>(resolved.families, weight, fontSpec.italic))
                   .first;
    // Later lookups of this name skip resolve and its mutex.
    t.byName.emplace(std::move(key), face->second.get());
    return *face->second;
}

} // namespace mirel
