/*
 * Serialises glyph outlines into one CFF font program held in a byte string. BuildCffFont turns
 * each outline into a Type 2 charstring of relative moves, lines and curves, and moves outlines
 * shared by several glyphs into global subroutines. It then packs names, strings, subroutines and
 * charstrings into INDEX structures with makeIndex. The top DICT points at later sections by
 * absolute byte offsets, so it is built twice: once with zero offsets to learn its size, then with
 * the real ones.
 */
#include "surface/cff_font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace mirel {

namespace {

void put16(std::string& out, unsigned v)
{
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// An INDEX of items with 4-byte offsets (simple, and always enough).
std::string makeIndex(const std::vector<std::string>& items)
{
    std::string out;
    put16(out, static_cast<unsigned>(items.size()));
    // An empty INDEX is only its zero count, with no offset size or offsets.
    if (items.empty())
        return out;
    // Offset size 4. The first offset is 1 and each later one adds an item's length: items "ab"
    // and "c" give offsets 1, 3, 4, then the bytes abc.
    out += static_cast<char>(4);
    std::uint32_t offset = 1;
    put32(out, offset);
    for (const std::string& item : items) {
        offset += static_cast<std::uint32_t>(item.size());
        put32(out, offset);
    }
    for (const std::string& item : items)
        out += item;
    return out;
}

// A DICT integer operand; `fixed` forces the 5-byte form so offsets can be
// written before they are known.
void dictInt(std::string& out, int v, bool fixed = false)
{
    // Shortest form that fits: one byte for -107..107 (5 becomes 144), two bytes for 108..1131 and
    // -1131..-108, else prefix 29 and four bytes. Example: 500 minus 108 is 392, written as 248
    // then 136.
    if (!fixed && v >= -107 && v <= 107) {
        out += static_cast<char>(v + 139);
    } else if (!fixed && v >= 108 && v <= 1131) {
        v -= 108;
        out += static_cast<char>((v >> 8) + 247);
        out += static_cast<char>(v & 0xFF);
    } else if (!fixed && v >= -1131 && v <= -108) {
        v = -v - 108;
        out += static_cast<char>((v >> 8) + 251);
        out += static_cast<char>(v & 0xFF);
    } else {
        out += static_cast<char>(29);
        put32(out, static_cast<std::uint32_t>(v));
    }
}

// A Type 2 charstring integer operand (held to 16 bits).
void charInt(std::string& out, int v)
{
    // Out-of-range values are clamped rather than wrapped, because the 28 form carries only two
    // bytes.
    v = std::clamp(v, -32768, 32767);
    if (v >= -107 && v <= 107) {
        out += static_cast<char>(v + 139);
    } else if (v >= 108 && v <= 1131) {
        v -= 108;
        out += static_cast<char>((v >> 8) + 247);
        out += static_cast<char>(v & 0xFF);
    } else if (v >= -1131 && v <= -108) {
        v = -v - 108;
        out += static_cast<char>((v >> 8) + 251);
        out += static_cast<char>(v & 0xFF);
    } else {
        out += static_cast<char>(28);
        put16(out, static_cast<unsigned>(v & 0xFFFF));
    }
}

int rounded(double v)
{
    // Clamped before rounding so each coordinate stays inside the 16-bit range charInt writes.
    return static_cast<int>(std::lround(std::clamp(v, -30000.0, 30000.0)));
}

// The outline's path operators and endchar, without the width.
std::string outlineCharstring(const QPainterPath& p)
{
    std::string out;
    // Operands are relative, so x and y track the current point from the origin.
    int x = 0, y = 0;
    auto point = [&](int i) { return QPoint(rounded(p.elementAt(i).x), rounded(p.elementAt(i).y)); };
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo()) {
            const QPoint q = point(i);
            charInt(out, q.x() - x);
            charInt(out, q.y() - y);
            out += static_cast<char>(21); // rmoveto
            x = q.x();
            y = q.y();
        } else if (e.isLineTo()) {
            const QPoint q = point(i);
            // A line that rounds to no movement is dropped.
            if (q.x() == x && q.y() == y)
                continue;
            charInt(out, q.x() - x);
            charInt(out, q.y() - y);
            out += static_cast<char>(5); // rlineto
            x = q.x();
            y = q.y();
        } else if (e.isCurveTo() && i + 2 < p.elementCount()) {
            for (int k = 0; k < 3; ++k) {
                const QPoint q = point(i + k);
                charInt(out, q.x() - x);
                charInt(out, q.y() - y);
                x = q.x();
                y = q.y();
            }
            out += static_cast<char>(8); // rrcurveto
            i += 2;
        }
    }
    out += static_cast<char>(14); // endchar
    return out;
}

// The bias of subroutine numbers in an index of `count` subroutines.
int subrBias(std::size_t count)
{
    // A caller subtracts this from a subroutine's number, so with under 1240 subroutines
    // subroutine 0 is written as -107, a one-byte operand.
    return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

} // namespace

