/*
 * Parses and evaluates table-cell formulas for CExpression. Parse keeps the text, tree and error
 * position; Serialize stores only the text and reparses it on load. Evaluate goes through Run,
 * which reports a parse stop, clears the error state and lets the nested Evaluator walk the tree
 * recursively. In that walk, each node yields a FormulaValue, cell names read the owning table or
 * a table resolved by qualified name, and function nodes dispatch on their index. Errors are flags
 * on the CExpression rather than exceptions: the failing node yields 0 and evaluation continues,
 * and Run judges the flags at the end. Today's date, subfield lookups and the query condition come
 * from replaceable process-wide state.
 */
#include "table/expression.h"

#include "model/archive.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/chinese_numerals.h"
#include "table/formula/cell_names.h"
#include "table/formula/table_lookup.h"
#include "table/number_text.h"
#include "table/table_classes.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <span>

MIREL_IMPLEMENT_CLASS(CExpression, nullptr, 2000)

namespace mirel {

std::string FormulaValue::ShownText() const
{
    // A number with no text is printed by FormatFixed with -1; any other value shows its text,
    // even a number carrying one.
    if (isNumber && text.empty())
        return FormatFixed(number, -1);
    return text;
}

FormulaValue CellValue(const CTableCell* cell)
{
    // A missing or empty cell reads as the number 0. Text that ParseNumber accepts becomes a
    // number; anything else stays text, unchanged.
    if (!cell)
        return FormulaValue::Number(0);
    std::string raw = cell->RawText();
    if (raw.empty())
        return FormulaValue::Number(0);
    const ParsedNumber n = ParseNumber(raw);
    if (n.kind != kNotNumber)
        return FormulaValue::Number(n.value);
    return FormulaValue::Text(std::move(raw));
}

namespace {
TodayFunction& TodayHook()
{
    // Function-local statics give the hooks one process-wide instance, built on first use.
    static TodayFunction hook;
    return hook;
}
FieldValueFunction& FieldHook()
{
    static FieldValueFunction hook;
    return hook;
}
std::string& QueryCondition()
{
    static std::string condition;
    return condition;
}
} // namespace

TodayFunction SetFormulaToday(TodayFunction today)
{
    // Swapping hands the previous hook back to the caller, so it can be restored later, for
    // example after a test fixes the date.
    std::swap(TodayHook(), today);
    return today;
}

FormulaDate FormulaToday()
{
    // With no hook installed, the system's current date is used.
    if (TodayHook())
        return TodayHook()();
    const QDate d = QDate::currentDate();
    return { d.year(), d.month(), d.day() };
}

FieldValueFunction SetFieldValueHandler(FieldValueFunction handler)
{
    std::swap(FieldHook(), handler);
    return handler;
}

void SetFormulaQueryCondition(std::string condition)
{
    // GETSUBFIELDVALUE reads this condition, trimmed, at evaluation time.
    QueryCondition() = std::move(condition);
}

} // namespace mirel

using mirel::FormulaNode;
using mirel::FormulaValue;

void CExpression::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(text);
    } else {
        text = ar.ReadString();
        // Reparsing on load rebuilds `root`, `position` and `errorText` from the stored text
        // alone.
        Parse(text);
    }
}

int CExpression::Parse(std::string_view source)
{
    text = std::string(source);
    mirel::ParseOutcome outcome = mirel::ParseFormula(text);
    root = std::move(outcome.tree);
    position = outcome.errorPosition;
    errorText = outcome.errorText;
    // Run treats a negative position as a successful parse and any position >= 0 as the place
    // where parsing stopped.
    return outcome.errorPosition;
}

// ---------------------------------------------------------------- evaluation

class CExpression::Evaluator {
public:
    Evaluator(CExpression& e, const mirel::FormulaTree& tree)
        : e_(e)
        , tree_(tree)
    {
    }

