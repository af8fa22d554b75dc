// Text frames as the user meets them: the properties sheet "文字框属性"
// reached from the frame's context menu, the frame's handles and border
// while its text is edited, the quick-input drop-down, growing to the text,
// and the button tool with the host event of a pressed button.
#include "graphics/groups.h"
#include "graphics/image.h"
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "platform/gbk.h"
#include "support/text_cells.h"
#include "table/table_classes.h"
#include "text/text_flow.h"
#include "text/text_frame.h"
#include "text/text_row.h"
#include "tools/object_tools_support.h"
#include "view/dialogs/field_name_dialog.h"
#include "view/dialogs/object_sheet.h"
#include "view/page/command_ids.h"
#include "view/page/context_menu.h"
#include "view/text/text_tool.h"
#include "view/tools/field_name_command.h"
#include "view/tools/frame_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <fstream>

namespace mirel::test {
namespace {

// Everything the sheet can change, read back from a frame.
struct FrameState {
    // Position in units; the sheet shows each value as a tenth of these.
    Rect rect;
    std::string name;
    int lineStyle = 0;
    uint32_t lineColor = 0;
    int noFill = 0;
    uint32_t fillColor = 0;
    int hatchStyle = 0;
    // The four edge flags in the order of the sheet's EdgeBox index, where index 1 is the top
    // edge.
    std::array<int32_t, 4> edges {};
    int rowLine = 0;
    int lock = 0;
    int noPrint = 0;
    std::string quickInputList;
    // 1 replaces the frame's text with the chosen item, 0 appends the item to it.
    int quickInputReplace = 0;
    // The defaulted comparison lets a single EXPECT_EQ check every field at once.
    friend bool operator==(const FrameState&, const FrameState&) = default;
};

FrameState StateOf(const CTextFrame& f)
{
    // Reads back each field the sheet can change; line style and line colour come from index 0.
    return { f.GetRect(), f.GetName(), f.GetLineStyle(0), f.GetLineColor(0), f.GetNoFill(), f.GetFillColor(),
        f.GetHatchStyle(), f.Edges(), f.TextAttributes().rowLine, f.GetLock(), f.GetNoPrint(),
        f.TextAttributes().quickInputList, f.TextAttributes().quickInputReplace };
}

class RecordingHost : public ViewHost {
public:
    // Records every event raised, so a test can search them afterwards.
    void RaiseHostEvent(const HostEvent& e) override { events.push_back(e); }
    std::vector<HostEvent> events;
};

// With MIREL_SCREENSHOTS set, a widget as it stands goes to that folder.
void Screenshot(QWidget& widget, const char* name)
{
    // Nothing happens unless the variable names a folder; the file name is joined to it with a
    // slash.
    if (const QByteArray dir = qgetenv("MIREL_SCREENSHOTS"); !dir.isEmpty()) {
        if (!widget.isVisible())
            widget.adjustSize(); // a dialog that is not shown gets its size first
        widget.grab().save(QString::fromLocal8Bit(dir) + '/' + QLatin1String(name));
    }
}

class FrameSheetTest : public ObjectToolsTest {
protected:
    void TearDown() override
    {
        // The three runners are reset, so a test's lambdas, which capture its locals, are never
        // called after the test ends; the base teardown follows.
        SetObjectSheetRunner(nullptr);
        SetContextMenuChooser(nullptr);
        SetQuickMenuChooser(nullptr);
        ObjectToolsTest::TearDown();
    }
    CTextTool* Tool() const { return dynamic_cast<CTextTool*>(view->TextTool()); }
    // A text box drawn with the mouse, typed into and left.
    CTextFrame* DrawFrame(Point from, Point to, const char* text = "ab")
    {
        Run(cmd::kDrawTextBox);
        Drag(At(from), At(to));
        // The frame is the last object added. A null result means the drag made something other
        // than a text frame, and then nothing is typed; an empty text types nothing either.
        auto* frame = DynamicCast<CTextFrame>(Object(ObjectCount() - 1));
        if (frame && *text)
            QTest::keyClicks(view.get(), QString::fromUtf8(text));
        return frame;
    }
    static std::string TextOf(CTextObj& obj)
    {
        const TextFlow f(obj);
        return Text(f.Cells(0, f.Length()));
    }
    void RightClick(QPoint at)
    {
        QTest::mousePress(view.get(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(view.get(), Qt::RightButton, Qt::NoModifier, at);
    }
    // The ids of a menu's entries, submenus included.
    static std::vector<int> Ids(const std::vector<MenuEntry>& entries)
    {
        // Depth first: each entry's id comes before the ids of its submenu, so a command is found
        // at any depth.
        std::vector<int> out;
        for (const MenuEntry& e : entries) {
            out.push_back(e.id);
            for (int id : Ids(e.popup))
                out.push_back(id);
        }
        return out;
    }
    static bool Offers(const std::vector<MenuEntry>& entries, int id)
    {
        const std::vector<int> ids = Ids(entries);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

// ---------------------------------------------------------------- the sheet

TEST_F(FrameSheetTest, OkAppliesOnlyThePageShowingAsOneUndoStep)
{
    CTextFrame* frame = DrawFrame({ 400, 400 }, { 1200, 900 });
    ASSERT_NE(frame, nullptr);
    Key(Qt::Key_Escape);
    view->Select(frame, false);
    const FrameState before = StateOf(*frame);

    // Every page gets new values; only the one on top counts.
    auto fillAll = [&](ObjectSheet& sheet) {
        // Puts a new value on every page of the sheet; the line colour button takes the colour
        // queued in the scripted prompts just before it is clicked.
        sheet.LeftBox()->setValue(12.34);
        sheet.TopBox()->setValue(20);
        sheet.WidthBox()->setValue(50);
        sheet.HeightBox()->setValue(30);
        sheet.NameEdit()->setText("甲框");
        sheet.LineStyleBox()->setCurrentIndex(sheet.LineStyleBox()->findData(0));
        scripted.QueueColor(0x0000FF);
        sheet.LineColorButton()->click();
        sheet.ChooseFillColor(0x00FF00);
        sheet.HatchBox()->setCurrentIndex(sheet.HatchBox()->findData(4));
        sheet.EdgeBox(1)->setChecked(false); // top
        sheet.RowLineBox()->setChecked(true);
        sheet.LockBox()->setChecked(true);
        sheet.NoPrintBox()->setChecked(true);
        sheet.QuickInputEdit()->setPlainText("|甲|乙|");
        sheet.AppendRadio()->setChecked(true);
    };
    // Left 12.34 becomes 123 units (123.4 with the fraction dropped), top 20 becomes 200, width 50
    // gives right 623 and height 30 gives bottom 500; the name is stored as GBK.
    FrameState position = before;
    position.rect = { 123, 200, 623, 500 };
    position.name = Utf8ToGbk("甲框").text;
    FrameState outlook = before;
    outlook.lineStyle = 0;
    outlook.lineColor = 0x0000FF;
    outlook.noFill = 0;
    outlook.fillColor = 0x00FF00;
    outlook.hatchStyle = 4;
    // Only the top edge, index 1, was unchecked.
    outlook.edges = { 1, 0, 1, 1 };
    outlook.rowLine = 1;
    FrameState other = before;
    other.lock = 1;
    other.noPrint = 1;
    other.quickInputList = Utf8ToGbk("|甲|乙|").text;
    // The append radio stores replace 0.
    other.quickInputReplace = 0;

    struct Case {
        int tab;
        FrameState expected;
    };
    const Case cases[] = { { 0, position }, { 1, outlook }, { 2, other } };
    // For each page put on top, OK must apply only that page's values, as one undo step: undo
    // restores the earlier state and redo reapplies it, and a final undo plus reselection set up
    // the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        std::string caption;
        // The runner fills the sheet instead of showing it, and returning true stands for OK.
        SetObjectSheetRunner([&](ObjectSheet& sheet) {
            caption = sheet.windowTitle().toStdString();
            fillAll(sheet);
            sheet.Tabs()->setCurrentIndex(c.tab);
            Screenshot(sheet, ("frame-sheet-" + std::to_string(c.tab) + ".png").c_str());
            return true;
        });
        ASSERT_TRUE(view->Commands().IsEnabled(cmd::kFrameProperties));
        ASSERT_TRUE(view->Commands().Execute(cmd::kFrameProperties));
        EXPECT_EQ(caption, "文字框属性");
        EXPECT_EQ(StateOf(*frame), c.expected);
        EXPECT_TRUE(doc->IsModified());
        undo->Undo();
        EXPECT_EQ(StateOf(*frame), before);
        undo->Redo();
        EXPECT_EQ(StateOf(*frame), c.expected);
        undo->Undo();
        view->Select(frame, false);
    }
}

TEST_F(FrameSheetTest, CancelAndProtectionChangeNothing)
{
    CTextFrame* frame = DrawFrame({ 400, 400 }, { 1200, 900 });
    Key(Qt::Key_Escape);
    view->Select(frame, false);
    const FrameState before = StateOf(*frame);
    // The step count before the sheet proves that Cancel records nothing.
    const int steps = undo->UndoCount();
    int shown = 0;
    SetObjectSheetRunner([&](ObjectSheet& sheet) {
        ++shown;
        sheet.WidthBox()->setValue(99);
        // The width was changed, but returning false cancels the sheet.
        return false; // Cancel
    });
    ASSERT_TRUE(view->Commands().Execute(cmd::kFrameProperties));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(StateOf(*frame), before);
    EXPECT_EQ(undo->UndoCount(), steps);

    // Under either protection the sheet does not open.
    for (int protection : { 1, 2 }) {
        SCOPED_TRACE(protection);
        doc->protectType = protection;
        EXPECT_FALSE(view->Commands().IsEnabled(cmd::kFrameProperties));
        EXPECT_FALSE(ShowFrameProperties(*view, *frame));
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(FrameSheetTest, TheSheetShowsTheFrameAndLimitsRoundFrames)
{
    struct Case {
        int command;
        bool rectangular;
    };
    // A text box is rectangular; a circled character is round.
    const Case cases[] = { { cmd::kDrawTextBox, true }, { cmd::kDrawCircledText, false } };
    int x = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Run(c.command);
        Drag(At({ x, 400 }), At({ x + 400, 800 }));
        // Each next frame starts 600 units further right, so the frames do not overlap.
        x += 600;
        Key(Qt::Key_Escape);
        auto* frame = DynamicCast<CTextFrame>(Object(ObjectCount() - 1));
        ASSERT_NE(frame, nullptr);
        view->Select(frame, false);
        bool ran = false;
        SetObjectSheetRunner([&](ObjectSheet& sheet) {
            ran = true;
            const Rect r = frame->GetRect();
            // The sheet shows positions in tenths of units.
            EXPECT_NEAR(sheet.LeftBox()->value(), r.left * 0.1, 1e-9);
            EXPECT_NEAR(sheet.WidthBox()->value(), r.Width() * 0.1, 1e-9);
            EXPECT_EQ(sheet.LineStyleBox()->currentData().toInt(), frame->GetLineStyle(0));
            // Line style 102 is offered only for a rectangular frame; for a round one the picture
            // box and all four edge boxes are disabled.
            EXPECT_EQ(sheet.LineStyleBox()->findData(102) >= 0, c.rectangular);
            EXPECT_EQ(sheet.PictureBox()->isEnabled(), c.rectangular);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(sheet.EdgeBox(i)->isEnabled(), c.rectangular);
            // A new frame starts with the replace option chosen.
            EXPECT_TRUE(sheet.ReplaceRadio()->isChecked());
            return false;
        });
        ASSERT_TRUE(view->Commands().Execute(cmd::kFrameProperties));
        EXPECT_TRUE(ran);
    }
}

TEST_F(FrameSheetTest, TheNoColourEntryOfTheFillLeavesTheFrameUnfilled)
{
    CTextFrame* frame = DrawFrame({ 400, 400 }, { 1200, 900 });
    Key(Qt::Key_Escape);
    // The frame is filled with a colour first, so the switch to no fill is visible.
    frame->SetNoFill(view.get(), 0);
    frame->SetFillColor(view.get(), 0x00FFFF);
    view->Select(frame, false);
    SetObjectSheetRunner([&](ObjectSheet& sheet) {
        // The fill button's menu holds the no-colour entry first.
        sheet.FillColorButton()->menu()->actions().front()->trigger();
        // Page 1 goes on top because only the page on top is applied.
        sheet.Tabs()->setCurrentIndex(1);
        return true;
    });
    ASSERT_TRUE(view->Commands().Execute(cmd::kFrameProperties));
    EXPECT_EQ(frame->GetNoFill(), 1);
}

// ---------------------------------------------------------------- context menu

TEST_F(FrameSheetTest, TheContextMenuOfAFrameOpensTheSheet)
{
    CTextFrame* frame = DrawFrame({ 400, 400 }, { 1200, 900 });
    // DrawFrame leaves the new frame being edited.
    ASSERT_EQ(Tool()->Target().object, frame);
    std::vector<MenuEntry> shown;
    int answer = 0;
    // The chooser keeps the entries it was offered and returns answer; 0 chooses nothing.
    SetContextMenuChooser([&](CTableView&, const std::vector<MenuEntry>& entries, QPoint) {
        shown = entries;
        return answer;
    });

    // Inside the text being edited: the text's menu, without the sheet.
    RightClick(At({ 800, 650 }));
    EXPECT_FALSE(Offers(shown, cmd::kFrameProperties));
    EXPECT_TRUE(Offers(shown, 57696)); // 字体
    EXPECT_EQ(Tool()->Target().object, frame);

    // On its border: the frame is selected and offers its sheet.
    RightClick(At({ 1200, 650 }));
    EXPECT_TRUE(Offers(shown, cmd::kFrameProperties));
    EXPECT_TRUE(Offers(shown, 33045)); // 置于顶层
    ASSERT_EQ(view->Selection().size(), 1u);
    EXPECT_EQ(view->Selection().front(), frame);

    // Not being edited: anywhere on it; choosing the entry opens the sheet.
    view->ClearSelection();
    bool sheetShown = false;
    // The comma expression sets the flag and returns false, so the sheet is cancelled once shown.
    SetObjectSheetRunner([&](ObjectSheet&) { return sheetShown = true, false; });
    answer = cmd::kFrameProperties;
    RightClick(At({ 800, 650 }));
    EXPECT_TRUE(Offers(shown, cmd::kFrameProperties));
    EXPECT_TRUE(sheetShown);

    // Empty paper: the text menu with its page operations.
    answer = 0;
    // Empty paper, well away from the frame.
    RightClick(At({ 1600, 2000 }));
    EXPECT_TRUE(view->Selection().empty());
    EXPECT_FALSE(Offers(shown, cmd::kFrameProperties));
    EXPECT_TRUE(Offers(shown, 33058));
}

TEST_F(FrameSheetTest, EachKindOfObjectAddsItsOwnEntriesToTheMenu)
{
    // The factory is shared by the rectangle case and the group's members.
    auto rectangle = [] { return std::make_unique<CRectangle>(); };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CBasicObj>()> make;
        std::vector<int> offered;
        std::vector<int> absent;
    };
    // For each kind, the menu ids that must be offered and those that must be absent, compared by
    // number only.
    const Case cases[] = {
        { "rectangle", rectangle, { 33025, 33045, 33290 }, { 33063, 33158, 33160 } },
        { "text frame", [] { return std::make_unique<CTextFrame>(); }, { 33045, 33349, 33063 }, { 33158 } },
        { "button", [] { return std::make_unique<TButton>(); }, { 33349, 33059, 33060, 33158 }, { 33063 } },
        { "rotated character", [] { return std::make_unique<CRotateChar>(); }, { 33045, 33158 }, { 33063, 33160 } },
        { "group",
            [&] {
                auto group = std::make_unique<CGroupObj>();
                std::vector<std::unique_ptr<CBasicObj>> members;
                members.push_back(rectangle());
                members.back()->SetRect({ 0, 0, 200, 200 });
                members.push_back(rectangle());
                members.back()->SetRect({ 300, 300, 600, 600 });
                group->AddChildren(std::move(members));
                return group;
            },
            { 33160, 33158 }, { 33063 } },
    };
    std::vector<MenuEntry> shown;
    SetContextMenuChooser([&](CTableView&, const std::vector<MenuEntry>& entries, QPoint) {
        shown = entries;
        return 0;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBasicObj> made = c.make();
        // Every object gets the same rectangle, so the right click at 900,900 lands in its middle.
        made->SetRect({ 600, 600, 1200, 1200 });
        CBasicObj* obj = Page()->AddObject(std::move(made));
        view->ClearSelection();
        shown.clear();
        RightClick(At({ 900, 900 }));
        ASSERT_EQ(view->Selection().size(), 1u);
        EXPECT_EQ(view->Selection().front(), obj);
        for (int id : c.offered)
            EXPECT_TRUE(Offers(shown, id)) << id;
        for (int id : c.absent)
            EXPECT_FALSE(Offers(shown, id)) << id;
        view->ClearSelection();
        // Taking the object off again starts the next case on an empty page.
        Page()->TakeObject(obj);
    }
}

// The button's own entries chosen from its menu: its name after a field of
// the record database, and the lock that makes it act on a click.
TEST_F(FrameSheetTest, TheButtonsMenuNamesItAndTogglesItsLock)
{
    auto made = std::make_unique<TButton>();
    made->SetRect({ 600, 600, 1200, 900 });
    auto* button = static_cast<TButton*>(Page()->AddObject(std::move(made)));
    // Field names are a bar-separated list; the dialog must offer them in the same order.
    wf->fieldNames = "|姓名|Week|";
    int choose = 0;
    std::vector<MenuEntry> shown;
    SetContextMenuChooser([&](CTableView&, const std::vector<MenuEntry>& entries, QPoint) {
        shown = entries;
        return choose;
    });
    QStringList offered;
    QString preselected;
    // The runner records the names offered and the one preselected, then picks 姓名 and returns OK.
    SetFieldNameDialogRunner([&](FieldNameDialog& dialog) {
        for (int i = 0; i < dialog.NameBox()->count(); ++i)
            offered << dialog.NameBox()->itemText(i);
        preselected = dialog.NameBox()->currentText();
        dialog.NameBox()->setCurrentIndex(dialog.NameBox()->findText(QStringLiteral("姓名")));
        return true;
    });

    // The chooser returns the naming command, so one right click both opens the menu and runs the
    // naming.
    choose = kFieldNameCommand;
    RightClick(At({ 900, 750 }));
    ASSERT_EQ(view->Selection(), std::vector<CBasicObj*> { button });
    EXPECT_TRUE(Offers(shown, kFieldNameCommand));
    EXPECT_EQ(offered, (QStringList { QStringLiteral("姓名"), QStringLiteral("Week") }));
    // The name is stored as GBK and converted back for the comparison.
    EXPECT_EQ(GbkToUtf8(button->GetName()).text, "姓名");
    EXPECT_TRUE(doc->IsModified());
    // The naming is an undo step of its own, kept with the button's other
    // attributes.
    undo->Undo();
    EXPECT_EQ(button->GetName(), "");
    undo->Redo();
    EXPECT_EQ(GbkToUtf8(button->GetName()).text, "姓名");

    // Asked again, the dialog starts from the name given.
    choose = kFieldNameCommand;
    RightClick(At({ 900, 750 }));
    EXPECT_EQ(preselected, QStringLiteral("姓名"));

    // 控件生效 locks the button, and chosen again unlocks it; the entry is
    // ticked while the button is locked.
    for (int expected : { 1, 0 }) {
        SCOPED_TRACE(expected);
        choose = cmd::kLock;
        ASSERT_TRUE(view->Commands().IsEnabled(cmd::kLock));
        RightClick(At({ 900, 750 }));
        EXPECT_TRUE(Offers(shown, cmd::kLock));
        EXPECT_EQ(button->GetLock(), expected);
        EXPECT_EQ(view->Commands().State(cmd::kLock).checked, std::optional<bool>(expected == 1));
    }
    // Undoing the unlock brings lock 1 back and removes exactly one step.
    const int steps = undo->UndoCount();
    undo->Undo();
    EXPECT_EQ(button->GetLock(), 1);
    EXPECT_EQ(undo->UndoCount(), steps - 1);

    // Under protection neither changes anything: the lock is not offered,
    // naming says why.
    doc->protectType = 2;
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kLock));
    scripted.ClearCalls();
    // Naming is executed directly; exactly one error prompt must appear and the name stays.
    ASSERT_TRUE(view->Commands().Execute(kFieldNameCommand));
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "文档已设置了只读保护或填表式保护，不能再修改别名。");
    EXPECT_EQ(scripted.Calls()[0].icon, PromptIcon::Error);
    EXPECT_EQ(GbkToUtf8(button->GetName()).text, "姓名");
    SetFieldNameDialogRunner(nullptr);
    SetContextMenuChooser(nullptr);
}

TEST_F(FrameSheetTest, FieldNamesGoToTextFramesAndTheTablesCurrentCell)
{
    auto table = CTableFrame::Create(2, 2, { 200, 1500, 1000, 1800 });
    CTableFrame* t = static_cast<CTableFrame*>(Page()->AddObject(std::move(table)));
    auto frame = std::make_unique<CTextFrame>();
    frame->SetRect({ 200, 300, 800, 600 });
    CBasicObj* box = Page()->AddObject(std::move(frame));
    // given and ok are captured by reference and changed between runs to steer the dialog.
    QString given = QStringLiteral("Week");
    bool ok = true;
    int shown = 0;
    SetFieldNameDialogRunner([&](FieldNameDialog& dialog) {
        ++shown;
        dialog.NameBox()->setEditText(given);
        return ok;
    });

    // Nothing selected, or two objects: nothing to name.
    for (const std::vector<CBasicObj*>& selection :
        { std::vector<CBasicObj*> {}, std::vector<CBasicObj*> { t, box } }) {
        // Each bad selection gives one error prompt and never shows the dialog.
        view->ClearSelection();
        for (CBasicObj* obj : selection)
            view->Select(obj, true);
        scripted.ClearCalls();
        view->Commands().Execute(kFieldNameCommand);
        ASSERT_EQ(scripted.Calls().size(), 1u);
        EXPECT_EQ(scripted.Calls()[0].text, "错误：没有选中对象！");
    }
    EXPECT_EQ(shown, 0);

    view->ClearSelection();
    view->Select(box, false);
    // Byte snapshots before and after the naming let undo and redo be compared exactly.
    const std::string unnamed = NativeBytes(*doc);
    const int steps = undo->UndoCount();
    view->Commands().Execute(kFieldNameCommand);
    EXPECT_EQ(box->GetName(), "Week");
    // Each naming is one undo step.
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    const std::string named = NativeBytes(*doc);
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), unnamed);
    undo->Redo();
    EXPECT_EQ(NativeBytes(*doc), named);

