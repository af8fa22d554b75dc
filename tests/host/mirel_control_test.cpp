// The component control: operations deliver the right command ids, the
// properties keep their ranges, and the events reach the host in order.
#include "host/mirel_control.h"
#include "host/text_format_record.h"
#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_obj.h"
#include "view/dialogs/document_protection.h"
#include "view/dialogs/field_name_dialog.h"
#include "view/frame/o_frame.h"
#include "view/page/command_table.h"
#include "view/page/context_menu.h"
#include "view/page/work_form_view.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"
#include "view/tools/field_name_command.h"
#include "view/undo/undo_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Creates the one QApplication that the tests share, and only if none exists yet. It uses the
// offscreen platform and the test config folder unless the environment already names others.
void EnsureApp()
{
    if (QApplication::instance())
        return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("MIREL_CONFIG_DIR").isEmpty())
        qputenv("MIREL_CONFIG_DIR", MIREL_BINARY_DIR "/test-config/lanzhou");
    // argc and argv are static because QApplication keeps referring to them for its whole life.
    // The application object is never deleted and lives until the process ends.
    static int argc = 1;
    static char name[] = "host_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

class ControlTest : public ::testing::Test {
protected:
    // Each test gets a fresh control, shown at 800 by 600 so the view has a size for mouse
    // positions. For the length of the test, the scripted prompt is installed through
    // ScopedPrompt.
    void SetUp() override
    {
        EnsureApp();
        control = std::make_unique<MirelControl>();
        control->resize(800, 600);
        control->show();
        scope = std::make_unique<mirel::ScopedPrompt>(prompt);
    }
    void TearDown() override
    {
        // The prompt's scope is released before the control, in the reverse of the order SetUp
        // made them.
        scope.reset();
        control.reset();
    }

    CTableView* View() const { return control->Frame()->ActiveView(); }

    // Puts a command that only records its id into the table that would
    // answer it: the active view's for view commands, the frame's else.
    void Probe(int id, bool inFrame)
    {
        // Frame commands live in the frame's table, all others in the active view's.
        mirel::CommandTable& table = inFrame ? control->Frame()->Commands() : View()->Commands();
        // The probe only records its id in `ran`. When it is added under an id the table already
        // answers, it is the probe that runs, as the chart command 2852 shows below.
        table.Add(mirel::Command { id, {}, [this, id] { ran.push_back(id); }, nullptr, nullptr });
    }

    // The events raised while `f` runs.
    std::vector<int> EventsDuring(const std::function<void()>& f)
    {
        // The spy records each eventRaised signal emitted while `f` runs; the event id is its
        // first argument.
        QSignalSpy spy(control.get(), &MirelControl::eventRaised);
        f();
        std::vector<int> ids;
        for (const QList<QVariant>& args : spy)
            ids.push_back(args.at(0).toInt());
        return ids;
    }

    // Answers the control's questions from queues and records each call, for the message checks.
    mirel::ScriptedPrompt prompt;
    std::unique_ptr<mirel::ScopedPrompt> scope;
    std::unique_ptr<MirelControl> control;
    // The ids the probes ran, in order; tests clear it before each call they check.
    std::vector<int> ran;
};

// ---------------------------------------------------------------- commands

struct OperationCase {
    const char* name;
    // The control's operation, called through a member pointer; its bool says whether the command
    // ran.
    bool (MirelControl::*operation)();
    int id;
    // True when the command belongs to the frame's table rather than the view's.
    bool frameCommand;
};

// One row for each operation the host may call by name, with the command id it must deliver.
const OperationCase kOperationCases[] = {
    { "ShowFindDialog", &MirelControl::ShowFindDialog, 57636, false },
    { "ShowReplaceDialog", &MirelControl::ShowReplaceDialog, 57641, false },
    { "InsertDateTime", &MirelControl::InsertDateTime, 179, false },
    { "InsertPageNumber", &MirelControl::InsertPageNumber, 33124, false },
    { "Copy", &MirelControl::Copy, 57634, false },
    { "Paste", &MirelControl::Paste, 57637, false },
    { "Cut", &MirelControl::Cut, 57635, false },
    { "Delete", &MirelControl::Delete, 57632, false },
    { "SelectAll", &MirelControl::SelectAll, 57642, false },
    { "Undo", &MirelControl::Undo, 57643, false },
    { "Redo", &MirelControl::Redo, 57644, false },
    { "EditHeader", &MirelControl::EditHeader, 33122, false },
    { "EditFooter", &MirelControl::EditFooter, 33123, false },
    { "AppendPage", &MirelControl::AppendPage, 2915, false },
    { "DeleteCurrentPage", &MirelControl::DeleteCurrentPage, 33058, false },
    { "PageSetup", &MirelControl::PageSetup, 2873, false },
    { "AlignLeft", &MirelControl::AlignLeft, 33025, false },
    { "AlignCenter", &MirelControl::AlignCenter, 33038, false },
    { "AlignRight", &MirelControl::AlignRight, 33044, false },
    { "AlignTop", &MirelControl::AlignTop, 33034, false },
    { "AlignMiddle", &MirelControl::AlignMiddle, 33037, false },
    { "AlignBottom", &MirelControl::AlignBottom, 33035, false },
    { "SameWidth", &MirelControl::SameWidth, 33341, false },
    { "SameHeight", &MirelControl::SameHeight, 33342, false },
    { "SameSize", &MirelControl::SameSize, 33343, false },
    { "SpaceEvenlyAcross", &MirelControl::SpaceEvenlyAcross, 33339, false },
    { "SpaceEvenlyDown", &MirelControl::SpaceEvenlyDown, 33340, false },
    { "BringToFront", &MirelControl::BringToFront, 33045, false },
    { "SendToBack", &MirelControl::SendToBack, 33046, false },
    { "BringForward", &MirelControl::BringForward, 33047, false },
    { "SendBackward", &MirelControl::SendBackward, 33048, false },
    { "Group", &MirelControl::Group, 33159, false },
    { "Ungroup", &MirelControl::Ungroup, 33160, false },
    { "LockAbsolutely", &MirelControl::LockAbsolutely, 33155, false },
    { "ObjectProperties", &MirelControl::ObjectProperties, 33158, false },
    { "DrawTableTool", &MirelControl::DrawTableTool, 2897, false },
    { "EraseTableLineTool", &MirelControl::EraseTableLineTool, 2898, false },
    { "MergeCells", &MirelControl::MergeCells, 2930, false },
    { "SplitCell", &MirelControl::SplitCell, 2931, false },
    { "SplitTableHorizontally", &MirelControl::SplitTableHorizontally, 2982, false },
    { "SplitTableVertically", &MirelControl::SplitTableVertically, 33118, false },
    { "EqualRowHeights", &MirelControl::EqualRowHeights, 2978, false },
    { "EqualColumnWidths", &MirelControl::EqualColumnWidths, 2979, false },
    { "TableLookFormat", &MirelControl::TableLookFormat, 33073, false },
    { "SortTable", &MirelControl::SortTable, 33009, false },
    { "InputFormula", &MirelControl::InputFormula, 2981, false },
    { "InsertCellNote", &MirelControl::InsertCellNote, 33138, false },
    { "ShowFillSequence", &MirelControl::ShowFillSequence, 33171, false },
    { "ImportData", &MirelControl::ImportData, 33145, false },
    { "Paragraph", &MirelControl::Paragraph, 2995, false },
    { "FontDialog", &MirelControl::FontDialog, 57696, false },
    { "AcceptRejectRevisions", &MirelControl::AcceptRejectRevisions, 33362, false },
    { "FontSizeSmaller", &MirelControl::FontSizeSmaller, 41715, false },
    { "FontSizeLarger", &MirelControl::FontSizeLarger, 41716, false },
    { "CopyWorkForm", &MirelControl::CopyWorkForm, 33227, true },
    { "DeleteWorkForm", &MirelControl::DeleteWorkForm, 2945, true },
    { "RenameWorkForm", &MirelControl::RenameWorkForm, 2946, true },
    { "ShowPrintPreview", &MirelControl::ShowPrintPreview, 57609, true },
};

