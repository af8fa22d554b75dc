// The expense form end to end: built, saved, read back, drawn at 100 % and
// 200 % with the fonts of the system (pictures written to the build folder
// as table-expense-form-100.png and -200.png), and listed as text.
#include "expense_form.h"
#include "model/view_context.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "surface/gui_app.h"
#include "table/table_text.h"

#include <QImage>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

std::string Utf8(const std::string& gbk)
{
    return GbkToUtf8(gbk).text;
}

TEST(ExpenseForm, SavesDrawsAndListsTheForm)
{
    ensureGuiApp();
    CMirelData doc;
    const ExpenseForm form = BuildExpenseForm(doc);
    EXPECT_EQ(Utf8(form.totalInFigures->PlainText()), "￥3,598.30");
    EXPECT_EQ(Utf8(form.totalInCapitals->PlainText()), "叁仟伍佰玖拾捌元叁角整");
    const std::string path = MIREL_BINARY_DIR "/table-expense-form.qwd";
    ASSERT_TRUE(SaveNativeFile(path, doc).ok());

    CMirelData again;
    ASSERT_TRUE(OpenNativeFile(path, again).ok());
    const CWorkForm& wf = *again.GetWorkForm(0);
    const CTableFrame* table = nullptr;
    for (const auto& obj : wf.GetPage(0)->Objects())
        if (auto* t = DynamicCast<CTableFrame>(obj.get()))
            table = t;
    ASSERT_TRUE(table);
    const std::vector<std::string> rows = TableTextRows(*table);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(Utf8(rows[1]), "序号\t费用项目\t摘要\t金额（元）\t备注");
    EXPECT_EQ(Utf8(rows[4]), "3\t业务招待费\t客户接待午餐\t856.50\t见发票");
    EXPECT_EQ(Utf8(rows[8]), "合计（大写）\t\t叁仟伍佰玖拾捌元叁角整\t\t");

    for (const int zoom : { 100, 200 }) {
        const QImage page = RenderPageImage(wf, 0, 96, zoom);
        ASSERT_FALSE(page.isNull());
        // The form's part of the page, with a margin.
        const auto px = [&](int units) { return static_cast<int>((units * zoom * 96LL + 12700) / 25400); };
        const QImage part = page.copy(px(150), px(150), px(1800), px(1150));
        const QString file = QString(MIREL_BINARY_DIR "/table-expense-form-%1.png").arg(zoom);
        ASSERT_TRUE(part.save(file, "PNG"));
        // The table's thick frame is black and sharp: along its top edge
        // every pixel of the line is pure black, none grey.
        const int top = px(350) - px(150) - 1; // the frame lies just outside the table
        int black = 0, grey = 0;
        for (int x = px(400) - px(150); x < px(1800) - px(150); ++x) {
            const int g = qGray(part.pixel(x, top));
            black += g == 0;
            grey += g > 0 && g < 255;
        }
        EXPECT_GT(black, px(1300)) << zoom;
        EXPECT_EQ(grey, 0) << zoom;
    }
}

} // namespace
} // namespace mirel::test
