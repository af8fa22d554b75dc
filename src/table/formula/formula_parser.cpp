// Recursive descent over the formula text. Precedence, lowest first:
//   sum        term { (+|-) term }
//   term       power { (*|/) power }
//   power      comparison { ^ comparison }        (left to right)
//   comparison unary { (<|>|==|>=|=>|<=|=<) unary }
//   unary      ! unary | - unary | primary
// A unary minus negates what follows it (-2+3 is 1, 2*-3+4 is -2); it is
// kept as -1 times its operand.
#include "platform/messages.h"
#include "table/formula/cell_names.h"
#include "table/formula/formula_tree.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace mirel {

// The names in FunctionIndex order: a function's node kind is kNodeFunction plus its position
// here, so an entry added, moved or removed must change the enum and kFunctionCount with it.
const char* const kFunctionNames[kFunctionCount] = {
    "ATAN",
    "SUM",
    "AVERAGE",
    "MAX",
    "MIN",
    "ABS",
    "SIN",
    "COS",
    "EXP",
    "SQRT",
    "LOG",
    "TAN",
    "CTAN",
    "ASIN",
    "ACOS",
    "INT",
    "PRODUCT",
    "SIGN",
    "POWER",
    "FACTOR",
    "MOD",
    "SINH",
    "COSH",
    "TANH",
    "FLOOR",
    "LN",
    "DEGREES",
    "RADIANS",
    "PI",
    "YEAR",
    "MONTH",
    "DAY",
    "CURDATE",
    "CHNYEAR",
    "CHNMONTH",
    "CHNDAY",
    "UPPER",
    "LOWER",
    "IF",
    "DIGIT",
    "CHECKMONTH",
    "CHECKDAY",
    "TOTALPAGENUM",
    "CURPAGEINDEX",
    "LEFT",
    "RIGHT",
    "LEN",
    "MID",
    "SLN",
    "SYD",
    "NPER",
    "PMT",
    "GETSUBFIELDVALUE",
};

// Linear exact match over the table; the parser upper-cases a name before calling, so "sum" is
// found as SUM, and a name not listed gives -1 and is then tried as a cell name.
int FindFunction(std::string_view name)
{
    for (int i = 0; i < kFunctionCount; ++i)
        if (name == kFunctionNames[i])
            return i;
    return -1;
}

namespace {

// ASCII letters only: no byte of a double-byte character starts or continues a name.
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// A byte of 0x81 or more opens a double-byte GBK character; Step uses this so that a second byte
// equal to '[' or ']' is never read as a bracket.
bool IsLead(char c)
{
    return static_cast<unsigned char>(c) >= 0x81;
}

// One parse per object: Run calls Sum, the lowest level, each level calls the next higher one, and
// every method returns the index of the node it added or -1 once failed_ is set, so each caller
// stops as soon as a level below it fails.
class Parser {
public:
    // Only a view of the text is kept, so the text must outlive the parser; ParseFormula uses the
    // parser only within its own call.
    explicit Parser(std::string_view text)
        : text_(text)
    {
    }

    ParseOutcome Run()
    {
        ParseOutcome out;
        // The length is checked in bytes before any parsing: 4097 bytes fail at position 0.
        if (text_.size() > kMaxFormulaLength) {
            Fail(0, Message(41456));
        } else {
            // Empty text reaches Primary with nothing left and fails there without a message, so
            // errorText stays empty.
            const int root = Sum();
            if (!failed_) {
                SkipBlanks();
                // Sum stops at the first byte no level takes, such as the lone '=' in "1=2";
                // anything left over makes the whole text an error at that byte.
                if (pos_ < text_.size())
                    Fail(pos_, Message(41456));
                else
                    tree_.root = root;
            }
        }
        // On failure the nodes are dropped and root stays -1, so a caller never receives a partial
        // tree.
        if (failed_) {
            out.errorPosition = static_cast<int>(errorPos_);
            out.errorText = errorText_;
            tree_.nodes.clear();
        }
        out.tree = std::move(tree_);
        return out;
    }

private:
    // ---- errors and limits
    int Fail(std::size_t at, std::string_view message = {})
    {
        // Only the first error is kept: callers further up often call Fail again at their own
        // position, and that must not replace the error that is reported.
        if (!failed_) {
            failed_ = true;
            errorPos_ = at;
            errorText_ = std::string(message);
        }
        return -1;
    }