TEST_F(ControlTest, EachOperationDeliversItsCommand)
{
    for (const OperationCase& c : kOperationCases) {
        SCOPED_TRACE(c.name);
        Probe(c.id, c.frameCommand);
        ran.clear();
        // Called through the member pointer, the operation must report success and deliver exactly
        // its one id.
        EXPECT_TRUE((control.get()->*c.operation)());
        EXPECT_EQ(ran, std::vector<int> { c.id });
        // The same through the host's by-name entry.
        ran.clear();
        // RunCommandOperation looks the operation up by the same name and must reach the same
        // command.
        EXPECT_TRUE(control->RunCommandOperation(c.name));
        EXPECT_EQ(ran, std::vector<int> { c.id });
    }
    // Every row's name ran, and the registered list has as many entries as the table, so the table
    // covers all of it.
    EXPECT_EQ(mirel::CommandOperations().size(), std::size(kOperationCases));
}

TEST_F(ControlTest, CommandNobodyAnswersIsReportedAsNotRun)
{
    // "Insert a chart" is the view's: without a selected table it does not
    // run, and the operation does not claim it ran.
    CTableView* view = control->Frame()->ActiveView();
    ASSERT_TRUE(view);
    // The view has command 2852, which is index 25 of InsertObject's list below, but it is not
    // enabled here.
    EXPECT_TRUE(view->Commands().Has(2852));
    EXPECT_FALSE(control->IsCommandEnabled(2852));
    // InsertObject gives -1 when the index is known but its command does not run.
    EXPECT_EQ(control->InsertObject(25), -1);
    // An unknown operation name reports false.
    EXPECT_FALSE(control->RunCommandOperation("NoSuchOperation"));
    // Rotated text is answered: its tool is chosen.
    EXPECT_EQ(control->InsertObject(19), 0);
}

