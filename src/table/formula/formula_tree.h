#pragma once
// The parse tree of a formula and the parser that builds it.
//
// The tree lives in one vector (children are indices), so neither building
// nor freeing it recurses. Formula text comes from users, pastes and files:
// its length, the nesting of brackets, bars and unary operators, the number
// of nodes and the depth of the tree are all bounded, so hostile text ends
// in an error message instead of a deep recursion.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// Node kinds: the operator's character or one of these numbers.
enum FormulaKind : int {
    kNodeEqual = 1000, // ==
    kNodeGreaterEqual = 1001, // >= and =>
    kNodeLessEqual = 1002, // <= and =<
    kNodeBracketRef = 1003, // [name]
    kNodeArgList = 1004, // (a, b, …)
    kNodeRange = 1005, // A1:B5, or [X]:[Y] kept as "X|Y"
    kNodeEmptyArgs = 1006, // ()
    kNodeReferenceError = 1007, // #REF!: a reference whose cells were deleted
    kNodeCellName = 1999, // B3
    kNodeFunction = 2000, // + index in the function table
    kNodeNumber = '@',
    kNodeText = '"',
};

// The text a reference to deleted cells becomes, in formulas and in the
// cells that show the result.
inline constexpr const char* kReferenceErrorText = "#REF!";

inline constexpr int kFunctionCount = 53;
// The function names in table order (code = kNodeFunction + index).
extern const char* const kFunctionNames[kFunctionCount];
enum FunctionIndex : int {
    kFnAtan,
    kFnSum,
    kFnAverage,
    kFnMax,
    kFnMin,
    kFnAbs,
    kFnSin,
    kFnCos,
    kFnExp,
    kFnSqrt,
    kFnLog,
    kFnTan,
    kFnCtan,
    kFnAsin,
    kFnAcos,
    kFnInt,
    kFnProduct,
    kFnSign,
    kFnPower,
    kFnFactor,
    kFnMod,
    kFnSinh,
    kFnCosh,
    kFnTanh,
    kFnFloor,
    kFnLn,
    kFnDegrees,
    kFnRadians,
    kFnPi,
    kFnYear,
    kFnMonth,
    kFnDay,
    kFnCurdate,
    kFnChnyear,
    kFnChnmonth,
    kFnChnday,
    kFnUpper,
    kFnLower,
    kFnIf,
    kFnDigit,
    kFnCheckmonth,
    kFnCheckday,
    kFnTotalpagenum,
    kFnCurpageindex,
    kFnLeft,
    kFnRight,
    kFnLen,
    kFnMid,
    kFnSln,
    kFnSyd,
    kFnNper,
    kFnPmt,
    kFnGetsubfieldvalue,
};
// The index of a function name (capitals), or -1.
int FindFunction(std::string_view name);

struct FormulaNode {
    int kind = 0;
    int left = -1;
    int right = -1;
    double number = 0;
    std::string text; // GBK: literal, name or range as written
    std::vector<int> args; // argument lists
    int depth = 1; // height of the subtree
};

struct FormulaTree {
    std::vector<FormulaNode> nodes;
    int root = -1;
    const FormulaNode& operator[](int i) const { return nodes[static_cast<std::size_t>(i)]; }
};

// Limits on hostile text.
inline constexpr std::size_t kMaxFormulaLength = 4096; // bytes, without the "="
inline constexpr int kMaxFormulaNesting = 200; // brackets, bars, unary operators
inline constexpr int kMaxFormulaDepth = 1024; // height of the tree
inline constexpr std::size_t kMaxFormulaNodes = 4096;

struct ParseOutcome {
    FormulaTree tree;
    int errorPosition = -1; // -1: parsed
    std::string errorText; // UTF-8 message of a specific error, else empty
};

// Parses formula text (GBK, without a leading "="). Names and function
// names are taken in either case; text literals keep theirs.
ParseOutcome ParseFormula(std::string_view text);

} // namespace mirel
