#include "persist/text_import.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/open_messages.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "text/text_edit.h"
#include "text/text_obj.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace mirel {

namespace {

bool IsGbkLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool IsGbkTrail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// GBK text -> the text the engine may hold: line ends become "\r", control
// characters (the inline-object placeholder 0x16 among them) and zero bytes
// go, broken double-byte characters become "?".
std::string CleanGbk(std::string_view in, std::size_t& replaced)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == '\r') {
            out.push_back('\r');
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.push_back('\r');
        } else if (c < 0x20 && c != '\t') {
            continue;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (IsGbkLead(c) && i + 1 < in.size() && IsGbkTrail(static_cast<unsigned char>(in[i + 1]))) {
            out.push_back(in[i]);
            out.push_back(in[i + 1]);
            ++i;
        } else {
            // 0x80, 0xFF, or a lead byte without its trail byte.
            out.push_back('?');
            ++replaced;
        }
    }
    return out;
}

std::u16string Utf16Units(std::string_view bytes, bool littleEndian, std::size_t& replaced)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(littleEndian ? (a | b << 8) : (a << 8 | b)));
    }
    if (bytes.size() % 2)
        ++replaced; // half a unit at the end
    return units;
}

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// Whether the bytes are well-formed UTF-8 holding at least one character
// beyond ASCII (shortest forms only, no surrogates, nothing above
// U+10FFFF). GBK text with Chinese characters practically never is: its
// trail bytes are rarely continuation bytes in the places UTF-8 needs them.
bool LooksLikeUtf8(std::string_view bytes)
{
    bool wide = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= bytes.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
                return false;
        }
        wide = true;
        i += static_cast<std::size_t>(more) + 1;
    }
    return wide;
}

} // namespace

TextEncoding DetectTextEncoding(std::string_view bytes, std::size_t& markLength)
{
    markLength = 0;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        markLength = 3;
        return TextEncoding::Utf8;
    }
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        markLength = 2;
        return bytes[0] == '\xFF' ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
    }
    // Files written on Linux and by most programs today: UTF-8 without a
    // byte-order mark.
    return LooksLikeUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Gbk;
}

void AppendDecodedPiece(std::string_view piece, TextEncoding encoding, std::string& cells, std::size_t& replaced)
{
    std::string converted;
    std::string_view gbk = piece;
    if (encoding == TextEncoding::Utf8) {
        Converted<std::string> c = Utf8ToGbk(piece);
        converted = std::move(c.text);
        replaced += c.lost;
        gbk = converted;
    } else if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        Converted<std::string> c
            = Utf16ToGbk(Utf16Units(piece, encoding == TextEncoding::Utf16LE, replaced));
        converted = std::move(c.text);
        replaced += c.lost;
        gbk = converted;
    }
    cells += ToCells(CleanGbk(gbk, replaced), false);
}

std::size_t TextPieceEnd(std::string_view text, std::size_t from, std::size_t size, TextEncoding encoding)
{
    if (from >= text.size() || text.size() - from <= size)
        return text.size();
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        // A line feed unit, on a unit boundary counted from `from`.
        const std::size_t lowByte = encoding == TextEncoding::Utf16LE ? 0 : 1;
        for (std::size_t at = from + (size & ~std::size_t(1)); at + 1 < text.size(); at += 2)
            if (text[at + lowByte] == '\n' && text[at + 1 - lowByte] == '\0')
                return at + 2;
        return text.size();
    }
    // A line feed byte is never part of a GBK or UTF-8 character.
    const std::size_t at = text.find('\n', from + size);
    return at == std::string_view::npos ? text.size() : at + 1;
}

DecodedText DecodeTextForImport(std::string_view bytes)
{
    DecodedText out;
    std::size_t mark = 0;
    out.encoding = DetectTextEncoding(bytes, mark);
    AppendDecodedPiece(bytes.substr(mark), out.encoding, out.cells, out.replaced);
    return out;
}

FileOutcome ReadTextFile(const std::string& path, std::string& bytes, std::size_t maxBytes)
{
    const MessageArg name(std::filesystem::path(path).filename().string());
    if (path.empty() || path.size() >= PATH_MAX)
        return FileSystemFailure(ENOENT, path, false);
    // O_NONBLOCK: a FIFO must not hold the open up; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileSystemFailure(errno, path, false)
                                                   : FileOutcome { FileOutcome::Status::Failed, Message(41550) };
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return { FileOutcome::Status::Failed, FormatText(open_msg::kNotAFile, std::span(&name, 1)) };
    }
    auto tooLarge = [&] {
        ::close(fd);
        bytes.clear();
        return FileOutcome { FileOutcome::Status::Failed, FormatText(open_msg::kTextTooLarge, std::span(&name, 1)) };
    };
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return tooLarge();
    // Read to the end, whatever stat said: the file may have grown since.
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::array<char, 65536> block;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return { FileOutcome::Status::Failed, Message(41550) };
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return tooLarge();
        bytes.append(block.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}

CTextObj* FirstTextColumn(const CMirelData& doc)
{
    const CWorkForm* wf = doc.FirstWorkForm();
    if (!wf)
        wf = doc.GetWorkForm(0);
    if (!wf)
        return nullptr;
    if (CTextObj* column = wf->FindTextColumn(0))
        return column;
    for (int i = 0; i < wf->PageCount(); ++i)
        if (const CTablePage* page = wf->GetPage(i); page && !page->TextColumns().empty())
            return page->TextColumns().front().get();
    return nullptr;
}

FileOutcome ImportText(CTextObj& column, const std::string& path, std::size_t pieceBytes)
{
    std::string bytes;
    FileOutcome read = ReadTextFile(path, bytes);
    if (!read.ok())
        return read;
    std::size_t mark = 0;
    const TextEncoding encoding = DetectTextEncoding(bytes, mark);
    const std::string_view text = std::string_view(bytes).substr(mark);
    // Paragraph marks in the cells start new paragraphs. The pieces follow
    // one another at the end of what was inserted; one layout at the end,
    // however many paragraphs the file holds. The caret is kept as an
    // offset across the layout, which rebuilds rows.
    TextPosition end = column.caret;
    bool inserted = false;
    std::size_t replaced = 0;
    std::string cells;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t to = TextPieceEnd(text, from, std::max<std::size_t>(1, pieceBytes), encoding);
        cells.clear();
        AppendDecodedPiece(text.substr(from, to - from), encoding, cells, replaced);
        if (!cells.empty()) {
            end = InsertCells(column, end, cells, column.TypingAttributes());
            inserted = true;
        }
        from = to;
    }
    if (!inserted)
        return {};
    std::string().swap(bytes);
    const int caret = column.PositionToOffset(end);
    Relayout(column);
    column.caret = column.OffsetToPosition(caret);
    return {};
}

} // namespace mirel