// The host's field names are what the name dialog offers for the selected
// object; the name chosen there is the object's.
TEST_F(ControlTest, FieldNamesFromTheHostAreOfferedForNamingObjects)
{
    CWorkForm* wf = control->Frame()->ActiveWorkForm();
    CTableView* view = control->Frame()->ActiveView();
    ASSERT_TRUE(wf && view);
    struct Case {
        std::string given, kept;
    };
    // Bars are added at either end where they are missing: "A|B|" becomes "|A|B|", an already
    // bounded list stays as it is, and an empty list stays empty.
    const Case cases[] = { { "姓名|Week", "|姓名|Week|" }, { "|A|", "|A|" }, { "A|B|", "|A|B|" }, { "", "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_TRUE(control->SetFieldNames(c.given));
        EXPECT_EQ(wf->fieldNames, c.kept);
    }

    auto made = std::make_unique<CTextFrame>();
    made->SetRect({ 300, 300, 900, 600 });
    CBasicObj* box = wf->GetPage(0)->AddObject(std::move(made));
    // A text frame is selected so that the naming command has an object to name.
    view->Select(box, false);
    ASSERT_TRUE(control->SetFieldNames("姓名|Week"));
    QStringList offered;
    // The runner stands in for the dialog: it records every name offered and chooses index 1, the
    // second name.
    mirel::SetFieldNameDialogRunner([&](mirel::FieldNameDialog& dialog) {
        for (int i = 0; i < dialog.NameBox()->count(); ++i)
            offered << dialog.NameBox()->itemText(i);
        dialog.NameBox()->setCurrentIndex(1);
        return true;
    });
    // Command 33349 shows the name dialog for the selected object, so the runner above is called.
    EXPECT_TRUE(view->Commands().Execute(33349));
    // The runner is removed before the checks so that no later test gets it.
    mirel::SetFieldNameDialogRunner(nullptr);
    // The names offered are the pieces between the bars, in order, and choosing index 1 names the
    // box "Week".
    EXPECT_EQ(offered, (QStringList { QStringLiteral("姓名"), QStringLiteral("Week") }));
    EXPECT_EQ(box->GetName(), "Week");
}

TEST_F(ControlTest, IndexedOperationsChooseTheirCommand)
{
    // Index k is the command that InsertObject(k) delivers; 25 is the chart command and 19 the
    // rotated-text one.
    const int objectIds[] = { 33068, 33075, 33231, 33185, 33161, 33134, 33176, 33182, 33181, 2867, 33180, 2853, 2863,
        33178, 33137, 33162, 33183, 2864, 33232, 33338, 2866, 33070, 33114, 2884, 41704, 2852, 57856 };
    for (int kind = 0; kind < 27; ++kind) {
        SCOPED_TRACE(kind);
        Probe(objectIds[kind], false);
        ran.clear();
        // InsertObject returns 0 when the command ran.
        EXPECT_EQ(control->InsertObject(kind), 0);
        EXPECT_EQ(ran, std::vector<int> { objectIds[kind] });
    }
    ran.clear();
    // An index outside 0..26 is returned unchanged, 27 as 27 and -3 as -3, and nothing is
    // delivered.
    EXPECT_EQ(control->InsertObject(27), 27);
    EXPECT_EQ(control->InsertObject(-3), -3);
    EXPECT_TRUE(ran.empty());

    struct Case {
        std::function<bool()> call;
        int id; // 0: nothing delivered
        bool frame;
    };
    // Arguments outside each operation's range (AddWorkForm(3), PasteWorkFormAt(-1),
    // InsertColumn(0) and FillCells(4)) deliver nothing and return false. InsertRow() without an
    // argument delivers a different command from InsertRow(1).
    const Case cases[] = {
        { [&] { return control->AddWorkForm(0); }, 33357, true },
        { [&] { return control->AddWorkForm(1); }, 33163, true },
        { [&] { return control->AddWorkForm(2); }, 33164, true },
        { [&] { return control->AddWorkForm(3); }, 0, true },
        { [&] { return control->PasteWorkFormAt(0); }, 33228, true },
        { [&] { return control->PasteWorkFormAt(1); }, 33229, true },
        { [&] { return control->PasteWorkFormAt(2); }, 33230, true },
        { [&] { return control->PasteWorkFormAt(-1); }, 0, true },
        { [&] { return control->InsertRow(1); }, 2918, false },
        { [&] { return control->InsertRow(); }, 2919, false },
        { [&] { return control->InsertColumn(1); }, 2926, false },
        { [&] { return control->InsertColumn(2); }, 2927, false },
        { [&] { return control->InsertColumn(0); }, 0, false },
        { [&] { return control->FillCells(0); }, 33165, false },
        { [&] { return control->FillCells(1); }, 33169, false },
        { [&] { return control->FillCells(2); }, 33167, false },
        { [&] { return control->FillCells(3); }, 33168, false },
        { [&] { return control->FillCells(4); }, 0, false },
        { [&] { return control->MergeTablesHorizontally(); }, 33119, false },
        { [&] { return control->MergeTablesVertically(); }, 2983, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // Only cases that expect a command add a probe; the others must leave `ran` empty.
        if (c.id)
            Probe(c.id, c.frame);
        ran.clear();
        // The call reports true exactly when a command is expected.
        EXPECT_EQ(c.call(), c.id != 0);
        EXPECT_EQ(ran, c.id ? std::vector<int> { c.id } : std::vector<int> {});
    }
}

TEST_F(ControlTest, RowAndColumnDeletionOnlyWhenAllowed)
{
    // Both deletion commands get probes so that any delivery would show in `ran`.
    Probe(2928, false);
    Probe(2929, false);
    ran.clear();
    // No table is current: nothing may be deleted and nothing is sent.
    EXPECT_FALSE(control->DeleteCurrentRow());
    EXPECT_FALSE(control->DeleteCurrentColumn());
    EXPECT_TRUE(ran.empty());
}

// ---------------------------------------------------------------- properties

TEST_F(ControlTest, ZoomRangeIsTenToFourHundred)
{
    // Values outside 10..400 are refused and leave the zoom as it was; the last case sets 100
    // again.
    struct Case {
        int percent;
        bool taken;
    } const cases[] = { { 9, false }, { 10, true }, { 55, true }, { 400, true }, { 401, false }, { 0, false },
        { -100, false }, { 100, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const int before = control->GetZoom();
        EXPECT_EQ(control->SetZoomPercent(c.percent), c.taken);
        // `before` is read in each round, so a refused value is checked against the zoom the
        // previous case left.
        EXPECT_EQ(control->GetZoom(), c.taken ? c.percent : before);
    }
}

TEST_F(ControlTest, ControlWheelZoomsWithinTheRange)
{
    ASSERT_TRUE(control->SetZoomPercent(395));
    // Sends a Ctrl+wheel event straight to the view; a delta of 120 is one wheel notch.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &e);
    };
    // One notch up from 395 would be 405, which is clamped to 400.
    wheel(120);
    EXPECT_EQ(control->GetZoom(), 400);
    ASSERT_TRUE(control->SetZoomPercent(15));
    // 15 − 10 gives 10, and a further notch down stays at the floor of 10.
    wheel(-120);
    EXPECT_EQ(control->GetZoom(), 10);
    wheel(-120);
    EXPECT_EQ(control->GetZoom(), 10);
    // A delta of 240 is two notches: 10 + 2 × 10 = 30.
    wheel(240);
    EXPECT_EQ(control->GetZoom(), 30);
}

TEST_F(ControlTest, RulerPropertiesFollowTheFrame)
{
    for (bool shown : { false, true }) {
        // The two rulers are set to opposite states in each round, so a property that moved both
        // would fail.
        control->SetHorizontalRulerShown(shown);
        control->SetVerticalRulerShown(!shown);
        EXPECT_EQ(control->HorizontalRulerShown(), shown);
        EXPECT_EQ(control->Frame()->IsRulerShown(true), shown);
        EXPECT_EQ(control->Frame()->IsRulerShown(false), !shown);
    }
}

TEST_F(ControlTest, PropertyDefaults)
{
    EXPECT_EQ(control->ContextMenuMode(), 1);
    EXPECT_EQ(control->FitToText(), 0);
    EXPECT_EQ(control->PrintSettingsDialog(), 0);
    EXPECT_TRUE(control->MenuFilePath().empty());
    // The user value is kept as given, negative values included.
    control->SetUserValue(-7);
    EXPECT_EQ(control->UserValue(), -7);
    EXPECT_EQ(control->GetControl(), control.get());
}

TEST_F(ControlTest, HeldRecalculationLeavesFormulasAlone)
{
    CWorkForm* wf = control->Frame()->GetDocumentData()->GetWorkForm(0);
    // One row of two cells; B1's formula doubles A1.
    auto made = CTableFrame::Create(1, 2, { 200, 200, 600, 280 });
    auto* table = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
    mirel::SetCellFormula(*table->CellAt(0, 1), "=A1*2", nullptr);
    EXPECT_FALSE(control->RecalculationHeld());
    // While recalculation is held, a changed cell does not recompute the formula, which still
    // shows its first result, "0".
    control->SetRecalculationHeld(true);
    table->CellAt(0, 0)->ReplaceText(nullptr, "4");
    mirel::CellChanged(*table->CellAt(0, 0), nullptr);
    EXPECT_EQ(table->CellAt(0, 1)->PlainText(), "0");
    control->SetRecalculationHeld(false);
    EXPECT_FALSE(control->RecalculationHeld());
    // After the hold ends, the test reports the change again, and only then does B1 show 4 × 2 =
    // 8.
    mirel::CellChanged(*table->CellAt(0, 0), nullptr);
    EXPECT_EQ(table->CellAt(0, 1)->PlainText(), "8");
}

TEST_F(ControlTest, CutAndPasteFromTheHostActOnTheSelectedCellsNotOnTheTable)
{
    CWorkForm* wf = control->Frame()->GetDocumentData()->GetWorkForm(0);
    auto made = CTableFrame::Create(2, 2, { 200, 200, 600, 360 });
    auto* table = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
    // Fills row by row: i / 2 is the row and i % 2 the column, so row one holds 1, 2 and row two
    // holds 3, 4.
    for (int i = 0; i < 4; ++i)
        table->CellAt(i / 2, i % 2)->ReplaceText(nullptr, std::to_string(i + 1));
    mirel::CTableTool* tool = mirel::TableToolOf(*View());
    ASSERT_NE(tool, nullptr);
    // Selecting A1 and adding B1 makes the whole first row the cell selection.
    tool->SelectCell(*View(), *table, table->CellAt(0, 0));
    table->ToggleCell(table->CellAt(0, 1));
    ASSERT_TRUE(control->IsOperationEnabled("Cut"));
    // Cut empties the two selected cells; the table itself stays and is still the page's only
    // object.
    ASSERT_TRUE(control->Cut());
    EXPECT_EQ(wf->GetPage(0)->Objects().size(), 1u);
    EXPECT_EQ(table->CellAt(0, 0)->PlainText(), "");
    EXPECT_EQ(table->CellAt(0, 1)->PlainText(), "");
    EXPECT_EQ(table->CellAt(1, 0)->PlainText(), "3");
    // Cells are separated and ended by tabs, and the row by a carriage return.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\t2\t\r"));
    // Pasted one row lower: the second row takes the cut cells.
    tool->SelectCell(*View(), *table, table->CellAt(1, 0));
    ASSERT_TRUE(control->IsOperationEnabled("Paste"));
    // Pasting at A2 fills the two cells from there, A2 and B2, with the cut 1 and 2.
    ASSERT_TRUE(control->Paste());
    EXPECT_EQ(table->CellAt(1, 0)->PlainText(), "1");
    EXPECT_EQ(table->CellAt(1, 1)->PlainText(), "2");
    EXPECT_EQ(wf->GetPage(0)->Objects().size(), 1u);
}

// The fill menu follows CanFill: a current table with more than one cell
// of one row selected; SetCellVerticalAlignment places the text of the
// selected cells, or of a cell named, as one undo step.
TEST_F(ControlTest, FillAndVerticalAlignmentOfCellsFromTheHost)
{
    CWorkForm* wf = control->Frame()->GetDocumentData()->GetWorkForm(0);
    auto made = CTableFrame::Create(2, 3, { 200, 200, 800, 400 });
    auto* table = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
    EXPECT_FALSE(control->CanFill());
    EXPECT_FALSE(control->SetCellVerticalAlignment("", 1)) << "no table is current";
    mirel::CTableTool* tool = mirel::TableToolOf(*View());
    ASSERT_NE(tool, nullptr);
    tool->SelectCell(*View(), *table, table->CellAt(0, 0));
    EXPECT_FALSE(control->CanFill()) << "one cell";
    table->ToggleCell(table->CellAt(0, 1));
    table->ToggleCell(table->CellAt(0, 2));
    // Three cells of the first row are selected, so fill is possible.
    EXPECT_TRUE(control->CanFill());
    table->ToggleCell(table->CellAt(1, 0));
    // Adding A2 spans two rows, so fill is refused; A2 is toggled off again for what follows.
    EXPECT_FALSE(control->CanFill()) << "two rows and three columns";
    table->ToggleCell(table->CellAt(1, 0));

    // The view's undo stack is expected to be the UndoManager, whose step count measures undo
    // steps.
    mirel::UndoManager* undo = dynamic_cast<mirel::UndoManager*>(View()->UndoStack());
    ASSERT_NE(undo, nullptr);
    const int steps = undo->UndoCount();
    // An untouched cell's alignment, used to check what must not change and what undo restores.
    const int centre = table->CellAt(1, 0)->GetVerAlignment();
    // Alignment 3 is refused.
    EXPECT_FALSE(control->SetCellVerticalAlignment("", 3));
    // Alignment 0 applies to the three selected cells as one undo step and leaves the second row
    // alone.
    ASSERT_TRUE(control->SetCellVerticalAlignment("", 0));
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(table->CellAt(0, c)->GetVerAlignment(), 0);
    EXPECT_EQ(table->CellAt(1, 0)->GetVerAlignment(), centre);
    // A cell by its name.
    table->CellAt(1, 2)->SetName(mirel::Utf8ToGbk("合计").text);
    ASSERT_TRUE(control->SetCellVerticalAlignment("合计", 2));
    EXPECT_EQ(table->CellAt(1, 2)->GetVerAlignment(), 2);
    // An unknown name changes nothing and reports false.
    EXPECT_FALSE(control->SetCellVerticalAlignment("无此名", 2));
    // Two undos revert the named cell first, then the three selected cells.
    undo->Undo();
    undo->Undo();
    EXPECT_EQ(table->CellAt(0, 1)->GetVerAlignment(), centre);
    EXPECT_EQ(table->CellAt(1, 2)->GetVerAlignment(), centre);
}

// ---------------------------------------------------------------- text format

TEST(TextFormatSizes, CodesBecomePoints)
{
    // Code 0 and the negative codes -1 to -14 map to fixed point sizes. Positive values are
    // already points and pass through, 10 as 10 and 72 as 72.
    const std::pair<int, int> cases[]
        = { { 0, 42 }, { -1, 36 }, { -2, 26 }, { -3, 24 }, { -4, 22 }, { -5, 18 }, { -6, 16 }, { -7, 14 }, { -8, 12 },
              { -9, 11 }, { -10, 9 }, { -11, 8 }, { -12, 7 }, { -13, 6 }, { -14, 5 }, { 10, 10 }, { 72, 72 } };
    for (auto [code, points] : cases)
        EXPECT_EQ(mirel::SizeCodeToPoints(code), points) << code;
    // Sizes from 5 to 747 points are valid, and so are the codes 0 to -14; 4, 748 and -15 are not.
    const std::pair<int, bool> valid[]
        = { { 4, false }, { 5, true }, { 747, true }, { 748, false }, { 0, true }, { -14, true }, { -15, false } };
    for (auto [size, ok] : valid)
        EXPECT_EQ(mirel::IsValidFontSize(size), ok) << size;
}

TEST_F(ControlTest, TextFormatWithNothingSelected)
{
    // With nothing selected, the format reports the defaults, 11 points in 宋体.
    View()->ClearSelection();
    const mirel::TextFormat f = control->GetTextFormat();
    EXPECT_EQ(f.size, 11);
    EXPECT_EQ(f.faceName, "宋体");
}

TEST_F(ControlTest, InvalidSizeShowsTheMessage)
{
    mirel::TextFormat f;
    // 4 is just below the smallest valid size, 5.
    f.size = 4;
    f.bold = 1;
    control->SetTextFormat(f);
    ASSERT_FALSE(prompt.Calls().empty());
    EXPECT_EQ(prompt.Calls().back().text, "设置的字号不合法！");
    EXPECT_EQ(prompt.Calls().back().icon, mirel::PromptIcon::Error);
    prompt.ClearCalls();
    // -14 is a valid size code, so no message is shown.
    f.size = -14;
    control->SetTextFormat(f);
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(ControlTest, FormattingGoesToTheTextAtTheCaret)
{
    CTableView* view = View();
    // A click in the page and typing start text editing in the view; SelectAll then makes the
    // typed "ab" the target.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTest::keyClicks(view, "ab");
    ASSERT_TRUE(view->TextToolActive());
    CTextTool* tool = mirel::TextToolOf(*view);
    tool->SelectAll(*view);

    // The toolbar's bold button: one undo step, the caret's format follows.
    mirel::TextFormat f = control->GetTextFormat();
    EXPECT_EQ(f.bold, 0);
    f.bold = 1;
    EXPECT_TRUE(control->SetTextFormat(f));
    EXPECT_EQ(control->GetTextFormat().bold, 1);
    // Bold shows in the caret's typing attributes as weight 700.
    EXPECT_EQ(tool->TypingAttributes().weight, 700);
    f.size = 22; // 二号 in points
    EXPECT_TRUE(control->SetTextFormat(f));
    EXPECT_EQ(control->GetTextFormat().size, 22);

    struct Case {
        const char* what;
        std::function<bool()> set;
        std::function<bool()> holds;
    };
    // Each case sets one paragraph or character property and has a check that reads it back; the
    // check must fail before the set and hold after it.
    const Case cases[] = {
        { "alignment", [&] { return control->SetAlignment(1); }, [&] { return control->GetAlignment() == 1; } },
        { "indent", [&] { return control->SetFirstLineIndent(true); }, [&] { return control->GetFirstLineIndent(); } },
        { "shading", [&] { return control->SetShading(true); }, [&] { return control->GetShading(); } },
        { "superscript", [&] { return control->SetScriptPosition(1); },
            [&] { return control->GetScriptPosition() == 1; } },
        { "colour", [&] { return control->ChooseTextColor(0x0000FF); },
            [&] { return control->GetTextFormat().color == 0x0000FFu; } },
        { "colour chooser",
            [&] {
                prompt.QueueColor(0x00FF00u);
                // With 1, the colour comes from the chooser, answered from the prompt's queue,
                // instead of from the argument.
                return control->ChooseTextColor(1);
            },
            [&] { return control->GetTextFormat().color == 0x00FF00u; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.holds());
        EXPECT_TRUE(c.set());
        EXPECT_TRUE(c.holds());
    }
    EXPECT_TRUE(control->IsModified());
    // Each change is its own undo step: undo them all, last first.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        SCOPED_TRACE(it->what);
        // Each undo must revert the last remaining case's change, which its own check then shows
        // failing again.
        ASSERT_TRUE(control->Undo());
        EXPECT_FALSE(it->holds());
    }
    // Two more undos revert the size to the default 11 and then the bold flag, eight steps in all.
    ASSERT_TRUE(control->Undo());
    EXPECT_EQ(control->GetTextFormat().size, 11);
    ASSERT_TRUE(control->Undo());
    EXPECT_EQ(control->GetTextFormat().bold, 0);
}

// ---------------------------------------------------------------- events

TEST_F(ControlTest, EventsAroundOpenAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A non-ASCII file name; toStdString gives it as UTF-8.
    const std::string good = dir.filePath(QStringLiteral("文档.qwd")).toStdString();
    // A folder that does not exist makes the save fail.
    const std::string unwritable = dir.filePath(QStringLiteral("no/such/folder/x.qwd")).toStdString();

    struct Case {
        const char* what;
        std::function<bool()> call;
        bool ok;
        std::vector<int> events;
    };
    // Save raises 7 then 8, and open raises 5 then 6; a failure raises only the first of its pair.
    // The cases run in order, so the open reads the file the first save wrote.
    const Case cases[] = {
        { "save", [&] { return control->SaveFile(good); }, true, { 7, 8 } },
        { "save fails", [&] { return control->SaveFile(unwritable); }, false, { 7 } },
        { "open", [&] { return control->OpenFile(good); }, true, { 5, 6 } },
        { "open missing", [&] { return control->OpenFile(dir.filePath("missing.qwd").toStdString()); }, false, { 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        std::vector<int> events = EventsDuring([&] { ok = c.call(); });
        EXPECT_EQ(ok, c.ok);
        // Only the file events matter here; a reset view may report its
        // format (3, 4) in between.
        std::erase_if(events, [](int id) { return id == 3 || id == 4; });
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(ControlTest, OpenClearsTheUndoHistoryAndKeepsTheDocumentOnFailure)
{
    QTemporaryDir dir;
    // A file of plain text under a native file name, which cannot be read as a document.
    const std::string bad = dir.filePath("broken.qwd").toStdString();
    QFile f(QString::fromStdString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a document at all");
    f.close();
    CMirelData* doc = control->Frame()->GetDocumentData();
    // A second page and a path name are marks that a failed open must leave in place.
    doc->GetWorkForm(0)->AddPage();
    doc->SetPathName("/keep/me.qwd");
    EXPECT_FALSE(control->OpenFile(bad));
    EXPECT_EQ(doc->GetPathName(), "/keep/me.qwd");
    EXPECT_EQ(control->GetPageCount(), 2);
}

TEST_F(ControlTest, ATextFileReachesTheFrameLikeANativeOne)
{
    QTemporaryDir dir;
    const std::string text = dir.filePath(QStringLiteral("通知.txt")).toStdString();
    QFile f(QString::fromStdString(text));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("line one\r\nline two");
    f.close();
    CMirelData* doc = control->Frame()->GetDocumentData();
    // A second work form is added and its view made active; after the open, only one work form and
    // one view may remain.
    doc->AddWorkForm(doc->CreateWorkForm(0xE902, "extra"));
    control->Frame()->ActivateWorkForm(1);
    ASSERT_EQ(control->Frame()->Views().size(), 2u);
    // The flag is cleared so the check after the open shows that the import itself leaves the
    // document unmodified.
    doc->SetModified(false);

    std::vector<int> events = EventsDuring([&] { EXPECT_TRUE(control->OpenFile(text)); });
    // The reset view may report its format (3, 4) between the file events.
    std::erase_if(events, [](int id) { return id == 3 || id == 4; });
    EXPECT_EQ(events, (std::vector<int> { 5, 6 }));
    // The imported document under the text file's own name, to be saved
    // under a new one; the frame shows it with one view on its first work
    // form, and nothing of the old one is left.
    EXPECT_EQ(doc->GetPathName(), text);
    EXPECT_EQ(doc->isTempCopy, 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->WorkFormCount(), 1);
    ASSERT_EQ(control->Frame()->Views().size(), 1u);
    EXPECT_EQ(View()->GetWorkForm(), doc->GetWorkForm(0));
    EXPECT_EQ(View()->GetCurrentPage(), doc->GetWorkForm(0)->GetPage(0));
    // The text file's CR LF line break becomes a single CR between the cells of the first text
    // column.
    EXPECT_EQ(mirel::GetAllCells(*doc->GetWorkForm(0)->GetPage(0)->TextColumn(0)),
        mirel::ToCells("line one\rline two", true));

    // A file that cannot be read leaves document, name and views alone.
    EXPECT_FALSE(control->OpenFile(dir.filePath(QStringLiteral("无.txt")).toStdString()));
    EXPECT_EQ(doc->GetPathName(), text);
    EXPECT_EQ(View()->GetWorkForm(), doc->GetWorkForm(0));
}

TEST_F(ControlTest, ClickRaisesPressThenFormatAndRelease)
{
    QWidget* view = View();
    const QPoint inPage = view->rect().center();
    std::vector<int> events = EventsDuring([&] { QTest::mouseClick(view, Qt::LeftButton, {}, inPage); });
    // Events 13 are dropped; the first remaining event must be 0.
    std::erase_if(events, [](int id) { return id == 13; });
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), 0);
    // On the release the face name and size of what the click made current
    // come first, then the release itself (the host refreshes its buttons
    // after it, with the boxes already right).
    const std::vector<int> tail(events.end() - 3, events.end());
    EXPECT_EQ(tail, (std::vector<int> { 3, 4, 2 }));

    // A second click must emit the face name and size signals exactly once each, with a face name
    // that is not empty.
    QSignalSpy face(control.get(), &MirelControl::faceNameChanged);
    QSignalSpy size(control.get(), &MirelControl::fontSizeChanged);
    QTest::mouseClick(view, Qt::LeftButton, {}, inPage);
    ASSERT_EQ(face.size(), 1);
    ASSERT_EQ(size.size(), 1);
    EXPECT_FALSE(face.at(0).at(0).toString().isEmpty());
}

TEST_F(ControlTest, RightButtonRaisesEventFourteenFirst)
{
    QWidget* view = View();
    std::vector<int> events
        = EventsDuring([&] { QTest::mousePress(view, Qt::RightButton, {}, view->rect().center()); });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), 14);
    // The release, sent outside the spy, pairs the press so that no button is left held.
    QTest::mouseRelease(view, Qt::RightButton, {}, view->rect().center());
}

TEST_F(ControlTest, FormatChangeReportsFaceAndSize)
{
    QSignalSpy order(control.get(), &MirelControl::eventRaised);
    // ReportFormatState raises exactly two events, 3 and then 4.
    View()->ReportFormatState();
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order.at(0).at(0).toInt(), 3);
    EXPECT_EQ(order.at(1).at(0).toInt(), 4);
}

// ---------------------------------------------------------------- files and pages

TEST_F(ControlTest, ExportPageImage)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("page.png").toStdString();
    // An empty path, page 0 and page 2 of a one-page document are all refused.
    EXPECT_FALSE(control->ExportPageImage({}, 1, 100, false));
    EXPECT_FALSE(control->ExportPageImage(file, 0, 100, false));
    EXPECT_FALSE(control->ExportPageImage(file, 2, 100, false));
    ASSERT_TRUE(control->ExportPageImage(file, 1, 1000, true)); // zoom clamped to 400
    // The kind follows the extension: PNG and JPEG by name, BMP otherwise.
    const std::pair<const char*, QByteArray> kinds[] = { { "page.png", QByteArray("\x89PNG") },
        { "page.JPG", QByteArray("\xFF\xD8") }, { "page.jpeg", QByteArray("\xFF\xD8") },
        { "page.bmp", QByteArray("BM") }, { "page.img", QByteArray("BM") } };
    // The extension decides the format whatever its case (.JPG), and an unknown one such as .img
    // is written as BMP. The first bytes of each file are checked against that format's signature.
    for (const auto& [name, magic] : kinds) {
        SCOPED_TRACE(name);
        const std::string path = dir.filePath(name).toStdString();
        ASSERT_TRUE(control->ExportPageImage(path, 1, 50, false));
        QFile written(QString::fromStdString(path));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.read(magic.size()), magic);
    }
    prompt.ClearCalls();
    // A path in a missing folder fails with a prompt whose text contains the write error.
    EXPECT_FALSE(control->ExportPageImage(dir.filePath("no/such/dir/p.bmp").toStdString(), 1, 50, false));
    ASSERT_FALSE(prompt.Calls().empty());
    EXPECT_NE(prompt.Calls().back().text.find(" : Write file error!"), std::string::npos);
}

TEST_F(ControlTest, InsertPictureAndBackgroundPicture)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("p.png").toStdString();
    // A 40 by 20 pixel image saved as PNG.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(qRgb(0, 128, 0));
    ASSERT_TRUE(img.save(QString::fromStdString(file)));
    CTablePage* page = View()->GetCurrentPage();
    const size_t before = page->Objects().size();

    // In the rectangle given; an empty rectangle places it at its own size.
    ASSERT_TRUE(control->InsertPicture(100, 200, 600, 450, file));
    ASSERT_EQ(page->Objects().size(), before + 1);
    EXPECT_EQ(page->Objects().back()->GetRect(), (mirel::Rect { 100, 200, 600, 450 }));
    // A rectangle of zero size gives the picture its own size from (300, 300).
    ASSERT_TRUE(control->InsertPicture(300, 300, 300, 300, file));
    const mirel::Rect natural = page->Objects().back()->GetRect();
    EXPECT_EQ(natural.left, 300);
    // The width comes from 40 pixels × 254 / the vertical dpi. At 96 dpi that is 10160 / 96 ≈
    // 105.8, so the check allows 1 either way for rounding.
    EXPECT_NEAR(natural.Width(), 40 * 254 / View()->DpiY(), 1); // rounded
    prompt.ClearCalls();
    // A missing file shows a prompt and adds no object: the count stays at two more than at the
    // start.
    EXPECT_FALSE(control->InsertPicture(0, 0, 10, 10, dir.filePath("missing.jpg").toStdString()));
    EXPECT_EQ(page->Objects().size(), before + 2);
    EXPECT_FALSE(prompt.Calls().empty());

    // The background picture covers the page.
    ASSERT_TRUE(control->SetBackgroundPicture(file, 0));
    const CImage* background = View()->GetWorkForm()->GetBackgroundPicture();
    ASSERT_TRUE(background);
    EXPECT_TRUE(background->CoversPage());
    // The background is as wide as the work form's page.
    EXPECT_EQ(background->GetRect().Width(), View()->GetWorkForm()->pageWidth);
    EXPECT_FALSE(control->SetBackgroundPicture(dir.filePath("missing.png").toStdString(), 0));
    // A failed replacement keeps the same background object.
    EXPECT_EQ(View()->GetWorkForm()->GetBackgroundPicture(), background);
}

