// The formula language: operators and their precedence (a unary minus
// negates what follows it), texts, numbers, percentages, cell names and
// ranges (clipped to the table), references to other tables and work forms,
// the functions with their argument messages, and hostile text.
#include "platform/prompt.h"
#include "table/expression.h"
#include "table/formula/cell_names.h"
#include "table/formula/formula_tree.h"
#include "table_support.h"

#include <gtest/gtest.h>

namespace mirel::test {
namespace {

class FormulaTest : public TableTest {
protected:
    void SetUp() override
    {
        table = AddTable(doc, 4, 4);
        previousToday = SetFormulaToday([] { return FormulaDate { 2026, 1, 15 }; });
    }
    void TearDown() override { SetFormulaToday(previousToday); }

    // The shown result of a formula evaluated in `table` ("#fail" when it fails).
    std::string Eval(std::string_view utf8, CTableFrame* in = nullptr)
    {
        CExpression e;
        e.SetContext(&doc, nullptr, in ? in : table);
        FormulaValue v;
        if (!e.Evaluate(Gbk(utf8), v))
            return "#fail";
        return Utf8(v.ShownText());
    }
    void Put(int r, int c, std::string_view utf8) { SetText(*table->CellAt(r, c), utf8); }

    CTableFrame* table = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
    TodayFunction previousToday;
};

struct Case {
    const char* formula;
    const char* result;
};

TEST_F(FormulaTest, OperatorsAndPrecedence)
{
    const Case cases[] = {
        { "-2+3", "1" }, // the minus binds to the 2 only
        { "2*-3+4", "-2" },
        { "-(2+3)", "-5" },
        { "--4", "4" },
        { "-2^2", "4" }, // the minus belongs to its number
        { "1+2>2", "1" }, // comparisons bind more tightly: 1 + (2 > 2)
        { "1+2*3", "7" },
        { "2^3^2", "64" }, // left to right
        { "2*3^2", "18" }, // ^ binds more tightly than *
        { "(1+2)*3", "9" },
        { "7/2", "3.5" },
        { "1/3", "0.333333" },
        { "3>=3", "1" },
        { "3=>4", "0" },
        { "2<=1", "0" },
        { "2=<2", "1" },
        { "2==2", "1" },
        { "\"ab\"==\"ab\"", "1" },
        { "\"ab\"==\"AB\"", "0" },
        { "!0", "1" },
        { "!5", "0" },
        { "|-3.5|", "3.5" },
        { "|2-5|*2", "6" },
        { "50%", "0.5" },
        { "50%*200", "100" },
        { ".5+1", "1.5" },
        { "\"ab\"+\"cd\"", "abcd" },
        { "\"ab\"+1", "1" }, // a text counts as 0 in arithmetic
        { "\"预算\"+\"表\"", "预算表" },
        { "()", "0" },
        { " 1 +  2 ", "3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(FormulaTest, CellsRangesAndAggregates)
{
    Put(0, 0, "1"); // A1
    Put(0, 1, "2"); // B1
    Put(1, 1, "x"); // B2 (A2 empty)
    Put(0, 2, "-5"); // C1
    Put(1, 2, "-3"); // C2
    Put(0, 3, "2"); // D1..D4: 2, 4, empty, empty
    Put(1, 3, "4");
    Put(2, 0, "1,234.5");
    const Case cases[] = {
        { "A1+B1", "3" },
        { "a1+b1", "3" }, // names in either case
        { "SUM(A1:B2)", "3" }, // 1, 2, empty and "x"
        { "sum(B2:A1)", "3" }, // corners in any order
        { "AVERAGE(D1:D4)", "1.5" }, // empty positions count
        { "MAX(C1:C2)", "-3" },
        { "MIN(C1:C2)", "-5" },
        { "MAX(C1,C2,7)", "7" },
        { "PRODUCT(A1:B1,3)", "6" },
        { "SUM(A1:ZZ99999)", "1235.5" }, // clipped to the table
        { "A3*2", "2469" }, // thousands separators read
        { "B2", "x" },
        { "B2+\"y\"", "xy" },
        { "A9", "0" }, // beyond the table: empty
        { "[B1]*[A1]", "2" },
        { "SUM([A1]:[B1])", "3" },
        { "AVERAGE(A1:B1,6)", "3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
}

TEST_F(FormulaTest, Functions)
{
    Put(0, 0, "-1");
    const Case cases[] = {
        { "IF(A1,1,2)", "2" },
        { "IF(3>2,\"yes\",\"no\")", "yes" },
        { "MOD(-7,3)", "1" },
        { "MOD(7,-3)", "-1" },
        { "MOD(7,0)", "0" },
        { "INT(2.5)", "3" },
        { "INT(-2.5)", "-3" },
        { "INT(0)", "0" },
        { "DIGIT(1234.56,1)", "3" },
        { "DIGIT(1234.56,-2)", "6" },
        { "DIGIT(1234.56,0)", "4" },
        { "DIGIT(1234.56,9)", "0" },
        { "DIGIT(-1234.56,3)", "1" },
        { "ABS(-4)", "4" },
        { "SQRT(16)", "4" },
        { "SQRT(-1)", "0" },
        { "LOG(1000)", "3" },
        { "LN(0)", "0" },
        { "EXP(0)", "1" },
        { "SIN(0)+COS(0)", "1" },
        { "FLOOR(2.7)", "2" },
        { "SIGN(-3)", "-1" },
        { "POWER(2,10)", "1024" },
        { "POWER(0,3)", "0" },
        { "POWER(2)", "1" },
        { "FACTOR(5)", "120" },
        { "FACTOR(0)", "1" },
        { "FACTOR(-3)", "0" },
        { "FACTOR(1000)", "0" },
        { "DEGREES(PI())", "180" },
        { "RADIANS(180)", "3.141593" },
        { "PI()", "3.141593" },
        { "UPPER(\"abc表\")", "ABC表" },
        { "LOWER(\"ABC\")", "abc" },
        { "LEN(\"预算abc\")", "5" },
        { "LEFT(\"预算表格\",2)", "预算" },
        { "RIGHT(\"预算表格\",2)", "表格" },
        { "MID(\"预算表格\",1,2)", "算表" },
        { "MID(\"ab\",5,2)", "0" }, // an empty text counts as 0
        { "SLN(1000,100,9)", "100" },
        { "SLN(1000,100,0)", "0" },
        { "SYD(1000,100,9,1)", "180" },
        { "PMT(0.01,12,1000)", "88.848789" }, // paid at the end of each period
        { "PMT(0.01,12,1000,0,1)", "87.969098" }, // at the start
        { "NPER(0.01,-88.848789,1000)", "12" },
        { "YEAR()", "2026" },
        { "MONTH()*100+DAY()", "115" },
        { "CURDATE()", "2026/1/15" },
        { "CHNYEAR()", "贰零贰陆" },
        { "CHNMONTH()", "壹" },
        { "CHNDAY()", "壹拾伍" },
        { "CHECKMONTH()", "零壹" },
        { "CHECKDAY()", "壹拾伍" },
        { "CURPAGEINDEX()", "1" },
        { "TOTALPAGENUM()", "1" },
        { "GETSUBFIELDVALUE(\"t\",\"f\",1)", "0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(FormulaTest, ChequeDatesFollowTheBankRule)
{
    // 零 before 壹, 贰 and 壹拾 of months; before 壹…玖, 壹拾, 贰拾, 叁拾 of days.
    struct Date {
        int month, day;
        const char* checkMonth;
        const char* checkDay;
    };
    const Date dates[] = {
        { 1, 15, "零壹", "壹拾伍" },
        { 10, 20, "零壹拾", "零贰拾" },
        { 3, 9, "叁", "零玖" },
        { 2, 30, "零贰", "零叁拾" },
        { 11, 31, "壹拾壹", "叁拾壹" },
        { 12, 10, "壹拾贰", "零壹拾" },
        { 9, 21, "玖", "贰拾壹" },
    };
    for (const Date& d : dates) {
        SetFormulaToday([&] { return FormulaDate { 2026, d.month, d.day }; });
        EXPECT_EQ(Eval("CHECKMONTH()"), d.checkMonth) << d.month;
        EXPECT_EQ(Eval("CHECKDAY()"), d.checkDay) << d.day;
    }
}

TEST_F(FormulaTest, ErrorsShowTheirMessages)
{
    struct ErrorCase {
        const char* formula;
        const char* message;
    };
    const ErrorCase cases[] = {
        { "1/0", "不能除以零!" },
        { "A1/(B1-B1)", "不能除以零!" },
        { "(1+2", "缺少一个小括号\")\"!" },
        { "|1+2", "缺少一个绝对值符号\"|\"!" },
        { "[B3", "找不到\"]\"!" },
        { "[B1:C2]", "在两个中括号之间不能有区域运算符(\":\")!" },
        { "1+2)", "公式存在错误!" },
        { "\"abc", "公式存在错误!" },
        { "[]", "公式存在错误!" },
        { "1+", "语法错误: 2" },
        { "1=2", "公式存在错误!" }, // a single = is no operator
        { "ABC", "语法错误: 0" }, // neither a function nor a cell
        { "1 # 2", "公式存在错误!" },
        { "IF(1,2)", "If函数里的参数数目不为3！" },
        { "DIGIT(1)", "DIGIT函数里的参数数目不为2！" },
        { "SUM([表格1@A1]:[表格2@B2])", "只能在同一表格内进行区域运算!" },
        { "[无此表@Tab1@A1]", "工作表(无此表)不存在!" },
    };
    for (const ErrorCase& c : cases) {
        prompt.ClearCalls();
        Eval(c.formula);
        ASSERT_EQ(prompt.Calls().size(), 1u) << c.formula;
        EXPECT_EQ(prompt.Calls()[0].text, c.message) << c.formula;
        EXPECT_EQ(prompt.Calls()[0].caption, "办公组件");
    }
    EXPECT_EQ(Eval("1/0"), "#fail");
    EXPECT_EQ(Eval("IF(1,2)"), "0"); // the message, then 0
}

TEST_F(FormulaTest, ReferencesToOtherTablesAndWorkForms)
{
    CTableFrame* second = AddTable(doc, 2, 2, 200, 1000);
    second->SetName(Gbk("表格2"));
    SetText(*second->CellAt(1, 1), "40");
    CWorkForm* other = doc.AddWorkForm(doc.CreateWorkForm(doc.NextWorkFormId(), Gbk("工作表2")));
    std::unique_ptr<CTableFrame> t = CTableFrame::Create(3, 3, { 0, 0, 600, 240 });
    t->SetName(Gbk("表格1"));
    CTableFrame* far = static_cast<CTableFrame*>(other->GetPage(0)->AddObject(std::move(t)));
    SetText(*far->CellAt(2, 2), "2");
    SetText(*far->CellAt(0, 0), "5");

    EXPECT_EQ(Eval("[表格2@B2]+1"), "41");
    EXPECT_EQ(Eval("[工作表2@表格1@C3]*[表格2@B2]"), "80");
    EXPECT_EQ(Eval("[工作表2@表格1@c3]"), "2"); // names in either case
    EXPECT_EQ(Eval("SUM([工作表2@表格1@A1]:[工作表2@表格1@C3])"), "7");
    EXPECT_EQ(Eval("[无此表格@B2]+1"), "1"); // a missing table: empty
    EXPECT_TRUE(prompt.Calls().empty());
    EXPECT_EQ(GetCellName(*far->CellAt(2, 2), 0), "C3");
    EXPECT_EQ(Utf8(GetCellName(*far->CellAt(2, 2), 1)), "表格1@C3");
    EXPECT_EQ(Utf8(GetCellName(*far->CellAt(2, 2), 2)), "工作表2@表格1@C3");
    EXPECT_EQ(GetCellName(*table->CellAt(0, 1), 1), "TAB1@B1");
}

TEST_F(FormulaTest, CellNames)
{
    EXPECT_EQ(CellNameOf(2, 1), "B3");
    EXPECT_EQ(CellNameOf(0, 26), "AA1");
    EXPECT_EQ(CellNameOf(0, 27), "AB1");
    EXPECT_EQ(CellNameOf(0, 701), "ZZ1");
    EXPECT_EQ(CellNameOf(0, 702), "");
    for (int c : { 0, 25, 26, 51, 52, 701 }) {
        const auto back = ParseCellName(CellNameOf(7, c));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->column, c);
        EXPECT_EQ(back->row, 7);
    }
    for (const char* bad : { "", "B", "3", "ABC1", "B0", "B1X", "B99999999" })
        EXPECT_FALSE(ParseCellName(bad)) << bad;
}

TEST_F(FormulaTest, HostileTextEndsInAMessage)
{
    // Nesting far beyond the limit, very long text, long chains: an error
    // or a result, never a crash or a deep recursion.
    const std::string deep = std::string(2000, '(') + "1" + std::string(2000, ')');
    const std::string bars = std::string(5000, '|') + "1";
    const std::string minus = std::string(4000, '-') + "1";
    const std::string tooLong = std::string(100000, '(') + "1";
    std::string chain = "1";
    for (int i = 0; i < 1000; ++i)
        chain += "+1";
    for (const std::string& text : { deep, bars, minus, tooLong, std::string(4000, '!') + "0" }) {
        prompt.ClearCalls();
        EXPECT_EQ(Eval(Utf8(text)), "#fail");
        EXPECT_EQ(prompt.Calls().size(), 1u);
    }
    EXPECT_EQ(Eval(chain), "1001");
    const std::string nested = std::string(40, '(') + "2" + std::string(40, ')');
    EXPECT_EQ(Eval(nested), "2");
    const ParseOutcome parsed = ParseFormula(std::string(kMaxFormulaLength + 1, '1'));
    EXPECT_GE(parsed.errorPosition, 0);
}

} // namespace
} // namespace mirel::test
