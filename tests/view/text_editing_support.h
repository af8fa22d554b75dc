#pragma once
// The shown view of shown_view_support.h with the fixed test metrics, for
// the text tool and undo tests: helpers to read the body text, click at a text
// offset and send typed and input-method text.
#include "platform/cells.h"
#include "platform/gbk.h"
#include "shown_view_support.h"
#include "support/text_cells.h"
#include "surface/fixed_font_metrics.h"
#include "text/sentence.h"
#include "text/text_flow.h"
#include "text/text_measure.h"
#include "text/text_row.h"
#include "view/text/text_geometry.h"
#include "view/text/text_tool.h"

#include <QInputMethodEvent>
#include <QTest>
#include <memory>
#include <string>

namespace mirel::test {

class TextEditingTest : public ShownViewTest {
protected:
    void SetUp() override
    {
        // The fixed metrics before the document, so that it is laid out with them.
        metrics = std::make_unique<ScopedLayoutMetrics>(fixed);
        ShownViewTest::SetUp();
        if (HasFatalFailure())
            return;
        tool = TextToolOf(*view);
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(undo, UndoManagerOf(*view));
    }

    TextFlow Flow() const { return TextFlow(*wf); }
    // The body text as UTF-8, "¶" for paragraph marks.
    std::string FlowText() const
    {
        const TextFlow f = Flow();
        return Text(f.Cells(0, f.Length()));
    }
    // Every run of the body text with the attributes that matter here,
    // neighbours of one format merged: "text[w700,i1,u1]|…", paragraphs as "¶<align>".
    std::string Runs() const
    {
        const TextFlow f = Flow();
        std::string out;
        for (const FlowRun& r : f.Runs(0, f.Length())) {
            out += Text(r.cells) + "[w" + std::to_string(r.attrs.weight) + ",i" + std::to_string(r.attrs.italic) + ",u"
                + std::to_string(r.attrs.underline) + ",e" + std::to_string(r.attrs.effect) + "]";
            if (r.cells.size() >= 2 && r.cells[0] == '\r')
                out += "<a" + std::to_string(r.para.alignment) + ">";
            out += "|";
        }
        return out;
    }
    // The client point of the caret standing at a flow offset.
    QPoint PointAt(int offset) const
    {
        Rect r;
        EXPECT_TRUE(CaretGridRect(*view, Flow(), offset, false, r));
        const Point c = view->GridToClient({ r.left, r.top + r.Height() / 2 });
        return QPoint(c.x, c.y);
    }
    void ClickAt(int offset, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, mods, PointAt(offset));
    }
    // Clicks into the first column (the text tool becomes current).
    void ClickIntoBody()
    {
        const CTextObj* col = Flow().Objects().front();
        const Rect pr = view->PageGridRect(wf->GetPage(0));
        const Rect r = col->GetPageRect();
        const Point g { pr.left + view->DocToPixels(r.left + 50), pr.top + view->DocToPixels(r.top + 30) };
        const Point c = view->GridToClient(g);
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
    }
    void Commit(const QString& text)
    {
        QInputMethodEvent e(QString(), {});
        e.setCommitString(text);
        QCoreApplication::sendEvent(view.get(), &e);
    }
    void Type(const char* latin) { QTest::keyClicks(view.get(), latin); }

    FixedFontMetrics fixed;
    std::unique_ptr<ScopedLayoutMetrics> metrics;
    CTextTool* tool = nullptr;
};

} // namespace mirel::test