// The file-password dialog answers from a queue in these tests.
class FilePasswordScript {
public:
    // The runner counts each showing and returns the queued entries in order; with the queue empty
    // it returns a default entry.
    FilePasswordScript()
    {
        mirel::SetFilePasswordDialogRunner([this] {
            ++shown;
            if (entries.empty())
                return mirel::FilePasswordEntry {};
            mirel::FilePasswordEntry e = entries.front();
            entries.erase(entries.begin());
            return e;
        });
    }
    // The runner is removed when the script goes out of scope.
    ~FilePasswordScript() { mirel::SetFilePasswordDialogRunner(nullptr); }
    // Queues an entry that sets `password`.
    void Set(const std::string& password) { entries.push_back({ mirel::FilePasswordEntry::Action::Set, password }); }
    // Queues an entry for the clear button.
    void Clear() { entries.push_back({ mirel::FilePasswordEntry::Action::Clear, {} }); }
    std::vector<mirel::FilePasswordEntry> entries;
    int shown = 0;
};

TEST_F(ControlTest, FilePasswordIsConfirmedAndOnlyAStorableOneIsTaken)
{
    CMirelData* doc = control->Frame()->GetDocumentData();
    FilePasswordScript dialog;
    struct Case {
        const char* what;
        std::vector<std::string> entries; // "" empty, "<clear>" the clear button
        std::vector<std::optional<std::string>> confirmations;
        bool changed;
        std::string stored; // GBK
        std::vector<std::string> messages;
    };
    const std::string oldPassword = "old";
    // Each case starts from the password "old" and an unmodified document. The dialog gets the
    // entries in order, and each confirmation question gets the next queued answer, where
    // std::nullopt is a cancel.
    const Case cases[] = {
        { "entered twice", { "abc" }, { "abc" }, true, "abc", {} },
        { "empty, then cancelled", { "" }, {}, false, oldPassword, { "密码不能为空！" } },
        { "confirmation differs, then agrees", { "abc", "abc" }, { "abd", "abc" }, true, "abc",
            { "新密码与确认密码不一致。请重新输入。" } },
        { "confirmation cancelled", { "abc" }, { std::nullopt }, false, oldPassword, {} },
        { "more than 20 characters", { std::string(21, 'x') }, {}, false, oldPassword, { "密码最多20个字符！" } },
        // A first character outside printable ASCII cannot be kept by the
        // file: refused, never reported as set.
        { "starts with a Chinese character", { "密码12" }, { "密码12" }, false, oldPassword, { "加密失败!" } },
        { "Chinese after an ASCII letter", { "a密码" }, { "a密码" }, true, "a\xC3\xDC\xC2\xEB", {} },
        { "cleared", { "<clear>" }, {}, true, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->filePassword = oldPassword;
        doc->SetModified(false);
        prompt.ClearCalls();
        for (const std::string& e : c.entries)
            e == "<clear>" ? dialog.Clear() : dialog.Set(e);
        for (const std::optional<std::string>& r : c.confirmations)
            prompt.QueueText(r);
        // The control reports a change, stores the password and marks the document modified only
        // all together.
        EXPECT_EQ(control->SetFilePassword(), c.changed);
        EXPECT_EQ(doc->filePassword, c.stored);
        EXPECT_EQ(control->IsModified(), c.changed);
        std::vector<std::string> messages;
        // Messages are collected; every other prompt call must be the confirmation question.
        for (const auto& call : prompt.Calls())
            if (call.kind == mirel::ScriptedPrompt::Kind::Message)
                messages.push_back(call.text);
            else
                EXPECT_EQ(call.caption, "确认密码");
        EXPECT_EQ(messages, c.messages);
        // Every scripted entry and answer must be used up.
        EXPECT_TRUE(dialog.entries.empty());
        EXPECT_EQ(prompt.PendingAnswers(), 0u);
    }
}

TEST_F(ControlTest, ChinesePasswordIsRequiredWhenTheFileOpens)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("密.qwd")).toStdString();
    FilePasswordScript dialog;
    // The password is set through the dialog script and confirmed, then the document is saved and
    // replaced by a new one.
    dialog.Set("a密码");
    prompt.QueueText(std::string("a密码"));
    ASSERT_TRUE(control->SetFilePassword());
    ASSERT_TRUE(control->SaveFile(path));
    ASSERT_TRUE(control->NewFile());

    // Without the password and without asking: refused, no question.
    prompt.ClearCalls();
    // The last argument false stops the control from asking for a password, so without one the
    // open fails and makes no prompt call.
    EXPECT_FALSE(control->OpenFile(path, {}, true, false));
    EXPECT_TRUE(prompt.Calls().empty());
    // A prefix of the password is refused.
    EXPECT_FALSE(control->OpenFile(path, "a密", true, false));
    // With it (UTF-8, as the host gives it): opened.
    EXPECT_TRUE(control->OpenFile(path, "a密码", true, false));
    EXPECT_EQ(control->Frame()->GetDocumentData()->GetPathName(), path);
    // Asked for: a wrong entry is refused, the right one opens it.
    ASSERT_TRUE(control->NewFile());
    prompt.ClearCalls();
    // With asking allowed, the first queued answer is wrong and the second is right. The
    // wrong-password message comes between the two questions, as call 1.
    prompt.QueueText(std::string("wrong"));
    prompt.QueueText(std::string("a密码"));
    EXPECT_TRUE(control->OpenFile(path));
    ASSERT_GE(prompt.Calls().size(), 3u);
    EXPECT_EQ(prompt.Calls()[1].text, "密码错误!");
}

