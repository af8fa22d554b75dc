/*
 * Turns an RTF byte stream into the body text of a work form in one pass. Read pulls tokens and
 * sends braces to OpenGroup and CloseGroup, and control words to ControlWord. ControlWord first
 * lets StartDestination decide what the first word of a fresh group makes of it, then routes the
 * word by the group's destination to the font, colour, picture, document, table, paragraph or
 * character handlers. The stack groups_ gives each group a copy of its parent's properties, so
 * closing a group restores the outer format. Text is gathered in text_ and flushed to the body or
 * the current cell before any formatting change takes effect.
 */
#include "import/rtf/rtf_reader.h"

#include "import/common/import_units.h"
#include "model/work_form.h"
#include "table/table_classes.h"
#include "text/text_obj.h"

#include <algorithm>
#include <array>

namespace mirel::rtf {

namespace {

using namespace std::string_view_literals;

// Groups whose content never reaches the document: tables of styles,
// lists and revisions, document information, headers, footers and notes,
// field instructions, the data of embedded objects and the second copies
// of pictures kept for older readers.
constexpr std::array kSkipped = { "aftncn"sv, "aftnsep"sv, "aftnsepc"sv, "annotation"sv, "atnauthor"sv, "atndate"sv,
    "atnicn"sv, "atnid"sv, "atnparent"sv, "atnref"sv, "atntime"sv, "atrfend"sv, "atrfstart"sv, "author"sv, "bkmkend"sv,
    "bkmkstart"sv, "blipuid"sv, "buptim"sv, "category"sv, "colorschememapping"sv, "comment"sv, "company"sv, "creatim"sv,
    "datafield"sv, "datastore"sv, "defchp"sv, "defpap"sv, "do"sv, "doccomm"sv, "docvar"sv, "dptxbxtext"sv, "falt"sv,
    "fchars"sv, "ffdeftext"sv, "ffentrymcr"sv, "ffexitmcr"sv, "ffformat"sv, "ffhelptext"sv, "ffl"sv, "ffname"sv,
    "ffstattext"sv, "filetbl"sv, "fldinst"sv, "fldtype"sv, "fname"sv, "fontemb"sv, "fontfile"sv, "footer"sv,
    "footerf"sv, "footerl"sv, "footerr"sv, "footnote"sv, "formfield"sv, "ftncn"sv, "ftnsep"sv, "ftnsepc"sv,
    "generator"sv, "header"sv, "headerf"sv, "headerl"sv, "headerr"sv, "hlinkbase"sv, "hyphen"sv, "info"sv, "keycode"sv,
    "keywords"sv, "latentstyles"sv, "lchars"sv, "listoverridetable"sv, "listpicture"sv, "listtable"sv, "manager"sv,
    "mmathPr"sv, "nesttableprops"sv, "nextfile"sv, "nonesttables"sv, "nonshppict"sv, "objalias"sv, "objclass"sv,
    "objdata"sv, "objname"sv, "objsect"sv, "objtime"sv, "oldcprops"sv, "oldpprops"sv, "oldsprops"sv, "oldtprops"sv,
    "operator"sv, "panose"sv, "password"sv, "passwordhash"sv, "pgdsctbl"sv, "pgp"sv, "pgptbl"sv, "picprop"sv, "pn"sv,
    "pnseclvl"sv, "pntxta"sv, "pntxtb"sv, "printim"sv, "private"sv, "protusertbl"sv, "revtbl"sv, "revtim"sv,
    "rsidtbl"sv, "rxe"sv, "shprslt"sv, "stylesheet"sv, "subject"sv, "tc"sv, "template"sv, "themedata"sv, "title"sv,
    "txe"sv, "ud"sv, "userprops"sv, "wgrffmtfilter"sv, "windowcaption"sv, "writereservation"sv, "writereservhash"sv,
    "xe"sv, "xform"sv, "xmlattrname"sv, "xmlattrvalue"sv, "xmlclose"sv, "xmlname"sv, "xmlnstbl"sv, "xmlopen"sv };

// Groups read like body text: their content is what the reader sees (a
// field's result, an object's picture, a list number, a text box's text).
constexpr std::array kContainers
    = { "field"sv, "fldrslt"sv, "object"sv, "result"sv, "pntext"sv, "listtext"sv, "shppict"sv, "shptxt"sv, "shpgrp"sv };

// A linear search, comparing by content; both lists are small constant arrays of views.
bool In(std::string_view w, const auto& list)
{
    return std::find(list.begin(), list.end(), w) != list.end();
}

} // namespace

Reader::Reader(CWorkForm& wf)
    : wf_(wf)
{
    // Index 0 exists before any \colortbl, so \cf0 and lookups made without a table still resolve.
    // A \colortbl clears this list, and its leading ";" without components adds the 0 back.
    colours_.push_back(0); // "auto": the window text colour, black
}

Reader::~Reader() = default;

void Reader::Read(std::string_view data)
{
    Tokenizer tokens(data);
    // The pointer is valid only during this call; it is cleared at the end, since the tokenizer is
    // a local.
    tokens_ = &tokens;
    groups_.clear();
    groups_.push_back(Group {});
    // The bottom entry stands for the whole file. It is not fresh, so a word outside any brace is
    // never taken as a destination, and StartDestination's pop can never remove the only group.
    groups_.back().fresh = false;
    // body_ exists only if the form has a body column; FinishTable and the final Finish check for
    // it.
    if (CTextObj* column = import::BodyStart(wf_))
        body_ = std::make_unique<import::TextAppender>(*column);

    for (;;) {
        // Re-decided before every token, because each word can change the font or the destination.
        // Only body text in a double-byte code page keeps a lead byte together with its trail
        // byte.
        tokens.SetDoubleByteText(Top().dest == Dest::Body && import::IsDoubleByteCodePage(CurrentCodePage()));
        const Token t = tokens.Next();
        if (t.kind == Token::Kind::End)
            break;
        switch (t.kind) {
        case Token::Kind::Open:
            OpenGroup();
            break;
        case Token::Kind::Close:
            CloseGroup();
            break;
        case Token::Kind::Word:
            ControlWord(t);
            break;
        case Token::Kind::Symbol:
            ControlSymbol(t.symbol);
            break;
        case Token::Kind::Hex:
            HexByte(t.byte);
            break;
        case Token::Kind::Text:
            // Plain text ends the group's fresh state, so a later word in it is not read as its
            // destination.
            Top().fresh = false;
            TextBytes(t.text);
            break;
        case Token::Kind::End:
            break;
        }
    }
    // A file that ends early: what it opened is closed.
    while (groups_.size() > 1)
        CloseGroup();
    // Order matters: text is flushed first, then an open table is closed, so the table lands
    // before the final paragraph is finished.
    FlushText();
    FinishTable();
    if (cellWriter_) {
        cellWriter_.reset();
        cell_.reset();
    }
    // The last paragraph takes the properties saved when the outermost group closed; without them
    // it takes those in force now.
    if (body_)
        body_->Finish(endParagraph_.value_or(Paragraph()));
    // Characters that the GBK conversion could not hold, in body text and in the last font name
    // read.
    stats_.lostCharacters += text_.Lost() + fontName_.Lost();
    import::ApplyPageSetup(wf_, page_);
    tokens_ = nullptr;
}

void Reader::OpenGroup()
{
    // Text read before the "{" keeps the outer group's format.
    FlushText();
    // A group at kMaxDepth is skipped with its content and pushes no entry, so the stack never
    // grows past kMaxDepth.
    if (static_cast<int>(groups_.size()) >= kMaxDepth) {
        ++stats_.skippedGroups;
        tokens_->SkipGroup();
        return;
    }
    // The child inherits format and destination, so anything inside a Skip group stays skipped;
    // only fresh and starred start anew.
    Group g = Top();
    g.fresh = true;
    g.starred = false;
    groups_.push_back(g);
}

void Reader::CloseGroup()
{
    // The bottom group is never popped.
    if (groups_.size() <= 1)
        return; // a "}" too many
    FlushText();
    const Group closing = groups_.back();
    // Finishes the picture only when the closing group is the \pict group itself (the depth
    // recorded in StartDestination), not a group nested inside it.
    if (closing.dest == Dest::Picture && picture_ && picture_->depth == static_cast<int>(groups_.size()))
        FinishPicture();
    // An entry written as "{\f1 Name}" inside the font table is committed when its own group
    // closes, even without ";".
    if (closing.dest == Dest::FontTable && fontNumber_ >= 0 && groups_[groups_.size() - 2].dest == Dest::FontTable)
        CommitFont(); // an entry of its own group without ";"
    // When the colour table's own group closes after an entry with components but no ";", a ";" is
    // fed in to store that entry.
    if (closing.dest == Dest::ColourTable && groups_[groups_.size() - 2].dest != Dest::ColourTable && !autoColour_)
        ColourTableText(";");
    // Size 2 means the document's outermost group is closing; only the first such closing is kept,
    // for a last paragraph without "\par".
    if (groups_.size() == 2 && !endParagraph_)
        endParagraph_ = Paragraph();
    groups_.pop_back();
    unicodeSkipLeft_ = 0;
}

bool Reader::Skipping() const
{
    return groups_.back().dest == Dest::Skip;
}

// The first control word of a group names its destination.
bool Reader::StartDestination(std::string_view w)
{
    Group& g = Top();
    g.fresh = false;
    // The groups under the bottom one count as the body.
    const Dest parent = groups_.size() >= 2 ? groups_[groups_.size() - 2].dest : Dest::Body;
    // Pops the group just opened and has the tokenizer skip the rest of it.
    auto skip = [&] {
        groups_.pop_back();
        tokens_->SkipGroup();
        return true;
    };
    if (parent == Dest::Upr) {
        // Of the two versions only the Unicode one ("\*\ud") is read, in
        // the destination around the "\upr" group.
        if (w != "ud")
            return skip();
        g.dest = groups_.size() >= 3 ? groups_[groups_.size() - 3].dest : Dest::Body;
        return true;
    }
    if (w == "upr") {
        g.dest = Dest::Upr;
        return true;
    }
    // Every group inside a skipped group is skipped as well.
    if (parent == Dest::Skip)
        return skip();
    if (w == "fonttbl") {
        g.dest = Dest::FontTable;
        // No entry is pending until the first \f.
        fontNumber_ = -1;
        return true;
    }
    if (w == "colortbl") {
        g.dest = Dest::ColourTable;
        // The table replaces the default list. autoColour_ is set so that a ";" before any
        // component yields 0, the "auto" entry.
        autoColour_ = true;
        colourBuilding_ = 0;
        colours_.clear();
        return true;
    }
    if (w == "pict") {
        // Only one PictureState exists, so a picture inside a table, or inside another open
        // picture, is skipped.
        if (parent == Dest::FontTable || parent == Dest::ColourTable || picture_)
            return skip();
        g.dest = Dest::Picture;
        picture_.emplace();
        // Recorded so that CloseGroup finishes the picture on this group's own "}".
        picture_->depth = static_cast<int>(groups_.size());
        return true;
    }
    if (w == "shp" || w == "shpinst" || w == "sp" || w == "sn" || w == "sv") {
        if (parent == Dest::FontTable || parent == Dest::ColourTable)
            return skip();
        g.dest = Dest::Shape;
        return true;
    }
    // These switch back to the body even inside a shape group, so a shape's picture or text box
    // text is read.
    if (In(w, kContainers)) {
        g.dest = Dest::Body;
        return true;
    }
    if (In(w, kSkipped))
        return skip();
    // In the font and colour tables, an entry's own group such as "{\f1\fswiss Arial;}" starts
    // with an ordinary word, which is passed on here.
    if (parent == Dest::FontTable || parent == Dest::ColourTable) {
        if (g.starred)
            return skip();
        return false; // an entry's own group: read on
    }
    // Sub-groups of a picture carry no picture data.
    if (parent == Dest::Picture)
        return skip(); // \blipuid and the like
    // An unstarred unknown word is read as an ordinary word instead.
    if (g.starred)
        return skip(); // a destination this reader does not know
    return false;
}

void Reader::ControlSymbol(char symbol)
{
    Group& g = Top();
    if (symbol == '*') {
        // The group stays fresh, so the word that follows still names its destination.
        g.starred = true;
        return;
    }
    g.fresh = false;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslashes are literal text.
        TextBytes(std::string_view(&symbol, 1));
        break;
    case '~':
        // A non-breaking space becomes a plain space, and "\_" a plain hyphen.
        Special(' ');
        break;
    case '_':
        Special('-');
        break;
    case '\r':
    case '\n':
        // A backslash before a line break ends a paragraph, but only in body text.
        if (g.dest == Dest::Body)
            ParagraphEnd();
        break;
    case '\t':
        Special('\t');
        break;
    default:
        break; // "\-", "\:", "\|" and unknown symbols
    }
}

