// Writes a page showing pictures: make_picture_page FILE.qwd PHOTO TILE
// A photo framed with a border, a rectangle filled with TILE tiled, a
// centred copy cut to a small frame, and the watermark "样本" at 45°.
// (then `lanzhou --convert-to png|pdf FILE.qwd` or view_frame_window shows it).
#include "graphics/image.h"
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/gbk.h"

#include <QString>
#include <iostream>

int main(int argc, char** argv)
{
    // The metafile is an optional fourth argument; any other count prints the usage and exits with
    // 2.
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: make_picture_page FILE.qwd PHOTO TILE [METAFILE]\n";
        return 2;
    }
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    CTablePage& page = *wf.GetPage(0);
    // Both pictures are loaded before any object is built; if either fails, both error texts are
    // printed together and nothing is saved.
    const mirel::LoadedPicture photo = mirel::LoadDibFromFile(argv[2]);
    const mirel::LoadedPicture tile = mirel::LoadDibFromFile(argv[3]);
    if (!photo.dib || !tile.dib) {
        std::cerr << photo.error << tile.error << '\n';
        return 1;
    }

    auto framed = std::make_unique<CFrameImage>();
    framed->SetPicture(nullptr, *photo.dib);
    framed->SetRect(mirel::Rect { 250, 300, 1250, 1050 });
    framed->SetLineStyle(nullptr, 0, 0);
    framed->SetLineWidth(nullptr, 8, 0);
    framed->SetLineColor(nullptr, 0x804000, 0);
    page.AddObject(std::move(framed));

    auto cut = std::make_unique<CFrameImage>();
    cut->SetPicture(nullptr, *photo.dib);
    // The second frame shows the same photo centred in a 500 by 400 frame, so whatever lies
    // outside the frame is cut off.
    cut->SetDisplayMode(CImage::kCentred);
    cut->SetRect(mirel::Rect { 1350, 300, 1850, 700 });
    cut->SetLineStyle(nullptr, 1, 0);
    page.AddObject(std::move(cut));

    auto filled = std::make_unique<CRectangle>();
    filled->SetRect(250, 2000, 1850, 2700);
    auto fill = std::make_unique<CImage>();
    fill->SetPicture(nullptr, *tile.dib);
    fill->SetDisplayMode(CImage::kTiled);
    filled->SetNoFill(nullptr, 0);
    // The tile picture is handed over to the rectangle, and the rectangle to the page.
    filled->SetFillPicture(nullptr, std::move(fill));
    page.AddObject(std::move(filled));

    if (argc == 5) {
        auto drawing = std::make_unique<CWMFFrame>();
        // An unreadable metafile ends the tool with exit code 1 before the document is saved.
        if (!drawing->MetaFile().LoadWmf(argv[4])) {
            std::cerr << argv[4] << ": no metafile\n";
            return 1;
        }
        drawing->SetRect(mirel::Rect { 250, 1150, 1850, 1950 });
        drawing->SetLineStyle(nullptr, 0, 0);
        page.AddObject(std::move(drawing));
    }

    // The watermark belongs to the work form rather than to a page, and its text is stored as GBK.
    wf.watermarkText = mirel::QStringToGbk(QStringLiteral("样本"));
    wf.watermarkColor = 0xC0C0C0;
    // The save comes last, so every object and the watermark are in the file; a failure prints the
    // path and message and exits with 1.
    const mirel::FileOutcome saved = mirel::SaveNativeFile(argv[1], doc);
    if (!saved.ok()) {
        std::cerr << argv[1] << ": " << saved.message << '\n';
        return 1;
    }
    return 0;
}
