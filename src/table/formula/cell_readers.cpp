/*
 * Keeps one process-wide index from grid positions to the objects (readers) whose data source
 * names those cells, then refreshes readers and reads their values. Registering or removing a
 * reader, CellReadersChanged, or a new TableStructureStamp marks the index stale, and BuiltIndex
 * rebuilds it lazily on the next lookup. A source is either a single qualified cell name or a
 * formula whose parsed bracket references, ranges and cell names expand into rectangles of
 * positions. RefreshCellReaders maps changed cells to their readers, refreshes each reader once
 * and redraws each parent plot once. ReadSourceValue turns a source into a number, evaluating a
 * formula with a quiet CExpression.
 */
#include "table/formula/cell_readers.h"

#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/expression.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/formula/table_lookup.h"
#include "table/number_text.h"
#include "table/table_classes.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace mirel {

namespace {

struct PositionKey {
    const CTableFrame* table;
    int row, column;
    bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
    std::size_t operator()(const PositionKey& k) const
    {
        // Row and column are scaled by different odd multipliers before mixing with the table
        // pointer so neighbouring cells of one table spread over buckets; equal hashes are still
        // told apart by operator==.
        return std::hash<const void*>()(k.table) ^ (static_cast<std::size_t>(k.row) * 1000003u)
            ^ (static_cast<std::size_t>(k.column) * 131u);
    }
};

struct ReaderIndex {
    // Every registered reader; the byPosition lists hold only readers taken from here at the last
    // build.
    std::unordered_set<CBasicObj*> live;
    bool dirty = true;
    uint64_t stamp = 0;
    std::unordered_map<PositionKey, std::vector<CBasicObj*>, PositionHash> byPosition;
    // Readers that stood on no page when the index was built (in an undo
    // step, on the clipboard, being read): looked at again on each use, as
    // undo may have put them back.
    std::vector<CBasicObj*> unplaced;
};

ReaderIndex& Index()
{
    // Never destroyed: readers of documents that outlive the statics still
    // unregister.
    static ReaderIndex* index = new ReaderIndex;
    return *index;
}

// The object stands in its page's list (or is one of its text columns, or
// stands in one): an object taken off a page for undo still names its page.
bool StandsOnPage(const CBasicObj& obj)
{
    const CBasicObj* top = &obj;
    // The walk stops after at most 256 parents.
    for (int depth = 0; top->GetParent() && depth < 256; ++depth)
        top = top->GetParent();
    if (DynamicCast<CTablePage>(top))
        return true;
    const CTablePage* page = top->GetPage();
    if (!page)
        return false;
    // A negative index means the object was taken off the page's list while still naming the page.
    if (page->IndexOfObject(top) >= 0)
        return true;
    for (const auto& column : page->TextColumns())
        if (column.get() == top)
            return true;
    return false;
}

CWorkForm* PlacedWorkForm(const CBasicObj& obj)
{
    return StandsOnPage(obj) ? WorkFormOf(&obj) : nullptr;
}

std::string Trimmed(std::string_view source)
{
    return UpperAscii(TrimBlanks(source));
}

CTableFrame* TableFor(CWorkForm* wf, const QualifiedName& q)
{
    // An unqualified name resolves to no table here; unqualified names are resolved against the
    // formula's own table by the caller.
    if (!wf || !q.hasTable)
        return nullptr;
    if (q.hasWorkForm) {
        CMirelData* doc = wf->GetDocument();
        // A work form prefix replaces the reader's own work form with the one of that name in the
        // same document.
        wf = doc ? doc->FindWorkFormByName(q.workForm) : nullptr;
        if (!wf)
            return nullptr;
    }
    CTableFrame* t = FindTable(*wf, q.table);
    // A table taken off its page (deleted, kept for undo) is gone.
    return t && StandsOnPage(*t) ? t : nullptr;
}

// The source as one qualified cell name, when it is one.
std::optional<std::pair<QualifiedName, CellName>> SingleCell(const std::string& source)
{
    // A source containing '[' is left to the formula parser.
    if (source.find('[') != std::string::npos)
        return std::nullopt;
    QualifiedName q = SplitQualifiedName(source);
    auto name = ParseCellName(q.cell);
    if (!name || !q.hasTable)
        return std::nullopt;
    return std::make_pair(std::move(q), *name);
}

// Calls fn (table, row, column) for every grid position the source names.
template <class Fn> void ForEachSourcePosition(const CBasicObj& reader, std::string_view text, Fn&& fn)
{
    CWorkForm* wf = PlacedWorkForm(reader);
    if (!wf)
        return;
    const std::string source = Trimmed(text);
    if (auto single = SingleCell(source)) {
        if (CTableFrame* t = TableFor(wf, single->first))
            fn(t, single->second.row, single->second.column);
        return;
    }
    const std::string_view body = !source.empty() && source.front() == '=' ? std::string_view(source).substr(1)
                                                                            : std::string_view(source);
    const ParseOutcome parsed = ParseFormula(body);
    // The table of the first rectangle whose table resolved; unqualified references and plain cell
    // names resolve against it, so plain names met before any qualified reference are skipped.
    CTableFrame* own = nullptr;
    auto rectangle = [&](CTableFrame* t, CellName a, CellName b) {
        if (!t)
            return;
        if (!own)
            own = t;
        // Corners are clamped to the grid: B2|ZZ9 on a table of 5 rows and 4 columns covers rows
        // 1–4 and columns 1–3; a rectangle wholly outside gives r1 > r2 and visits nothing.
        const int r1 = std::max(0, std::min(a.row, b.row));
        const int r2 = std::min(t->RowCount() - 1, std::max(a.row, b.row));
        const int c1 = std::max(0, std::min(a.column, b.column));
        const int c2 = std::min(t->ColumnCount() - 1, std::max(a.column, b.column));
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                fn(t, r, c);
    };
    for (const FormulaNode& n : parsed.tree.nodes) {
        if (n.kind == kNodeBracketRef) {
            const QualifiedName q = SplitQualifiedName(n.text);
            if (auto name = ParseCellName(q.cell))
                rectangle(q.hasTable ? TableFor(wf, q) : own, *name, *name);
        } else if (n.kind == kNodeRange && n.text.find('|') != std::string::npos) {
            const std::size_t bar = n.text.find('|');
            // The table is taken from the first corner only; the second corner's qualification is
            // not used.
            const QualifiedName qa = SplitQualifiedName(std::string_view(n.text).substr(0, bar));
            const QualifiedName qb = SplitQualifiedName(std::string_view(n.text).substr(bar + 1));
            auto a = ParseCellName(qa.cell);
            auto b = ParseCellName(qb.cell);
            if (a && b)
                rectangle(qa.hasTable ? TableFor(wf, qa) : own, *a, *b);
        } else if (n.kind == kNodeCellName && own) {
            if (auto name = ParseCellName(n.text))
                rectangle(own, *name, *name);
        }
    }
}

void Build(ReaderIndex& index)
{
    index.byPosition.clear();
    index.unplaced.clear();
    for (CBasicObj* reader : index.live) {
        // Readers with an empty source never enter either list.
        const std::string source = reader->GetDataSource();
        if (source.empty())
            continue;
        if (!StandsOnPage(*reader)) {
            index.unplaced.push_back(reader);
            continue;
        }
        ForEachSourcePosition(*reader, source, [&](CTableFrame* t, int r, int c) {
            std::vector<CBasicObj*>& list = index.byPosition[{ t, r, c }];
            // One reader's positions are pushed together, so an earlier entry of the same reader
            // in this list can only be the last one; a cell named twice (e.g. B3 and a range over
            // it) is recorded once.
            if (list.empty() || list.back() != reader)
                list.push_back(reader);
        });
    }
    index.dirty = false;
    // The stamp lets a later table structure change trigger a rebuild without anyone marking the
    // index dirty.
    index.stamp = TableStructureStamp();
}

ReaderIndex& BuiltIndex()
{
    ReaderIndex& index = Index();
    // An unplaced reader that is back on a page (after undo) forces a rebuild; this is only
    // checked when the index would otherwise be reused.
    if (!index.dirty && index.stamp == TableStructureStamp())
        for (CBasicObj* reader : index.unplaced)
            if (StandsOnPage(*reader)) {
                index.dirty = true;
                break;
            }
    if (index.dirty || index.stamp != TableStructureStamp())
        Build(index);
    return index;
}

// Each reader once, then each of their plots laid out once.
int Refresh(const std::vector<CBasicObj*>& readers, ViewContext* view)
{
    int changed = 0;
    std::vector<CBasicObj*> plots;
    for (CBasicObj* reader : readers) {
        // Only readers whose RefreshData reports a change are counted and have their parent
        // collected.
        if (!reader->RefreshData(view))
            continue;
        ++changed;
        CBasicObj* plot = reader->GetParent();
        if (plot && std::find(plots.begin(), plots.end(), plot) == plots.end())
            plots.push_back(plot);
    }
    // Redrawing after all readers are refreshed lays out a plot once even when several of its
    // readers changed.
    for (CBasicObj* plot : plots)
        plot->Redraw(view);
    return changed;
}

} // namespace