    // A table names its current cell (the one clicked), not itself.
    view->ClearSelection();
    // The click selects the table and makes the clicked cell current.
    Click(At({ 800, 1725 }));
    ASSERT_EQ(view->Selection(), std::vector<CBasicObj*> { t });
    ASSERT_EQ(t->CurrentCell(), t->CellAt(1, 1));
    // Surrounding spaces are trimmed, so the cell is named "Total".
    given = QStringLiteral("  Total ");
    view->Commands().Execute(kFieldNameCommand);
    EXPECT_EQ(t->CurrentCell()->GetName(), "Total");
    EXPECT_NE(t->GetName(), "Total");
    EXPECT_EQ(undo->UndoCount(), steps + 2);
    undo->Undo();
    EXPECT_EQ(t->CellAt(1, 1)->GetName(), "");
    // Undoing the cell's naming returns exactly the bytes of the named box.
    EXPECT_EQ(NativeBytes(*doc), named);
    undo->Redo();
    EXPECT_EQ(t->CellAt(1, 1)->GetName(), "Total");

    // Cancel keeps the name.
    ok = false;
    given = QStringLiteral("Other");
    view->Commands().Execute(kFieldNameCommand);
    EXPECT_EQ(t->CurrentCell()->GetName(), "Total");
    EXPECT_EQ(undo->UndoCount(), steps + 2) << "cancel records nothing";
    // The dialog was shown three times: for the box, for the cell and for the cancelled run.
    EXPECT_EQ(shown, 3);
    SetFieldNameDialogRunner(nullptr);
}

// Command 33158 on the objects that share the object sheet: the pages each
// kind shows, the page on top applied to every object as one undo step.
TEST_F(FrameSheetTest, TheObjectSheetShowsThePagesOfEachKindAndAppliesThePageOnTop)
{
    auto rectangle = [](Rect r) {
        auto made = std::make_unique<CRectangle>();
        made->SetRect(r);
        return made;
    };
    struct Case {
        const char* what;
        std::function<std::vector<CBasicObj*>()> place; // adds the objects, returns the selection
        QStringList tabs;
        QString caption;
        bool fillControls;
    };
    // For each kind: the page titles in order, the caption, and whether the fill button is enabled
    // when an appearance page exists.
    const Case cases[] = {
        { "group",
            [&] {
                auto group = std::make_unique<CGroupObj>();
                std::vector<std::unique_ptr<CBasicObj>> members;
                members.push_back(rectangle({ 0, 0, 200, 200 }));
                members.push_back(rectangle({ 300, 300, 600, 600 }));
                group->AddChildren(std::move(members));
                group->SetRect({ 600, 600, 1200, 1200 });
                return std::vector<CBasicObj*> { Page()->AddObject(std::move(group)) };
            },
            { "其它" }, "对象属性", true },
        { "button",
            [&] {
                auto made = std::make_unique<TButton>();
                made->SetRect({ 600, 600, 1200, 900 });
                return std::vector<CBasicObj*> { Page()->AddObject(std::move(made)) };
            },
            { "位置尺寸", "外观", "其它" }, "控件属性", true },
        { "picture",
            [&] {
                auto made = std::make_unique<CFrameImage>();
                made->SetRect({ 600, 600, 1200, 900 });
                return std::vector<CBasicObj*> { Page()->AddObject(std::move(made)) };
            },
            { "位置尺寸", "外观", "其它" }, "对象属性", false },
        { "rectangle",
            [&] {
                return std::vector<CBasicObj*> { Page()->AddObject(rectangle({ 600, 600, 1200, 900 })) };
            },
            { "位置尺寸", "外观", "其它" }, "矩形属性", true },
        { "two shapes",
            [&] {
                return std::vector<CBasicObj*> { Page()->AddObject(rectangle({ 600, 600, 1200, 900 })),
                    Page()->AddObject(rectangle({ 1300, 600, 1800, 900 })) };
            },
            { "其它" }, "对象属性", true },
    };
    std::vector<std::unique_ptr<CBasicObj>> taken;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CBasicObj*> objects = c.place();
        view->ClearSelection();
        for (CBasicObj* obj : objects)
            view->Select(obj, true);
        ASSERT_TRUE(view->Commands().IsEnabled(cmd::kObjectProperties));

        // The other-attributes page on top: every object locked, kept from print.
        QStringList tabs;
        QString caption;
        bool fillEnabled = false;
        // The runner records the caption and page titles, then puts the last page, 其它 in every
        // case, on top.
        SetObjectSheetRunner([&](ObjectSheet& sheet) {
            caption = sheet.windowTitle();
            for (int i = 0; i < sheet.Tabs()->count(); ++i)
                tabs << sheet.Tabs()->tabText(i);
            // A sheet without an appearance page may have no fill button, so it is checked before
            // isEnabled.
            fillEnabled = sheet.FillColorButton() && sheet.FillColorButton()->isEnabled();
            if (sheet.WidthBox())
                sheet.WidthBox()->setValue(99); // not on top: not applied
            sheet.Tabs()->setCurrentIndex(sheet.Tabs()->count() - 1);
            sheet.LockBox()->setChecked(true);
            sheet.NoPrintBox()->setChecked(true);
            return true;
        });
        // The rectangles before the sheet prove that values on pages not on top, such as width 99,
        // are not applied.
        const std::vector<Rect> rects = [&] {
            std::vector<Rect> out;
            for (CBasicObj* obj : objects)
                out.push_back(obj->GetRect());
            return out;
        }();
        const int steps = undo->UndoCount();
        ASSERT_TRUE(view->Commands().Execute(cmd::kObjectProperties));
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(caption, c.caption);
        if (c.tabs.contains("外观")) {
            EXPECT_EQ(fillEnabled, c.fillControls);
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i]->GetLock(), 1);
            EXPECT_EQ(objects[i]->GetNoPrint(), 1);
            EXPECT_EQ(objects[i]->GetRect(), rects[i]);
        }
        // One undo step covers the change to every selected object.
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        undo->Undo();
        for (CBasicObj* obj : objects) {
            EXPECT_EQ(obj->GetLock(), 0);
            EXPECT_EQ(obj->GetNoPrint(), 0);
        }

        // The position page on top moves the object and sizes it.
        if (c.tabs.contains("位置尺寸")) {
            // Left 12.34 becomes 123 units and width 30 becomes 300.
            SetObjectSheetRunner([&](ObjectSheet& sheet) {
                sheet.Tabs()->setCurrentIndex(0);
                sheet.LeftBox()->setValue(12.34);
                sheet.WidthBox()->setValue(30);
                sheet.LockBox()->setChecked(true); // not on top: not applied
                return true;
            });
            ASSERT_TRUE(view->Commands().Execute(cmd::kObjectProperties));
            EXPECT_EQ(objects[0]->GetRect().left, 123);
            EXPECT_EQ(objects[0]->GetRect().Width(), 300);
            EXPECT_EQ(objects[0]->GetLock(), 0);
            undo->Undo();
            EXPECT_EQ(objects[0]->GetRect(), rects[0]);
        }

        // Cancel and protection change nothing.
        int shown = 0;
        SetObjectSheetRunner([&](ObjectSheet& sheet) {
            ++shown;
            sheet.LockBox()->setChecked(true);
            return false;
        });
        // Cancel first, then protection 1, which disables the command so a direct call returns
        // false without the runner.
        view->Commands().Execute(cmd::kObjectProperties);
        doc->protectType = 1;
        EXPECT_FALSE(view->Commands().IsEnabled(cmd::kObjectProperties));
        EXPECT_FALSE(ShowObjectProperties(*view));
        // Protection is cleared so the next case can open the sheet.
        doc->protectType = 0;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(objects[0]->GetLock(), 0);
        EXPECT_EQ(undo->UndoCount(), steps);

        // The selection is cleared before the objects are taken off the page.
        view->ClearSelection();
        for (CBasicObj* obj : objects)
            taken.push_back(Page()->TakeObject(obj)); // the undo steps still name them
    }
    SetObjectSheetRunner(nullptr);
}

