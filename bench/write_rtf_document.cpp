// Writes the large Chinese RTF document of rtf_import_bench to a file:
//   write_rtf_document FILE [PARAGRAPHS] [TABLES]
#include "rtf_document.h"

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int paragraphs = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int tables = argc > 3 ? std::atoi(argv[3]) : 50;
    std::ofstream(argv[1], std::ios::binary) << mirel::bench::ChineseRtf(paragraphs, tables);
    return 0;
}