    // A negative index is a missing child. It sets kEmptyNode and yields 0, as do unknown kinds.
    FormulaValue Eval(int index)
    {
        if (index < 0) {
            e_.errorCode = kEmptyNode;
            return FormulaValue::Number(0);
        }
        const FormulaNode& n = tree_[index];
        switch (n.kind) {
        case '+': {
            const FormulaValue a = Eval(n.left), b = Eval(n.right);
            // Concatenation happens only when both sides are text; if either side is a number,
            // their `number` fields are added.
            if (!a.isNumber && !b.isNumber)
                return FormulaValue::Text(a.text + b.text);
            return FormulaValue::Number(a.number + b.number);
        }
        case '-':
            return FormulaValue::Number(Eval(n.left).number - Eval(n.right).number);
        case '*':
            return FormulaValue::Number(Eval(n.left).number * Eval(n.right).number);
        case '^':
            return FormulaValue::Number(std::pow(Eval(n.left).number, Eval(n.right).number));
        case '/': {
            const double a = Eval(n.left).number, b = Eval(n.right).number;
            // Division by zero sets the code and yields 0 rather than infinity. Run then fails the
            // whole evaluation unless a reference error took precedence.
            if (b == 0) {
                e_.errorCode = kDivideByZero;
                return FormulaValue::Number(0);
            }
            return FormulaValue::Number(a / b);
        }
        case '|':
            return FormulaValue::Number(std::fabs(Eval(n.left).number));
        case '!':
            return FormulaValue::Number(Eval(n.left).number == 0 ? 1 : 0);
        case '<':
            return Bool(Eval(n.left).number < Eval(n.right).number);
        case '>':
            return Bool(Eval(n.left).number > Eval(n.right).number);
        case mirel::kNodeGreaterEqual:
            return Bool(Eval(n.left).number >= Eval(n.right).number);
        case mirel::kNodeLessEqual:
            return Bool(Eval(n.left).number <= Eval(n.right).number);
        case mirel::kNodeEqual: {
            const FormulaValue a = Eval(n.left), b = Eval(n.right);
            // Two texts compare as text; otherwise the `number` fields are compared.
            if (!a.isNumber && !b.isNumber)
                return Bool(a.text == b.text);
            return Bool(a.number == b.number);
        }
        case mirel::kNodeNumber:
            return FormulaValue::Number(n.number);
        case mirel::kNodeText:
            return FormulaValue::Text(n.text);
        case mirel::kNodeEmptyArgs:
            return FormulaValue::Number(0);
        case mirel::kNodeCellName: {
            const auto name = mirel::ParseCellName(n.text);
            if (!name) {
                e_.errorCode = kNotCellName;
                return FormulaValue::Number(0);
            }
            // Without an owning table, a plain cell name reads as 0.
            return e_.table ? Read(e_.table->CellAt(name->row, name->column)) : FormulaValue::Number(0);
        }
        case mirel::kNodeBracketRef:
            return BracketValue(n.text);
        case mirel::kNodeReferenceError:
            e_.referenceError = true;
            return FormulaValue::Number(0);
        case mirel::kNodeRange:
        case mirel::kNodeArgList:
            return FormulaValue::Number(0);
        default:
            if (n.kind >= mirel::kNodeFunction && n.kind < mirel::kNodeFunction + mirel::kFunctionCount)
                return Function(n.kind - mirel::kNodeFunction, n.left);
            e_.errorCode = kEmptyNode;
            return FormulaValue::Number(0);
        }
    }

private:
    static FormulaValue Bool(bool b) { return FormulaValue::Number(b ? 1 : 0); }

    // A cell's value; a formula cell showing the reference error passes
    // the error on, so a total over it shows the error too.
    FormulaValue Read(const CTableCell* cell)
    {
        FormulaValue v = mirel::CellValue(cell);
        // Only a formula cell passes the error on. A plain cell whose typed text equals the error
        // text is read as ordinary text.
        if (!v.isNumber && v.text == mirel::kReferenceErrorText && !cell->Attributes().formula.empty())
            e_.referenceError = true;
        return v;
    }

