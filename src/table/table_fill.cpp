/*
 * Fills the selected line of table cells from its first cell. LineOf turns the selection into the
 * first cell, the cell at the next grid position and the target cells after the first. Each fill
 * builds texts from the trimmed raw text of the first cell (and, for progressions, the second) and
 * hands them to Write, which records each cell in the TableEdit, drops its formula, sets the text
 * and then reports the changed cells so dependent formulas recompute. AutoFill tries a built-in
 * series, then a date, then an arithmetic progression, then repetition.
 */
#include "table/table_fill.h"

#include "platform/gbk.h"
#include "platform/messages.h"
#include "table/cell_attributes.h"
#include "table/formula/recalc.h"
#include "table/number_text.h"
#include "table/table_classes.h"
#include "table/table_compute.h"
#include "table/table_edit.h"

#include <charconv>
#include <cmath>

namespace mirel {

namespace {

// Inclusive range of message ids that AllSeries reads, one series per id.
constexpr int kFirstSeries = 41632;
constexpr int kLastSeries = 41646;

// The items of a series text "|a|b|c|", converted to GBK.
std::vector<std::string> SeriesItems(int id)
{
    std::vector<std::string> items;
    const std::string gbk = Utf8ToGbk(Message(id)).text;
    // Items are the texts between consecutive bars; anything before the first bar or after the
    // last is dropped, so "|a|b|" gives a and b.
    std::size_t start = gbk.find('|');
    while (start != std::string::npos) {
        const std::size_t end = gbk.find('|', start + 1);
        if (end == std::string::npos)
            break;
        items.push_back(gbk.substr(start + 1, end - start - 1));
        // The closing bar of one item is the opening bar of the next.
        start = end;
    }
    return items;
}

const std::vector<std::vector<std::string>>& AllSeries()
{
    // Built once on first use as a function-local static, then shared by every call.
    static const std::vector<std::vector<std::string>> series = [] {
        std::vector<std::vector<std::string>> all;
        for (int id = kFirstSeries; id <= kLastSeries; ++id)
            all.push_back(SeriesItems(id));
        return all;
    }();
    return series;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The selection as a line of cells: the first cell and the targets after it.
struct FillLine {
    CTableCell* first = nullptr;
    CTableCell* second = nullptr; // the grid position after the first
    std::vector<CTableCell*> targets;
};

// True when at least two selected cells share a top (one row) or a left (one column); across is
// set to the row case, which wins if both hold.
bool SameLine(const CTableFrame& table, bool& across)
{
    const auto& s = table.SelectedCells();
    if (s.size() < 2)
        return false;
    bool oneRow = true, oneColumn = true;
    for (const CTableCell* c : s) {
        oneRow = oneRow && c->GetTop() == s[0]->GetTop();
        oneColumn = oneColumn && c->GetLeft() == s[0]->GetLeft();
    }
    across = oneRow;
    return oneRow || oneColumn;
}

bool LineOf(const CTableFrame& table, FillLine& line)
{
    bool across = true;
    if (!SameLine(table, across))
        return false;
    const SelectionBox b = SelectedBox(table);
    line.first = table.CellAt(b.row1, b.column1);
    if (!line.first)
        return false;
    // The second cell may be null at the grid edge or where CellAt finds no cell; the progression
    // fills refuse to run without it.
    line.second = across ? table.CellAt(b.row1, b.column1 + 1) : table.CellAt(b.row1 + 1, b.column1);
    if (across) {
        // Grid positions without a cell are skipped, so targets can be fewer than the box's
        // length.
        for (int c = b.column1 + 1; c <= b.column2; ++c)
            if (CTableCell* cell = table.CellAt(b.row1, c))
                line.targets.push_back(cell);
    } else {
        for (int r = b.row1 + 1; r <= b.row2; ++r)
            if (CTableCell* cell = table.CellAt(r, b.column1))
                line.targets.push_back(cell);
    }
    return true;
}

// The targets from the third cell on (the second holds the step or ratio).
std::vector<CTableCell*> AfterSecond(const FillLine& line)
{
    std::vector<CTableCell*> rest;
    for (CTableCell* c : line.targets)
        if (c != line.second)
            rest.push_back(c);
    return rest;
}

std::string Source(const CTableCell* cell)
{
    return std::string(TrimBlanks(cell->RawText()));
}

// Writes the texts into the cells, in order (as many as both have).
void Write(
    const std::vector<CTableCell*>& cells, const std::vector<std::string>& texts, ViewContext* view, TableEdit& edit)
{
    // Extra cells or extra texts are ignored.
    const std::size_t n = std::min(cells.size(), texts.size());
    std::vector<CTableCell*> written;
    for (std::size_t i = 0; i < n; ++i) {
        CTableCell* cell = cells[i];
        // Kept before any change, so undo has the old text, formula and format.
        edit.KeepCell(cell);
        cell->MutableAttributes().formula.clear();
        if (CCell_Attrib* format = cell->Format()) {
            // The format gets the new raw text and its applied flag reset before the text is
            // replaced, then Apply runs on the new text.
            format->rawText = texts[i];
            format->applied = 0;
            cell->ReplaceText(view, texts[i]);
            format->Apply(view, *cell);
        } else {
            cell->ReplaceText(view, texts[i]);
        }
        written.push_back(cell);
    }
    TouchTableStructure(); // formulas were removed
    RecalcAction action;
    // Reported once after all cells are written, so dependents are recomputed against the whole
    // fill.
    CellsChanged(written, view);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Leap rule: 2000 and 2004 have 29 days in February, 1900 has 28. Month must be 1 to 12;
    // DateContinuation checks this first.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return kDays[month - 1];
}

int ReadInt(std::string_view digits)
{
    int v = 0;
    // At most six digits, so from_chars cannot overflow an int; empty or longer runs give -1,
    // which the range checks reject.
    if (digits.empty() || digits.size() > 6)
        return -1;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

std::vector<std::string> Progression(double start, double step, bool geometric, std::size_t count)
{
    std::vector<std::string> out;
    // k starts at 1, so the start itself is not written: start 5, step 3, count 2 gives 8 and 11;
    // geometric start 6, ratio 3 gives 18 and 54.
    for (std::size_t k = 1; k <= count; ++k) {
        const double v
            = geometric ? start * std::pow(step, static_cast<double>(k)) : start + step * static_cast<double>(k);
        out.push_back(FormatFixed(v, -1));
    }
    return out;
}

} // namespace

std::vector<std::string> SeriesContinuation(std::string_view source, int count)
{
    for (const auto& items : AllSeries())
        for (std::size_t n = 0; n < items.size(); ++n)
            if (items[n] == source) {
                std::vector<std::string> out;
                for (int k = 1; k <= count; ++k)
                    out.push_back(items[(n + static_cast<std::size_t>(k)) % items.size()]);
                return out;
            }
    return {};
}

std::vector<std::string> DateContinuation(std::string_view sourceText, int count)
{
    // digits (year), non-digits, digits (month), non-digits, day digits and the rest.
    const std::string source = std::string(sourceText) + " ";
    std::size_t i = 0;
    // Reads the longest run of digits or of non-digits from i. In a non-digit run a byte of 0x81
    // or above skips two bytes as one GBK character, so its trail byte is never read as a digit.
    auto run = [&](bool digits) {
        const std::size_t start = i;
        while (i < source.size() && IsDigit(source[i]) == digits)
            i += (!digits && static_cast<unsigned char>(source[i]) >= 0x81 && i + 1 < source.size()) ? 2 : 1;
        return std::string_view(source).substr(start, i - start);
    };
    // "2000-12-31" splits into 2000, "-", 12, "-", 31 with an empty tail; count 2 then gives
    // "2001-1-1" and "2001-1-2".
    const std::string_view yearText = run(true), sep1 = run(false), monthText = run(true), sep2 = run(false),
                           dayText = run(true);
    // Whatever follows the day digits, trimmed, is appended to every date written.
    const std::string tail(
        TrimBlanks(std::string_view(source).substr(i)).data(), TrimBlanks(std::string_view(source).substr(i)).size());
    int year = ReadInt(yearText), month = ReadInt(monthText), day = ReadInt(dayText);
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || sep1.empty() || sep2.empty())
        return {};
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) {
        if (++day > DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        // Numbers are written without leading zeros, so "2000-01-05" continues as "2000-1-6".
        out.push_back(std::to_string(year) + std::string(sep1) + std::to_string(month) + std::string(sep2)
            + std::to_string(day) + tail);
    }
    return out;
}

std::vector<std::string> BuiltInSeriesTexts()
{
    std::vector<std::string> texts;
    for (int id = kFirstSeries; id <= kLastSeries + 1; ++id)
        texts.emplace_back(Message(id));
    return texts;
}

bool CanFill(const CTableFrame& table)
{
    bool across = true;
    return SameLine(table, across);
}

FillKind RepeatFill(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    FillLine line;
    if (!LineOf(table, line))
        return FillKind::kNoFill;
    const std::string source = Source(line.first);
    if (source.empty())
        return FillKind::kNoFill;
    // The same text goes to every target, the second cell included.
    Write(line.targets, std::vector<std::string>(line.targets.size(), source), view, edit);
    return FillKind::kRepeat;
}

FillKind ArithmeticFill(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    FillLine line;
    if (!LineOf(table, line) || !line.second)
        return FillKind::kNoFill;
    const std::string source = Source(line.first);
    if (!IsNumber(source))
        return FillKind::kNoFill;
    const double x1 = ParseNumber(source).value;
    const std::string second = Source(line.second);
    // With an empty second cell the step is 1 over all targets: first 3 and three targets give 4,
    // 5, 6.
    if (second.empty()) {
        Write(line.targets, Progression(x1, 1, false, line.targets.size()), view, edit);
        return FillKind::kArithmetic;
    }
    if (!IsNumber(second))
        return FillKind::kNoFill;
    const double x2 = ParseNumber(second).value;
    const std::vector<CTableCell*> rest = AfterSecond(line);
    // Otherwise the step x2 − x1 continues after the second cell: 2 and 5 give 8, 11, and so on.
    Write(rest, Progression(x2, x2 - x1, false, rest.size()), view, edit);
    return FillKind::kArithmetic;
}

FillKind GeometricFill(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    FillLine line;
    if (!LineOf(table, line) || !line.second)
        return FillKind::kNoFill;
    const std::string a = Source(line.first), b = Source(line.second);
    if (!IsNumber(a) || !IsNumber(b))
        return FillKind::kNoFill;
    const double x1 = ParseNumber(a).value, x2 = ParseNumber(b).value;
    if (x1 == 0) // no ratio
        return FillKind::kNoFill;
    const std::vector<CTableCell*> rest = AfterSecond(line);
    // The ratio x2 / x1 continues after the second cell: 2 and 6 give 18, 54, and so on.
    Write(rest, Progression(x2, x2 / x1, true, rest.size()), view, edit);
    return FillKind::kGeometric;
}

FillKind AutoFill(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    FillLine line;
    if (!LineOf(table, line))
        return FillKind::kNoFill;
    const std::string source = Source(line.first);
    if (source.empty())
        return FillKind::kNoFill;
    const int count = static_cast<int>(line.targets.size());
    if (auto texts = SeriesContinuation(source, count); !texts.empty()) {
        Write(line.targets, texts, view, edit);
        return FillKind::kSeries;
    }
    if (auto texts = DateContinuation(source, count); !texts.empty()) {
        Write(line.targets, texts, view, edit);
        return FillKind::kDate;
    }
    // ArithmeticFill works out the line again and returns kNoFill before writing anything when it
    // cannot apply, so repetition then runs on untouched cells.
    if (ArithmeticFill(table, view, edit) != FillKind::kNoFill)
        return FillKind::kArithmetic;
    return RepeatFill(table, view, edit);
}

} // namespace mirel
