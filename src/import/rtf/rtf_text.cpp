// Text, the font and colour tables and pictures of the RTF reader.
#include "import/common/face_names.h"
#include "platform/hex_digit.h"
#include "import/common/import_units.h"
#include "import/common/picture_builder.h"
#include "import/rtf/rtf_reader.h"
#include "model/basic_obj.h"

#include <algorithm>

namespace mirel::rtf {

namespace {

// A name longer than any face: the rest of it is dropped.
constexpr std::size_t kMaxFaceBytes = 256;

} // namespace

int Reader::CodePageOfFont(int font) const
{
    const auto it = fonts_.find(font);
    // A code page of 0 means the font gave none, so the document's ANSI code page is used.
    if (it != fonts_.end() && it->second.codePage > 0)
        return it->second.codePage;
    return ansiCodePage_;
}

int Reader::CurrentCodePage() const
{
    const int font = groups_.back().chr.font;
    // Font -1 stands for the \deff font.
    return CodePageOfFont(font < 0 ? defaultFont_ : font);
}

SentenceAttributes Reader::Attributes(bool doubleByte) const
{
    const CharProps& c = groups_.back().chr;
    SentenceAttributes a;
    int font = c.font < 0 ? defaultFont_ : c.font;
    int halfPoints = c.halfPoints;
    bool bold = c.bold, italic = c.italic;
    if (doubleByte) {
        // Each double-byte override replaces only the value it gives; -1 (or 0 or less, for size)
        // keeps the single-byte value.
        font = c.doubleFont >= 0 ? c.doubleFont : font;
        halfPoints = c.doubleHalfPoints > 0 ? c.doubleHalfPoints : halfPoints;
        bold = c.doubleBold >= 0 ? c.doubleBold != 0 : bold;
        italic = c.doubleItalic >= 0 ? c.doubleItalic != 0 : italic;
    }
    const auto it = fonts_.find(font);
    // An empty face keeps the attribute's default face.
    if (it != fonts_.end() && !it->second.face.empty())
        a.faceName = it->second.face;
    a.weight = bold ? 700 : 400;
    a.italic = italic ? 1 : 0;
    a.underline = c.underline ? 1 : 0;
    a.strikeOut = c.strike ? 1 : 0;
    a.senType = c.script;
    a.sizeCode = import::HalfPointsToSizeCode(halfPoints);
    // Index 0, or an index outside the table, keeps the default colour of the attribute.
    if (c.colour > 0 && static_cast<std::size_t>(c.colour) < colours_.size())
        a.color = colours_[static_cast<std::size_t>(c.colour)];
    return a;
}

ParagraphAttributes Reader::Paragraph() const
{
    const Group& g = groups_.back();
    ParagraphAttributes p;
    p.lineSpace = 20;
    p.alignment = g.para.alignment;
    p.verAlignment = g.para.fontAlignment;
    // The indent is derived together with the current font size.
    p.firstLineIndent = import::FirstLineIndentFromTwips(g.para.firstIndentTwips, g.chr.halfPoints);
    return p;
}

void Reader::TextBytes(std::string_view bytes)
{
    Group& g = Top();
    if (unicodeSkipLeft_ > 0) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(unicodeSkipLeft_), bytes.size());
        unicodeSkipLeft_ -= static_cast<int>(n);
        bytes.remove_prefix(n);
    }
    if (bytes.empty())
        return;
    switch (g.dest) {
    case Dest::Body:
        // Hidden text is dropped.
        if (!g.chr.hidden)
            text_.AddBytes(bytes, CurrentCodePage());
        break;
    case Dest::FontTable:
        FontTableText(bytes);
        break;
    case Dest::ColourTable:
        ColourTableText(bytes);
        break;
    case Dest::Picture:
        PictureData(bytes);
        break;
    default:
        break;
    }
}

void Reader::HexByte(unsigned char byte)
{
    Group& g = Top();
    g.fresh = false;
    // A hex byte counts as one fallback character.
    if (unicodeSkipLeft_ > 0) {
        --unicodeSkipLeft_;
        return;
    }
    if (g.dest == Dest::Body && !g.chr.hidden)
        text_.AddByte(byte, CurrentCodePage());
    else if (g.dest == Dest::FontTable && fontNumber_ >= 0 && !fontNameDone_)
        fontName_.AddByte(byte, fontCodePage_);
}

void Reader::Unicode(int32_t value)
{
    Group& g = Top();
    // Values above 32767 are written as negative numbers: -20000 + 65536 = 45536. The mask keeps
    // 16 bits, so surrogates reach AddUtf16 one unit at a time.
    const uint32_t unit = static_cast<uint32_t>(value < 0 ? value + 65536 : value) & 0xFFFF;
    if (g.dest == Dest::Body && !g.chr.hidden)
        text_.AddUtf16(unit);
    else if (g.dest == Dest::FontTable && fontNumber_ >= 0 && !fontNameDone_)
        fontName_.AddUtf16(unit);
    // The count is set after the character is added, and applies to the bytes that follow.
    unicodeSkipLeft_ = g.unicodeSkip;
}