void Reader::ControlWord(const Token& t)
{
    const std::string_view w = t.word;
    // A word without a parameter reads as 0 here; handlers that need the difference get hasParam.
    const int p = t.hasParam ? t.param : 0;
    // Only the first word of a fresh group can name a destination.
    if (Top().fresh && StartDestination(w))
        return;
    Top().fresh = false;
    if (w == "bin") {
        // \bin bytes are taken raw from the tokenizer in every destination, so they are never
        // parsed as tokens. They are kept only for an open picture within kMaxPictureBytes;
        // crossing the bound marks the picture too large, and FinishPicture then drops it.
        const std::string_view bytes = tokens_->Binary(t.hasParam ? t.param : 0);
        if (Top().dest == Dest::Picture && picture_ && !picture_->tooLarge) {
            if (picture_->bytes.size() + bytes.size() > kMaxPictureBytes)
                picture_->tooLarge = true;
            else
                picture_->bytes.append(bytes);
        }
        return;
    }
    if (w == "uc") {
        Top().unicodeSkip = std::clamp(p, 0, 16);
        return;
    }
    if (w == "u") {
        // Handled before the destination switch. In any other destination the character is ignored
        // and no fallback count is set.
        if (Top().dest == Dest::Body || Top().dest == Dest::FontTable)
            Unicode(t.param);
        return;
    }
    switch (Top().dest) {
    case Dest::Skip:
    case Dest::Upr:
        return;
    case Dest::FontTable:
        FontTableWord(w, t.hasParam, p);
        return;
    case Dest::ColourTable:
        ColourTableWord(w, p);
        return;
    case Dest::Picture:
        PictureWord(w, t.hasParam, p);
        return;
    case Dest::Shape:
    case Dest::Body:
        break;
    }
    // Document words apply from both body and shape groups.
    if (DocumentWord(w, t.hasParam, p))
        return;
    // Shape groups take nothing beyond document words; their text is dropped by TextBytes.
    if (Top().dest == Dest::Shape)
        return;
    FlushText(); // text read so far keeps the format it was read with
    // Table words are tried before paragraph words, and character words last.
    if (TableWord(w, t.hasParam, p) || ParagraphWord(w, t.hasParam, p) || CharacterWord(w, t.hasParam, p))
        return;
    if (w == "par" || w == "line" || w == "sect") {
        ParagraphEnd();
        // After the first \sect, the section-level page words no longer change the page.
        if (w == "sect")
            sectionSeen_ = true;
    } else if (w == "tab") {
        Special('\t');
    } else if (w == "emdash") {
        Special(0x2014);
    } else if (w == "endash") {
        Special(0x2013);
    } else if (w == "bullet") {
        Special(0x2022);
    } else if (w == "lquote") {
        Special(0x2018);
    } else if (w == "rquote") {
        Special(0x2019);
    } else if (w == "ldblquote") {
        Special(0x201C);
    } else if (w == "rdblquote") {
        Special(0x201D);
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
        Special(' ');
    }
}