TEST_F(ControlTest, OpenWithoutAPathNeedsTheDialogFlag)
{
    prompt.ClearCalls();
    // With the third argument false, no file dialog may be shown, so an empty path fails at once.
    EXPECT_FALSE(control->OpenFile({}, {}, false, true));
    EXPECT_TRUE(prompt.Calls().empty()) << "no file dialog may be shown";
    EXPECT_FALSE(control->OpenFile({})); // the dialog is cancelled
    ASSERT_FALSE(prompt.Calls().empty());
}

TEST_F(ControlTest, FailedOpenKeepsTheUndoHistory)
{
    CTableView* view = View();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTest::keyClicks(view, "ab");
    // 57643 is the command the Undo operation delivers; typing made it enabled.
    ASSERT_TRUE(control->IsCommandEnabled(57643));
    EXPECT_FALSE(control->OpenFile("/no/such/folder/x.qwd"));
    EXPECT_TRUE(control->IsCommandEnabled(57643)) << "the undo history went with a failed open";
    EXPECT_TRUE(control->Undo());
}

TEST_F(ControlTest, CellEventsCarryTheCellText)
{
    QSignalSpy ended(control.get(), &MirelControl::cellEditEnded);
    QSignalSpy changed(control.get(), &MirelControl::cellValueChanged);
    QSignalSpy entered(control.get(), &MirelControl::cellEntered);
    // Events 9, 10 and 12 with the same two texts reach the three cell signals, each once, with
    // text as the first argument and text2 as the second.
    for (int id : { 9, 10, 12 }) {
        mirel::HostEvent e = mirel::HostEvent::Of(id);
        e.text = "表格1@B3";
        e.text2 = "壹佰元";
        control->Raise(e);
    }
    for (QSignalSpy* spy : { &ended, &changed, &entered }) {
        ASSERT_EQ(spy->size(), 1);
        EXPECT_EQ(spy->at(0).at(0).toString(), QStringLiteral("表格1@B3"));
        EXPECT_EQ(spy->at(0).at(1).toString(), QStringLiteral("壹佰元"));
    }
}

