/*
 * Builds one RTF string in memory from a fixed-seed generator, so every call with the same counts
 * yields the same bytes. A font and colour header comes first. Then come paragraphs of characters
 * drawn from the table, with a heading every 40 paragraphs and a six-row table after every
 * tableEvery-th paragraph until the requested tables are spent.
 */
#pragma once
// A large Chinese RTF document written the way LibreOffice writes one:
// paragraphs of Chinese text as \uN with a "?" for older readers under a
// double-byte face, Latin words and digits under a Western face, headings,
// and tables of six rows and four columns between them.
#include <cstdint>
#include <string>

namespace mirel::bench {

inline std::string ChineseRtf(int paragraphs, int tables)
{
    static const char16_t kHanzi[]
        = u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而"
          u"方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应"
          u"开";
    // The minus one drops the literal's terminating zero, so every index picks a real character.
    const int hanziCount = static_cast<int>(sizeof(kHanzi) / sizeof(kHanzi[0])) - 1;
    uint32_t seed = 2026;
    auto next = [&] {
        // A linear congruential step; the next line keeps 15 bits, giving 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
          "{\\f1\\fnil\\fcharset134 \\'b7\\'c2\\'cb\\'ce_GB2312;}{\\f2\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}"
          "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
          "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\n";
    // With 3,000 paragraphs and 50 tables, a table follows the 60th, 120th and later paragraphs,
    // exactly 50 in all; with no tables the divisor is never reached.
    const int tableEvery = tables > 0 ? std::max(1, paragraphs / tables) : paragraphs + 1;
    int tablesLeft = tables;
    for (int p = 0; p < paragraphs; ++p) {
        // Headings come before paragraphs 0, 40, 80 and so on, so 3,000 paragraphs carry 75 of
        // them.
        if (p % 40 == 0)
            rtf += "\\pard\\plain\\qc{\\dbch\\af2\\afs32\\cf2\\b \\u31532?\\u" + std::to_string(20000 + p % 500)
                + "?\\u31456?}\\par\n";
        rtf += "\\pard\\plain\\qj\\fi640{\\dbch\\af1\\afs32\\dbch ";
        // 100 to 149 units, each one character or, about 4 in 100, a Latin run that closes and
        // reopens the double-byte group.
        const int length = 100 + next() % 50;
        for (int i = 0; i < length; ++i) {
            const int r = next() % 100;
            if (r < 4) {
                rtf += "}{\\loch\\f0\\fs24 office 2026 }{\\dbch\\af1\\afs32\\dbch ";
            } else {
                rtf += "\\u" + std::to_string(static_cast<int>(kHanzi[next() % hanziCount])) + "\\'3f";
            }
        }
        rtf += "}\\par\n";
        if (tablesLeft > 0 && (p + 1) % tableEvery == 0) {
            --tablesLeft;
            for (int row = 0; row < 6; ++row) {
                rtf += "\\trowd\\trgaph108\\trleft-108\\trrh0";
                // Four cells, with right edges at 2000, 4000, 6000 and 8000.
                for (int c = 1; c <= 4; ++c)
                    rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs"
                           "\\brdrw10"
                           "\\cellx"
                        + std::to_string(c * 2000);
                rtf += "\\pard\\intbl";
                for (int c = 0; c < 4; ++c)
                    rtf += "{\\dbch\\af1\\afs24 \\u31532?\\u" + std::to_string(19968 + next() % 200) + "?"
                        + std::to_string(row * 10 + c) + "}\\cell ";
                rtf += "\\row\n";
            }
            rtf += "\\pard\n";
        }
    }
    rtf += "}";
    return rtf;
}

} // namespace mirel::bench
