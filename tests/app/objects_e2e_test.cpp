// Objects drawn, moved, aligned, copied and pasted through the program's
// window under a real X server (Xvfb, started and stopped by the test) with
// real X11 input (xdotool): the tools are chosen from the menus, every shape
// is drawn with a mouse drag at places taken from a picture of the window,
// and the saved file, read back with the document reader, holds each shape
// where the mouse put it. A second test copies a shape from one running
// program to another through the X11 clipboard.
#include "graphics/draw_rect.h"
#include "graphics/line_shapes.h"
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "persist/object_clip.h"
#include "platform/gbk.h"
#include "table/table_classes.h"
#include "support/x11_session.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace mirel::test {
namespace {

constexpr int kPageWidth = 2100; // a new page: A4, in 0.1 mm

// Where a page stands on the screen and how document units map onto it.
struct PageOnScreen {
    QRect rect;
    QPoint At(Point doc) const
    {
        return { rect.left() + doc.x * rect.width() / kPageWidth, rect.top() + doc.y * rect.width() / kPageWidth };
    }
    Point Doc(QPoint px) const
    {
        return { (px.x() - rect.left()) * kPageWidth / rect.width(),
            (px.y() - rect.top()) * kPageWidth / rect.width() };
    }
    // Two pixels in document units: what a mouse position is good for.
    int Tolerance() const { return 2 * kPageWidth / rect.width() + 1; }
};

std::unique_ptr<CMirelData> ReadSaved(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    auto doc = std::make_unique<CMirelData>();
    if (!ReadNativeBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), *doc).ok())
        return nullptr;
    return doc;
}

// The first object of a class on a page.
const CBasicObj* Find(const CTablePage& page, const char* className)
{
    for (const auto& obj : page.Objects())
        if (std::string_view(obj->GetClass().name) == className)
            return obj.get();
    return nullptr;
}

::testing::AssertionResult Near(const Rect& actual, const Rect& expected, int tolerance)
{
    const int d[] = { actual.left - expected.left, actual.top - expected.top, actual.right - expected.right,
        actual.bottom - expected.bottom };
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                << "(" << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom
                << ") is not within " << tolerance << " of (" << expected.left << "," << expected.top << ","
                << expected.right << "," << expected.bottom << ")";
    return ::testing::AssertionSuccess();
}

Rect Offset(Rect r, int dx, int dy)
{
    return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

class ObjectsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = X11Session::Missing();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(x.Start()) << "could not start Xvfb";
    }

    // A new file made by the program and opened in a window of its own,
    // which gets the keyboard once its caption names the file.
    QString OpenNew(const QString& name, QString* path = nullptr)
    {
        const QString file = x.Path(name);
        int code = -1;
        x.Run(QStringLiteral(LANZHOU_BINARY), { QStringLiteral("--new"), file }, &code);
        if (code != 0)
            return {};
        if (path)
            *path = file;
        return OpenWindow(file, name);
    }
    // A new file made by the program and read back, to be filled in.
    std::unique_ptr<CMirelData> MakeNew(const QString& file)
    {
        int code = -1;
        x.Run(QStringLiteral(LANZHOU_BINARY), { QStringLiteral("--new"), file }, &code);
        return code == 0 ? ReadSaved(file) : nullptr;
    }
    QString OpenWindow(const QString& file, const QString& name)
    {
        const QString window
            = x.StartWindow(QStringLiteral(LANZHOU_BINARY), { file }, QRegularExpression::escape(name));
        if (window.isEmpty())
            return {};
        x.Focus(window);
        QThread::msleep(600); // the first layout and paint
        return window;
    }

    // The page of the active work form, from a picture of the window.
    std::optional<PageOnScreen> Look(const QString& window, const QString& shot)
    {
        const QRect page = PageOnPicture(x.Picture(window, shot));
        if (page.width() < 200)
            return std::nullopt;
        return PageOnScreen { page };
    }

    // Opens a menu with its Alt key and walks down with the items' keys.
    void Menu(const QString& window, const QStringList& keys)
    {
        x.Focus(window);
        for (const QString& key : keys)
            x.Key(key, 600);
    }

    bool SaveAndQuit(const QString& window, QProcess& app)
    {
        x.Focus(window);
        x.Key(QStringLiteral("ctrl+s"));
        const bool saved = WaitFor([&] { return !x.Caption(window).startsWith(QLatin1Char('*')); });
        x.Key(QStringLiteral("ctrl+q"));
        return saved && app.waitForFinished(30000);
    }

    X11Session x;
};

