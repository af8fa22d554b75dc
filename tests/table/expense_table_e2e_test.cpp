// The expense table 项目/单价/数量/金额 (金额 = 单价 × 数量 in each item row,
// the total SUM over the items, a second table quoting the total) edited
// in the real window: a row inserted from the 表格 menu and filled in by
// typing, a row deleted, a column inserted and deleted, the rows sorted,
// two cells merged. After each step the saved file's formulas give what a
// recomputation from the shown numbers gives (also in the text export),
// the window shows the new table, and one undo saves the bytes saved
// before the step again.
#include "table/formula/recalc.h"
#include "table_support.h"
#include "table_window.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <string>

namespace mirel::test {
namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A shown number; empty text counts 0, anything else not a number is NaN.
double ShownNumber(const CTableCell* cell)
{
    const std::string text = cell ? TextOf(*cell) : std::string();
    if (text.empty())
        return 0;
    size_t used = 0;
    try {
        const double v = std::stod(text, &used);
        return used == text.size() ? v : NAN;
    } catch (...) {
        return NAN;
    }
}

// A recomputation of the formulas this table holds, from the numbers the
// cells show: products of factors, each a number, a cell name (plain, or
// [表格N@B3] of another table) or SUM over a range of one table.
class Recompute {
public:
    explicit Recompute(CMirelData& doc)
        : doc_(doc)
    {
    }
    double Formula(const CTableFrame& table, std::string text)
    {
        if (!text.empty() && text[0] == '=')
            text.erase(0, 1);
        double product = 1;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t star = text.find('*', start);
            product *= Factor(table, text.substr(start, star == std::string::npos ? std::string::npos : star - start));
            if (star == std::string::npos)
                break;
            start = star + 1;
        }
        return product;
    }

private:
    double Factor(const CTableFrame& table, const std::string& f)
    {
        static const QRegularExpression number(QStringLiteral("^[0-9.]+$"));
        static const QRegularExpression sum(QStringLiteral("^SUM\\(([A-Z]+[0-9]+):([A-Z]+[0-9]+)\\)$"));
        static const QRegularExpression other(QStringLiteral("^\\[(.+)@([A-Z]+[0-9]+)\\]$"));
        const QString q = QString::fromStdString(Utf8(f));
        if (number.match(q).hasMatch())
            return q.toDouble();
        if (const auto m = sum.match(q); m.hasMatch()) {
            const auto [r0, c0] = Place(m.captured(1));
            const auto [r1, c1] = Place(m.captured(2));
            double total = 0;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    total += ShownNumber(table.CellAt(r, c));
            return total;
        }
        if (const auto m = other.match(q); m.hasMatch()) {
            const CTableFrame* named = Table(Gbk(m.captured(1).toStdString()));
            const auto [r, c] = Place(m.captured(2));
            return named ? ShownNumber(named->CellAt(r, c)) : NAN;
        }
        if (const auto [r, c] = Place(q); r >= 0)
            return ShownNumber(table.CellAt(r, c));
        ADD_FAILURE() << "a formula factor this check does not know: " << q.toStdString();
        return NAN;
    }
    static std::pair<int, int> Place(const QString& name)
    {
        static const QRegularExpression cell(QStringLiteral("^([A-Z])([0-9]+)$"));
        const auto m = cell.match(name);
        if (!m.hasMatch())
            return { -1, -1 };
        return { m.captured(2).toInt() - 1, m.captured(1)[0].unicode() - 'A' };
    }
    const CTableFrame* Table(const std::string& gbkName)
    {
        for (const auto& obj : doc_.GetWorkForm(0)->GetPage(0)->Objects())
            if (auto* t = DynamicCast<CTableFrame>(obj.get()); t && t->GetName() == gbkName)
                return t;
        return nullptr;
    }
    CMirelData& doc_;
};