    // Counts the active Unary and Primary frames. A bracket level passes through both, so the
    // limit of 200 allows about 100 nested brackets. The count drops again when the frame returns,
    // whether it succeeded or not.
    struct Nest {
        explicit Nest(Parser& p)
            : p_(p)
        {
            ++p_.nesting_;
        }
        ~Nest() { --p_.nesting_; }
        bool TooDeep() const { return p_.nesting_ > kMaxFormulaNesting; }
        Parser& p_;
    };

    // A node's depth is one more than that of its deepest child: in 1+2 both numbers have depth 1
    // and the '+' node depth 2. Every node passes through here, so the node-count and depth limits
    // hold for every kind of node.
    int Add(FormulaNode node)
    {
        if (tree_.nodes.size() >= kMaxFormulaNodes)
            return Fail(pos_, Message(41456));
        int depth = 0;
        if (node.left >= 0)
            depth = std::max(depth, tree_[node.left].depth);
        if (node.right >= 0)
            depth = std::max(depth, tree_[node.right].depth);
        for (int a : node.args)
            depth = std::max(depth, tree_[a].depth);
        node.depth = depth + 1;
        if (node.depth > kMaxFormulaDepth)
            return Fail(pos_, Message(41456));
        // A node is pushed only after its children were added, so children always come before
        // their parent in nodes.
        tree_.nodes.push_back(std::move(node));
        return static_cast<int>(tree_.nodes.size()) - 1;
    }

    int Binary(int kind, int left, int right)
    {
        // A failed operand (-1) yields -1 without adding a node, so a half-built operator never
        // enters the tree.
        if (failed_ || left < 0 || right < 0)
            return -1;
        FormulaNode n;
        n.kind = kind;
        n.left = left;
        n.right = right;
        return Add(std::move(n));
    }