void Reader::Special(char32_t c)
{
    Group& g = Top();
    // A special character can itself be a fallback, and then counts as one character.
    if (unicodeSkipLeft_ > 0) {
        --unicodeSkipLeft_;
        return;
    }
    if (g.dest == Dest::Body && !g.chr.hidden)
        text_.AddUnicode(c);
}

void Reader::FlushText()
{
    if (text_.Empty())
        return;
    std::string gbk = text_.Take();
    if (gbk.empty())
        return;
    import::TextAppender& target = Target();
    const CharProps& c = Top().chr;
    // With no double-byte override the text goes out as one run.
    if (c.doubleFont < 0 && c.doubleHalfPoints <= 0 && c.doubleBold < 0 && c.doubleItalic < 0) {
        target.Text(gbk, Attributes());
    } else {
        // Double-byte characters take the double-byte face and size;
        // single-byte ones (spaces, digits, Latin letters) the others.
        const SentenceAttributes single = Attributes(false);
        const SentenceAttributes dual = Attributes(true);
        std::size_t i = 0;
        while (i < gbk.size()) {
            // In GBK a byte of 0x80 or more starts a two-byte character. Runs split where the
            // width changes: "ab中" gives "ab" as single and the next two bytes as dual.
            const bool wide = static_cast<unsigned char>(gbk[i]) >= 0x80;
            std::size_t j = i;
            while (j < gbk.size() && (static_cast<unsigned char>(gbk[j]) >= 0x80) == wide)
                j += wide ? 2 : 1;
            // A lead byte left without its trail byte at the end would step past the end; this
            // bounds it.
            j = std::min(j, gbk.size());
            target.Text(std::string_view(gbk).substr(i, j - i), wide ? dual : single);
            i = j;
        }
    }
    // Tracks whether the open body paragraph holds content; FinishTable uses it.
    if (&target == body_.get())
        bodyParagraphUsed_ = true;
}

void Reader::ParagraphEnd()
{
    FlushText();
    if (Top().dest != Dest::Body)
        return;
    import::TextAppender& target = Target();
    target.EndParagraph(Paragraph(), Attributes());
    if (&target == body_.get())
        bodyParagraphUsed_ = false;
}

void Reader::PlaceObject(std::unique_ptr<CBasicObj> object)
{
    FlushText();
    import::TextAppender& target = Target();
    target.Object(std::move(object), Attributes());
    if (&target == body_.get())
        bodyParagraphUsed_ = true;
}

// ------------------------------------------------------------ font table

void Reader::FontTableWord(std::string_view w, bool has, int p)
{
    if (w == "f") {
        // A new \f commits any entry still pending without its ";".
        if (fontNumber_ >= 0 && !fontNameDone_)
            CommitFont();
        fontNumber_ = p;
        fontCharset_ = -1;
        fontCodePage_ = ansiCodePage_;
        // Characters lost in the previous name are counted before it is replaced.
        stats_.lostCharacters += fontName_.Lost();
        fontName_ = import::GbkText {};
        fontNameDone_ = false;
    } else if (w == "fcharset" && has) {
        fontCharset_ = p;
        // The charset sets the code page, and a later \cpg overrides it.
        fontCodePage_ = import::CodePageOfCharset(p, ansiCodePage_);
    } else if (w == "cpg" && has && p > 0) {
        fontCodePage_ = p;
    }
}

void Reader::FontTableText(std::string_view bytes)
{
    while (!bytes.empty()) {
        // A ";" ends the entry. After the commit fontNumber_ is -1, so text up to the next \f
        // belongs to no entry.
        const std::size_t semi = bytes.find(';');
        const std::string_view part = bytes.substr(0, semi);
        // Each part added is cut to kMaxFaceBytes; the exact cut is made after conversion, in
        // CommitFont.
        if (fontNumber_ >= 0 && !fontNameDone_ && fontName_.Text().size() < kMaxFaceBytes)
            fontName_.AddBytes(part.substr(0, kMaxFaceBytes), fontCodePage_);
        if (semi == std::string_view::npos)
            return;
        if (fontNumber_ >= 0 && !fontNameDone_)
            CommitFont();
        bytes.remove_prefix(semi + 1);
    }
}

void Reader::CommitFont()
{
    if (fontNumber_ < 0)
        return;
    std::string name = fontName_.Take();
    // Cut after conversion, so a two-byte character is never split. If the byte at 255 is a lead
    // byte, 255 bytes are kept.
    if (name.size() > kMaxFaceBytes) {
        // Cut on a character boundary.
        std::size_t keep = 0;
        while (keep < name.size()) {
            const std::size_t step = static_cast<unsigned char>(name[keep]) >= 0x80 ? 2 : 1;
            if (keep + step > kMaxFaceBytes)
                break;
            keep += step;
        }
        name.resize(keep);
    }
    // Once kMaxFonts numbers exist, new numbers are dropped; a number already known is
    // overwritten, so its last entry wins.
    if (fonts_.size() < kMaxFonts || fonts_.count(fontNumber_))
        fonts_[fontNumber_] = FontEntry { import::MapFaceName(name), fontCodePage_ };
    fontNameDone_ = true;
    fontNumber_ = -1;
}

