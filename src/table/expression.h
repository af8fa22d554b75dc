#pragma once
// CExpression: a cell formula parsed into a tree and evaluated against the
// cells of its table, of other tables and of other work forms.
//
// The tree lives for one evaluation; cells keep only the formula text. The
// messages of the formula language go to the current prompt unless the
// expression is quiet (checking a formula without a user, building the
// index of dependents, fuzzing).
#include "model/mirel_object.h"
#include "table/formula/formula_tree.h"

#include <functional>
#include <string>
#include <string_view>

class CMirelData;
class CTableFrame;
class CTableCell;

namespace mirel {
class ViewContext;

// A value: a number, or a text. A value made from an empty text counts as
// the number 0.
struct FormulaValue {
    double number = 0;
    std::string text; // GBK
    bool isNumber = true;

    static FormulaValue Number(double v) { return { v, {}, true }; }
    static FormulaValue Text(std::string t)
    {
        FormulaValue v;
        v.isNumber = t.empty();
        v.text = std::move(t);
        return v;
    }
    // What a cell shows: the text, or the number printed with FormatFixed(-1).
    std::string ShownText() const;
};

// The value of a cell: its raw text as a number when it is one (empty is
// 0), otherwise as a text.
FormulaValue CellValue(const CTableCell* cell);

// Today's date and the host's reply for GETSUBFIELDVALUE, replaceable by tests
// and by the host.
struct FormulaDate {
    int year = 0, month = 0, day = 0;
};
using TodayFunction = std::function<FormulaDate()>;
// Installs the clock (null: the system's local date); returns the previous one.
TodayFunction SetFormulaToday(TodayFunction today);
FormulaDate FormulaToday();
// Receives the request of GETSUBFIELDVALUE (GBK) and answers with a text.
using FieldValueFunction = std::function<std::string(const std::string& request)>;
FieldValueFunction SetFieldValueHandler(FieldValueFunction handler);
// The query condition the component keeps for GETSUBFIELDVALUE.
void SetFormulaQueryCondition(std::string condition);
} // namespace mirel

class CExpression : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(CExpression)
public:
    // Error codes of an evaluation.
    enum : int32_t { kNoError = 0, kDivideByZero = 1, kNotCellName = 3, kOutsideDomain = 4, kEmptyNode = 10 };

    CExpression() = default;
    // The record is the formula text; reading parses it again.
    void Serialize(mirel::Archive& ar) override;

    // The context references are resolved in.
    void SetContext(CMirelData* doc, mirel::ViewContext* v, CTableFrame* t, CTableCell* cell = nullptr)
    {
        document = doc;
        view = v;
        table = t;
        cell_ = cell;
    }
    // Parses `text` into the tree: -1 on success, else the position where
    // parsing stopped (with errorText set for a specific error).
    int Parse(std::string_view source);
    // Parses and evaluates; on a parse error or a division by zero shows the
    // message (unless quiet) and fails.
    bool Evaluate(std::string_view source, mirel::FormulaValue& value);
    // Evaluates a formula parsed before by ParseFormula, without parsing it
    // again (recalculation keeps the trees of a document's formulas); the
    // expression's own text and tree are left as they are.
    bool Evaluate(const mirel::ParseOutcome& parsed, mirel::FormulaValue& value);

    CMirelData* document = nullptr;
    mirel::ViewContext* view = nullptr;
    CTableFrame* table = nullptr;
    std::string errorText; // UTF-8
    int32_t errorCode = kNoError;
    std::string text; // GBK, without the leading "="
    int32_t position = 0;
    mirel::FormulaTree root;
    bool quiet = false; // no message boxes
    // Set by an evaluation that met "#REF!" (a reference whose cells were
    // deleted) or a cell showing it: the result is that error text.
    bool referenceError = false;

private:
    class Evaluator;
    bool Run(const mirel::FormulaTree& tree, int stopped, const std::string& stopText, mirel::FormulaValue& value);
    CTableCell* cell_ = nullptr;
};