class ExpenseTableWindow : public TableWindowTest {
protected:
    // The document of the test: the expense table at (200, 300), 4
    // columns of 200 and 5 rows of 80; the summary table below it.
    void WriteDocument(const QString& file)
    {
        FixedFontMetrics metrics;
        ScopedLayoutMetrics scope(metrics);
        CMirelData doc;
        CTableFrame* table = AddTable(doc, 5, 4);
        table->SetName(Gbk("表格1"));
        const char* rows[][3] = { { "项目", "单价", "数量" }, { "钢笔", "12.5", "4" }, { "笔记本", "8", "10" },
            { "文件袋", "2.5", "100" }, { "合计", "", "" } };
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                SetText(*table->CellAt(r, c), rows[r][c]);
        SetText(*table->CellAt(0, 3), "金额");
        for (int r = 1; r <= 3; ++r)
            SetCellFormula(*table->CellAt(r, 3), "=B" + std::to_string(r + 1) + "*C" + std::to_string(r + 1), nullptr);
        SetCellFormula(*table->CellAt(4, 3), "=SUM(D2:D4)", nullptr);
        CTableFrame* summary = AddTable(doc, 1, 2, 200, 1000);
        summary->SetName(Gbk("表格2"));
        SetCellFormula(*summary->CellAt(0, 0), Gbk("=[表格1@D5]*2"), nullptr);
        ASSERT_TRUE(SaveNativeFile(file.toStdString(), doc).ok());
    }

    // The saved file read back: every formula of both tables shows what
    // the recomputation gives, none lost to "#REF!"; the text export shows
    // the summary's figure. `formulas` is how many formulas there are.
    void CheckFormulas(const QString& file, int formulas, const std::string& step)
    {
        SCOPED_TRACE(step);
        const QByteArray bytes = FileBytes(file);
        CMirelData doc;
        ASSERT_TRUE(ReadNativeBytes(bytes.toStdString(), doc).ok());
        Recompute recompute(doc);
        int seen = 0;
        std::string summaryShown;
        for (const auto& obj : doc.GetWorkForm(0)->GetPage(0)->Objects()) {
            auto* t = DynamicCast<CTableFrame>(obj.get());
            if (!t)
                continue;
            for (int i = 0; i < t->CellCount(); ++i) {
                const CTableCell* cell = t->GetCell(i);
                const std::string formula = cell->Attributes().formula;
                if (formula.empty())
                    continue;
                ++seen;
                EXPECT_EQ(formula.find("#REF!"), std::string::npos) << Utf8(formula);
                const double expected = recompute.Formula(*t, formula);
                EXPECT_NEAR(ShownNumber(cell), expected, 1e-6) << Utf8(formula) << " shows " << TextOf(*cell);
                if (t->GetName() == Gbk("表格2"))
                    summaryShown = TextOf(*cell);
            }
        }
        EXPECT_EQ(seen, formulas);
        int code = -1;
        Run(QStringLiteral(LANZHOU_BINARY),
            { QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--outdir"), dir.path(), file },
            &code);
        ASSERT_EQ(code, 0);
        QString txtPath = file;
        txtPath.replace(QStringLiteral(".qwd"), QStringLiteral(".txt"));
        const QString exported = QString::fromUtf8(FileBytes(txtPath));
        ASSERT_FALSE(summaryShown.empty());
        EXPECT_TRUE(exported.contains(QString::fromStdString(summaryShown))) << exported.toStdString();
    }

    // Saves the step's result and checks it; then Ctrl+Z saves the bytes
    // saved before the step again, and Ctrl+Y the step's bytes.
    void SaveCheckUndo(const QString& window, const QString& file, int formulas, const std::string& step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Save(window)) << "not saved";
        const QByteArray after = FileBytes(file);
        EXPECT_NE(after, saved) << "the step changed nothing";
        CheckFormulas(file, formulas, step);
        Key(QStringLiteral("ctrl+z"), 600);
        ASSERT_TRUE(Save(window)) << "not saved after undo";
        EXPECT_TRUE(FileBytes(file) == saved)
            << "undo: " << FirstDifference(FileBytes(file).toStdString(), saved.toStdString());
        Key(QStringLiteral("ctrl+y"), 600);
        ASSERT_TRUE(Save(window)) << "not saved after redo";
        EXPECT_TRUE(FileBytes(file) == after)
            << "redo: " << FirstDifference(FileBytes(file).toStdString(), after.toStdString());
        saved = after;
    }