    void Message(std::string_view text, mirel::PromptIcon icon)
    {
        if (!e_.quiet)
            mirel::ShowComponentMessage(text, icon);
    }

    CWorkForm* OwnWorkForm() const { return mirel::WorkFormOf(e_.table); }

    // The table a qualified name points at; null when it does not exist
    // (a missing work form shows its message, unless `silent`).
    CTableFrame* ResolveTable(const mirel::QualifiedName& q)
    {
        bool missing = false;
        CTableFrame* t = mirel::ResolveTableName(e_.document, e_.table, q, &missing);
        if (missing)
            Message(mirel::FormatMessage(41464, mirel::GbkToUtf8(q.workForm).text), mirel::PromptIcon::Warning);
        return t;
    }

    FormulaValue BracketValue(const std::string& name)
    {
        const mirel::QualifiedName q = mirel::SplitQualifiedName(name);
        const auto cell = mirel::ParseCellName(q.cell);
        if (!cell) {
            e_.errorCode = kNotCellName;
            return FormulaValue::Number(0);
        }
        CTableFrame* t = ResolveTable(q);
        // An unresolved table yields empty text, not an error code.
        if (!t)
            return FormulaValue::Text({});
        return Read(t->CellAt(cell->row, cell->column));
    }

    // ---- ranges
    struct Range {
        CTableFrame* table = nullptr;
        int row1 = 0, row2 = -1, column1 = 0, column2 = -1; // clipped to the grid
        long long Count() const
        {
            return row2 < row1 || column2 < column1 ? 0 : 1LL * (row2 - row1 + 1) * (column2 - column1 + 1);
        }
    };

    // False when the corners name different tables (after the message).
    bool ResolveRange(const FormulaNode& n, Range& range)
    {
        // A range is written "A1:B2", or as two qualified corners joined by "|". Qualified corners
        // must agree on work form, table and bracketing, so one range never spans two tables.
        std::optional<mirel::CellName> a, b;
        CTableFrame* t = e_.table;
        const std::size_t bar = n.text.find('|');
        if (bar == std::string::npos) {
            const std::size_t colon = n.text.find(':');
            a = mirel::ParseCellName(std::string_view(n.text).substr(0, colon));
            b = mirel::ParseCellName(std::string_view(n.text).substr(colon + 1));
        } else {
            const mirel::QualifiedName qa = mirel::SplitQualifiedName(std::string_view(n.text).substr(0, bar));
            const mirel::QualifiedName qb = mirel::SplitQualifiedName(std::string_view(n.text).substr(bar + 1));
            if (qa.workForm != qb.workForm || qa.table != qb.table || qa.hasTable != qb.hasTable) {
                Message(mirel::Message(41463), mirel::PromptIcon::Error);
                return false;
            }
            a = mirel::ParseCellName(qa.cell);
            b = mirel::ParseCellName(qb.cell);
            t = ResolveTable(qa);
        }
        // Unreadable corners set kNotCellName but still return true. The range then has no table
        // and Count 0, so it adds nothing.
        if (!a || !b) {
            e_.errorCode = kNotCellName;
            return true;
        }
        range.table = t;
        if (!t)
            return true;
        // Corners may come in any order and are clipped to the grid. On a 3x3 table, A1:Z100
        // covers rows 0..2 and columns 0..2.
        range.row1 = std::max(0, std::min(a->row, b->row));
        range.row2 = std::min(t->RowCount() - 1, std::max(a->row, b->row));
        range.column1 = std::max(0, std::min(a->column, b->column));
        range.column2 = std::min(t->ColumnCount() - 1, std::max(a->column, b->column));
        return true;
    }

    template <class Fn> static void ForEachPosition(const Range& r, Fn&& fn)
    {
        if (!r.table)
            return;
        for (int row = r.row1; row <= r.row2; ++row)
            for (int column = r.column1; column <= r.column2; ++column)
                fn(r.table->CellAt(row, column));
    }

