#pragma once
// Documents with seals, shared by the seal tests, the program that writes
// them for screenshots and the seal bench.
#include <memory>

class CMirelData;
class CSeal;

namespace mirel::test {

// A notice of one page: a title, three paragraphs, the issuing office and
// the date at the right; a round seal of 42 mm pressed over the office and
// the date, and a square personal seal beside the signature.
std::unique_ptr<CMirelData> MakeSealNotice();
// The round seal of the notice (the first object of its page).
CSeal& NoticeSeal(CMirelData& doc);

// A round seal of 42 mm at (x, y): 14 characters of upper text, the star,
// a lower line and a straight text.
std::unique_ptr<CSeal> MakeOfficeSeal(int x, int y);

// One page holding `count` round seals side by side, row after row.
std::unique_ptr<CMirelData> MakeSealSheet(int count);

} // namespace mirel::test
