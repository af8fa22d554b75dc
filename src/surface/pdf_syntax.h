#pragma once
// What the PDF document and the PDF surface share: writing PDF syntax
// (numbers, strings, colours, compressed streams) and the embedded fonts.
#include "surface/colorref.h"
#include "surface/glyph_fonts.h"
#include "surface/pdf_surface.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirel {
namespace pdf {

// Numbers as PDF writes them: at most `decimals` decimals, no trailing zeros.
inline void num(std::string& out, double v, int decimals = 3)
{
    if (!std::isfinite(v))
        v = 0;
    v = std::clamp(v, -1e9, 1e9);
    const double r = std::round(v);
    char buf[32];
    if (std::abs(v - r) < 0.5 * std::pow(10.0, -decimals)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
        out.append(buf, res.ptr);
    } else {
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        char* end = res.ptr;
        while (end > buf && end[-1] == '0')
            --end;
        out.append(buf, end);
    }
    out += ' ';
}

// A two-byte code inside a literal string.
inline void code2(std::string& out, unsigned v)
{
    for (const unsigned char b : { static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF) }) {
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b == '\r') {
            out += "\\r";
            continue;
        }
        out += static_cast<char>(b);
    }
}

inline void hex4(std::string& out, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 15];
    out += digits[(v >> 8) & 15];
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

inline void rgb(std::string& out, ColorRef c)
{
    num(out, (c & 0xFF) / 255.0);
    num(out, ((c >> 8) & 0xFF) / 255.0);
    num(out, ((c >> 16) & 0xFF) / 255.0);
}

// A PDF text string: UTF-16 with a byte order mark, as hex.
inline std::string textString(const QString& s)
{
    std::string out = "<FEFF";
    for (QChar c : s)
        hex4(out, c.unicode());
    return out + ">";
}

// A name: letters and digits of the family, as font names are written.
inline std::string psName(const QString& family, int weight, bool italic)
{
    std::string out;
    for (QChar c : family)
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            out += static_cast<char>(c.unicode());
    if (out.empty())
        out = "Font";
    if (weight >= 600)
        out += "-Bold";
    if (italic)
        out += weight >= 600 ? "Italic" : "-Italic";
    return out;
}

inline std::string deflate(const std::string& data, int level)
{
    const QByteArray z
        = qCompress(reinterpret_cast<const uchar*>(data.data()), static_cast<qsizetype>(data.size()), level);
    // qCompress puts the length in front of the zlib stream.
    if (z.size() <= 4)
        return {};
    const std::string_view stream(z.constData(), static_cast<std::size_t>(z.size()));
    return std::string(stream.substr(4));
}

} // namespace pdf

// One font of a face as embedded: a code for every character drawn with it.
struct PdfDocument::Font {
    GlyphFace* face = nullptr;
    int font = 0;
    int object = 0;
    std::string name; // resource name
    std::unordered_map<char32_t, quint16> codes;
    std::vector<char32_t> chars { 0 }; // by code; code 0 is .notdef
    std::vector<quint32> glyphs { 0 };
    std::vector<int> advances { 0 }; // thousandths of the em
    bool emboldened = false; // bold the font lacks (a slant it lacks is in the outlines)

    quint16 codeFor(char32_t c, quint32 glyph)
    {
        auto it = codes.find(c);
        if (it != codes.end())
            return it->second;
        if (chars.size() >= 65535)
            return 0;
        const quint16 code = static_cast<quint16>(chars.size());
        chars.push_back(c);
        glyphs.push_back(glyph);
        const QRawFont& raw = face->designFont(font);
        const QList<QPointF> adv = raw.advancesForGlyphIndexes(
            QList<quint32> { glyph }, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        advances.push_back(
            adv.isEmpty() ? 1000 : static_cast<int>(std::lround(adv.front().x() * 1000.0 / raw.pixelSize())));
        codes.emplace(c, code);
        return code;
    }

    // A code that draws the same glyph for the same character with an
    // advance `extra` thousandths of the em wider: where a row spreads its
    // characters far apart, the glyph's box reaches over the gap, so that
    // a reader extracting the text sees no word break there. One per
    // character and width; `code` itself when no code is left.
    quint16 widened(quint16 code, int extra)
    {
        if (extra <= 0 || code == 0 || code >= chars.size())
            return code;
        const auto key = std::make_pair(code, extra);
        auto it = variants.find(key);
        if (it != variants.end())
            return it->second;
        if (chars.size() >= 65535)
            return code;
        const quint16 wide = static_cast<quint16>(chars.size());
        chars.push_back(chars[code]);
        glyphs.push_back(glyphs[code]);
        advances.push_back(advances[code] + extra);
        variants.emplace(key, wide);
        return wide;
    }
    std::map<std::pair<quint16, int>, quint16> variants; // by natural code and extra width
};

} // namespace mirel
