// Caret, clicks and selection on justified rows, checked against where the
// characters are drawn: the view paints into a recording surface, and every
// drawn character is clicked at its drawn centre.
#include "surface/recording_surface.h"
#include "text/text_edit.h"
#include "view/text_editing_support.h"

#include <QInputMethod>
#include <QRegularExpression>
#include <QSignalSpy>

namespace mirel::test {
namespace {

// One character as the view drew it, in client pixels.
struct DrawnGlyph {
    QChar ch;
    int left = 0; // where its advance starts
    int width = 0; // the glyph's own width (one em, half for single-byte)
    int top = 0;
    int height = 0;
    int row = 0; // glyphs of one row share it
    bool underline = false;
};

class DrawnPositionsTest : public TextEditingTest {
protected:
    // With MIREL_SCREENSHOTS set, the view as it stands goes to that folder.
    void Screenshot(const char* name) const
    {
        if (const QByteArray dir = qgetenv("MIREL_SCREENSHOTS"); !dir.isEmpty())
            view->grab().save(QString::fromLocal8Bit(dir) + '/' + QLatin1String(name));
    }
    // Every character drawn by the page content, in drawing order.
    std::vector<DrawnGlyph> DrawnGlyphs() const
    {
        RecordingSurface rec;
        rec.setViewportOrigin({ view->Grid().viewOriginX, view->Grid().viewOriginY });
        view->PaintContent(rec,
            Rect { -view->Grid().viewOriginX, -view->Grid().viewOriginY, view->width() - view->Grid().viewOriginX,
                view->height() - view->Grid().viewOriginY });
        static const QRegularExpression fontLine(
            QStringLiteral("^font (-?\\d+) -?\\d+ -?\\d+ -?\\d+ -?\\d+ (\\d) (\\d) "));
        static const QRegularExpression textLine(
            QStringLiteral("^textOut (-?\\d+),(-?\\d+) \"(.*)\" \\[([-\\d ]*)\\]$"));
        std::vector<DrawnGlyph> out;
        int em = 0;
        bool underline = false;
        for (const std::string& call : rec.calls()) {
            const QString line = QString::fromStdString(call);
            if (const auto m = fontLine.match(line); m.hasMatch()) {
                em = std::abs(m.captured(1).toInt());
                underline = m.captured(3) == QLatin1String("1");
            }
            const auto m = textLine.match(line);
            if (!m.hasMatch())
                continue;
            const QString text = m.captured(3);
            const QStringList adv = m.captured(4).split(' ', Qt::SkipEmptyParts);
            EXPECT_EQ(adv.size(), text.size()) << call;
            const Point origin = view->GridToClient({ m.captured(1).toInt(), m.captured(2).toInt() });
            int x = origin.x;
            for (qsizetype i = 0; i < text.size() && i < adv.size(); ++i) {
                const bool wide = text[i].unicode() >= 0x80;
                out.push_back({ text[i], x, wide ? em : em / 2, origin.y, em, 0, underline });
                x += adv[i].toInt();
            }
        }
        // Runs are drawn last to first: put the characters in reading order,
        // row by row (single-byte text stands a little higher).
        std::stable_sort(
            out.begin(), out.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.top < b.top; });
        std::vector<DrawnGlyph> ordered;
        for (size_t i = 0; i < out.size();) {
            size_t j = i + 1;
            while (j < out.size() && out[j].top < out[i].top + out[i].height / 2)
                ++j;
            std::vector<DrawnGlyph> row(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(j));
            std::stable_sort(
                row.begin(), row.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.left < b.left; });
            for (DrawnGlyph& g : row)
                g.row = static_cast<int>(i);
            ordered.insert(ordered.end(), row.begin(), row.end());
            i = j;
        }
        return ordered;
    }
    // The body text as characters, with the flow offset of each.
    std::vector<std::pair<QChar, int>> FlowCharacters() const
    {
        const TextFlow f = Flow();
        const std::string cells = f.Cells(0, f.Length());
        std::vector<std::pair<QChar, int>> out;
        for (size_t i = 0; i + 1 < cells.size(); i += 2) {
            if (cells[i] == '\r' && cells[i + 1] == 0)
                continue;
            const QString s = QString::fromStdString(Text(cells.substr(i, 2)));
            out.emplace_back(s.isEmpty() ? QChar() : s[0], static_cast<int>(i));
        }
        return out;
    }
    void Fill(const QString& text)
    {
        ClickIntoBody();
        Commit(text);
        view->repaint();
    }
    // Clicks every drawn character left and right of its centre: the caret
    // goes before it and after it, standing at the drawn edges.
    void CheckEveryCharacter()
    {
        const std::vector<DrawnGlyph> glyphs = DrawnGlyphs();
        const auto chars = FlowCharacters();
        ASSERT_EQ(glyphs.size(), chars.size());
        ASSERT_GT(glyphs.size(), 200u);
        int spread = 0;
        int rowLeft = 0;
        int natural = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const DrawnGlyph& g = glyphs[i];
            if (i == 0 || g.row != glyphs[i - 1].row) {
                rowLeft = g.left;
                natural = 0;
            }
            // Drawn right of where unspread widths would put it.
            if (g.left - rowLeft - natural > 2)
                ++spread;
            natural += g.width;
            ASSERT_EQ(g.ch, chars[i].first) << i;
            if (g.ch == ' ')
                continue; // hanging spaces have no width to click
            const int offset = chars[i].second;
            const int centre = g.left + g.width / 2;
            const int y = g.top + g.height / 2;
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(centre - 2, y));
            EXPECT_EQ(tool->Caret(), offset) << "left half of character " << i;
            EXPECT_NEAR(tool->CaretClientRect(*view).left(), g.left, 1) << "caret before character " << i;
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(centre + 2, y));
            EXPECT_EQ(tool->Caret(), offset + 2) << "right half of character " << i;
            // The selection of the one character covers the drawn glyph.
            tool->Select(*view, offset, offset + 2);
            const std::vector<Rect> sel = SelectionGridRects(*view, Flow(), offset, offset + 2);
            ASSERT_EQ(sel.size(), 1u);
            const Point a = view->GridToClient({ sel[0].left, sel[0].top });
            const Point b = view->GridToClient({ sel[0].right, sel[0].bottom });
            EXPECT_NEAR(a.x, g.left, 1) << "selection of character " << i;
            EXPECT_GE(b.x, g.left + g.width - 1) << "selection of character " << i;
            EXPECT_LE(a.y, y);
            EXPECT_GE(b.y, y);
        }
        // The rows were really spread (the test means something).
        EXPECT_GT(spread, 10);
    }
};

