#pragma once
// Glyphs for drawing text: which installed font draws a character, with
// which glyph, and that font at the size a run is drawn at. Each answer is
// looked up once per face and character (or size) and then read from
// tables, so drawing a run does no font matching, measuring, string
// building or locking.
//
// The tables belong to the thread that draws (the GUI thread, or the one
// converting headless); each thread has its own.

#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace mirel {

struct FontSpec;

// One face of a document (name, weight, italic) as the list of installed
// families that draw it, best first.
class GlyphFace {
public:
    GlyphFace(const QStringList& families, int weight, bool italic);
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;

    struct Choice {
        quint32 glyph = 0;
        int font = 0; // index into the families
    };
    // The first family that has the character, and its glyph; the first
    // family's missing-glyph box when none has it.
    Choice glyphFor(char32_t c);

    // Family `font` with an em of `pixelSize` pixels; `hinted` selects the
    // vertical hinting screens and bitmaps get (printers and PDF none).
    const QRawFont& fontAt(int font, int pixelSize, bool hinted);
    // The Qt font of the first family at that size.
    QFont qtFont(int pixelSize, bool hinted) const;
    // Underline and strike-out lines of the first family at that size, in
    // whole pixels as Qt's text output places them.
    struct LineMetrics {
        double thickness = 1;
        double underline = 1; // below the baseline
        double strikeOut = 1; // above the baseline
    };
    const LineMetrics& lineMetrics(int pixelSize, bool hinted);
    int fontCount() const { return static_cast<int>(families_.size()); }
    // Family `font` unhinted at an em of 1000 pixels: design outlines and advances.
    const QRawFont& designFont(int font);
    const QString& familyName(int font) const { return families_[static_cast<std::size_t>(font)].name; }
    int weight() const { return weight_; }
    bool italic() const { return italic_; }

private:
    struct Family {
        QString name;
        QRawFont design; // for glyph lookup; made when first needed
        bool loaded = false;
        std::unordered_map<int, QRawFont> sized;
    };
    QFont makeFont(const QString& family, int pixelSize, bool hinted) const;

    std::vector<Family> families_;
    std::unordered_map<int, LineMetrics> lines_;
    int weight_;
    bool italic_;
    // Code point -> (font + 1) << 24 | glyph, in pages of 256 made on first
    // use; 0 = not looked up yet.
    std::vector<std::unique_ptr<std::array<std::uint32_t, 256>>> pages_;
};

// The face that draws a font description (its name mapped to installed
// families, weight and italic), made on first use.
GlyphFace& glyphFaceFor(const FontSpec& fontSpec);

} // namespace mirel