// ---------------------------------------------------------- colour table

void Reader::ColourTableWord(std::string_view w, int p)
{
    // Components are clamped to 0..255 and packed with red in the low byte: \red255\green128 gives
    // 0x0080FF.
    const uint32_t v = static_cast<uint32_t>(std::clamp(p, 0, 255));
    if (w == "red")
        colourBuilding_ = (colourBuilding_ & 0xFFFF00) | v;
    else if (w == "green")
        colourBuilding_ = (colourBuilding_ & 0xFF00FF) | v << 8;
    else if (w == "blue")
        colourBuilding_ = (colourBuilding_ & 0x00FFFF) | v << 16;
    else
        return;
    autoColour_ = false;
}

void Reader::ColourTableText(std::string_view bytes)
{
    for (char c : bytes) {
        if (c != ';')
            continue;
        // Entries beyond kMaxColours are dropped, but the state is still reset for the next entry.
        if (colours_.size() < kMaxColours)
            colours_.push_back(autoColour_ ? 0 : colourBuilding_);
        colourBuilding_ = 0;
        autoColour_ = true;
    }
}

// -------------------------------------------------------------- pictures

void Reader::PictureWord(std::string_view w, bool has, int p)
{
    // Without an open picture state, picture words have nothing to change.
    if (!picture_)
        return;
    PictureState& pic = *picture_;
    using import::PictureKind;
    auto kind = [&](PictureKind k) {
        pic.kind = k;
        pic.kindGiven = true;
    };
    if (w == "pngblip")
        kind(PictureKind::Png);
    else if (w == "jpegblip")
        kind(PictureKind::Jpeg);
    else if (w == "dibitmap")
        kind(PictureKind::Dib);
    else if (w == "wmetafile")
        kind(PictureKind::Wmf);
    else if (w == "emfblip")
        kind(PictureKind::Emf);
    else if (w == "macpict" || w == "pmmetafile" || w == "wbitmap")
        pic.unsupported = true;
    else if (w == "picw")
        pic.picw = std::clamp(p, 0, 1'000'000);
    else if (w == "pich")
        pic.pich = std::clamp(p, 0, 1'000'000);
    else if (w == "picwgoal")
        pic.goalw = std::clamp(p, 0, 1'000'000);
    else if (w == "pichgoal")
        pic.goalh = std::clamp(p, 0, 1'000'000);
    else if (w == "picscalex" && has && p > 0)
        pic.scalex = std::min(p, 10000);
    else if (w == "picscaley" && has && p > 0)
        pic.scaley = std::min(p, 10000);
}

void Reader::PictureData(std::string_view hex)
{
    PictureState& pic = *picture_;
    if (pic.tooLarge)
        return;
    // Checked before decoding: two hex digits make one byte, and the +1 allows for a leftover
    // nibble. Crossing the bound drops all data read so far.
    if (pic.bytes.size() + hex.size() / 2 + 1 > kMaxPictureBytes) {
        pic.tooLarge = true;
        pic.bytes.clear();
        return;
    }
    for (char c : hex) {
        const int v = HexDigitValue(c);
        if (v < 0)
            continue;
        // Characters that are not hex digits, such as line breaks, are skipped; the half byte
        // carries over to the next text token.
        if (pic.nibble < 0) {
            pic.nibble = v;
        } else {
            pic.bytes.push_back(static_cast<char>(pic.nibble << 4 | v));
            pic.nibble = -1;
        }
    }
}

void Reader::FinishPicture()
{
    PictureState pic = std::move(*picture_);
    // The state is cleared first, so a later \pict can open a new one.
    picture_.reset();
    if (pic.tooLarge || pic.unsupported || pic.bytes.empty()) {
        ++stats_.droppedPictures;
        return;
    }
    using import::PictureKind;
    const bool metafile = pic.kind == PictureKind::Wmf || pic.kind == PictureKind::Emf;
    int w = 0, h = 0;
    // Goal sizes are twips scaled by percent: \picwgoal1440 with \picscalex50 gives 720 twips.
    if (pic.goalw > 0 && pic.goalh > 0) {
        w = import::TwipsToUnits(static_cast<int64_t>(pic.goalw) * pic.scalex / 100);
        h = import::TwipsToUnits(static_cast<int64_t>(pic.goalh) * pic.scaley / 100);
    } else if (metafile) {
        // \picw and \pich of a metafile are hundredths of a millimetre.
        w = static_cast<int>(static_cast<int64_t>(pic.picw) * pic.scalex / 1000);
        h = static_cast<int>(static_cast<int64_t>(pic.pich) * pic.scaley / 1000);
    }
    // Each side is capped at 30000 units.
    w = std::min(w, 30000);
    h = std::min(h, 30000);
    std::unique_ptr<CBasicObj> object = import::MakePicture(pic.kind, std::move(pic.bytes), w, h);
    if (!object) {
        ++stats_.droppedPictures;
        return;
    }
    ++stats_.pictures;
    PlaceObject(std::move(object));
}

} // namespace mirel::rtf