void AddCellReader(CBasicObj* reader)
{
    ReaderIndex& index = Index();
    index.live.insert(reader);
    index.dirty = true;
}

void RemoveCellReader(CBasicObj* reader)
{
    ReaderIndex& index = Index();
    if (index.live.erase(reader))
        index.dirty = true;
}

void CellReadersChanged()
{
    Index().dirty = true;
}

int RefreshCellReaders(const std::vector<CTableCell*>& cells, ViewContext* view)
{
    // These checks return before the index is built when no reader or no cell is involved.
    if (Index().live.empty() || cells.empty())
        return 0;
    ReaderIndex& index = BuiltIndex();
    if (index.byPosition.empty())
        return 0;
    std::vector<CBasicObj*> readers;
    std::unordered_set<CBasicObj*> seen;
    for (const CTableCell* cell : cells) {
        const CTableFrame* t = cell ? cell->Table() : nullptr;
        if (!t)
            continue;
        const GridIndex at = t->IndexOfCell(cell);
        auto it = index.byPosition.find({ t, at.row, at.column });
        if (it == index.byPosition.end())
            continue;
        for (CBasicObj* reader : it->second)
            if (seen.insert(reader).second)
                readers.push_back(reader);
    }
    return Refresh(readers, view);
}

int RefreshDocumentReaders(CMirelData& doc, ViewContext* view)
{
    std::vector<CBasicObj*> readers;
    // Scans every live reader rather than the index; readers off any page get no work form and are
    // skipped.
    for (CBasicObj* reader : Index().live) {
        const CWorkForm* wf = PlacedWorkForm(*reader);
        if (wf && wf->GetDocument() == &doc && !reader->GetDataSource().empty())
            readers.push_back(reader);
    }
    return Refresh(readers, view);
}

