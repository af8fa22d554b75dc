#pragma once
// Rewriting the references of a formula text one by one, every other byte
// kept as written. The text is read with the formula parser's own tokens:
// text in quotes, function names and numbers are never taken for
// references; [表格1@B3] and [表格1@B3]:[表格1@D9] are one reference each.
#include "table/formula/cell_names.h"

#include <functional>
#include <string>
#include <string_view>

namespace mirel {

// One reference as written: a cell (first == last) or a range; the table
// and work form parts of a bracketed name.
struct WrittenReference {
    QualifiedName name; // of the first corner (cell part in capitals)
    bool bracketed = false;
    bool range = false;
    CellName first, last; // as written (a range's corners unordered)
};

// What becomes of a reference: kept as written, moved to new corners, or
// the reference error "#REF!" (its cells are gone).
// A move may also name the table anew (cells moved to another table):
// `table` is then written as the name's table part ("表格2", or
// "工作表1@表格2"), or, when empty, the name is written plain (the cells
// now lie in the formula's own table).
struct ReferenceMove {
    enum Kind { kKeep, kMove, kError } kind = kKeep;
    CellName first, last;
    bool requalify = false;
    std::string table;
    static ReferenceMove Keep() { return {}; }
    static ReferenceMove Error() { return { kError, {}, {}, false, {} }; }
    static ReferenceMove To(CellName a, CellName b) { return { kMove, a, b, false, {} }; }
    static ReferenceMove In(std::string table, CellName a, CellName b) { return { kMove, a, b, true, std::move(table) }; }
};

using ReferenceMover = std::function<ReferenceMove(const WrittenReference&)>;

// The formula (with or without its leading "=") with every reference
// passed through `move`. A moved reference is written in capitals; a name
// beyond ZZ or row 1,000,000 becomes "#REF!".
std::string RewriteReferences(std::string_view formula, const ReferenceMover& move);

} // namespace mirel
