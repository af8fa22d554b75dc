// Page numbers as a user sets them: "页号(&N)..." opens the dialog with its
// lists of formats and places and a preview of two facing pages; OK numbers
// every page as one undo step. The dialog is kept as page-number-dialog.png
// in the build folder.
#include "model/page.h"
#include "support/text_cells.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "tools/object_tools_support.h"
#include "view/dialogs/page_number_dialog.h"
#include "view/page/command_ids.h"
#include "view/tools/page_number_command.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace mirel::test {
namespace {

class PageNumberCommandTest : public ObjectToolsTest {
protected:
    void SetUp() override
    {
        ObjectToolsTest::SetUp();
        wf->AddPage();
        wf->AddPage();
    }
    // The number box of page i as text ("" without one).
    std::string NumberOn(int i) const
    {
        const CTextFrame* box = Page(i)->NumberFrame();
        return box ? Text(GetAllCells(*box)) : std::string();
    }
    // Runs the command with the real dialog; `fill` works it, then OK or
    // Cancel is pressed.
    void RunDialog(const std::function<void(PageNumberDialog&)>& fill, bool ok)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<PageNumberDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            fill(*dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        Run(cmd::kPageNumbers);
        EXPECT_TRUE(shown);
    }
};

TEST_F(PageNumberCommandTest, TheListsAndThePreviewFollowTheChoice)
{
    PageNumberDialog dialog(*wf);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("页号"));
    ASSERT_EQ(dialog.FormatBox()->count(), 8);
    EXPECT_EQ(dialog.FormatBox()->itemText(0), QStringLiteral("不显示页号"));
    EXPECT_EQ(dialog.FormatBox()->itemText(5), QStringLiteral("第 1 页"));
    EXPECT_EQ(dialog.FormatBox()->itemText(7), QStringLiteral("— 1 —"));
    ASSERT_EQ(dialog.PositionBox()->count(), 10);
    // Nothing to place without a number.
    EXPECT_EQ(dialog.FormatBox()->currentIndex(), 0);
    EXPECT_FALSE(dialog.PositionBox()->isEnabled());

    dialog.FormatBox()->setCurrentIndex(7);
    dialog.PositionBox()->setCurrentIndex(9); // bottom, outer side
    EXPECT_TRUE(dialog.PositionBox()->isEnabled());
    dialog.resize(620, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage preview = dialog.Preview()->grab().toImage();
    // The red numbers: page 1's at the bottom right of the left page, page
    // 2's at the bottom left of the right page, none in the upper half.
    int left = preview.width(), right = -1, top = preview.height();
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) {
            const QColor c = preview.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
        }
    ASSERT_GE(right, 0) << "the preview shows no number";
    EXPECT_GT(top, preview.height() / 2);
    const int middle = preview.width() / 2;
    EXPECT_LT(left, middle);
    EXPECT_GT(right, middle);
    // Each number stands at its page's outer side: the left page's on its
    // right half, the right page's on its left half.
    EXPECT_GT(left, middle / 2);
    EXPECT_LT(right, middle + middle / 2);
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(MIREL_BINARY_DIR "/page-number-dialog.png")));

    const PageNumbering chosen = dialog.Value();
    EXPECT_EQ(chosen.format, 7);
    EXPECT_EQ(chosen.position, 9);
}

TEST_F(PageNumberCommandTest, OkNumbersEveryPageAsOneStepAndCancelChangesNothing)
{
    RunDialog([](PageNumberDialog& d) { d.FormatBox()->setCurrentIndex(5); }, false);
    EXPECT_EQ(wf->pageNumberFormat, 0);
    EXPECT_EQ(undo->UndoCount(), 0);

    const int steps = undo->UndoCount();
    RunDialog(
        [](PageNumberDialog& d) {
            d.FormatBox()->setCurrentIndex(5); // 第 1 页
            d.PositionBox()->setCurrentIndex(4); // bottom centre
            d.StartBox()->setValue(3);
            d.TotalBox()->setChecked(true);
        },
        true);
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(NumberOn(0), "第 3 页  共 5 页");
    EXPECT_EQ(NumberOn(2), "第 5 页  共 5 页");
    const Rect box = Page(1)->NumberFrame()->GetRect();
    EXPECT_EQ(box.top, wf->pageHeight - wf->footMargin);

    undo->Undo();
    EXPECT_EQ(wf->pageNumberFormat, 0);
    EXPECT_EQ(NumberOn(0), "");
    undo->Redo();
    EXPECT_EQ(wf->pageNumberFormat, 5);
    EXPECT_EQ(NumberOn(1), "第 4 页  共 5 页");
}

TEST_F(PageNumberCommandTest, RefusedUnderProtectionAndForUnknownCodes)
{
    PageNumbering n = NumberingOf(*wf);
    n.format = 1;
    doc->protectType = 1;
    EXPECT_FALSE(ApplyPageNumbering(*view, n));
    doc->protectType = 0;
    n.format = 8;
    EXPECT_FALSE(ApplyPageNumbering(*view, n));
    n.format = 1;
    n.position = 10;
    EXPECT_FALSE(ApplyPageNumbering(*view, n));
    EXPECT_EQ(undo->UndoCount(), 0);
    EXPECT_EQ(NumberOn(0), "");
}

} // namespace
} // namespace mirel::test