std::vector<CBasicObj*> ReadersOf(const CTableCell& cell)
{
    const CTableFrame* t = cell.Table();
    if (!t)
        return {};
    // A lookup may rebuild the whole index.
    ReaderIndex& index = BuiltIndex();
    const GridIndex at = t->IndexOfCell(&cell);
    auto it = index.byPosition.find({ t, at.row, at.column });
    return it == index.byPosition.end() ? std::vector<CBasicObj*> {} : it->second;
}

bool SourceGone(const CBasicObj& reader)
{
    const std::string source = reader.GetDataSource();
    // True for a placed reader with a non-empty source whose references reach no position in any
    // table on a page, such as after its table was deleted or when every named cell lies outside
    // the grid.
    return !source.empty() && StandsOnPage(reader) && !SourceTable(reader, source);
}

CTableFrame* SourceTable(const CBasicObj& reader, std::string_view source)
{
    CTableFrame* first = nullptr;
    ForEachSourcePosition(reader, source, [&](CTableFrame* t, int, int) {
        if (!first)
            first = t;
    });
    return first;
}

std::optional<double> ReadSourceValue(const CBasicObj& reader, std::string_view text, ViewContext* view)
{
    CWorkForm* wf = PlacedWorkForm(reader);
    if (!wf)
        return std::nullopt;
    const std::string source = Trimmed(text);
    if (source.empty())
        return std::nullopt;
    if (auto single = SingleCell(source)) {
        CTableFrame* t = TableFor(wf, single->first);
        const CTableCell* cell = t ? t->CellAt(single->second.row, single->second.column) : nullptr;
        if (!cell)
            return std::nullopt;
        const FormulaValue v = CellValue(cell);
        // A cell holding text reads as 0.
        return v.isNumber ? v.number : 0.0;
    }
    // The formula is evaluated with the table of its first reference as context, so plain cell
    // names resolve there.
    CTableFrame* table = SourceTable(reader, source);
    CExpression expression;
    expression.quiet = true;
    expression.SetContext(wf->GetDocument(), view, table);
    FormulaValue value;
    // The source is non-empty here, checked above.
    const std::string_view body = source.front() == '=' ? std::string_view(source).substr(1) : std::string_view(source);
    if (!expression.Evaluate(body, value))
        return std::nullopt;
    if (value.isNumber)
        return value.number;
    const ParsedNumber n = ParseNumber(value.text);
    // A text result is read as a number when it parses as one, otherwise as 0.
    return n.kind != kNotNumber ? n.value : 0.0;
}

} // namespace mirel
