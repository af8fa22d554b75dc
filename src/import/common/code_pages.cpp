/*
 * Converts text from many code pages into GBK bytes. GbkText is fed raw bytes tagged with a code
 * page, UTF-16 units or code points. GBK (936) bytes are copied in lead/trail pairs. Bytes of
 * other pages are gathered in pending_ and decoded to UTF-16 when the page changes, when an ASCII
 * byte arrives or when a code point is added. Every code point is then mapped to GBK through a
 * reverse table built once from the GBK decoder, and characters with no GBK form become '?'
 * counted in lost_.
 */
#include "import/common/code_pages.h"

#include "platform/gbk.h"

#include <array>
#include <iconv.h>

namespace mirel::import {

namespace {

// Unicode (the basic plane) -> GBK pair, built once from the GBK table.
struct ReverseGbk {
    // Indexed by code point. A value of 0 means no GBK pair, which no real pair can be, since
    // every lead is at least 0x81.
    std::array<uint16_t, 0x10000> pairs {};
    ReverseGbk()
    {
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char32_t c
                    = GbkPairToCodePoint(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                if (c == 0xFFFD || c >= 0x10000 || c < 0x80)
                    continue;
                // Several pairs can decode to the same code point; the first one met, with the
                // lowest lead and trail, is kept.
                if (pairs[c] == 0)
                    pairs[c] = static_cast<uint16_t>(lead << 8 | trail);
            }
        }
    }
};

const ReverseGbk& Reverse()
{
    static const ReverseGbk table;
    return table;
}

// Windows-1252 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178 };

bool IsGbkLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool IsGbkTrail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Bytes of a code page -> UTF-16 through iconv; nothing when the code page
// is unknown to it.
bool DecodeWithIconv(std::string_view bytes, int codePage, std::u16string& out)
{
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string buffer(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outp = buffer.data();
    std::size_t outLeft = buffer.size();
    while (inLeft > 0) {
        // On any failure one input byte is skipped and U+FFFD is written as its little-endian
        // bytes FD FF, so one undefined byte costs one replacement character.
        if (iconv(cd, &in, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) {
            // A byte the code page does not define: one replacement, go on.
            if (outLeft < 2)
                break;
            *outp++ = '\xFD';
            *outp++ = '\xFF';
            outLeft -= 2;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    const std::size_t n = (buffer.size() - outLeft) / 2;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(static_cast<char16_t>(
            static_cast<unsigned char>(buffer[2 * i]) | static_cast<unsigned char>(buffer[2 * i + 1]) << 8));
    return true;
}

} // namespace

int CodePageOfCharset(int charset, int fallback)
{
    // Maps a font charset id to the code page that decodes its bytes; an id not listed returns
    // fallback.
    switch (charset) {
    case 0:
        return 1252;
    case 2: // symbol fonts: their bytes read as Western text
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return fallback;
    }
}

bool IsDoubleByteCodePage(int codePage)
{
    return codePage == 936 || codePage == 950 || codePage == 932 || codePage == 949 || codePage == 1361;
}

std::string_view UnicodeToGbk(char32_t c)
{
    // The returned view points into this per-thread buffer and is overwritten by the next call on
    // the same thread.
    static thread_local char buf[2];
    if (c < 0x80) {
        buf[0] = static_cast<char>(c);
        return { buf, 1 };
    }
    // Only the basic plane is in the reverse table, so higher code points have no GBK pair here
    // and give an empty view.
    if (c >= 0x10000)
        return {};
    const uint16_t pair = Reverse().pairs[c];
    if (pair == 0)
        return {};
    buf[0] = static_cast<char>(pair >> 8);
    buf[1] = static_cast<char>(pair & 0xFF);
    return { buf, 2 };
}

void GbkText::FlushLead()
{
    // A lead byte still waiting for its trail cannot be completed, so it becomes one '?'.
    if (lead_ != 0) {
        out_.push_back('?');
        ++lost_;
        lead_ = 0;
    }
}

void GbkText::FlushPending()
{
    if (pending_.empty())
        return;
    std::u16string units;
    // These three pages share one path: bytes 0x80..0x9F come from kCp1252High, and every other
    // byte is taken as its own code point.
    if (pendingPage_ == 1252 || pendingPage_ == 10000 || pendingPage_ == 437) {
        for (unsigned char b : pending_)
            units.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b));
    } else if (!DecodeWithIconv(pending_, pendingPage_, units)) {
        for (unsigned char b : pending_)
            units.push_back(static_cast<char16_t>(b));
    }
    pending_.clear();
    for (char16_t u : units)
        AddUtf16(u);
}

void GbkText::AddByte(unsigned char byte, int codePage)
{
    // A high surrogate followed by a raw byte never gets its low half, so it is given up as '?'.
    if (highSurrogate_ != 0) {
        highSurrogate_ = 0;
        out_.push_back('?');
        ++lost_;
    }
    if (codePage == 936) {
        FlushPending();
        // Lead and trail are copied unchanged, because GBK input needs no decoding.
        if (lead_ != 0) {
            if (IsGbkTrail(byte)) {
                out_.push_back(static_cast<char>(lead_));
                out_.push_back(static_cast<char>(byte));
                lead_ = 0;
                return;
            }
            FlushLead();
        }
        if (IsGbkLead(byte)) {
            lead_ = byte;
            return;
        }
        if (byte >= 0x80) {
            out_.push_back('?');
            ++lost_;
            return;
        }
        Put(static_cast<char>(byte));
        return;
    }
    FlushLead();
    // A trail byte of a double-byte code page may be ASCII: it stays with its lead.
    if (byte < 0x80 && !(IsDoubleByteCodePage(codePage) && !pending_.empty())) {
        FlushPending();
        Put(static_cast<char>(byte));
        return;
    }
    // Bytes of two code pages are never decoded together; a change of page first decodes what was
    // gathered.
    if (!pending_.empty() && pendingPage_ != codePage)
        FlushPending();
    pendingPage_ = codePage;
    pending_.push_back(static_cast<char>(byte));
}

void GbkText::AddBytes(std::string_view bytes, int codePage)
{
    for (char c : bytes)
        AddByte(static_cast<unsigned char>(c), codePage);
}

void GbkText::AddUtf16(uint32_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        FlushPending();
        FlushLead();
        if (highSurrogate_ != 0) {
            out_.push_back('?');
            ++lost_;
        }
        highSurrogate_ = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (highSurrogate_ == 0) {
            out_.push_back('?');
            ++lost_;
            return;
        }
        // Example: D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which has no GBK
        // form and ends as '?'.
        const char32_t c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
        highSurrogate_ = 0;
        AddUnicode(c);
        return;
    }
    AddUnicode(static_cast<char32_t>(unit));
}

void GbkText::AddUnicode(char32_t c)
{
    FlushPending();
    FlushLead();
    if (highSurrogate_ != 0) {
        highSurrogate_ = 0;
        out_.push_back('?');
        ++lost_;
    }
    if (c < 0x80) {
        Put(static_cast<char>(c));
        return;
    }
    // U+00A0 becomes an ASCII space and is not counted as lost.
    if (c == 0xA0) { // no-break space
        out_.push_back(' ');
        return;
    }
    const std::string_view gbk = UnicodeToGbk(c);
    if (gbk.empty()) {
        out_.push_back('?');
        ++lost_;
        return;
    }
    out_.append(gbk);
}

void GbkText::AddAscii(char c)
{
    FlushPending();
    FlushLead();
    Put(c);
}

void GbkText::Put(char c)
{
    // Control characters below 0x20 other than tab are dropped without a '?', so line breaks never
    // reach the output and lost_ is not raised.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return;
    out_.push_back(c);
}

const std::string& GbkText::Text()
{
    FlushPending();
    FlushLead();
    return out_;
}

std::string GbkText::Take()
{
    // Called for its flush. out_ is then moved out and emptied so the object can gather the next
    // text.
    Text();
    std::string t = std::move(out_);
    out_.clear();
    return t;
}

} // namespace mirel::import