// ---------------------------------------------------------------- handles

TEST_F(FrameSheetTest, AnEditedFrameShowsHandlesThatResizeAndABorderThatMoves)
{
    CTextFrame* frame = DrawFrame({ 400, 400 }, { 1200, 900 });
    ASSERT_EQ(Tool()->Target().object, frame);
    // The bottom-right handle is drawn at the frame's corner.
    const QImage shot = Shot();
    Screenshot(*view, "frame-handles.png");
    const QPoint corner = At({ 1200, 900 });
    // Two pixels past the frame's corner is dark while twelve past it is not, so the handle is
    // small and drawn at the corner.
    EXPECT_TRUE(DarkNear(shot, corner + QPoint(2, 2), 0));
    EXPECT_FALSE(DarkNear(shot, corner + QPoint(12, 12), 2));

    struct Case {
        const char* what;
        Point from;
        Point to;
        Rect expected;
    };
    // After the first case and its undo and redo, the frame is 400,400,1500,1100; dragging its
    // left border by 100,100 moves the whole frame to 500,500,1600,1200.
    const Case cases[] = {
        { "bottom-right handle", { 1200, 900 }, { 1500, 1100 }, { 400, 400, 1500, 1100 } },
        { "left border", { 400, 700 }, { 500, 800 }, { 500, 500, 1600, 1200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back into the text first: the frame is edited, not selected.
        view->ClearSelection();
        // A click 300 units right of and 100 below the frame's top-left corner puts the caret back
        // into its text.
        Click(At({ frame->GetRect().left + 300, frame->GetRect().top + 100 }));
        ASSERT_EQ(Tool()->Target().object, frame);
        Drag(At(c.from), At(c.to));
        const Rect r = frame->GetRect();
        // Each edge may differ by up to 3 units through pixel conversion.
        EXPECT_NEAR(r.left, c.expected.left, 3);
        EXPECT_NEAR(r.top, c.expected.top, 3);
        EXPECT_NEAR(r.right, c.expected.right, 3);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 3);
        EXPECT_NE(Tool()->Target().object, frame); // editing ended
        undo->Undo();
        undo->Redo();
        EXPECT_NEAR(frame->GetRect().right, c.expected.right, 3);
    }

    // A locked frame keeps its size.
    frame->SetLock(1);
    view->ClearSelection();
    view->Select(frame, false);
    const Rect locked = frame->GetRect();
    Drag(At({ locked.right, locked.bottom }), At({ locked.right + 300, locked.bottom + 300 }));
    EXPECT_EQ(frame->GetRect(), locked);
}

// ---------------------------------------------------------------- quick input

TEST(QuickInputItemsTest, ItemsFollowTheBarsOfTheStoredList)
{
    struct Case {
        const char* list;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        { "|甲|乙|丙|", { "甲", "乙", "丙" } },
        { "甲|乙|丙", { "甲" } }, // two bars: one item
        { "|甲", {} }, // fewer than two bars: no popup
        { "", {} },
        { "|甲||丙|", { "甲" } }, // an empty field ends the list
        { "|开发部|市场部|财务部|", { "开发部", "市场部", "财务部" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<std::string> got;
        // Each list is converted to GBK before parsing, and each item back to UTF-8 for the
        // comparison.
        for (const std::string& gbk : CTextTool::QuickInputItems(Utf8ToGbk(c.list).text))
            got.push_back(GbkToUtf8(gbk).text);
        EXPECT_EQ(got, c.items);
    }
    // A Chinese character whose trail byte is "|" (0x7C) is not a bar.
    const std::string trail = "\x81\x7C";
    EXPECT_EQ(CTextTool::QuickInputItems("|" + trail + "|b|"), (std::vector<std::string> { trail, "b" }));
    // At most thirty items.
    std::string many = "|";
    for (int i = 0; i < 40; ++i)
        many += "x|";
    // Forty items are stored, but only thirty are returned.
    EXPECT_EQ(CTextTool::QuickInputItems(many).size(), 30u);
}

TEST_F(FrameSheetTest, TheDropDownButtonOffersTheListAndTheChoiceIsTyped)
{
    struct Case {
        int replace;
        const char* expected;
    };
    const Case cases[] = { { 1, "乙" }, { 0, "ab乙" } }; // the caret stands behind "ab"
    int y = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replace);
        CTextFrame* frame = DrawFrame({ 400, y }, { 1200, y + 300 });
        y += 500;
        Key(Qt::Key_Escape);
        // The list is set directly on the frame, which is then invalidated so it is redrawn with
        // its drop-down button.
        frame->MutableTextAttributes().quickInputList = Utf8ToGbk("|甲|乙|丙|").text;
        frame->MutableTextAttributes().quickInputReplace = c.replace;
        frame->Invalidate(view.get());
        // Find the drop-down button where it is drawn: its filled grey
        // triangle (three grey pixels side by side; outlines are thinner).
        const QImage shot = Shot();
        const Rect r = frame->GetRect();
        const QRgb grey = qRgb(0xD2, 0xD2, 0xD2);
        QPoint button(-1, -1);
        // Scans the frame's middle row leftward from its right edge over 80 units and stops at the
        // first of three grey pixels side by side.
        const int row = At({ 0, (r.top + r.bottom) / 2 }).y();
        for (int px = At({ r.right, 0 }).x(); px > At({ r.right - 80, 0 }).x() && button.x() < 0; --px)
            if (shot.pixel(px - 1, row) == grey && shot.pixel(px, row) == grey && shot.pixel(px + 1, row) == grey)
                button = QPoint(px, row);
        ASSERT_GE(button.x(), 0) << "no drop-down button drawn";
        Screenshot(*view, "frame-quick-input.png");
        std::vector<std::string> offered;
        // The chooser returns 1, choosing the second item, 乙.
        SetQuickMenuChooser([&](CTableView&, const std::vector<std::string>& items, QPoint) {
            offered = items;
            return 1;
        });
        Click(button);
        ASSERT_EQ(offered.size(), 3u);
        EXPECT_EQ(GbkToUtf8(offered[1]).text, "乙");
        EXPECT_EQ(TextOf(*frame), c.expected);
        undo->Undo();
        EXPECT_EQ(TextOf(*frame), "ab");

        // A click elsewhere in the frame opens nothing.
        offered.clear();
        Click(At({ r.left + 100, r.top + 100 }));
        EXPECT_TRUE(offered.empty());
        // The same items arrive as commands 33190 …
        ASSERT_TRUE(view->Commands().Execute(33190 + 2));
        EXPECT_NE(TextOf(*frame).find("丙"), std::string::npos);
        // The list holds three items, so index 3 has no command.
        EXPECT_FALSE(view->Commands().IsEnabled(33190 + 3));
        Key(Qt::Key_Escape);
    }
}

TEST_F(FrameSheetTest, ASelectedFrameTakesItsQuickInputFromTheMenuFile)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The old value is kept so it can be restored at the end.
    const QByteArray before = qgetenv("MIREL_CONFIG_DIR");
    qputenv("MIREL_CONFIG_DIR", config.path().toUtf8());
    {
        // The block closes the file, so its text is on disk before the frames read it.
        std::ofstream ini(config.path().toStdString() + "/MenuData.ini");
        ini << "[MenuType]\nMenuType=|部门|\n[MenuData]\n部门=|开发部|市场部||财务部|\n";
    }
    struct Case {
        int replace;
        int index;
        bool enabled;
        const char* expected;
    };
    const Case cases[] = {
        { 1, 1, true, "市场部" }, { 0, 0, true, "ab开发部" }, // appended at the end
        { 1, 2, false, "ab" }, // the empty field ends the list
    };
    int y = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CTextFrame* frame = DrawFrame({ 400, y }, { 1200, y + 300 });
        y += 450;
        Key(Qt::Key_Escape);
        // The frame names a section of the menu file instead of holding a list itself.
        frame->MutableTextAttributes().quickMenuName = Utf8ToGbk("部门").text;
        frame->MutableTextAttributes().quickInputReplace = c.replace;
        view->ClearSelection();
        view->Select(frame, false);
        // Index 2 falls on the empty field, so its command is disabled and running it leaves "ab".
        EXPECT_EQ(view->Commands().IsEnabled(33190 + c.index), c.enabled);
        view->Commands().Execute(33190 + c.index);
        EXPECT_EQ(TextOf(*frame), c.expected);
        if (c.enabled) {
            undo->Undo();
            EXPECT_EQ(TextOf(*frame), "ab");
        }
        Key(Qt::Key_Escape);
    }
    if (before.isEmpty())
        qunsetenv("MIREL_CONFIG_DIR");
    else
        qputenv("MIREL_CONFIG_DIR", before);
}