bool Reader::DocumentWord(std::string_view w, bool has, int p)
{
    // Clamped to 0..1,000,000 twips, so a negative value gives 0.
    const auto twips = [&] { return import::TwipsToUnits(std::clamp(p, 0, 1'000'000)); };
    if (w == "ansicpg") {
        // \ansicpg0 and negative values keep the current code page.
        if (p > 0)
            ansiCodePage_ = p;
    } else if (w == "ansi") {
        ansiCodePage_ = 1252;
    } else if (w == "mac") {
        ansiCodePage_ = 10000;
    } else if (w == "pc") {
        ansiCodePage_ = 437;
    } else if (w == "pca") {
        ansiCodePage_ = 850;
    } else if (w == "deff") {
        defaultFont_ = p;
    } else if (w == "paperw" || (w == "pgwsxn" && !sectionSeen_)) {
        page_.width = twips();
    } else if (w == "paperh" || (w == "pghsxn" && !sectionSeen_)) {
        page_.height = twips();
    } else if (w == "margl" || (w == "marglsxn" && !sectionSeen_)) {
        page_.left = twips();
    } else if (w == "margr" || (w == "margrsxn" && !sectionSeen_)) {
        page_.right = twips();
    } else if (w == "margt" || (w == "margtsxn" && !sectionSeen_)) {
        page_.top = twips();
    } else if (w == "margb" || (w == "margbsxn" && !sectionSeen_)) {
        page_.bottom = twips();
    } else if (w == "rtf" || w == "deflang" || w == "deflangfe" || w == "deftab" || w == "landscape" || w == "gutter"
        || w == "facingp" || w == "titlepg") {
        // noted by the format, nothing to apply
    } else {
        return false;
    }
    (void)has;
    return true;
}

