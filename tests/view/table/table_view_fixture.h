#pragma once
// A shown view with tables placed on its first page, for the tests that
// drive cells with the mouse where they are drawn: clicks at the middle of
// a cell, the table tool, the texts of cells, and the status texts the
// view sends towards its window.
#include "platform/gbk.h"
#include "table/table_classes.h"
#include "view/table/table_tool.h"
#include "view/text_editing_support.h"

#include <QStatusTipEvent>
#include <QStringList>

namespace mirel::test {

// Records the status texts sent to a widget.
class StatusTips : public QObject {
public:
    explicit StatusTips(QWidget& widget) { widget.installEventFilter(this); }
    QStringList tips;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip)
            tips << static_cast<QStatusTipEvent*>(event)->tip();
        return QObject::eventFilter(watched, event);
    }
};

class TableViewTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        if (HasFatalFailure())
            return;
        tableTool = TableToolOf(*view);
        ASSERT_NE(tableTool, nullptr);
    }

    // A table of rows x columns cells 200 x 80 at (x, y) on the first page.
    CTableFrame* Add(int rows, int columns, int x, int y)
    {
        auto made = CTableFrame::Create(rows, columns, { x, y, x + columns * 200, y + rows * 80 });
        made->tableNumber = static_cast<uint16_t>(NextTableNumber(*wf));
        auto* placed = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
        view->update();
        return placed;
    }
    // Cell (r, c) selected and current, as a click leaves it.
    void Pick(CTableFrame& t, int r, int c)
    {
        tableTool->SelectCell(*view, t, t.CellAt(r, c));
        view->SetCurrentTool(tableTool);
    }
    // The client pixel of a table point (table units).
    QPoint Pixel(const CTableFrame& t, int x, int y) const
    {
        const QRect r = view->DocRectToClient(t.GetPageRect(), t.GetTopPage());
        const Rect size = t.GetRect();
        return QPoint(r.left() + x * r.width() / size.Width(), r.top() + y * r.height() / size.Height());
    }
    // The middle of a cell as drawn, where its centred text stands.
    QPoint CellPoint(const CTableCell& cell) const
    {
        return view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).center();
    }
    void ClickCell(const CTableCell& cell, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.get(), button, mods, CellPoint(cell));
    }
    void SetText(CTableCell& cell, const char* utf8) { cell.ReplaceText(view.get(), Utf8ToGbk(utf8).text); }
    static std::string TextOf(const CTableCell& cell) { return GbkToUtf8(cell.PlainText()).text; }
    static std::string FormulaOf(const CTableCell& cell) { return GbkToUtf8(cell.Attributes().formula).text; }
    bool Enabled(int id) { return view->Commands().IsEnabled(id); }

    CTableTool* tableTool = nullptr;
};

} // namespace mirel::test
