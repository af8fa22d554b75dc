/*
 * Copies a formula text byte by byte into a new string, stopping at each plain or bracketed
 * reference to ask the mover what becomes of it and writing its answer in place. Run walks the
 * text once, handing letters to Name and '[' to Bracket; each parses one reference, calls the
 * mover and returns the position after what it consumed, where the scan resumes. Quoted text,
 * numbers and two-byte characters are copied untouched, so nothing inside them is taken for a
 * reference.
 */
#include "table/formula/reference_rewrite.h"

#include "table/formula/formula_tree.h"

#include <algorithm>
#include <optional>

namespace mirel {

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// A byte of 0x81 or above with a byte after it starts a two-byte character; the pair is stepped
// over together, so a second byte equal to '[', ']' or '"' is never read as syntax. A high byte at
// the very end counts alone.
bool IsLead(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size();
}

// The position of the "]" closing the bracket opened before `from`, or npos.
std::size_t CloseBracket(std::string_view s, std::size_t from)
{
    // A '[' met before any ']' means the bracket is not closed: "[A1[B2]" gives npos, so nested
    // brackets never form a reference.
    for (std::size_t i = from; i < s.size(); i += IsLead(s, i) ? 2 : 1)
        if (s[i] == ']')
            return i;
        else if (s[i] == '[')
            return std::string_view::npos;
    return std::string_view::npos;
}

std::size_t SkipBlanks(std::string_view s, std::size_t i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    return i;
}

// The inside of a bracket with its cell part replaced by `cell`.
std::string WithCell(std::string_view inside, const std::string& cell)
{
    // Only the trailing cell part is replaced; the table and work-form parts keep the case they
    // were written in, so inside "t@b2" with cell "C4" gives "t@C4".
    const QualifiedName q = SplitQualifiedName(inside);
    return std::string(inside.substr(0, inside.size() - q.cell.size())) + cell;
}

// A reference written anew with the table part `table` (plain when empty).
std::string Requalified(const std::string& table, bool range, CellName a, CellName b)
{
    const std::string first = CellNameOf(a.row, a.column), last = CellNameOf(b.row, b.column);
    // An empty table part writes a plain name; otherwise each corner gets its own bracket, so
    // table T with corners B2 and D9 gives "[T@B2]:[T@D9]".
    if (table.empty())
        return range ? first + ":" + last : first;
    std::string out = "[" + table + "@" + first + "]";
    if (range)
        out += ":[" + table + "@" + last + "]";
    return out;
}

class Rewriter {
public:
    Rewriter(std::string_view text, const ReferenceMover& move)
        : s_(text)
        , move_(move)
    {
    }

