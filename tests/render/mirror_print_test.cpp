// Mirror printing: pages exported and printed as left-right mirrored
// pictures, at the zoom the profile's MirrorFactor asks for, and the
// message when no picture can be made.
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "render/export_view.h"
#include "render/mirror_print.h"
#include "render/page_renderer.h"
#include "support/scratch_dir.h"
#include "surface/draw_surface.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace mirel::test {
namespace {

void EnsureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "render_test";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// The profile of the test: its own folder, so MirrorFactor can be set.
class ScopedProfile {
public:
    explicit ScopedProfile(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("MIREL_CONFIG_DIR"))
            old_ = old;
        setenv("MIREL_CONFIG_DIR", folder.c_str(), 1);
    }
    ~ScopedProfile()
    {
        if (old_.empty())
            unsetenv("MIREL_CONFIG_DIR");
        else
            setenv("MIREL_CONFIG_DIR", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// A document whose one page carries a black block on its left edge: the
// block must show on the right of a mirrored page.
std::unique_ptr<CMirelData> LeftBlockDocument()
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    auto block = std::make_unique<CRectangle>();
    block->SetRect({ 0, 1000, 500, 2000 });
    block->SetNoFill(nullptr, 0);
    block->SetFillColor(nullptr, 0x000000);
    wf.GetPage(0)->AddObject(std::move(block));
    return doc;
}

// Which side of the page image holds the dark block: -1 left, 1 right, 0
// neither or both. Sampled at the block's height, a tenth in from each edge.
int DarkSide(const QImage& page)
{
    const int y = page.height() * 1500 / 2970;
    const bool left = qGray(page.pixel(page.width() / 10, y)) < 64;
    const bool right = qGray(page.pixel(page.width() - 1 - page.width() / 10, y)) < 64;
    return left == right ? 0 : (left ? -1 : 1);
}

TEST(MirrorPrint, SnapshotZoomFollowsTheFactorHeldToOneOrTwoTimes)
{
    struct Case {
        int viewZoom;
        int factor;
        int zoom;
    };
    const Case cases[] = {
        { 100, 15, 150 }, // the default: one and a half times
        { 100, 40, 200 }, // held to twice
        { 100, 5, 100 }, // held to once
        { 100, 10, 100 },
        { 100, 20, 200 },
        { 60, 15, 90 },
        { 100, 0, 100 },
        { 100, -7, 100 },
        { 100, INT_MAX, 200 },
        { 400, 20, 800 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(MirrorSnapshotZoom(c.viewZoom, c.factor), c.zoom);
    }
}

TEST(MirrorPrint, PagesComeOutMirroredAtTheProfileFactor)
{
    EnsureGuiApp();
    ScratchDir dir("mirror-print");
    ScopedProfile profile(dir.path());
    ScriptedPrompt scripted;
    ScopedPrompt prompt(scripted);
    const auto doc = LeftBlockDocument();
    const CWorkForm& wf = *doc->GetWorkForm(0);

    const QImage plain = RenderPageImage(wf, 0, 96);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(DarkSide(plain), -1);

    struct Case {
        int factor; // written to the profile; 0 leaves it unset
        int snapshotZoom;
    };
    const Case cases[] = { { 0, 150 }, { 40, 200 }, { 5, 100 }, { 12, 120 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        if (c.factor) {
            ASSERT_TRUE(Profile::Application().WriteInt(profile::kSettings, profile::kMirrorFactor, c.factor));
        }
        const QImage mirrored = RenderPageImage(wf, 0, 96, 100, true);
        ASSERT_FALSE(mirrored.isNull());
        EXPECT_EQ(mirrored.size(), plain.size());
        EXPECT_EQ(DarkSide(mirrored), 1);

        // What is stretched over the page is the page at the factor's zoom.
        const QImage snapshot = RenderPageSnapshot(*wf.GetPage(0), c.snapshotZoom, SnapshotDpi(), true);
        ExportView at(SnapshotDpi(), c.snapshotZoom);
        EXPECT_EQ(snapshot.width(), at.ToPixels(wf.pageWidth));
        EXPECT_EQ(DarkSide(snapshot), 1);
    }
    EXPECT_TRUE(scripted.Calls().empty());
}

TEST(MirrorPrint, PdfPagesAreMirrored)
{
    EnsureGuiApp();
    ScratchDir dir("mirror-pdf");
    const auto doc = LeftBlockDocument();
    for (const bool mirror : { false, true }) {
        SCOPED_TRACE(mirror);
        const auto pdf = dir.path() / (mirror ? "mirrored.pdf" : "plain.pdf");
        std::string error;
        ASSERT_TRUE(WriteDocumentPdf(*doc, pdf, &error, mirror)) << error;
        // The page as a PDF reader draws it.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                QString::fromStdString(pdf.string()), QString::fromStdString((dir.path() / "page").string()) });
        if (!render.waitForStarted())
            GTEST_SKIP() << "pdftoppm is not installed";
        ASSERT_TRUE(render.waitForFinished(-1));
        ASSERT_EQ(render.exitCode(), 0);
        const QImage page(QString::fromStdString((dir.path() / "page.png").string()));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(DarkSide(page), mirror ? 1 : -1);
    }
}

TEST(MirrorPrint, APageWithoutAPictureIsLeftEmptyWithTheMessage)
{
    EnsureGuiApp();
    ScriptedPrompt scripted;
    ScopedPrompt prompt(scripted);
    // A page far too large for a snapshot at the screen's resolution,
    // printed at 10 dpi where its paper still fits.
    auto doc = LeftBlockDocument();
    CWorkForm& wf = *doc->GetWorkForm(0);
    wf.pageWidth = 100000;
    wf.pageHeight = 150000;
    const QImage page = RenderPageImage(wf, 0, 10, 100, true);
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "反片打印失败!");
    EXPECT_EQ(scripted.Calls()[0].icon, PromptIcon::Error);
    // Nothing drawn: the paper stays white.
    EXPECT_EQ(page.pixel(page.width() / 100, page.height() / 10), qRgb(255, 255, 255));
    EXPECT_EQ(DarkSide(page), 0);
}

} // namespace
} // namespace mirel::test
