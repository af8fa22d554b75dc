// The gallery of every shape kind as a whole document: saved and read back
// byte for byte, drawn as a picture, and converted to PDF by the program
// with its shapes as vector paths, not pictures.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "shape_gallery.h"
#include "surface/gui_app.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirel;

namespace {

// Runs a program without a shell; its standard output, or nothing on failure.
QByteArray RunProgram(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess proc;
    proc.start(program, args);
    if (!proc.waitForFinished(120000))
        return {};
    if (exitCode)
        *exitCode = proc.exitCode();
    return proc.readAllStandardOutput() + proc.readAllStandardError();
}

class PageView : public ViewContext {
public:
    int ZoomPercent() const override { return 100; }
    int DpiY() const override { return 96; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }
};

} // namespace

TEST(ShapeGallery, SavesAndReopensToIdenticalBytes)
{
    const auto doc = test::MakeShapeGallery();
    const std::string bytes = NativeBytes(*doc);
    CMirelData again;
    ASSERT_TRUE(ReadNativeBytes(bytes, again).ok());
    EXPECT_EQ(NativeBytes(again), bytes);
    EXPECT_EQ(static_cast<int>(again.GetWorkForm(0)->GetPage(0)->Objects().size()), test::ShapeGalleryCount());
}

TEST(ShapeGallery, ConvertedToPdfWithVectorShapes)
{
    test::ensureGuiApp();
    const QString pdfimages = QStandardPaths::findExecutable("pdfimages");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdfimages.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString qwd = dir.filePath("shapes.qwd");
    int code = -1;
    const QByteArray made = RunProgram(MAKE_SHAPE_GALLERY, { qwd }, &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    const QByteArray converted
        = RunProgram(LANZHOU_BINARY, { "--convert-to", "pdf", "--outdir", dir.path(), qwd }, &code);
    ASSERT_EQ(code, 0) << converted.toStdString();
    const QString pdf = dir.filePath("shapes.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << converted.toStdString();

    // No picture anywhere in the file: pdfimages lists none, and no object
    // is an image.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_FALSE(raw.contains("/Subtype /Image")) << "the PDF holds a picture";
    const QList<QByteArray> listed = RunProgram(pdfimages, { "-list", pdf }).trimmed().split('\n');
    EXPECT_EQ(listed.size(), 2) << "only the two header lines of the listing";

    // Every shape is there: the PDF rasterised shows ink inside each
    // shape's repaint area (a line drawn one printer pixel wide shows as a
    // faint grey).
    const QString stem = dir.filePath("page");
    RunProgram(pdftoppm, { "-r", "96", "-png", "-singlefile", pdf, stem }, &code);
    ASSERT_EQ(code, 0);
    const QImage fromPdf(stem + ".png");
    ASSERT_FALSE(fromPdf.isNull());
    const auto doc = test::MakeShapeGallery();
    const CTablePage& page = *doc->GetWorkForm(0)->GetPage(0);
    PageView view;
    int index = 0;
    for (const auto& obj : page.Objects()) {
        ++index;
        if (obj->GetLineStyle(0) == 5 && obj->GetNoFill() == 1)
            continue; // nothing to see
        const Rect r = obj->GetClientRect(view);
        int ink = 0;
        for (int y = std::max(0, r.top - 2); y <= std::min(fromPdf.height() - 1, r.bottom + 2); ++y)
            for (int x = std::max(0, r.left - 2); x <= std::min(fromPdf.width() - 1, r.right + 2); ++x)
                ink += qGray(fromPdf.pixel(x, y)) < 250;
        EXPECT_GT(ink, 3) << obj->GetClass().name << " " << index << " is missing from the PDF";
    }
    // Hatches keep their screen spacing: a rectangle hatched with
    // horizontal lines shows separate lines, not a grey area.
    for (const auto& obj : page.Objects()) {
        if (obj->GetHatchStyle() != 0)
            continue;
        const Rect r = obj->GetClientRect(view);
        const int x = (r.left + r.right) / 2;
        int lines = 0;
        bool inLine = false;
        for (int y = r.top + 4; y < r.bottom - 4; ++y) {
            const bool dark = qGray(fromPdf.pixel(x, y)) < 200;
            lines += dark && !inLine;
            inLine = dark;
        }
        EXPECT_GE(lines, (r.bottom - r.top - 8) / 10) << "hatch lines at " << x;
    }
}

TEST(ShapeGallery, PictureOfThePage)
{
    test::ensureGuiApp();
    const auto doc = test::MakeShapeGallery();
    const QImage image = RenderPageImage(*doc->GetWorkForm(0), 0, 96);
    ASSERT_FALSE(image.isNull());
    // Kept in the build folder to be looked at (docs/screenshots has a copy).
    EXPECT_TRUE(image.save(QString(MIREL_BINARY_DIR) + "/shape-gallery.png"));
}