    // ---- characters
    void SkipBlanks()
    {
        while (pos_ < text_.size()
            && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }
    // Past the end it yields '\0', which matches no operator, so the grammar loops stop there
    // without their own bounds checks.
    char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    // Steps over one character (two bytes for a double-byte one).
    void Step() { pos_ += (IsLead(text_[pos_]) && pos_ + 1 < text_.size()) ? 2 : 1; }

    // ---- grammar
    int Sum()
    {
        // Left-associative: 1-2-3 builds ('-', ('-', 1, 2), 3), which evaluates to -4.
        int left = Term();
        while (!failed_) {
            SkipBlanks();
            const char c = Peek();
            if (c != '+' && c != '-')
                break;
            ++pos_;
            // The operator's own character is the node kind.
            left = Binary(c, left, Term());
        }
        return failed_ ? -1 : left;
    }

    int Term()
    {
        int left = Power();
        while (!failed_) {
            SkipBlanks();
            const char c = Peek();
            if (c != '*' && c != '/')
                break;
            ++pos_;
            left = Binary(c, left, Power());
        }
        return failed_ ? -1 : left;
    }

    int Power()
    {
        // Comparisons bind tighter than '^', so 1<2^3 is (1<2)^3; since unary sits above both,
        // -2^2 is parsed as (-1*2)^2.
        int left = Comparison();
        while (!failed_) {
            SkipBlanks();
            if (Peek() != '^')
                break;
            ++pos_;
            left = Binary('^', left, Comparison());
        }
        return failed_ ? -1 : left;
    }

    // The two-byte forms are tried first, so "<=" is not read as '<' followed by "=". A single '<'
    // or '>' uses its character as the kind, and a lone '=' returns 0, which ends the comparison.
    int ComparisonOperator()
    {
        const char a = Peek(), b = Peek(1);
        if (a == '=' && b == '=')
            return pos_ += 2, kNodeEqual;
        if ((a == '>' && b == '=') || (a == '=' && b == '>'))
            return pos_ += 2, kNodeGreaterEqual;
        if ((a == '<' && b == '=') || (a == '=' && b == '<'))
            return pos_ += 2, kNodeLessEqual;
        if (a == '<' || a == '>')
            return pos_ += 1, a;
        return 0;
    }

    // Chains from the left: 1<2<3 compares the result of 1<2 with 3.
    int Comparison()
    {
        int left = Unary();
        while (!failed_) {
            SkipBlanks();
            const int op = ComparisonOperator();
            if (!op)
                break;
            left = Binary(op, left, Unary());
        }
        return failed_ ? -1 : left;
    }

    int Unary()
    {
        // '!' and '-' recurse into Unary, so "--3" becomes -1*(-1*3), and each operator counts
        // toward the nesting limit.
        Nest nest(*this);
        if (nest.TooDeep())
            return Fail(pos_, Message(41456));
        SkipBlanks();
        if (Peek() == '!') {
            ++pos_;
            const int operand = Unary();
            if (operand < 0)
                return -1;
            FormulaNode n;
            n.kind = '!';
            n.left = operand;
            return Add(std::move(n));
        }
        if (Peek() == '-') {
            ++pos_;
            const int operand = Unary();
            if (operand < 0)
                return -1;
            FormulaNode minusOne;
            minusOne.kind = kNodeNumber;
            minusOne.number = -1;
            // Add runs before Binary; if it fails, Binary receives -1 and adds nothing.
            return Binary('*', Add(std::move(minusOne)), operand);
        }
        return Primary();
    }

    // Chooses by the first non-blank byte: quote, round bracket, square bracket, bar, digit or
    // point, '#', letter. Any other byte, and the end of the text, fail without a message.
    int Primary()
    {
        Nest nest(*this);
        if (nest.TooDeep())
            return Fail(pos_, Message(41456));
        SkipBlanks();
        if (pos_ >= text_.size())
            return Fail(pos_);
        const char c = Peek();
        if (c == '"')
            return TextLiteral();
        if (c == '(')
            return Bracketed();
        if (c == '[')
            return BracketReference();
        // |x| is kept as a '|' node over the inner sum; a missing closing bar fails where it was
        // expected.
        if (c == '|') {
            ++pos_;
            const int inner = Sum();
            if (inner < 0)
                return -1;
            SkipBlanks();
            if (Peek() != '|')
                return Fail(pos_, Message(41458));
            ++pos_;
            FormulaNode n;
            n.kind = '|';
            n.left = inner;
            return Add(std::move(n));
        }
        if (IsDigit(c) || c == '.')
            return NumberLiteral();
        if (c == '#')
            return ReferenceError();
        if (IsLetter(c))
            return Name();
        return Fail(pos_);
    }

    int TextLiteral()
    {
        // There is no escape: the literal ends at the first quote byte outside a double-byte
        // character. An unterminated literal fails at its opening quote, and the node's text
        // excludes both quotes.
        const std::size_t start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"')
            Step();
        if (pos_ >= text_.size())
            return Fail(start - 1, Message(41456));
        FormulaNode n;
        n.kind = kNodeText;
        n.text = std::string(text_.substr(start, pos_ - start));
        ++pos_;
        return Add(std::move(n));
    }

    // "#REF!" (either case): a reference that lost its cells.
    int ReferenceError()
    {
        const std::string_view error = kReferenceErrorText;
        // The next bytes are upper-cased before comparing, so "#ref!" matches; near the end substr
        // returns fewer bytes, which simply do not match.
        if (UpperAscii(text_.substr(pos_, error.size())) != error)
            return Fail(pos_);
        pos_ += error.size();
        FormulaNode n;
        n.kind = kNodeReferenceError;
        return Add(std::move(n));
    }

    int NumberLiteral()
    {
        // Takes digits and points only: no sign, since unary minus handles that, and no exponent.
        // ".5" becomes "0.5" for from_chars, text such as "1.2.3" parses only in part and fails,
        // and a trailing '%' divides by 100, so 50% is 0.5.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.'))
            ++pos_;
        std::string digits(text_.substr(start, pos_ - start));
        if (digits.front() == '.')
            digits.insert(digits.begin(), '0');
        double value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size())
            return Fail(start);
        if (Peek() == '%') {
            ++pos_;
            value /= 100;
        }
        FormulaNode n;
        n.kind = kNodeNumber;
        n.number = value;
        return Add(std::move(n));
    }

    int Bracketed()
    {
        // A single item is only grouping and returns that item's node, adding none of its own; two
        // or more items form an argument list, and "()" forms an empty-arguments node.
        const std::size_t open = pos_++;
        SkipBlanks();
        if (Peek() == ')') {
            ++pos_;
            FormulaNode n;
            n.kind = kNodeEmptyArgs;
            return Add(std::move(n));
        }
        std::vector<int> items;
        items.push_back(Sum());
        while (!failed_) {
            SkipBlanks();
            if (Peek() != ',')
                break;
            ++pos_;
            // Checked before each further item, so a list holds at most 255 items.
            if (items.size() >= 255)
                return Fail(pos_, Message(41456));
            items.push_back(Sum());
        }
        if (failed_)
            return -1;
        SkipBlanks();
        if (Peek() != ')')
            return Fail(pos_ > open ? pos_ : open, Message(41457));
        ++pos_;
        if (items.size() == 1)
            return items.front();
        FormulaNode n;
        n.kind = kNodeArgList;
        n.args = std::move(items);
        return Add(std::move(n));
    }

