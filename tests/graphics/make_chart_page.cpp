// Writes a page with a budget table and a bar, a line and a pie chart made
// from it: make_chart_page FILE.qwd [PAGE.png [PAGE.pdf]]
// (the PNG at 96 dpi, as the screen shows the page at 100 %).
#include "graphics/chart_create.h"
#include "graphics/charts.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/gbk.h"
#include "render/page_renderer.h"
#include "table/table_classes.h"

#include <QGuiApplication>
#include <QImage>
#include <iostream>

namespace {

// Names and cell texts below are handed to the document as the GBK bytes of a UTF-8 literal, so
// every Chinese string in this file goes through this helper.
std::string Gbk(const char* utf8)
{
    return mirel::Utf8ToGbk(utf8).text;
}

} // namespace

int main(int argc, char** argv)
{
    // One file name is required and two more are optional; any other count prints the usage and
    // exits with 2, apart from the exit code 1 used for failures further on.
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: make_chart_page FILE.qwd [PAGE.png [PAGE.pdf]]\n";
        return 2;
    }
    // The offscreen platform is chosen only when the caller has not named one, so the tool also
    // runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    CTablePage& page = *wf.GetPage(0);
    static const char* kCells[5][5] = { { "项目", "一季度", "二季度", "三季度", "四季度" },
        { "办公费", "32", "45", "38", "51" }, { "差旅费", "58", "40", "66", "47" },
        { "培训费", "12", "25", "30", "18" }, { "招待费", "20", "15", "22", "35" } };
    // AddObject gives back a pointer to the object the page now holds; the cast recovers the table
    // frame so its cells can be filled.
    auto* table = static_cast<CTableFrame*>(page.AddObject(CTableFrame::Create(5, 5, { 300, 250, 1800, 650 })));
    table->tableNumber = 1;
    table->SetName(Gbk("预算"));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            table->CellAt(r, c)->ReplaceText(nullptr, Gbk(kCells[r][c]));
    struct Made {
        mirel::ChartChoice choice;
        int r1, c1, r2, c2;
        int x, y;
    };
    const Made made[] = {
        { { false, mirel::kChartColumn }, 0, 0, 4, 4, 50, 750 },
        { { true, mirel::kChartLine }, 0, 0, 4, 4, 1060, 750 },
        { { false, mirel::kChartChoicePie }, 0, 0, 1, 4, 50, 1400 },
        { { false, mirel::kChart3dColumn }, 0, 0, 4, 4, 1060, 1400 },
    };
    for (const Made& m : made) {
        // The table is 1500 by 400 units for 5 columns and 5 rows, so each cell is 300 wide and 80
        // high, and the rectangle is pulled 1 unit inside the outer cells. Example: rows 0 to 1
        // and columns 0 to 4 give {1, 1, 1499, 159}, the header and the first cost row for the
        // pie.
        table->SelectCellsInRect({ m.c1 * 300 + 1, m.r1 * 80 + 1, m.c2 * 300 + 299, m.r2 * 80 + 79 });
        // CreateChart builds the chart from the cells just selected; a null result stops the tool
        // with exit code 1 before anything is saved.
        std::unique_ptr<CTableChart> chart = mirel::CreateChart(*table, m.choice, nullptr);
        if (!chart) {
            std::cerr << "no chart\n";
            return 1;
        }
        const mirel::Rect r = chart->GetRect();
        // The chart keeps the size it was made with and is only moved to its place on the page.
        chart->SetRect(m.x, m.y, m.x + r.Width(), m.y + r.Height());
        if (CPieChart* pie = chart->Pie())
            pie->SetLabelMode(2);
        page.AddObject(std::move(chart));
    }
    // The selection is cleared after the last chart is made and before the document is saved.
    table->ClearSelection();
    const mirel::FileOutcome saved = mirel::SaveNativeFile(argv[1], doc);
    if (!saved.ok()) {
        std::cerr << saved.message << '\n';
        return 1;
    }
    // The PNG is page 0 at 96 dpi; the PDF covers the whole document. Each is written only when
    // its argument is given, and a failure exits with 1 after the .qwd file has already been
    // saved.
    if (argc >= 3 && !mirel::RenderPageImage(wf, 0, 96).save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "the image was not written\n";
        return 1;
    }
    if (argc >= 4 && !mirel::WriteDocumentPdf(doc, argv[3])) {
        std::cerr << "the PDF was not written\n";
        return 1;
    }
    return 0;
}