// GETSUBFIELDVALUE asks the host through event 12 ("GetFieldValue" and the
// request); what the host answers while handling it is the value.
TEST_F(ControlTest, FieldValueFunctionAsksTheHostThroughEventTwelve)
{
    QStringList requests;
    // While handling the event named "GetFieldValue", the handler records the request and sets the
    // reply, which the formula function then uses.
    QObject::connect(
        control.get(), &MirelControl::cellEntered, control.get(), [&](const QString& name, const QString& request) {
            if (name != QStringLiteral("GetFieldValue"))
                return;
            requests << request;
            control->SetFieldValueReply(QStringLiteral("1234.5"));
        });
    auto table = CTableFrame::Create(1, 2, { 0, 0, 400, 60 });
    CTableCell& cell = *table->CellAt(0, 1);
    // The formula is passed as GBK and is computed as it is set: 1234.5 × 2 = 2469.
    mirel::SetCellFormula(cell, mirel::Utf8ToGbk("=GETSUBFIELDVALUE(\"工资\",\"金额\",2)*2").text, nullptr);
    ASSERT_EQ(requests.size(), 1);
    // The request is an XML fragment with the table, the field, an empty where clause and the
    // record index 2.
    EXPECT_EQ(requests[0],
        QStringLiteral("<Input><TableName>工资</TableName><FieldName>金额</FieldName><SQLWhere></SQLWhere>"
                       "<RecordIndex>2</RecordIndex></Input>"));
    EXPECT_EQ(cell.PlainText(), "2469");

    // A host that does not answer: the reply of the last request is not kept
    // (an empty reply counts as 0).
    QObject::disconnect(control.get(), &MirelControl::cellEntered, control.get(), nullptr);
    mirel::SetCellFormula(cell, mirel::Utf8ToGbk("=GETSUBFIELDVALUE(\"工资\",\"金额\",3)").text, nullptr);
    EXPECT_EQ(cell.PlainText(), "0");
}