    // An argument list yields its children, empty parentheses yield none, and any other node is
    // the single argument.
    std::vector<int> Arguments(int argument) const
    {
        if (argument < 0)
            return {};
        const FormulaNode& n = tree_[argument];
        if (n.kind == mirel::kNodeArgList)
            return n.args;
        if (n.kind == mirel::kNodeEmptyArgs)
            return {};
        return { argument };
    }

    // SUM, AVERAGE, PRODUCT, MAX, MIN over arguments and ranges.
    FormulaValue Aggregate(int fn, const std::vector<int>& args)
    {
        double sum = 0, product = 1, best = 0;
        long long count = 0;
        bool started = false;
        for (int a : args) {
            const FormulaNode& n = tree_[a];
            if (n.kind == mirel::kNodeRange) {
                Range r;
                if (!ResolveRange(n, r))
                    return FormulaValue::Number(0);
                // Count adds every clipped position, empty cells included, and empty cells read as
                // 0. So AVERAGE(A1:A4) with A1=2, A2=4 and the rest empty is 6 / 4 = 1.5.
                count += r.Count();
                ForEachPosition(r, [&](const CTableCell* cell) {
                    const FormulaValue v = Read(cell);
                    sum += v.number;
                    product *= v.number;
                    // For MAX, every position, empty ones included, takes part from the first one
                    // on.
                    if (fn == mirel::kFnMax) {
                        if (!started || v.number > best)
                            best = v.number;
                        started = true;
                    } else if (fn == mirel::kFnMin) {
                        // MIN starts only at a cell whose raw text is a number, so empty cells
                        // before it cannot start it at 0.
                        const bool holdsNumber = cell && v.isNumber && !cell->RawText().empty();
                        if (!started) {
                            if (holdsNumber) {
                                best = v.number;
                                started = true;
                            }
                        } else if (v.number < best) {
                            best = v.number;
                        }
                    }
                });
            } else {
                // A non-range argument counts once and always starts MAX and MIN.
                const FormulaValue v = Eval(a);
                ++count;
                sum += v.number;
                product *= v.number;
                if (fn == mirel::kFnMax && (!started || v.number > best))
                    best = v.number;
                if (fn == mirel::kFnMin && (!started || v.number < best))
                    best = v.number;
                started = true;
            }
        }
        switch (fn) {
        case mirel::kFnSum:
            return FormulaValue::Number(sum);
        case mirel::kFnAverage:
            return FormulaValue::Number(count ? sum / static_cast<double>(count) : 0);
        case mirel::kFnProduct:
            return FormulaValue::Number(product);
        default:
            return FormulaValue::Number(best);
        }
    }

    FormulaValue Domain(double v)
    {
        // Infinite or NaN results set kOutsideDomain and yield 0.
        if (!std::isfinite(v)) {
            e_.errorCode = kOutsideDomain;
            return FormulaValue::Number(0);
        }
        return FormulaValue::Number(v);
    }

    static double RoundHalfAway(double x) { return std::round(x); }