std::string BuildCffFont(const std::string& name, const std::vector<CffGlyph>& glyphs)
{
    // An INDEX count is 16 bits, so glyphs past 65535 are left out.
    const int count = static_cast<int>(std::min<std::size_t>(glyphs.size(), 65535));

    // Glyph names g1 … gN-1 (glyph 0 is .notdef), standard strings end at SID 390.
    std::vector<std::string> strings;
    strings.reserve(static_cast<std::size_t>(std::max(0, count - 1)));
    for (int g = 1; g < count; ++g) {
        std::string glyphName(1, 'g'); // appended, not "g" + …: GCC 12 warns falsely on that
        glyphName += std::to_string(g);
        strings.push_back(std::move(glyphName));
    }

    // An outline that several glyphs draw (one glyph at several widths) is
    // a global subroutine that each of them calls after its width; the
    // subroutine ends the glyph.
    std::vector<int> subrOf(static_cast<std::size_t>(count), -1);
    std::vector<std::string> subrs;
    for (int g = 0; g < count; ++g) {
        const int same = glyphs[static_cast<std::size_t>(g)].sameAs;
        // Only a glyph referred to by a later one gets a subroutine, and only once; references
        // forward or to itself are ignored.
        if (same >= 0 && same < g && subrOf[static_cast<std::size_t>(same)] < 0) {
            subrOf[static_cast<std::size_t>(same)] = static_cast<int>(subrs.size());
            subrs.push_back(outlineCharstring(glyphs[static_cast<std::size_t>(same)].outline));
        }
    }
    const int bias = subrBias(subrs.size());
    std::vector<std::string> charstrings;
    charstrings.reserve(static_cast<std::size_t>(count));
    QRectF box;
    for (int g = 0; g < count; ++g) {
        const CffGlyph& glyph = glyphs[static_cast<std::size_t>(g)];
        std::string out;
        charInt(out, glyph.advance); // width, against a nominal width of 0
        // Both the source glyph and every later copy call the shared subroutine instead of
        // carrying the outline themselves.
        const int same = glyph.sameAs >= 0 && glyph.sameAs < g ? glyph.sameAs : g;
        if (const int subr = subrOf[static_cast<std::size_t>(same)]; subr >= 0) {
            charInt(out, subr - bias);
            out += static_cast<char>(29); // callgsubr
        } else {
            out += outlineCharstring(glyph.outline);
        }
        charstrings.push_back(std::move(out));
        // Shared outlines are measured from their source glyph for the font box.
        box = box.united(glyphs[static_cast<std::size_t>(same)].outline.boundingRect());
    }

    std::string charset;
    if (count > 1) {
        // Glyphs 1..count-1 take string IDs right after the standard strings, in the order g1, g2
        // ... appear: with 4 glyphs the range starts at 391 and covers 2 more.
        charset += static_cast<char>(2); // format 2: one range
        put16(charset, 391);
        put16(charset, static_cast<unsigned>(count - 2));
    } else {
        charset += static_cast<char>(0);
    }

    std::string privateDict;
    // With both widths zero, the width operand opening each charstring equals the glyph's advance.
    dictInt(privateDict, 0);
    privateDict += static_cast<char>(20); // defaultWidthX
    dictInt(privateDict, 0);
    privateDict += static_cast<char>(21); // nominalWidthX

    const std::string header("\x01\x00\x04\x04", 4);
    const std::string nameIndex = makeIndex({ name });
    const std::string stringIndex = makeIndex(strings);
    const std::string globalSubrs = makeIndex(subrs);
    const std::string charstringIndex = makeIndex(charstrings);

    // The top DICT with fixed-size offsets: its size does not depend on them.
    auto topDict = [&](int charsetAt, int charstringsAt, int privateAt) {
        std::string d;
        dictInt(d, rounded(box.left()));
        dictInt(d, rounded(box.top()));
        dictInt(d, rounded(box.right()));
        dictInt(d, rounded(box.bottom()));
        d += static_cast<char>(5); // FontBBox
        dictInt(d, charsetAt, true);
        d += static_cast<char>(15); // charset
        dictInt(d, charstringsAt, true);
        d += static_cast<char>(17); // CharStrings
        dictInt(d, static_cast<int>(privateDict.size()), true);
        dictInt(d, privateAt, true);
        d += static_cast<char>(18); // Private
        return d;
    };
    // Offsets are always written in 5 bytes, so zero offsets give the same size as the real ones;
    // the sections follow in the order the final string concatenates them.
    const std::size_t topSize = makeIndex({ topDict(0, 0, 0) }).size();
    const int charsetAt
        = static_cast<int>(header.size() + nameIndex.size() + topSize + stringIndex.size() + globalSubrs.size());
    const int charstringsAt = charsetAt + static_cast<int>(charset.size());
    const int privateAt = charstringsAt + static_cast<int>(charstringIndex.size());

    std::string out = header + nameIndex + makeIndex({ topDict(charsetAt, charstringsAt, privateAt) }) + stringIndex
        + globalSubrs + charset + charstringIndex + privateDict;
    return out;
}

} // namespace mirel
