// The seal dialog: its changes reach the seal at once (and its preview),
// the size lists, the right half behind "其它>>", the straight texts.
#include "graphics/seals.h"
#include "platform/gbk.h"
#include "view/dialogs/seal_dialog.h"
#include "view/view_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// Each change to a widget is checked on the seal straight away, with no OK click, because the
// dialog edits the seal it was given in place.
TEST(SealDialog, ChangesGoToTheSealAtOnce)
{
    EnsureApp();
    auto seal = CSeal::MakeNew(0, 0);
    SealDialog dialog(*seal, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("定制印章"));
    EXPECT_TRUE(dialog.Mark()->text().contains(QString::number(seal->MarkNumber())));
    // A copy of the preview image is kept so the change after the text edit can be seen.
    const QImage before = dialog.Preview()->pixmap().toImage();

    dialog.Line(0).text->setText(QStringLiteral("岚舟"));
    // The seal stores its lines as GBK, so the expected value goes through Utf8ToGbk.
    EXPECT_EQ(seal->LineText(CSeal::Upper), Utf8ToGbk("岚舟").text);
    EXPECT_NE(dialog.Preview()->pixmap().toImage(), before) << "the preview follows";
    dialog.Line(0).step->setValue(30);
    // A step of 30 in the widget is stored as 300, ten times the shown value.
    EXPECT_EQ(seal->Step(CSeal::Upper), 300);
    dialog.Line(0).bold->setChecked(false);
    EXPECT_EQ(seal->LineWeight(CSeal::Upper), 400);
    dialog.Line(0).size->setCurrentIndex(0); // 初号
    EXPECT_EQ(seal->LineSize(CSeal::Upper), 0);
    dialog.StarShown()->setChecked(false);
    EXPECT_FALSE(seal->HasStar());
    dialog.RingRadius()->setValue(210);
    // The ring radius sets the seal's rectangle: 210 gives a width of 420, twice the radius.
    EXPECT_EQ(seal->GetRect().Width(), 420);

    // The size list: the fifteen Chinese sizes, then points up to 72.
    QComboBox* sizes = dialog.Line(1).size;
    EXPECT_EQ(sizes->itemText(0), QStringLiteral("初号"));
    EXPECT_EQ(sizes->itemText(14), QStringLiteral("小七号"));
    EXPECT_EQ(sizes->itemData(sizes->count() - 1).toInt(), 72);

    // The right half stays hidden until the more button is clicked.
    EXPECT_TRUE(dialog.RightHalf()->isHidden());
    dialog.MoreButton()->click();
    EXPECT_FALSE(dialog.RightHalf()->isHidden());
    dialog.Line(1).text->setText(QStringLiteral("章"));
    EXPECT_EQ(seal->LineText(CSeal::Lower), Utf8ToGbk("章").text);
    dialog.Bottom(0).text->setText(QStringLiteral("专用"));
    // Bottom(0) in the dialog is BottomText(1) on the seal. Typing text creates that text object,
    // and clearing the text at the end removes it again.
    ASSERT_NE(seal->BottomText(1), nullptr);
    dialog.Bottom(0).elongated->setChecked(true);
    // Marking the text elongated sets its horizontal scale to 80.
    EXPECT_EQ(seal->BottomText(1)->GetHorzScale(), 80);
    dialog.Bottom(0).top->setValue(250);
    EXPECT_EQ(seal->BottomText(1)->GetTop(), 250);
    dialog.Bottom(0).text->clear();
    EXPECT_EQ(seal->BottomText(1), nullptr);
}

TEST(SealDialog, EditPasswordIsSetThroughThePasswordDialog)
{
    EnsureApp();
    auto seal = CSeal::MakeNew(0, 0);
    SealDialog dialog(*seal, nullptr);
    // The password dialog is replaced by a lambda that returns a fixed entry, first "set k1", then
    // "clear".
    SetSealPasswordRunner([] { return SealPasswordEntry { SealPasswordEntry::Action::Set, "k1", "k1" }; });
    dialog.PasswordButton()->click();
    EXPECT_EQ(seal->EditPassword(), "k1");
    SetSealPasswordRunner([] { return SealPasswordEntry { SealPasswordEntry::Action::Clear, "", "" }; });
    dialog.PasswordButton()->click();
    EXPECT_EQ(seal->EditPassword(), "");
    // The runner is reset so later tests do not get this scripted entry.
    SetSealPasswordRunner(nullptr);
}

} // namespace
} // namespace mirel::test
