#pragma once
// Importing a plain-text file into a text column.
//
// The whole file is read at once, bounded as every document is
// (kMaxDocumentBytes), and converted and inserted in pieces that end at a
// line end, so a double-byte character is never split and the converted
// text never stands in memory beside the whole file. Without a byte-order
// mark the file is GBK; a UTF-8 or UTF-16 byte-order mark makes it that
// encoding instead (converted to GBK, a character GBK lacks becomes "?").
// Line ends (CR LF, LF, CR) become paragraph marks; zero bytes and other
// control characters except the tab are dropped; a byte that cannot start
// or end a GBK character becomes "?".
#include "persist/native_file.h"

#include <cstddef>
#include <string>
#include <string_view>

class CMirelData;
class CTextObj;

namespace mirel {

// The size of the pieces a text file is converted and inserted in.
inline constexpr std::size_t kTextImportPieceBytes = std::size_t(4) << 20;

enum class TextEncoding { Gbk, Utf8, Utf16LE, Utf16BE };

struct DecodedText {
    std::string cells; // two-byte cells, "\r",0 between paragraphs
    TextEncoding encoding = TextEncoding::Gbk;
    std::size_t replaced = 0; // characters that became "?"
};

// The file's bytes as cell text ready for insertion.
DecodedText DecodeTextForImport(std::string_view bytes);

// The encoding of a file's bytes and the length of its byte-order mark.
TextEncoding DetectTextEncoding(std::string_view bytes, std::size_t& markLength);
// Appends the cells of `piece` (text after the byte-order mark, in
// `encoding`, cut only at a line end) to `cells`; counts what became "?".
void AppendDecodedPiece(std::string_view piece, TextEncoding encoding, std::string& cells, std::size_t& replaced);
// Where the piece that starts at `from` ends: just after the first line end
// at or beyond `from + size` (or the end of the text), on a whole unit of
// the encoding.
std::size_t TextPieceEnd(std::string_view text, std::size_t from, std::size_t size, TextEncoding encoding);

// Reads the whole of a regular file of at most `maxBytes` bytes.
FileOutcome ReadTextFile(const std::string& path, std::string& bytes, std::size_t maxBytes = kMaxDocumentBytes);

// The text column a new document's caret stands in: the first of the flow
// of the first work form (null when it has none).
CTextObj* FirstTextColumn(const CMirelData& doc);

// Reads `path` and inserts its text at the caret of `column`, which then
// stands after the text, and lays the column (its flow) out again. On
// failure the column is untouched and the outcome says why.
FileOutcome ImportText(CTextObj& column, const std::string& path, std::size_t pieceBytes = kTextImportPieceBytes);

} // namespace mirel