TEST_F(DrawnPositionsTest, ClicksOnJustifiedChineseRowsLandOnTheDrawnCharacters)
{
    // Punctuation that may not start a row pushes a character down, so the
    // rows above are spread.
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral(
            "各级人民政府应当加强对安全生产工作的领导，支持、督促各有关部门依法履行安全生产监督管理职责。");
    Fill(text);
    CheckEveryCharacter();
}

TEST_F(DrawnPositionsTest, ClicksOnJustifiedMixedRowsLandOnTheDrawnCharacters)
{
    QString text;
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral("The quick brown fox 跳过了 lazy dogs again and again 文件编号 2024 号, ");
    Fill(text);
    CheckEveryCharacter();
}

// The drawn characters as one string, row by row ("\n" between rows).
QString DrawnText(const std::vector<DrawnGlyph>& glyphs)
{
    QString out;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (i > 0 && glyphs[i].row != glyphs[i - 1].row)
            out += '\n';
        out += glyphs[i].ch;
    }
    return out;
}

TEST_F(DrawnPositionsTest, CompositionStandsInlineAndPushesTheFollowingTextAside)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("各级人民政府应当加强对安全生产工作的领导，支持、督促各有关部门依法履行职责。");
    Fill(text);
    doc->SetModified(false);
    const int undoSteps = undo->UndoCount();
    const std::vector<DrawnGlyph> before = DrawnGlyphs();
    // The caret before the 10th character (mid-row).
    const DrawnGlyph& target = before[9];
    QTest::mouseClick(
        view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(target.left + 2, target.top + target.height / 2));
    ASSERT_EQ(tool->Caret(), 18);

    const QString composing = QStringLiteral("中华人民共和国");
    QList<QInputMethodEvent::Attribute> attrs;
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1);
    QInputMethodEvent pre(composing, attrs);
    QCoreApplication::sendEvent(view.get(), &pre);
    view->repaint();

    Screenshot("composing-inline.png");
    const std::vector<DrawnGlyph> during = DrawnGlyphs();
    ASSERT_EQ(during.size(), before.size() + 7);
    // The composition stands where the caret was, underlined, and the text
    // that followed the caret comes after it.
    EXPECT_EQ(DrawnText(during).remove('\n'), QString(text).insert(9, composing));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(during[9 + i].ch, composing[i]);
        EXPECT_TRUE(during[9 + i].underline) << i;
    }
    EXPECT_FALSE(during[8].underline);
    EXPECT_FALSE(during[16].underline);
    EXPECT_NEAR(during[9].left, target.left, 2);
    EXPECT_EQ(during[16].ch, target.ch);
    // No character is drawn over another.
    for (size_t i = 0; i + 1 < during.size(); ++i) {
        if (during[i + 1].row == during[i].row) {
            EXPECT_GE(during[i + 1].left, during[i].left + during[i].width - 1) << i;
        }
    }
    // The caret and the input method's window stand where the input method
    // puts its cursor: after the third character of the composition.
    const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRectF().toRect();
    EXPECT_NEAR(caret.left(), during[12].left, 1);
    EXPECT_LE(caret.top(), during[12].top + during[12].height / 2);
    EXPECT_GE(caret.bottom(), during[12].top + during[12].height / 2);
    // Composing is not an edit.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(undo->UndoCount(), undoSteps);

    // Giving up the composition brings back the text as drawn before.
    QInputMethodEvent cancel(QString(), {});
    QCoreApplication::sendEvent(view.get(), &cancel);
    view->repaint();
    const std::vector<DrawnGlyph> after = DrawnGlyphs();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].ch, before[i].ch);
        EXPECT_EQ(after[i].left, before[i].left) << i;
    }
    EXPECT_EQ(FlowText(), text.toStdString());
    EXPECT_FALSE(doc->IsModified());

    // Composing again and committing inserts the text once, as one step.
    QCoreApplication::sendEvent(view.get(), &pre);
    Commit(composing);
    EXPECT_EQ(FlowText(), QString(text).insert(9, composing).toStdString());
    EXPECT_EQ(tool->Caret(), 18 + 14);
    EXPECT_EQ(undo->UndoCount(), undoSteps + 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(tool->Preedit(), QString());
}

