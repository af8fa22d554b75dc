#include "graphics/page_renderer.h"
#include "model/work_form.h"
#include "surface/gui_app.h"
#include "varied_document.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace mirel;

TEST(DrawingUnchanged, Capture)
{
    test::ensureGuiApp();
    const QString dir = qEnvironmentVariable("MIREL_CAPTURE_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    QDir().mkpath(dir);
    auto doc = test::MakeVariedDocument();
    const CWorkForm& wf = *doc->GetWorkForm(0);
    for (int dpi : {96, 150})
        RenderPageImage(wf, 0, dpi).save(dir + QString("/page-%1.png").arg(dpi));
    ASSERT_TRUE(WriteDocumentPdf(*doc, (dir + "/varied.pdf").toStdString()));
}
