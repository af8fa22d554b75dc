#pragma once
// The RTF reader: one pass over the tokens with a stack of groups, each
// holding the character and paragraph properties and the destination in
// force. Text, paragraphs, tables and pictures are appended to the body
// text of a work form (import/common builds them); the page size and
// margins go to the work form. Nothing is laid out until the end.
//
// The file is hostile: nesting deeper than kMaxDepth skips the group, the
// font and colour tables, tables and picture data are bounded (docs/rtf.md).
#include "import/common/code_pages.h"
#include "import/common/document_builder.h"
#include "import/common/picture_builder.h"
#include "import/common/table_builder.h"
#include "import/rtf/rtf_tokenizer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CTableCell;
class CWorkForm;

namespace mirel::rtf {

inline constexpr int kMaxDepth = 512;
inline constexpr std::size_t kMaxFonts = 16384;
inline constexpr std::size_t kMaxColours = 16384;
inline constexpr std::size_t kMaxPictureBytes = std::size_t(64) << 20;

// What one import found, for the caller and the tests.
struct ReadStats {
    std::size_t lostCharacters = 0; // characters GBK cannot hold, written as "?"
    int tables = 0;
    int pictures = 0;
    int droppedPictures = 0;
    int skippedGroups = 0; // groups nested too deep
};

struct CharProps {
    int font = -1; // -1: the default font
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int script = 0; // 1 superscript, 2 subscript
    int colour = 0;
    // Double-byte text may have a face and size of its own: "\dbch" makes
    // the associated properties that follow (\af, \afs, \ab, \ai) its own.
    bool associatedDouble = false;
    int doubleFont = -1; // -1: as single-byte text
    int doubleHalfPoints = -1;
    int doubleBold = -1;
    int doubleItalic = -1;
};

struct ParaProps {
    int alignment = 0;
    int fontAlignment = 2;
    int firstIndentTwips = 0;
    bool inTable = false;
    int nesting = 1; // \itap
};

enum class Dest {
    Body, // text reaches the document
    Skip, // nothing does
    FontTable,
    ColourTable,
    Picture,
    Shape, // shape instructions: only pictures and text boxes count
    Upr, // the two-version group: only its Unicode version is read
};

struct Group {
    CharProps chr;
    ParaProps para;
    Dest dest = Dest::Body;
    int unicodeSkip = 1; // \uc
    bool fresh = true; // no control word read in it yet
    bool starred = false; // "\*" came first
};

struct FontEntry {
    std::string face; // GBK, empty: keep the default
    int codePage = 0;
};

struct PictureState {
    import::PictureKind kind = import::PictureKind::Wmf;
    bool kindGiven = false;
    int picw = 0, pich = 0, goalw = 0, goalh = 0;
    int scalex = 100, scaley = 100;
    std::string bytes;
    int nibble = -1;
    bool tooLarge = false;
    bool unsupported = false;
    int depth = 0; // the group depth of the \pict group
};

class Reader {
public:
    explicit Reader(CWorkForm& wf);
    ~Reader();
    // Reads the whole file into the work form.
    void Read(std::string_view data);
    const ReadStats& Stats() const { return stats_; }

private:
    // rtf_reader.cpp: the loop, groups, destinations, formatting words.
    void OpenGroup();
    void CloseGroup();
    bool StartDestination(std::string_view word);
    void ControlWord(const Token& t);
    void ControlSymbol(char symbol);
    bool CharacterWord(std::string_view w, bool has, int p);
    bool ParagraphWord(std::string_view w, bool has, int p);
    bool DocumentWord(std::string_view w, bool has, int p);
    Group& Top() { return groups_.back(); }

    // rtf_text.cpp: text, fonts, colours, pictures.
    void TextBytes(std::string_view bytes);
    void HexByte(unsigned char byte);
    void Unicode(int32_t value);
    void Special(char32_t c);
    void FlushText();
    void ParagraphEnd();
    int CodePageOfFont(int font) const;
    int CurrentCodePage() const;
    SentenceAttributes Attributes(bool doubleByte = false) const;
    ParagraphAttributes Paragraph() const;
    void FontTableWord(std::string_view w, bool has, int p);
    void FontTableText(std::string_view bytes);
    void CommitFont();
    void ColourTableWord(std::string_view w, int p);
    void ColourTableText(std::string_view bytes);
    void PictureWord(std::string_view w, bool has, int p);
    void PictureData(std::string_view hex);
    void FinishPicture();
    void PlaceObject(std::unique_ptr<CBasicObj> object);

    // rtf_tables.cpp: rows, cells and their definitions.
    bool TableWord(std::string_view w, bool has, int p);
    import::TextAppender& Target(); // the body text, or the cell being written
    void EndCell();
    void EndRow();
    void FinishTable();
    bool Skipping() const;

    CWorkForm& wf_;
    Tokenizer* tokens_ = nullptr;
    std::vector<Group> groups_;
    ReadStats stats_;

    // Document.
    int defaultFont_ = 0;
    int ansiCodePage_ = 1252;
    bool sectionSeen_ = false;
    import::PageSetup page_;
    std::unordered_map<int, FontEntry> fonts_;
    std::vector<uint32_t> colours_; // entry 0 is the "auto" colour
    bool autoColour_ = true; // the entry being read gave no component yet
    uint32_t colourBuilding_ = 0;

    // Font table entry being read.
    int fontNumber_ = -1;
    int fontCharset_ = -1;
    int fontCodePage_ = 0;
    import::GbkText fontName_;
    bool fontNameDone_ = false;

    // Text.
    import::GbkText text_;
    int unicodeSkipLeft_ = 0;
    std::unique_ptr<import::TextAppender> body_;
    bool bodyParagraphUsed_ = false;
    // The paragraph properties in force when the document's group closed:
    // those of a last paragraph without "\par".
    std::optional<ParagraphAttributes> endParagraph_;

    // Tables.
    import::RowDefinition rowDef_;
    import::CellDefinition cellDef_;
    import::CellLine* borderTarget_ = nullptr;
    std::vector<import::RowDefinition> rows_;
    std::vector<std::unique_ptr<CTableCell>> cells_; // of the row being written
    std::unique_ptr<CTableCell> cell_;
    std::unique_ptr<import::TextAppender> cellWriter_;
    int tableCount_ = 0;
    int tableHeightTwips_ = 0;

    // Pictures.
    std::optional<PictureState> picture_;
};

} // namespace mirel::rtf