TEST_F(ObjectsEndToEnd, DrawMoveAlignCopyToAnotherWorkFormAndSave)
{
    QString file;
    const QString window = OpenNew(QStringLiteral("图形.qwd"), &file);
    ASSERT_FALSE(window.isEmpty()) << "the main window did not open the file";
    QProcess& app = x.LastProcess();
    const std::optional<PageOnScreen> page = Look(window, QStringLiteral("start.png"));
    ASSERT_TRUE(page) << "no page on the screen";

    // 插入 > 图形 > 矩形, 直线, 五角星: each drawn with a drag.
    struct Drawn {
        const char* key; // the item's key in 插入 > 图形
        Point from, to; // document units
        QPoint down, up; // where the mouse went
    };
    Drawn shapes[] = {
        { "f", { 300, 300 }, { 700, 600 }, {}, {} }, // CRectangle
        { "a", { 300, 900 }, { 800, 1100 }, {}, {} }, // CArrowLine
        { "l", { 1000, 300 }, { 1500, 800 }, {}, {} }, // CDrawRect, a five-pointed star
    };
    for (Drawn& s : shapes) {
        Menu(window, { QStringLiteral("alt+i"), QStringLiteral("g"), QString::fromLatin1(s.key) });
        s.down = page->At(s.from);
        s.up = page->At(s.to);
        x.Drag(window, s.down, s.up);
    }
    ASSERT_TRUE(WaitFor([&] { return x.Caption(window).startsWith(QLatin1Char('*')); })) << "nothing was drawn";

    // The rectangle dragged by its edge (an empty rectangle is held by its
    // outline) 200 right and 100 down.
    const QPoint grip = page->At({ 300, 450 });
    const QPoint dropped = page->At({ 500, 550 });
    x.Drag(window, grip, dropped);
    const QPoint moved = dropped - grip;

    // The moved rectangle is selected; the line and the star join it with
    // Shift and a click each, then 编辑 > 对齐 > 左对齐.
    x.Click(window, page->At({ 550, 1000 }), true); // the line's middle
    x.Click(window, page->At({ 1250, 550 }), true); // the star's middle
    x.Picture(window, QStringLiteral("selected.png"));
    // 对齐(&L) shares its key with 全选(&L), which is disabled while objects
    // are selected: the menu is walked from 组合(&G) (sharing its key with
    // 转到页(&G), so the key only marks it) down past the disabled 取消组合.
    Menu(window,
        { QStringLiteral("alt+e"), QStringLiteral("g"), QStringLiteral("Down"), QStringLiteral("Right"),
            QStringLiteral("l") });
    x.Key(QStringLiteral("ctrl+c"));
    x.Picture(window, QStringLiteral("aligned.png"));

    // 插入 > 工作表 > 插入工作表 > 在最后插入, a click on its page, Ctrl+V.
    Menu(window, { QStringLiteral("alt+i"), QStringLiteral("d"), QStringLiteral("i"), QStringLiteral("l") });
    const std::optional<PageOnScreen> page2 = Look(window, QStringLiteral("second.png"));
    ASSERT_TRUE(page2) << "no page on the screen in the new work form";
    const QPoint target = page2->At({ 250, 350 });
    x.Click(window, target);
    x.Key(QStringLiteral("ctrl+v"));
    // The picture of the run, to look at.
    x.Picture(window, QStringLiteral("pasted.png")).save(QStringLiteral(MIREL_BINARY_DIR "/drawn-shapes-e2e.png"));
    ASSERT_TRUE(SaveAndQuit(window, app)) << "not saved or the program did not quit";

    const std::unique_ptr<CMirelData> doc = ReadSaved(file);
    ASSERT_TRUE(doc) << "the saved file cannot be read";
    ASSERT_EQ(doc->WorkFormCount(), 2);
    const CTablePage& first = *doc->GetWorkForm(0)->GetPage(0);
    const CTablePage& second = *doc->GetWorkForm(1)->GetPage(0);
    EXPECT_EQ(first.Objects().size(), 3u);
    const CBasicObj* rect = Find(first, "CRectangle");
    const CBasicObj* line = Find(first, "CArrowLine");
    const auto* star = dynamic_cast<const CDrawRect*>(Find(first, "CDrawRect"));
    ASSERT_TRUE(rect && line && star) << "a shape is missing from the first work form";
    EXPECT_EQ(star->GetShapeType(), CDrawRect::Star5);

    // Drawn where the mouse went, the rectangle where it was dropped, then
    // every left edge on the leftmost one (the line's).
    const int tol = page->Tolerance();
    const Point d0 = page->Doc(shapes[0].down), u0 = page->Doc(shapes[0].up);
    const Point d1 = page->Doc(shapes[1].down), u1 = page->Doc(shapes[1].up);
    const Point d2 = page->Doc(shapes[2].down), u2 = page->Doc(shapes[2].up);
    const Point shift = { page->Doc(dropped).x - page->Doc(grip).x, page->Doc(dropped).y - page->Doc(grip).y };
    ASSERT_GT(moved.manhattanLength(), 0);
    const int left = d1.x;
    const Rect lineWas { d1.x, d1.y, u1.x, u1.y };
    const Rect rectWas = Offset({ d0.x, d0.y, u0.x, u0.y }, shift.x, shift.y);
    const Rect starWas { d2.x, d2.y, u2.x, u2.y };
    EXPECT_TRUE(Near(line->GetRect(), lineWas, tol)) << "the line";
    EXPECT_TRUE(Near(rect->GetRect(), Offset(rectWas, left - rectWas.left, 0), tol)) << "the rectangle";
    EXPECT_TRUE(Near(star->GetRect(), Offset(starWas, left - starWas.left, 0), tol)) << "the star";
    EXPECT_EQ(rect->GetRect().left, line->GetRect().left) << "aligned left";
    EXPECT_EQ(star->GetRect().left, line->GetRect().left) << "aligned left";

    // The copies keep their places among themselves, their common box's
    // corner where the second page was clicked.
    ASSERT_EQ(second.Objects().size(), 3u);
    const Point clicked = page2->Doc(target);
    Rect box = rect->GetBoundRect().Normalized();
    for (const CBasicObj* o : { line, static_cast<const CBasicObj*>(star) }) {
        const Rect r = o->GetBoundRect().Normalized();
        box = { std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
            std::max(box.bottom, r.bottom) };
    }
    const int dx = Find(second, "CRectangle")->GetRect().left - rect->GetRect().left;
    const int dy = Find(second, "CRectangle")->GetRect().top - rect->GetRect().top;
    EXPECT_LE(std::abs(box.left + dx - clicked.x), page2->Tolerance());
    EXPECT_LE(std::abs(box.top + dy - clicked.y), page2->Tolerance());
    for (const char* name : { "CRectangle", "CArrowLine", "CDrawRect" }) {
        SCOPED_TRACE(name);
        const CBasicObj* copy = Find(second, name);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetRect(), Offset(Find(first, name)->GetRect(), dx, dy));
    }
}