TEST_F(DrawnPositionsTest, EveryCaretMoveTellsTheInputMethodWhereTheCaretIs)
{
    Fill(QStringLiteral("中华人民共和国"));
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QInputMethod* im = QGuiApplication::inputMethod();
    QSignalSpy moved(im, &QInputMethod::cursorRectangleChanged);
    int seen = 0;
    for (Qt::Key key : { Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_End }) {
        Key(key);
        EXPECT_GT(moved.count(), seen) << key;
        seen = static_cast<int>(moved.count());
        EXPECT_EQ(im->cursorRectangle().toRect().left(), tool->CaretClientRect(*view).left()) << key;
    }
    // A click and a find move the caret too.
    ClickAt(4);
    EXPECT_GT(moved.count(), seen);
    seen = static_cast<int>(moved.count());
    tool->Select(*view, 2, 6);
    EXPECT_GT(moved.count(), seen);
}

TEST_F(DrawnPositionsTest, TheCaretIsAsHighAsTheTextAtItNotTheRowWithItsLineSpace)
{
    Fill(QStringLiteral("中华人民共和国中华人民共和国"));
    Type("ab");
    ParagraphAttributes para = tool->CaretParagraph(*view);
    para.lineSpace = 80; // 8 mm above every row
    ASSERT_TRUE(tool->SetParagraph(*view, para));
    view->repaint();
    const std::vector<DrawnGlyph> glyphs = DrawnGlyphs();
    ASSERT_EQ(glyphs.size(), 16u);
    for (const int i : { 3, 15 }) {
        const DrawnGlyph& g = glyphs[static_cast<size_t>(i)];
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(g.left + 1, g.top + g.height / 2));
        const QRect caret = tool->CaretClientRect(*view);
        const int runHeight = i == 15 ? glyphs[0].height : g.height; // the Latin run is drawn raised
        EXPECT_NEAR(caret.height(), runHeight, 2) << i;
        EXPECT_NEAR(caret.top(), glyphs[0].top, 2) << i;
    }
}