bool Reader::CharacterWord(std::string_view w, bool has, int p)
{
    CharProps& c = Top().chr;
    // "\b" and "\b1" switch on; only "\b0" switches off.
    const bool on = !has || p != 0;
    if (w == "plain") {
        FlushText();
        c = CharProps {};
        return true;
    }
    if (w == "b") {
        c.bold = on;
    } else if (w == "i") {
        c.italic = on;
    } else if (w == "ul" || w == "ulth" || w == "ulwave" || w == "ulhair" || w == "uldb" || w == "uldash" || w == "uld"
        || w == "uldashd" || w == "uldashdd" || w == "ulw" || w == "ulthd" || w == "ulldash") {
        c.underline = on;
    } else if (w == "ulnone") {
        c.underline = false;
    } else if (w == "strike" || w == "striked") {
        c.strike = on;
    } else if (w == "sub") {
        // Subscript is 2 and superscript 1, the values Attributes passes on as senType.
        c.script = 2;
    } else if (w == "super") {
        c.script = 1;
    } else if (w == "nosupersub") {
        c.script = 0;
    } else if (w == "f") {
        c.font = p;
    } else if (w == "fs") {
        // Without a parameter, or with one of 0 or less, the size is 24 half-points; the upper
        // bound is 3276.
        c.halfPoints = has && p > 0 ? std::min(p, 3276) : 24;
    } else if (w == "cf") {
        // A negative index is read as 0, the "auto" colour.
        c.colour = std::max(p, 0);
    } else if (w == "v") {
        c.hidden = on;
    } else if (w == "dbch") {
        c.associatedDouble = true;
    } else if (w == "loch" || w == "hich" || w == "rtlch" || w == "ltrch") {
        c.associatedDouble = false;
    } else if (w == "af" || w == "afs" || w == "ab" || w == "ai") {
        // Associated words that do not follow \dbch are consumed and dropped.
        if (!c.associatedDouble)
            return true;
        if (w == "af")
            c.doubleFont = p;
        else if (w == "afs")
            c.doubleHalfPoints = has && p > 0 ? std::min(p, 3276) : 24;
        else if (w == "ab")
            c.doubleBold = on ? 1 : 0;
        else
            c.doubleItalic = on ? 1 : 0;
    } else if (w == "cs" || w == "dn" || w == "up" || w == "expnd" || w == "expndtw" || w == "cb" || w == "highlight"
        || w == "lang" || w == "langfe") {
        return true; // noted only
    } else {
        return false;
    }
    return true;
}

bool Reader::ParagraphWord(std::string_view w, bool has, int p)
{
    ParaProps& para = Top().para;
    if (w == "pard") {
        // Also resets inTable and nesting, so text after \pard leaves the table, and Target then
        // finishes it.
        para = ParaProps {};
    } else if (w == "ql" || w == "qj" || w == "qd") {
        // Justified and distributed text are written as left-aligned.
        para.alignment = 0;
    } else if (w == "qc") {
        para.alignment = 1;
    } else if (w == "qr") {
        para.alignment = 2;
    } else if (w == "fi") {
        para.firstIndentTwips = p;
    } else if (w == "fahang") {
        para.fontAlignment = 0;
    } else if (w == "facenter") {
        para.fontAlignment = 1;
    } else if (w == "s" || w == "li" || w == "ri" || w == "sb" || w == "sa" || w == "sl" || w == "slmult" || w == "lin"
        || w == "rin") {
        // stored only
    } else {
        return false;
    }
    (void)has;
    return true;
}

} // namespace mirel::rtf