// The star of one running program copied (Ctrl+C) and pasted (Ctrl+V) into
// another: the objects and their picture go through the X11 clipboard, and
// the star arrives with every property it had.
TEST_F(ObjectsEndToEnd, ShapeCopiedToAnotherRunningProgramThroughTheClipboard)
{
    // The first program opens a file holding a star with its own colours.
    const QString firstFile = x.Path(QStringLiteral("first.qwd"));
    std::unique_ptr<CMirelData> made = MakeNew(firstFile);
    ASSERT_TRUE(made);
    auto star = std::make_unique<CDrawRect>(CDrawRect::Star5);
    star->SetRect(Rect { 400, 400, 1000, 1000 });
    star->SetNoFill(nullptr, 0);
    star->SetFillColor(nullptr, 0x3050E0); // COLORREF: red E0, green 50, blue 30
    star->SetLineColor(nullptr, 0x00AA00, 0);
    star->SetLineWidth(nullptr, 8, 0);
    star->SetName(Utf8ToGbk("星").text);
    made->GetWorkForm(0)->GetPage(0)->AddObject(std::move(star));
    ASSERT_TRUE(SaveNativeFile(firstFile.toStdString(), *made).ok());

    const QString w1 = OpenWindow(firstFile, QStringLiteral("first.qwd"));
    ASSERT_FALSE(w1.isEmpty()) << "the first program did not open its file";
    QProcess& app1 = x.LastProcess();
    QString secondFile;
    const QString w2 = OpenNew(QStringLiteral("second.qwd"), &secondFile);
    ASSERT_FALSE(w2.isEmpty()) << "the second program did not open its file";
    QProcess& app2 = x.LastProcess();

    // A click where the star's colour is drawn selects it; Ctrl+C.
    x.Focus(w1);
    const QRect drawn = ColourBox(x.Picture(w1, QStringLiteral("first.png")), qRgb(0xE0, 0x50, 0x30));
    ASSERT_GT(drawn.width(), 20) << "the star is not on the screen";
    x.Click(w1, drawn.center());
    x.Key(QStringLiteral("ctrl+c"));

    // A click on the second program's page, Ctrl+V, saved.
    x.Focus(w2);
    const std::optional<PageOnScreen> page = Look(w2, QStringLiteral("second.png"));
    ASSERT_TRUE(page) << "no page in the second program";
    const QPoint target = page->At({ 600, 700 });
    x.Click(w2, target);
    x.Key(QStringLiteral("ctrl+v"), 800);
    const QRect pasted = ColourBox(x.Picture(w2, QStringLiteral("pasted.png")), qRgb(0xE0, 0x50, 0x30));
    EXPECT_GT(pasted.width(), 20) << "the star is not drawn in the second program";
    ASSERT_TRUE(SaveAndQuit(w2, app2)) << "the second program did not save or quit";
    x.Focus(w1);
    x.Key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app1.waitForFinished(30000)) << "the first program did not quit";

    const std::unique_ptr<CMirelData> original = ReadSaved(firstFile);
    const std::unique_ptr<CMirelData> received = ReadSaved(secondFile);
    ASSERT_TRUE(original && received);
    const CTablePage& from = *original->GetWorkForm(0)->GetPage(0);
    const CTablePage& to = *received->GetWorkForm(0)->GetPage(0);
    ASSERT_EQ(from.Objects().size(), 1u);
    ASSERT_EQ(to.Objects().size(), 1u) << "nothing was pasted";
    const CBasicObj& was = *from.Objects()[0];
    const CBasicObj& came = *to.Objects()[0];
    // Its box's corner where the page was clicked.
    const Point clicked = page->Doc(target);
    EXPECT_LE(std::abs(came.GetBoundRect().Normalized().left - clicked.x), page->Tolerance());
    EXPECT_LE(std::abs(came.GetBoundRect().Normalized().top - clicked.y), page->Tolerance());
    // Moved back to where the original stands, its record is the original's.
    std::unique_ptr<CBasicObj> back = came.Clone();
    back->MoveBy(nullptr, was.GetRect().left - came.GetRect().left, was.GetRect().top - came.GetRect().top);
    EXPECT_EQ(back->GetRect(), was.GetRect());
    EXPECT_EQ(WriteObjectList({ back.get() }), WriteObjectList({ &was }));
}