    // Characters of a GBK text: a double-byte character is one.
    static std::vector<std::size_t> CharacterStarts(const std::string& s)
    {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < s.size(); ++i) {
            starts.push_back(i);
            // A lead byte of 0x81 or above takes the following byte with it, so a double-byte
            // character counts as one. A lead byte at the very end stands alone.
            if (static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size())
                ++i;
        }
        return starts;
    }
    static std::string Characters(const std::string& s, long long from, long long count)
    {
        const std::vector<std::size_t> starts = CharacterStarts(s);
        const long long n = static_cast<long long>(starts.size());
        // `from` is clamped to [0, n] and `count` to what remains, so out-of-range requests give a
        // shorter or empty text instead of failing.
        from = std::clamp(from, 0LL, n);
        count = std::clamp(count, 0LL, n - from);
        if (count == 0)
            return {};
        const std::size_t begin = starts[static_cast<std::size_t>(from)];
        const std::size_t end = from + count < n ? starts[static_cast<std::size_t>(from + count)] : s.size();
        return s.substr(begin, end - begin);
    }
    static long long ToCount(double v)
    {
        // Zero, negative and NaN counts become 0; counts above 1e9 are capped. The fraction is
        // dropped.
        if (!(v > 0))
            return 0;
        return v > 1e9 ? 1000000000LL : static_cast<long long>(v);
    }

    // Place 0 is the units digit, and positive places go leftwards; place -1 is the first decimal.
    // If 123.45 prints as "123.45", DIGIT(123.45, 1) is 2 and DIGIT(123.45, -2) is 5. A place past
    // either end yields 0. The sign is skipped.
    FormulaValue Digit(double x, double place)
    {
        const std::string printed = mirel::FormatFixed(x, -1);
        const std::size_t point = printed.find('.');
        const std::string whole = printed.substr(printed[0] == '-' ? 1 : 0,
            (point == std::string::npos ? printed.size() : point) - (printed[0] == '-' ? 1 : 0));
        const std::string decimals = point == std::string::npos ? std::string() : printed.substr(point + 1);
        const double n = std::trunc(place);
        char digit = 0;
        if (n >= 0) {
            if (n < static_cast<double>(whole.size()))
                digit = whole[whole.size() - 1 - static_cast<std::size_t>(n)];
        } else if (-n <= static_cast<double>(decimals.size())) {
            digit = decimals[static_cast<std::size_t>(-n) - 1];
        }
        return FormulaValue::Number(digit >= '0' && digit <= '9' ? digit - '0' : 0);
    }

    // Month or day for cheques: 零 before 壹, 贰 and the tens (壹拾, 贰拾, 叁拾).
    static std::string ChequeNumber(int n, bool day)
    {
        std::string spelled = mirel::ChineseNumber(std::to_string(n), mirel::kCapitalNumerals);
        // Month 10 gives 零 before 壹拾 and month 11 gives 壹拾壹 alone; day 5 gets 零 before 伍, but
        // month 5 does not.
        const bool zero = n < 3 || n % 10 == 0 || (day && n < 10);
        return zero ? "\xC1\xE3" + spelled : spelled; // 零
    }

    int PageIndexOfTable(bool total) const
    {
        CWorkForm* wf = OwnWorkForm();
        if (!wf)
            return 0;
        // When the first page is unnumbered, it is left out of the total and takes the start
        // number itself. With start 1, the third page (index 2) is then 2, and 3 without the
        // offset.
        const bool offset = wf->firstPageUnnumbered != 0;
        if (total)
            return wf->PageCount() - (offset ? 1 : 0);
        const int index = wf->IndexOfPage(e_.table->GetTopPage());
        if (index < 0)
            return 0;
        if (offset)
            return index == 0 ? wf->pageNumberStart : index + wf->pageNumberStart - 1;
        return index + wf->pageNumberStart;
    }

    FormulaValue Function(int fn, int argument)
    {
        const std::vector<int> args = Arguments(argument);
        const std::size_t count = args.size();
        switch (fn) {
        case mirel::kFnSum:
        case mirel::kFnAverage:
        case mirel::kFnProduct:
        case mirel::kFnMax:
        case mirel::kFnMin:
            return Aggregate(fn, args);
        case mirel::kFnPi:
            return FormulaValue::Number(3.141592653589793);
        case mirel::kFnYear:
            return FormulaValue::Number(mirel::FormulaToday().year);
        case mirel::kFnMonth:
            return FormulaValue::Number(mirel::FormulaToday().month);
        case mirel::kFnDay:
            return FormulaValue::Number(mirel::FormulaToday().day);
        case mirel::kFnCurdate: {
            const mirel::FormulaDate d = mirel::FormulaToday();
            return FormulaValue::Text(
                std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day));
        }
        case mirel::kFnChnyear:
            return FormulaValue::Text(mirel::ChineseDigits(std::to_string(mirel::FormulaToday().year), false));
        case mirel::kFnChnmonth:
            return FormulaValue::Text(
                mirel::ChineseNumber(std::to_string(mirel::FormulaToday().month), mirel::kCapitalNumerals));
        case mirel::kFnChnday:
            return FormulaValue::Text(
                mirel::ChineseNumber(std::to_string(mirel::FormulaToday().day), mirel::kCapitalNumerals));
        case mirel::kFnCheckmonth:
            return FormulaValue::Text(ChequeNumber(mirel::FormulaToday().month, false));
        case mirel::kFnCheckday:
            return FormulaValue::Text(ChequeNumber(mirel::FormulaToday().day, true));
        case mirel::kFnTotalpagenum:
            return FormulaValue::Number(PageIndexOfTable(true));
        case mirel::kFnCurpageindex:
            return FormulaValue::Number(PageIndexOfTable(false));
        case mirel::kFnIf: {
            if (count != 3) {
                Message("If\xE5\x87\xBD\xE6\x95\xB0\xE9\x87\x8C\xE7\x9A\x84\xE5\x8F\x82\xE6\x95\xB0\xE6\x95\xB0"
                        "\xE7\x9B\xAE\xE4\xB8\x8D\xE4\xB8\xBA"
                        "3\xEF\xBC\x81", // If函数里的参数数目不为3！
                    mirel::PromptIcon::Error);
                return FormulaValue::Number(0);
            }
            // Only the chosen branch is evaluated; a condition of 0 or below picks the third
            // argument.
            return Eval(args[0]).number > 0 ? Eval(args[1]) : Eval(args[2]);
        }
        case mirel::kFnDigit: {
            if (count != 2) {
                Message("DIGIT\xE5\x87\xBD\xE6\x95\xB0\xE9\x87\x8C\xE7\x9A\x84\xE5\x8F\x82\xE6\x95\xB0\xE6\x95\xB0"
                        "\xE7\x9B\xAE\xE4\xB8\x8D\xE4\xB8\xBA"
                        "2\xEF\xBC\x81", // DIGIT函数里的参数数目不为2！
                    mirel::PromptIcon::Error);
                return FormulaValue::Number(0);
            }
            const double x = Eval(args[0]).number;
            return Digit(x, Eval(args[1]).number);
        }
        case mirel::kFnGetsubfieldvalue: {
            // Without a handler or with a wrong argument count, the lookup yields 0 silently.
            if (count != 3 || !mirel::FieldHook())
                return FormulaValue::Number(0);
            const FormulaValue t = Eval(args[0]), f = Eval(args[1]), i = Eval(args[2]);
            std::string condition(mirel::TrimBlanks(mirel::QueryCondition()));
            // The record index passes through ToCount, so a negative or fractional index becomes a
            // non-negative whole number.
            const std::string request = "<Input><TableName>" + t.ShownText() + "</TableName><FieldName>" + f.ShownText()
                + "</FieldName><SQLWhere>" + condition + "</SQLWhere><RecordIndex>"
                + std::to_string(static_cast<long long>(ToCount(i.number))) + "</RecordIndex></Input>";
            std::string reply = mirel::FieldHook()(request);
            const mirel::ParsedNumber n = mirel::ParseNumber(reply);
            // A reply that parses as a number becomes a number; any other reply is kept as text.
            return n.kind != mirel::kNotNumber ? FormulaValue::Number(n.value) : FormulaValue::Text(std::move(reply));
        }
        default:
            break;
        }

        // Functions of texts.
        if (fn == mirel::kFnUpper || fn == mirel::kFnLower || fn == mirel::kFnLen) {
            if (count != 1)
                return FormulaValue::Number(0);
            const std::string t = Eval(args[0]).ShownText();
            if (fn == mirel::kFnLen)
                return FormulaValue::Number(static_cast<double>(CharacterStarts(t).size()));
            return FormulaValue::Text(fn == mirel::kFnUpper ? mirel::UpperAscii(t) : mirel::LowerAscii(t));
        }
        if (fn == mirel::kFnLeft || fn == mirel::kFnRight) {
            if (count != 2)
                return FormulaValue::Number(0);
            const std::string t = Eval(args[0]).ShownText();
            const long long n = ToCount(Eval(args[1]).number);
            const long long total = static_cast<long long>(CharacterStarts(t).size());
            return FormulaValue::Text(
                fn == mirel::kFnLeft ? Characters(t, 0, n) : Characters(t, std::max(0LL, total - n), n));
        }
        if (fn == mirel::kFnMid) {
            if (count != 3)
                return FormulaValue::Number(0);
            const std::string t = Eval(args[0]).ShownText();
            // The start is zero-based as passed: MID("abcdef", 2, 2) is "cd".
            const long long s = ToCount(Eval(args[1]).number);
            return FormulaValue::Text(Characters(t, s, ToCount(Eval(args[2]).number)));
        }

        // Numeric functions: evaluate the arguments.
        std::vector<double> x;
        x.reserve(count);
        for (int a : args)
            x.push_back(Eval(a).number);
        switch (fn) {
        case mirel::kFnPower:
            if (count != 2)
                return FormulaValue::Number(1);
            // A zero base yields 0 for any exponent, 0^0 included.
            return x[0] == 0 ? FormulaValue::Number(0) : Domain(std::pow(x[0], x[1]));
        case mirel::kFnMod: {
            if (count != 2 || x[1] == 0)
                return FormulaValue::Number(0);
            const double r = std::trunc(x[0] - x[1] * RoundHalfAway(x[0] / x[1]));
            return Domain(x[1] > 0 ? std::fabs(r) : -std::fabs(r));
        }
        case mirel::kFnSln:
            if (count != 3)
                return FormulaValue::Number(0);
            // A zero life yields 0 rather than a domain error.
            return x[2] == 0 ? FormulaValue::Number(0) : Domain((x[0] - x[1]) / x[2]);
        case mirel::kFnSyd: {
            if (count != 4)
                return FormulaValue::Number(0);
            // The divisor is the sum of the years 1..life. Cost 1000, salvage 100, life 5, period
            // 1 gives 5 * 900 / 15 = 300.
            const double divisor = x[2] * (x[2] + 1) / 2;
            return divisor == 0 ? FormulaValue::Number(0) : Domain((x[2] + 1 - x[3]) * (x[0] - x[1]) / divisor);
        }
        case mirel::kFnNper: {
            if (count < 3 || count > 5)
                return FormulaValue::Number(0);
            const double rate = x[0], payment = x[1], present = x[2];
            const double future = count > 3 ? x[3] : 0, type = count > 4 ? x[4] : 0;
            // Rate 0.1, payment 10, present 0, future 100 gives p = 100 and log(200 / 100) /
            // log(1.1), about 7.27 periods.
            const double p = type != 0 ? (1 + rate) * payment / rate : payment / rate;
            return Domain(std::log((p + future) / (p + present)) / std::log(1 + rate));
        }
        case mirel::kFnPmt: {
            if (count < 3 || count > 5)
                return FormulaValue::Number(0);
            const double rate = x[0], periods = x[1], present = x[2];
            const double future = count > 3 ? x[3] : 0, type = count > 4 ? x[4] : 0;
            // Paid at the end of each period (type 0) or at the start: the
            // payment at the start is the one at the end discounted by a period.
            const double q = std::pow(1 + rate, periods);
            // Rate 0.1 over 1 period on present 100 gives q = 1.1 and 100 * 1.1 * 0.1 / 0.1 = 110
            // at the end. Paid at the start, it gives 1 * 0.1 * 100 / 0.1 = 100.
            if (type == 0)
                return Domain((present - future / q) * q * rate / (q - 1));
            return Domain(std::pow(1 + rate, periods - 1) * rate * (present - future / q) / (q - 1));
        }
        default:
            break;
        }

        // Functions of one number.
        if (count != 1)
            return FormulaValue::Number(0);
        const double v = x[0];
        switch (fn) {
        case mirel::kFnAbs:
            return FormulaValue::Number(std::fabs(v));
        case mirel::kFnSin:
            return Domain(std::sin(v));
        case mirel::kFnCos:
            return Domain(std::cos(v));
        case mirel::kFnTan:
            return Domain(std::tan(v));
        case mirel::kFnCtan:
            return Domain(1 / std::tan(v));
        case mirel::kFnAtan:
            return Domain(std::atan(v));
        case mirel::kFnAsin:
            return Domain(std::asin(v));
        case mirel::kFnAcos:
            return Domain(std::acos(v));
        case mirel::kFnSinh:
            return Domain(std::sinh(v));
        case mirel::kFnCosh:
            return Domain(std::cosh(v));
        case mirel::kFnTanh:
            return Domain(std::tanh(v));
        case mirel::kFnExp:
            return Domain(std::exp(v));
        case mirel::kFnFloor:
            return Domain(std::floor(v));
        case mirel::kFnSqrt:
            if (v < 0) {
                e_.errorCode = kOutsideDomain;
                return FormulaValue::Number(0);
            }
            return FormulaValue::Number(std::sqrt(v));
        case mirel::kFnLog:
        case mirel::kFnLn:
            if (v <= 0) {
                e_.errorCode = kOutsideDomain;
                return FormulaValue::Number(0);
            }
            return Domain(fn == mirel::kFnLog ? std::log10(v) : std::log(v));
        case mirel::kFnDegrees:
            return Domain(v * 57.29577951307855);
        case mirel::kFnRadians:
            return Domain(v * 0.017453292519944444);
        case mirel::kFnInt:
            // std::round rounds halves away from zero: INT(2.5) is 3 and INT(-2.5) is -3.
            return Domain(RoundHalfAway(v));
        case mirel::kFnSign:
            return FormulaValue::Number(v > 0 ? 1 : v < 0 ? -1 : 0);
        case mirel::kFnFactor: {
            const double n = RoundHalfAway(v);
            // The negated test also rejects NaN.
            if (!(n >= 0) || n > 170) { // 171! is beyond a double
                e_.errorCode = kOutsideDomain;
                return FormulaValue::Number(0);
            }
            double f = 1;
            for (int i = 2; i <= static_cast<int>(n); ++i)
                f *= i;
            return FormulaValue::Number(f);
        }
        default:
            return FormulaValue::Number(0);
        }
    }

    CExpression& e_;
    const mirel::FormulaTree& tree_;
};