TEST_F(ControlTest, FileWithoutWorkFormsIsClosedToANewDocument)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("空.qwd")).toStdString();
    {
        // A document whose only work form was removed, saved as a native file.
        CMirelData empty;
        empty.RemoveWorkForm(0);
        ASSERT_EQ(empty.WorkFormCount(), 0);
        ASSERT_TRUE(mirel::SaveNativeFile(path, empty).ok());
    }
    QSignalSpy closed(control.get(), &MirelControl::documentClosed);
    // The open itself reports success; the close comes afterwards.
    EXPECT_TRUE(control->OpenFile(path));
    // The view finds nothing to show and posts the close: a new document
    // with its one work form takes the place, without the file's name.
    ASSERT_TRUE(closed.wait(2000));
    CMirelData* doc = control->Frame()->GetDocumentData();
    EXPECT_EQ(doc->WorkFormCount(), 1);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(control->GetPageCount(), 1);
}

TEST(TextFormatRecord, TwentyEightLittleEndianBytes)
{
    mirel::FaceNameTable faces;
    mirel::TextFormat f;
    f.bold = 1;
    f.italic = 0;
    f.color = 0x00332211;
    f.underline = 1;
    f.size = 22;
    f.faceName = "黑体";
    const mirel::TextFormatRecord r = mirel::ToBytes(f, faces);
    ASSERT_EQ(r.size(), 28u);
    // Seven little-endian 32-bit fields: the colour 0x00332211 is 11 22 33 00 at offset 12, the
    // size 22 is at offset 20 and the face handle 1 is at offset 24.
    const std::vector<uint8_t> want
        = { 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0, 1, 0, 0, 0, 22, 0, 0, 0, 1, 0, 0, 0 };
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.end()), want);
    // Reading the record back with the same table gives the same format.
    EXPECT_EQ(mirel::FromBytes(r, faces), f);
    // The same name keeps its handle; a handle the table never gave reads
    // as no face name (which is not applied).
    EXPECT_EQ(faces.HandleOf("黑体"), 1u);
    EXPECT_EQ(faces.HandleOf(""), 0u);
    mirel::TextFormatRecord unknown = r;
    // Offset 24 holds the face handle, and this table never gave out 9.
    unknown[24] = 9;
    EXPECT_TRUE(mirel::FromBytes(unknown, faces).faceName.empty());
}