// Tables with the real mouse: a right click on a cell shows the menu of
// the table's cells (its picture kept as docs/screenshots/
// cell-context-menu.png), whose "后插一行(&B)" inserts a row; a column line
// of a table that is not active is dragged to a new place.
TEST_F(ObjectsEndToEnd, CellMenuAndALineOfATableThatIsNotActive)
{
    const QString file = x.Path(QStringLiteral("表格.qwd"));
    std::unique_ptr<CMirelData> made = MakeNew(file);
    ASSERT_TRUE(made);
    CTablePage& paper = *made->GetWorkForm(0)->GetPage(0);
    // Two tables of cells 300 x 100: A (3 x 3) above, B (2 x 3) below,
    // clear of the row of the picture in which the page is looked for.
    for (const Rect& r : { Rect { 300, 50, 1200, 350 }, Rect { 300, 600, 1200, 800 } }) {
        auto table = CTableFrame::Create(r.Height() / 100, 3, r);
        table->tableNumber = static_cast<uint16_t>(NextTableNumber(*made->GetWorkForm(0)));
        paper.AddObject(std::move(table));
    }
    ASSERT_TRUE(SaveNativeFile(file.toStdString(), *made).ok());
    const QString window = OpenWindow(file, QStringLiteral("表格.qwd"));
    ASSERT_FALSE(window.isEmpty()) << "the main window did not open the file";
    QProcess& app = x.LastProcess();
    const std::optional<PageOnScreen> page = Look(window, QStringLiteral("start.png"));
    ASSERT_TRUE(page) << "no page on the screen";

    // A right click on A's middle cell; the menu as the screen shows it.
    const QPoint cell = page->At({ 750, 200 });
    x.Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(cell.x()),
        QString::number(cell.y()) });
    QThread::msleep(150);
    x.Xdo({ QStringLiteral("click"), QStringLiteral("3") });
    QThread::msleep(800);
    x.Picture(QStringLiteral("root"), QStringLiteral("menu.png"))
        .save(QStringLiteral(MIREL_BINARY_DIR "/cell-context-menu.png"));
    x.Key(QStringLiteral("b"), 600); // 后插一行(&B)

    // B's line between its first two columns, 100 to the right.
    x.Drag(window, page->At({ 600, 650 }), page->At({ 700, 650 }));
    ASSERT_TRUE(SaveAndQuit(window, app)) << "not saved or the program did not quit";

    const std::unique_ptr<CMirelData> doc = ReadSaved(file);
    ASSERT_TRUE(doc);
    std::vector<const CTableFrame*> tables;
    for (const auto& obj : doc->GetWorkForm(0)->GetPage(0)->Objects())
        if (const auto* t = dynamic_cast<const CTableFrame*>(obj.get()))
            tables.push_back(t);
    ASSERT_EQ(tables.size(), 2u);
    const CTableFrame& a = *tables[0];
    const CTableFrame& b = *tables[1];
    EXPECT_EQ(a.RowCount(), 4) << "the menu's item did not insert a row";
    EXPECT_EQ(a.CellAt(3, 0)->GetTop(), 300) << "the new row is under the clicked one";
    EXPECT_EQ(b.RowCount(), 2);
    EXPECT_NEAR(b.CellAt(0, 0)->GetRect().Width(), 400, page->Tolerance()) << "B's line did not move";
    EXPECT_EQ(b.GetRect().Width(), b.CellAt(0, 0)->GetRect().Width() + 600) << "the columns after it move along";
    EXPECT_EQ(a.CellAt(0, 0)->GetRect().Width(), 300) << "A's lines stay";
}

} // namespace
} // namespace mirel::test
