// The watermark as a user sets it: the "水印(&M)..." command opens the
// dialog, the choices made there show on the page (slanted or level,
// large or small), stay in the saved document, go with one undo step, and
// "删除" takes the watermark away again.
#include "model/mirel_data.h"
#include "persist/native_file.h"
#include "platform/gbk.h"
#include "surface/font_mapper.h"
#include "tools/object_tools_support.h"
#include "view/dialogs/watermark_dialog.h"
#include "view/tools/watermark_command.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace mirel::test {
namespace {

class WatermarkCommandTest : public ObjectToolsTest {
protected:
    void SetUp() override
    {
        ObjectToolsTest::SetUp();
        SetWatermarkDialogRunner(nullptr); // the real dialog
        view->SetZoom(kZoomPercent, 50); // the whole page in the window
    }
    void TearDown() override
    {
        SetWatermarkDialogRunner(nullptr);
        ObjectToolsTest::TearDown();
    }

    // Runs the command; `fill` works the dialog as soon as it shows, then
    // `press` is clicked. The dialog that was shown is noted.
    void RunDialog(
        const std::function<void(WatermarkDialog&)>& fill, const std::function<QPushButton*(WatermarkDialog&)>& press)
    {
        shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<WatermarkDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            opened = dialog->Value();
            fill(*dialog);
            if (!shotsDir.empty())
                dialog->grab().save(QString::fromStdString(shotsDir + "/watermark-dialog.png"));
            QTest::mouseClick(press(*dialog), Qt::LeftButton);
        });
        Run(kWatermarkCommand);
        EXPECT_TRUE(shown);
    }

    // The watermark's own pixels inside the page's margins (nothing else
    // on the blank page has its colour), and how they run: the correlation
    // of x and y (negative: rising to the right).
    struct Ink {
        int count = 0;
        double correlation = 0;
    };
    Ink WatermarkInk()
    {
        const QImage shot = Shot();
        const QPoint from = At({ 200, 200 });
        const QPoint to = At({ wf->pageWidth - 200, wf->pageHeight - 200 });
        const QRgb colour = qRgb(0xE1, 0xE1, 0xE1);
        double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int y = std::max(0, from.y()); y < std::min(shot.height(), to.y()); ++y)
            for (int x = std::max(0, from.x()); x < std::min(shot.width(), to.x()); ++x)
                if (shot.pixel(x, y) == colour) {
                    n += 1;
                    sx += x;
                    sy += y;
                    sxx += double(x) * x;
                    syy += double(y) * y;
                    sxy += double(x) * y;
                }
        Ink ink;
        ink.count = static_cast<int>(n);
        if (n > 1) {
            const double vx = sxx / n - (sx / n) * (sx / n);
            const double vy = syy / n - (sy / n) * (sy / n);
            if (vx > 0 && vy > 0)
                ink.correlation = (sxy / n - (sx / n) * (sy / n)) / std::sqrt(vx * vy);
        }
        return ink;
    }

    bool shown = false;
    WatermarkChoice opened;
    // WATERMARK_SHOTS=DIR keeps the dialog, the page and the document of
    // the first case there, to look at.
    std::string shotsDir;
};