TEST_F(ControlTest, RevisionSwitchAndFontList)
{
    EXPECT_FALSE(control->IsTrackingRevisions());
    // Switching revision tracking on marks the document modified.
    EXPECT_TRUE(control->SetTrackRevisions(true));
    EXPECT_TRUE(control->IsTrackingRevisions());
    EXPECT_TRUE(control->IsModified());
    EXPECT_TRUE(control->SetTrackRevisions(false));
    EXPECT_FALSE(control->IsTrackingRevisions());
    // The Chinese faces the font mapping serves come first, then the
    // installed families, without fontconfig's foundry suffixes.
    QStringList fonts = QString::fromStdString(control->GetFontList()).split(QLatin1Char('|'));
    ASSERT_GE(fonts.size(), 5);
    EXPECT_EQ(fonts.mid(0, 5),
        (QStringList { QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
            QStringLiteral("隶书") }));
    for (const QString& f : fonts) {
        EXPECT_FALSE(f.isEmpty());
        EXPECT_FALSE(f.contains(QLatin1Char('['))) << f.toStdString();
    }
    // removeDuplicates returns how many entries it removed, which must be 0.
    EXPECT_EQ(fonts.removeDuplicates(), 0);
}

TEST_F(ControlTest, LockStateIsRefusedUnderProtection)
{
    CTableView* view = View();
    CWorkForm* wf = control->Frame()->ActiveWorkForm();
    // A plain CBasicObj is enough for the lock state.
    auto obj = std::make_unique<CBasicObj>();
    obj->SetRect({ 100, 100, 400, 400 });
    CBasicObj* raw = wf->GetPage(0)->AddObject(std::move(obj));
    view->Select(raw, false);
    // A lock state of 3 is refused.
    EXPECT_FALSE(control->SetLockState(3));
    CMirelData* doc = control->Frame()->GetDocumentData();
    // protectType 1 refuses the change and the lock stays 0; once it is set back to 0, state 1 is
    // taken.
    doc->protectType = 1;
    EXPECT_FALSE(control->SetLockState(1));
    EXPECT_EQ(raw->GetLock(), 0);
    doc->protectType = 0;
    EXPECT_TRUE(control->SetLockState(1));
    EXPECT_EQ(raw->GetLock(), 1);
    EXPECT_TRUE(control->HasSelection());
    EXPECT_FALSE(control->HasMultipleSelection());
}

// The component's settings reach the view: fitting frames to their text
// after Backspace, and whether a right click shows the built-in menu.
TEST_F(ControlTest, FitToTextAndMenuModeReachTheView)
{
    CTableView* view = View();
    CWorkForm* wf = control->Frame()->ActiveWorkForm();
    struct Case {
        int fit;
        bool shrinks;
    };
    const Case cases[] = { { 0, false }, { 1, true } };
    // Each frame is 500 wide and the next starts 700 further right, so the two frames do not
    // overlap.
    int left = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        control->SetFitToText(c.fit);
        auto made = std::make_unique<CTextFrame>();
        made->SetRect({ left, 100, left + 500, 160 });
        left += 700;
        auto* frame = static_cast<CTextFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
        CTextTool* tool = mirel::TextToolOf(*view);
        ASSERT_NE(tool, nullptr);
        view->SetCurrentTool(tool);
        // Editing starts in the new frame at position 0.
        tool->EditText(*view, mirel::TextTarget { frame }, 0);
        QTest::keyClicks(view, "a");
        // Three returns after "a" grow the frame; three backspaces then remove them again.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Return);
        const int grown = frame->GetRect().Height();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Backspace);
        // Only with fit-to-text 1 does the frame shrink below its grown height.
        EXPECT_EQ(frame->GetRect().Height() < grown, c.shrinks);
        // Editing is cancelled so the next case starts outside this frame.
        tool->Cancel(*view);
    }

    struct MenuCase {
        int16_t mode;
        bool shown;
    };
    // Only mode 1 shows the built-in menu; modes 0 and 2 do not.
    const MenuCase menus[] = { { 1, true }, { 0, false }, { 2, false } };
    for (const MenuCase& m : menus) {
        SCOPED_TRACE(m.mode);
        control->SetContextMenuMode(m.mode);
        bool shown = false;
        // The chooser stands in for the menu: it records that it was asked and returns 0.
        mirel::SetContextMenuChooser([&](CTableView&, const std::vector<mirel::MenuEntry>&, QPoint) {
            shown = true;
            return 0;
        });
        std::vector<int> events = EventsDuring([&] {
            QTest::mousePress(view, Qt::RightButton, {}, view->rect().center());
            QTest::mouseRelease(view, Qt::RightButton, {}, view->rect().center());
        });
        mirel::SetContextMenuChooser(nullptr);
        EXPECT_EQ(shown, m.shown);
        ASSERT_FALSE(events.empty());
        // Whatever the mode, the right press raises event 14 first.
        EXPECT_EQ(events.front(), 14);
    }
}

TEST_F(ControlTest, ObjectFlagsAreKeptByName)
{
    CWorkForm* wf = control->Frame()->ActiveWorkForm();
    struct Case {
        const char* name;
        const char* asked;
        int value;
        bool found;
    };
    const Case cases[] = {
        { "金额框", "金额框", 1, true },
        { "box2", "box2", 7, true },
        { "box3", "没有这个", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = std::make_unique<CTextFrame>();
        frame->SetRect({ 100, 100, 400, 300 });
        // Names are stored as GBK, while SetObjectFlag gets the UTF-8 name.
        frame->SetName(mirel::Utf8ToGbk(c.name).text);
        CBasicObj* raw = wf->GetPage(0)->AddObject(std::move(frame));
        // An unknown name reports false and the object's flag stays 0.
        EXPECT_EQ(control->SetObjectFlag(c.asked, c.value), c.found);
        EXPECT_EQ(raw->GetObjectFlag(), c.found ? c.value : 0);
    }
}

} // namespace
