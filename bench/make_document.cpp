// Writes large documents for measuring the reader (time and peak memory):
//   make_document real PAGES OUT.qwd     pages of Chinese body text in runs
//                                        of two formats, twenty text boxes
//                                        a page (about 12 KB a page)
//   make_document rows MEGABYTES OUT.qwd a crafted file of the smallest
//                                        records that make the largest
//                                        objects (rows without sentences)
//   make_document runs MEGABYTES OUT.qwd the same with empty runs
//   make_document boxes MEGABYTES OUT.qwd the same with text boxes without
//                                        rows (each gets one of its own)
// Then, for example:
//   /usr/bin/time -v lanzhou --convert-to qwd --outdir /tmp/out OUT.qwd
#include "big_document.h"
#include "persist/native_file.h"
#include "support/crafted_documents.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using mirel::test::Bytes;

// A document of about `megabytes` whose column rows (`column`) and page
// objects (`objects`) are written for `n` records of `recordBytes` each.
template <class Column, class Objects>
std::string CraftedDocument(size_t megabytes, size_t recordBytes, Column&& column, Objects&& objects)
{
    const size_t n = megabytes * 1000000 / recordBytes;
    Bytes rows, objs;
    column(rows, n);
    objects(objs, n);
    return mirel::test::DocumentWithColumn(rows.str(), objs.str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: make_document real PAGES OUT.qwd | rows|runs|boxes MB OUT.qwd\n";
        return 2;
    }
    const std::string kind = argv[1];
    const size_t count = std::strtoul(argv[2], nullptr, 10);
    std::string bytes;
    if (kind == "real") {
        bytes = mirel::NativeBytes(*mirel::bench::BigDocument(static_cast<int>(count)));
    } else if (kind == "rows") {
        // Rows: rect, no paragraph attributes, no sentences (22 bytes each).
        bytes = CraftedDocument(
            count, 22,
            [](Bytes& b, size_t n) {
                b.u16(0xFFFF).u32(static_cast<uint32_t>(n)).newClass(2000, "CTextRow");
                for (size_t i = 0; i < n; ++i) {
                    if (i)
                        b.u16(0x8007);
                    b.rect(0, 0, 0, 0).u16(0).u16(0);
                }
            },
            [](Bytes& b, size_t) { b.u16(0).u16(0); });
    } else if (kind == "runs") {
        // One row of empty runs: rect, no attributes, empty text (21 bytes each).
        bytes = CraftedDocument(
            count, 21,
            [](Bytes& b, size_t n) {
                b.u16(1).newClass(2000, "CTextRow").rect(0, 0, 0, 0).u16(0);
                b.u16(0xFFFF).u32(static_cast<uint32_t>(n)).newClass(2000, "CSentence");
                for (size_t i = 0; i < n; ++i) {
                    if (i)
                        b.u16(0x8009);
                    b.rect(0, 0, 0, 0).u16(0).u8(0);
                }
            },
            [](Bytes& b, size_t) { b.u16(0).u16(0); });
    } else if (kind == "boxes") {
        // Boxes: base record, no fill, no rows, no attributes (34 bytes each).
        bytes = CraftedDocument(
            count, 34, [](Bytes& b, size_t) { b.u16(0); },
            [](Bytes& b, size_t n) {
                b.u16(0xFFFF).u32(static_cast<uint32_t>(n));
                for (size_t i = 0; i < n; ++i)
                    b.u16(0x8005).rect(0, 0, 10, 10).i32(0).i32(0).i32(1).u16(0).u16(0);
                b.u16(0);
            });
    } else {
        std::cerr << "unknown kind " << kind << '\n';
        return 2;
    }
    std::ofstream(argv[3], std::ios::binary | std::ios::trunc) << bytes;
    std::cout << argv[3] << ": " << bytes.size() << " bytes\n";
    return 0;
}