// ---------------------------------------------------------------- growth

TEST_F(FrameSheetTest, EnterGrowsTheFrameAndTheFitSettingAlsoShrinksIt)
{
    struct Case {
        bool fit;
        bool shrinksAfterBackspace;
    };
    const Case cases[] = { { false, false }, { true, true } };
    int x = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        // The view property chooses whether the frame also shrinks to its text.
        view->setProperty("mirelFitToText", c.fit ? 1 : 0);
        // A frame only 80 units high that holds just "a".
        CTextFrame* frame = DrawFrame({ x, 400 }, { x + 500, 480 }, "a");
        x += 700;
        const int low = frame->GetRect().Height();
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Return);
        const int grown = frame->GetRect().Height();
        EXPECT_GT(grown, low);
        // Sums the row heights; the grown frame must be at least that tall.
        int rows = 0;
        for (const auto& row : frame->Rows())
            rows += row->GetRect().Height();
        EXPECT_GE(grown, rows);
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Backspace);
        // After the Returns are deleted, the frame is lower again only when fitting to text is on.
        EXPECT_EQ(frame->GetRect().Height() < grown, c.shrinksAfterBackspace);
        Key(Qt::Key_Escape);
    }
    // An empty QVariant removes the property, so later tests see the default.
    view->setProperty("mirelFitToText", QVariant());
}