    // The centre of grid cell (row, column) of the expense table on the
    // screen, the table's outline found anew.
    QPoint CellOnScreen(const QString& window, int row, int column, int rows, int columns)
    {
        const std::optional<QRect> t = TableOnScreen(window);
        EXPECT_TRUE(t.has_value()) << "the table was not found on the screen";
        if (!t)
            return {};
        return { t->left() + t->width() * (2 * column + 1) / (2 * columns),
            t->top() + t->height() * (2 * row + 1) / (2 * rows) };
    }
    // Selects the cell at (row, column) with a click and Escape (the click
    // edits it, Escape leaves it selected).
    void SelectCell(const QString& window, int row, int column, int rows, int columns)
    {
        const QPoint at = CellOnScreen(window, row, column, rows, columns);
        Click(window, at.x(), at.y());
        Key(QStringLiteral("Escape"), 400);
    }
    // A menu opened with Alt and its letter, then keys chosen in it.
    void Menu(const QString& altKey, const QStringList& keys)
    {
        const int before = VisibleWindows();
        Key(altKey, 400);
        EXPECT_TRUE(WaitFor([&] { return VisibleWindows() > before; })) << "the menu did not open";
        ChooseInMenu(keys);
    }

    QByteArray saved;
};

TEST_F(ExpenseTableWindow, FormulasStayRightThroughEveryTableMenuStep)
{
    const QString file = dir.filePath(QStringLiteral("报销.qwd"));
    WriteDocument(file);
    saved = FileBytes(file);
    ASSERT_FALSE(saved.isEmpty());
    const QString window = StartOn(file);
    ASSERT_FALSE(window.isEmpty());
    const std::optional<QRect> start = TableOnScreen(window);
    ASSERT_TRUE(start.has_value()) << "the table was not found on the screen";

    // 后插一行 below 笔记本 (row 3), then a new item typed into it.
    SelectCell(window, 2, 0, 5, 4);
    Menu(QStringLiteral("alt+g"), { QStringLiteral("b") });
    const std::optional<QRect> grown = TableOnScreen(window);
    ASSERT_TRUE(grown.has_value());
    EXPECT_GT(grown->height(), start->height() + 10) << "the window does not show the new row";
    for (int c = 1; c <= 3; ++c) {
        const QPoint at = CellOnScreen(window, 3, c, 6, 4);
        Click(window, at.x(), at.y());
        Type(QString::fromLatin1(c == 1 ? "6.8" : c == 2 ? "150" : "1020"));
        Key(QStringLiteral("Escape"), 300);
    }
    // Typing is undone one cell at a time: saved here as the state before
    // the next step.
    ASSERT_TRUE(Save(window));
    CheckFormulas(file, 5, "row inserted and filled in");
    saved = FileBytes(file);

    // 删除当前行 on 钢笔.
    SelectCell(window, 1, 0, 6, 4);
    Menu(QStringLiteral("alt+g"), { QStringLiteral("e") });
    SaveCheckUndo(window, file, 4, "row deleted");
    const std::optional<QRect> shrunk = TableOnScreen(window);
    ASSERT_TRUE(shrunk.has_value());
    EXPECT_LT(shrunk->height(), grown->height() - 10) << "the window still shows the deleted row";

    // 前插一列 before 单价 (the first of the two "C" items), then that new
    // column deleted again with 删除当前列.
    SelectCell(window, 1, 1, 5, 4);
    Menu(QStringLiteral("alt+g"), { QStringLiteral("c"), QStringLiteral("Return") });
    SaveCheckUndo(window, file, 4, "column inserted");
    SelectCell(window, 1, 1, 5, 5);
    Menu(QStringLiteral("alt+g"), { QStringLiteral("f") });
    SaveCheckUndo(window, file, 4, "column deleted");

    // 数据 > 排序 on the first key (单价, ascending): the table's own
    // formulas go, the summary's reference follows the total's row.
    SelectCell(window, 1, 1, 5, 4);
    // The dialog takes the menu's place on the screen.
    Key(QStringLiteral("alt+d"), 600);
    Key(QStringLiteral("o"), 300);
    ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("^排序$")).isEmpty(); })) << "no sort dialog";
    QThread::msleep(400);
    Key(QStringLiteral("Return"), 800);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("^排序$")).isEmpty(); }));
    SaveCheckUndo(window, file, 1, "sorted");

    // Two 项目 cells merged.
    SelectCell(window, 1, 0, 5, 4);
    Key(QStringLiteral("shift+Down"), 300);
    Menu(QStringLiteral("alt+g"), { QStringLiteral("u") });
    SaveCheckUndo(window, file, 1, "merged");

    Run(importer, { QStringLiteral("-window"), window, dir.filePath(QStringLiteral("end.png")) });
    if (const char* keep = std::getenv("MIREL_KEEP_SHOTS"))
        QFile::copy(dir.filePath(QStringLiteral("end.png")), QString::fromLocal8Bit(keep));
}

} // namespace
} // namespace mirel::test