bool CExpression::Evaluate(std::string_view source, mirel::FormulaValue& value)
{
    errorText.clear();
    const int stopped = Parse(source);
    // Parsing first replaces `text`, `root` and the error position, so the expression keeps the
    // last evaluated source.
    return Run(root, stopped, errorText, value);
}

bool CExpression::Evaluate(const mirel::ParseOutcome& parsed, mirel::FormulaValue& value)
{
    errorText.clear();
    // Evaluates an already parsed tree; `text` and `root` are left as they were.
    return Run(parsed.tree, parsed.errorPosition, parsed.errorText, value);
}

bool CExpression::Run(const mirel::FormulaTree& tree, int stopped, const std::string& stopText, FormulaValue& value)
{
    // The value is reset first, so a failed run leaves the caller with 0.
    value = FormulaValue::Number(0);
    if (stopped >= 0) {
        if (!quiet)
            mirel::ShowComponentMessage(
                stopText.empty() ? mirel::FormatMessage(41454, stopped) : stopText, mirel::PromptIcon::Error);
        return false;
    }
    errorCode = kNoError;
    referenceError = false;
    Evaluator evaluator(*this, tree);
    value = evaluator.Eval(tree.root);
    // A reference error wins over every error code and counts as success, so the cell shows the
    // error text. Error codes other than division by zero also return true, with the value the
    // node produced.
    if (referenceError) {
        // A reference to deleted cells: the cell shows the error, quietly.
        value = mirel::FormulaValue::Text(mirel::kReferenceErrorText);
        return true;
    }
    if (errorCode == kDivideByZero) {
        if (!quiet)
            mirel::ShowComponentMessage(mirel::Message(41455), mirel::PromptIcon::Error);
        return false;
    }
    return true;
}