    std::string Run()
    {
        out_.reserve(s_.size());
        std::size_t i = 0;
        while (i < s_.size()) {
            const char c = s_[i];
            if (IsLead(s_, i)) {
                out_.append(s_.substr(i, 2));
                i += 2;
            } else if (c == '"') {
                std::size_t end = i + 1;
                while (end < s_.size() && s_[end] != '"')
                    end += IsLead(s_, end) ? 2 : 1;
                end = std::min(end + 1, s_.size());
                out_.append(s_.substr(i, end - i));
                i = end;
            } else if (c == '[') {
                i = Bracket(i);
            } else if (IsDigit(c) || c == '.') {
                const std::size_t start = i;
                while (i < s_.size() && (IsDigit(s_[i]) || s_[i] == '.'))
                    ++i;
                out_.append(s_.substr(start, i - start));
            } else if (IsLetter(c)) {
                i = Name(i);
            } else {
                out_ += c;
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    // CellNameOf gives an empty name for a position it cannot write; a corner moved there becomes
    // the reference error instead of broken text.
    static bool Writable(CellName n) { return !CellNameOf(n.row, n.column).empty(); }

    // A plain name or range (letters, digits and colons, as the parser
    // reads a name); function names stay.
    std::size_t Name(std::size_t start)
    {
        std::size_t end = start;
        while (end < s_.size() && (IsLetter(s_[end]) || IsDigit(s_[end]) || s_[end] == ':'))
            ++end;
        const std::string_view token = s_.substr(start, end - start);
        const std::string upper = UpperAscii(token);
        WrittenReference ref;
        const std::size_t colon = upper.find(':');
        std::optional<CellName> a, b;
        // A function name is never a reference. A token with two colons leaves a and b empty and
        // is copied as written; without a colon both corners are the one cell.
        if (FindFunction(upper) < 0) {
            if (colon == std::string::npos) {
                a = b = ParseCellName(upper);
            } else if (upper.find(':', colon + 1) == std::string::npos) {
                a = ParseCellName(std::string_view(upper).substr(0, colon));
                b = ParseCellName(std::string_view(upper).substr(colon + 1));
                ref.range = true;
            }
        }
        if (!a || !b) {
            out_.append(token);
            return end;
        }
        ref.name.cell = upper.substr(0, colon);
        ref.first = *a;
        ref.last = *b;
        const ReferenceMove m = move_(ref);
        // Kept tokens keep their case; moved ones are written in capitals, so "b2:c3" moved to
        // corners B3 and C4 becomes "B3:C4".
        if (m.kind == ReferenceMove::kKeep)
            out_.append(token);
        else if (m.kind == ReferenceMove::kError || !Writable(m.first) || !Writable(m.last))
            out_ += kReferenceErrorText;
        else if (m.requalify)
            out_ += Requalified(m.table, ref.range, m.first, m.last);
        else if (ref.range)
            out_ += CellNameOf(m.first.row, m.first.column) + ":" + CellNameOf(m.last.row, m.last.column);
        else
            out_ += CellNameOf(m.first.row, m.first.column);
        return end;
    }

    // [name] or [name]:[name]; anything else is copied as it stands.
    std::size_t Bracket(std::size_t open)
    {
        const std::size_t close = CloseBracket(s_, open + 1);
        // An unclosed bracket holds no reference: the rest of the text is copied and the scan
        // ends.
        if (close == std::string_view::npos) {
            out_.append(s_.substr(open));
            return s_.size();
        }
        const std::string_view inside = s_.substr(open + 1, close - open - 1);
        std::size_t open2 = std::string_view::npos, close2 = std::string_view::npos;
        std::size_t after = SkipBlanks(s_, close + 1);
        // Blanks may sit around the colon of a bracketed range. If the second bracket does not
        // close, close2 stays npos, the first bracket is taken alone, and the colon is copied by
        // later turns of Run.
        if (after < s_.size() && s_[after] == ':') {
            after = SkipBlanks(s_, after + 1);
            if (after < s_.size() && s_[after] == '[') {
                open2 = after;
                close2 = CloseBracket(s_, open2 + 1);
            }
        }
        const bool range = close2 != std::string_view::npos;
        const std::size_t end = range ? close2 + 1 : close + 1;
        // For a single bracket the second corner is read from the same inside, so first == last.
        const std::string_view inside2 = range ? s_.substr(open2 + 1, close2 - open2 - 1) : inside;
        WrittenReference ref;
        ref.bracketed = true;
        ref.range = range;
        ref.name = SplitQualifiedName(UpperAscii(inside));
        const QualifiedName second = SplitQualifiedName(UpperAscii(inside2));
        const auto a = ParseCellName(ref.name.cell);
        const auto b = ParseCellName(second.cell);
        // Corners of two tables are no range of one table: left alone.
        if (!a || !b
            || (range
                && (second.workForm != ref.name.workForm || second.table != ref.name.table
                    || second.hasTable != ref.name.hasTable))) {
            out_.append(s_.substr(open, end - open));
            return end;
        }
        ref.first = *a;
        ref.last = *b;
        const ReferenceMove m = move_(ref);
        if (m.kind == ReferenceMove::kKeep) {
            out_.append(s_.substr(open, end - open));
        } else if (m.kind == ReferenceMove::kError || !Writable(m.first) || !Writable(m.last)) {
            out_ += kReferenceErrorText;
        } else if (m.requalify) {
            out_ += Requalified(m.table, range, m.first, m.last);
        } else {
            // Each corner keeps its own table and work-form parts as written; only its cell is
            // replaced.
            out_ += '[';
            out_ += WithCell(inside, CellNameOf(m.first.row, m.first.column));
            out_ += ']';
            if (range) {
                out_.append(s_.substr(close + 1, open2 - close - 1)); // the colon as written
                out_ += '[';
                out_ += WithCell(inside2, CellNameOf(m.last.row, m.last.column));
                out_ += ']';
            }
        }
        return end;
    }

    std::string_view s_;
    const ReferenceMover& move_;
    std::string out_;
};

} // namespace

std::string RewriteReferences(std::string_view formula, const ReferenceMover& move)
{
    return Rewriter(formula, move).Run();
}

} // namespace mirel