    // The text between [ and ]; false (with the error) when there is none.
    bool BracketName(std::string& name)
    {
        // Colons and nested '[' are rejected inside the brackets, so a range can only be written
        // as two bracketed names joined by ':'.
        const std::size_t start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != ']') {
            if (text_[pos_] == ':') {
                Fail(pos_, Message(41460));
                return false;
            }
            if (text_[pos_] == '[') {
                Fail(pos_, Message(41459));
                return false;
            }
            Step();
        }
        if (pos_ >= text_.size()) {
            Fail(pos_, Message(41459));
            return false;
        }
        // The whole name is upper-cased, qualifiers included ("tab1@b3" becomes "TAB1@B3"), and
        // its cell part, as SplitQualifiedName gives it, must parse as a cell name.
        name = UpperAscii(text_.substr(start, pos_ - start));
        ++pos_;
        const std::string_view trimmed = name;
        if (trimmed.find_first_not_of(" \t") == std::string_view::npos) {
            Fail(start, Message(41456));
            return false;
        }
        if (!ParseCellName(SplitQualifiedName(name).cell)) {
            Fail(start, Message(41456));
            return false;
        }
        return true;
    }

    // [X]:[Y] becomes one range node whose text joins the two names with '|', the form
    // ForEachReference splits; blanks around ':' are allowed.
    int BracketReference()
    {
        std::string first;
        if (!BracketName(first))
            return -1;
        const std::size_t afterFirst = pos_;
        SkipBlanks();
        FormulaNode n;
        if (Peek() == ':') {
            ++pos_;
            SkipBlanks();
            if (Peek() != '[')
                return Fail(pos_, Message(41456));
            std::string second;
            if (!BracketName(second))
                return -1;
            n.kind = kNodeRange;
            n.text = first + "|" + second;
        } else {
            // Without a colon, the blanks skipped while looking for one are given back, leaving
            // pos_ just after ']'.
            pos_ = afterFirst;
            n.kind = kNodeBracketRef;
            n.text = std::move(first);
        }
        return Add(std::move(n));
    }

    int Name()
    {
        const std::size_t start = pos_;
        // The scan takes letters, digits and colons, so "a1:b5" is one name, and "SIN3" is looked
        // up as a whole and is not SIN.
        while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]) || text_[pos_] == ':'))
            ++pos_;
        const std::string name = UpperAscii(text_.substr(start, pos_ - start));
        // A function name wins over a cell name. The function takes the next primary as its
        // argument, usually a bracketed one, so SUM(A1,B2) gets an argument-list node and PI() an
        // empty-arguments node.
        const int function = FindFunction(name);
        if (function >= 0) {
            const int argument = Primary();
            if (argument < 0)
                return -1;
            FormulaNode n;
            n.kind = kNodeFunction + function;
            n.left = argument;
            return Add(std::move(n));
        }
        FormulaNode n;
        n.text = name;
        const std::size_t colon = name.find(':');
        if (colon == std::string::npos) {
            if (!ParseCellName(name))
                return Fail(start);
            n.kind = kNodeCellName;
        } else {
            // Exactly one colon with a cell name on each side; "A1:B2:C3" or "A1:" fail at the
            // start of the name.
            if (name.find(':', colon + 1) != std::string::npos
                || !ParseCellName(std::string_view(name).substr(0, colon))
                || !ParseCellName(std::string_view(name).substr(colon + 1)))
                return Fail(start);
            n.kind = kNodeRange;
        }
        return Add(std::move(n));
    }

    std::string_view text_;
    // Byte offset into text_, which is also the position reported with an error.
    std::size_t pos_ = 0;
    int nesting_ = 0;
    bool failed_ = false;
    std::size_t errorPos_ = 0;
    std::string errorText_;
    FormulaTree tree_;
};

} // namespace

ParseOutcome ParseFormula(std::string_view text)
{
    // Each call builds a fresh parser, so parses share no state.
    return Parser(text).Run();
}

} // namespace mirel
