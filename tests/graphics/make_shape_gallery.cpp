// Writes the shape gallery document: make_shape_gallery FILE.qwd
// (then `lanzhou --convert-to png|pdf FILE.qwd` shows it).
#include "model/mirel_data.h"
#include "persist/native_file.h"
#include "shape_gallery.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_shape_gallery FILE.qwd\n";
        return 2;
    }
    auto doc = mirel::test::MakeShapeGallery();
    const mirel::FileOutcome saved = mirel::SaveNativeFile(argv[1], *doc);
    if (!saved.ok()) {
        std::cerr << argv[1] << ": " << saved.message << '\n';
        return 1;
    }
    return 0;
}