// A check box at the start of a paragraph ticks on a click, and the ticked
// box shows as a box with a tick even where "Wingdings 2" is missing.
TEST_F(DrawnPositionsTest, ACheckBoxOpeningAParagraphTicksAndShowsABoxNotALetter)
{
    Fill(QStringLiteral("说明"));
    Key(Qt::Key_Return);
    Commit(QStringLiteral("□"));
    Commit(QStringLiteral("同意"));
    CTextObj* col = Flow().Objects().front();
    // "说明¶□同意": the box is cells 6..8.
    ASSERT_EQ(
        SetCharFormat(*col, col->OffsetToPosition(6), col->OffsetToPosition(8), kAttrAutoCommand, "CHECKBOX()"), 1);
    Flow().Relayout(view.get());
    view->repaint();
    auto box = [&] {
        for (const DrawnGlyph& g : DrawnGlyphs())
            if (g.row != DrawnGlyphs().front().row)
                return g;
        return DrawnGlyph {};
    };
    const DrawnGlyph before = box();
    ASSERT_EQ(before.ch, QChar(0x25A1)); // □
    for (const int dx : { 2, before.width - 3 }) {
        QTest::mouseClick(
            view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(before.left + dx, before.top + before.height / 2));
        view->repaint();
        EXPECT_EQ(box().ch, QChar(0x2611)) << "ticked by a click at " << dx; // ☑
        QTest::mouseClick(
            view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(before.left + dx, before.top + before.height / 2));
        view->repaint();
        EXPECT_EQ(box().ch, QChar(0x25A1)) << "cleared by a click at " << dx;
    }
    EXPECT_EQ(FlowText(), "说明¶□同意");
}

// Numbers, dashes and ellipses near the ends of drawn rows stay whole, and
// no drawn row starts with a unit or a closing mark.
TEST_F(DrawnPositionsTest, NumbersAndDashesNearRowEndsAreDrawnWhole)
{
    const QStringList tokens = { QStringLiteral("1,234,567.89"), QStringLiteral("2024-01-15"), QStringLiteral("12.5%"),
        QStringLiteral("￥1,200"), QStringLiteral("——"), QStringLiteral("……"), QStringLiteral("36.5℃"),
        QStringLiteral("（《") };
    QString text;
    for (int i = 0; i < 14; ++i) {
        text += QStringLiteral("本季度收入");
        text += QString(i % 3, QChar(0x7532)); // shifts the token along the row
        text += tokens[i % tokens.size()];
        text += QStringLiteral("元整，另计");
    }
    Fill(text);
    Screenshot("numbers-and-dashes.png");
    const QStringList rows = DrawnText(DrawnGlyphs()).split('\n');
    ASSERT_GE(rows.size(), 4);
    for (const QString& token : tokens) {
        const int whole = static_cast<int>(text.count(token));
        int drawn = 0;
        for (const QString& row : rows)
            drawn += static_cast<int>(row.count(token));
        EXPECT_EQ(drawn, whole) << token.toStdString();
    }
    for (int r = 1; r < rows.size(); ++r)
        for (const QChar c : QStringLiteral("％%℃，。）》"))
            EXPECT_FALSE(rows[r].startsWith(c)) << rows[r].toStdString();
}

} // namespace
} // namespace mirel::test