TEST_F(WatermarkCommandTest, DialogChoicesShowOnThePageAndStayInTheSavedDocument)
{
    EXPECT_EQ(WatermarkInk().count, 0);
    ASSERT_TRUE(view->Commands().IsEnabled(kWatermarkCommand));
    if (const char* dir = std::getenv("WATERMARK_SHOTS"))
        shotsDir = dir;

    struct Case {
        const char* text;
        int sizeEntry; // 0 大型, 1 标准, 2 小型
        bool level;
        int storedSize;
    };
    const Case cases[] = {
        { "样本", 1, false, 5000 },
        { "样本", 0, false, 6000 },
        { "机密", 2, true, 4000 },
        { "DRAFT", 1, true, 5000 },
    };
    int previousCount = 0;
    WatermarkChoice previous = CurrentWatermark(*wf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.sizeEntry);
        RunDialog(
            [&](WatermarkDialog& d) {
                d.TextBox()->setEditText(QString::fromUtf8(c.text));
                d.SizeBox()->setCurrentIndex(c.sizeEntry);
                (c.level ? d.LevelButton() : d.SlantedButton())->setChecked(true);
            },
            [](WatermarkDialog& d) { return d.OkButton(); });
        // The dialog opened with what the work form held.
        EXPECT_EQ(opened, previous);
        EXPECT_EQ(mirel::GbkToQString(wf->watermarkText), QString::fromUtf8(c.text));
        EXPECT_EQ(wf->watermarkSize, c.storedSize);
        EXPECT_EQ(wf->watermarkHorizontal, c.level ? 1 : 0);
        EXPECT_TRUE(doc->IsModified());

        if (!shotsDir.empty()) {
            Shot().save(QString::fromStdString(shotsDir + "/watermark-page.png"));
            EXPECT_TRUE(SaveNativeFile(shotsDir + "/watermark.qwd", *doc).ok());
            shotsDir.clear();
        }
        const Ink ink = WatermarkInk();
        EXPECT_GT(ink.count, 200);
        if (c.level) {
            EXPECT_LT(std::abs(ink.correlation), 0.25);
        } else {
            EXPECT_LT(ink.correlation, -0.35); // rising to the right
        }
        // Larger size entries put down more ink for the same text.
        if (c.sizeEntry == 0 && previous.text == QString::fromUtf8(c.text)) {
            EXPECT_GT(ink.count, previousCount);
        }
        previousCount = ink.count;
        previous = CurrentWatermark(*wf);

        // Saved and read back, the work form keeps what was chosen.
        CMirelData reread;
        ASSERT_TRUE(ReadNativeBytes(Bytes(), reread).ok());
        const CWorkForm& back = *reread.GetWorkForm(0);
        EXPECT_EQ(CurrentWatermark(back), CurrentWatermark(*wf));
    }

    // One undo step per accepted dialog: the level "DRAFT" goes, the small
    // level "机密" is back.
    undo->Undo();
    EXPECT_EQ(mirel::GbkToQString(wf->watermarkText), QStringLiteral("机密"));
    EXPECT_EQ(wf->watermarkSize, 4000);
    EXPECT_GT(WatermarkInk().count, 200);
    undo->Redo();
    EXPECT_EQ(mirel::GbkToQString(wf->watermarkText), QStringLiteral("DRAFT"));

    // Cancel changes nothing and records nothing.
    const int undoCount = undo->UndoCount();
    RunDialog([](WatermarkDialog& d) { d.TextBox()->setEditText(QStringLiteral("紧急")); },
        [](WatermarkDialog& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("取消"))
                    return b;
            return static_cast<QPushButton*>(nullptr);
        });
    EXPECT_EQ(mirel::GbkToQString(wf->watermarkText), QStringLiteral("DRAFT"));
    EXPECT_EQ(undo->UndoCount(), undoCount);

    // "删除" closes as OK with the text emptied: the page is blank again.
    RunDialog([](WatermarkDialog&) {}, [](WatermarkDialog& d) { return d.DeleteButton(); });
    EXPECT_TRUE(wf->watermarkText.empty());
    EXPECT_EQ(WatermarkInk().count, 0);
    undo->Undo();
    EXPECT_EQ(mirel::GbkToQString(wf->watermarkText), QStringLiteral("DRAFT"));
}

TEST_F(WatermarkCommandTest, FaceListSelectsTheCurrentFaceAndKeepsOneItDoesNotOffer)
{
    const QStringList faces = FontMapper::instance().availableFaceNames();
    ASSERT_FALSE(faces.isEmpty());
    struct Case {
        QString face;
        bool offered;
    };
    const Case cases[] = { { faces.front(), true }, { faces.back(), true }, { QStringLiteral("没有的字体"), false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.toStdString());
        WatermarkChoice current;
        current.face = c.face;
        current.size = 4500; // no entry shows it
        WatermarkDialog dialog(current);
        EXPECT_EQ(dialog.FaceBox()->currentIndex() >= 0, c.offered);
        if (c.offered) {
            EXPECT_EQ(dialog.FaceBox()->currentText(), c.face);
        }
        EXPECT_EQ(dialog.SizeBox()->currentIndex(), -1);
        // Untouched, the dialog gives back what it was opened with.
        EXPECT_EQ(dialog.Value().face, c.face);
        EXPECT_EQ(dialog.Value().size, 4500);
        // A new selection sets the face.
        dialog.FaceBox()->setCurrentIndex(1);
        EXPECT_EQ(dialog.Value().face, faces.at(1));
    }
    // The offered texts, in order, and the three sizes.
    WatermarkDialog dialog(WatermarkChoice {});
    EXPECT_EQ(dialog.TextBox()->count(), 23);
    EXPECT_EQ(dialog.TextBox()->itemText(5), QStringLiteral("样本"));
    EXPECT_EQ(dialog.TextBox()->itemText(22), QStringLiteral("SAMPLE"));
    const int sizes[] = { 6000, 5000, 4000 };
    for (int i = 0; i < 3; ++i) {
        dialog.SizeBox()->setCurrentIndex(i);
        EXPECT_EQ(dialog.Value().size, sizes[i]);
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("水印"));
}

TEST_F(WatermarkCommandTest, RefusedWhileTheDocumentIsProtected)
{
    SetWatermarkDialogRunner([](CTableView&, const WatermarkChoice&) {
        ADD_FAILURE() << "the dialog opened on a protected document";
        return std::optional<WatermarkChoice>();
    });
    for (int protection : { 1, 2 }) {
        SCOPED_TRACE(protection);
        doc->protectType = protection;
        EXPECT_FALSE(view->Commands().IsEnabled(kWatermarkCommand));
        Run(kWatermarkCommand);
        WatermarkChoice choice;
        choice.text = QStringLiteral("保密");
        EXPECT_FALSE(ApplyWatermark(*view, choice));
        EXPECT_TRUE(wf->watermarkText.empty());
    }
    doc->protectType = 0;
    EXPECT_TRUE(view->Commands().IsEnabled(kWatermarkCommand));
}

} // namespace
} // namespace mirel::test