// ---------------------------------------------------------------- buttons

TEST_F(FrameSheetTest, TheButtonToolMakesAButtonAndALiveButtonTellsTheHost)
{
    RecordingHost host;
    // The host lives on the stack, so it is detached before the test returns.
    view->SetHost(&host);
    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kDrawButton));
    Run(cmd::kDrawButton);
    Drag(At({ 400, 400 }), At({ 900, 600 }));
    ASSERT_EQ(ObjectCount(), 1);
    auto* button = DynamicCast<TButton>(Object(0));
    ASSERT_NE(button, nullptr);
    // The first row's paragraph must be centred, alignment 1; without rows the check sees -1 and
    // fails.
    EXPECT_EQ(button->Rows().empty() ? -1 : button->GetRow(0)->Paragraph().alignment, 1);
    QTest::keyClicks(view.get(), "OK");
    EXPECT_EQ(TextOf(*button), "OK");
    Key(Qt::Key_Escape);
    button->SetName(Utf8ToGbk("确定钮").text);
    button->SetLock(1); // live

    host.events.clear();
    Click(At({ 650, 500 }));
    // Searches the recorded events for a button press that carries the button's name.
    const auto clicked = std::find_if(host.events.begin(), host.events.end(),
        [](const HostEvent& e) { return e.id == HostEventId::ButtonObjectClicked; });
    ASSERT_NE(clicked, host.events.end());
    EXPECT_EQ(clicked->text, "确定钮");

    // Outside the button's outline nothing is pressed.
    host.events.clear();
    Click(At({ 1500, 1500 }));
    EXPECT_TRUE(std::none_of(host.events.begin(), host.events.end(),
        [](const HostEvent& e) { return e.id == HostEventId::ButtonObjectClicked; }));
    // Detaches the stack host before it goes out of scope.
    view->SetHost(nullptr);
}

} // namespace
} // namespace mirel::test
