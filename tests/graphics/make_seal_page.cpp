// Writes the seal notice for screenshots and PDF checks by hand:
//   make_seal_page NOTICE.qwd [SEAL.png]
// NOTICE.qwd: a notice stamped with a round seal over its date and a square
// personal seal (then `lanzhou --convert-to png|pdf NOTICE.qwd`).
// SEAL.png: the round seal of 42 mm alone at 600 dpi, for checking by eye
// that its text is evenly spaced, the star centred and the red pure.
#include "graphics/seals.h"
#include "model/mirel_data.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "seal_notice.h"

#include <QGuiApplication>
#include <QImage>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: make_seal_page NOTICE.qwd [SEAL.png]\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    auto doc = mirel::test::MakeSealNotice();
    const mirel::FileOutcome saved = mirel::SaveNativeFile(argv[1], *doc);
    if (!saved.ok()) {
        std::cerr << argv[1] << ": " << saved.message << '\n';
        return 1;
    }
    if (argc == 3) {
        auto seal = mirel::test::MakeOfficeSeal(0, 0);
        const QImage image = mirel::RenderObjectsImage({ seal.get() }, 600);
        if (!image.save(QString::fromLocal8Bit(argv[2]))) {
            std::cerr << argv[2] << ": not written\n";
            return 1;
        }
    }
    return 0;
}
