#pragma once
// The page setup of a work form as the page-setup dialog shows it (whole
// millimetres, paper as portrait), read from and written back to the work
// form as one undo step.
#include <cstdint>
#include <string>

class CTableView;
class CWorkForm;

namespace mirel::print {

struct PageSetupValues {
    int widthMm = 210, heightMm = 297; // as portrait paper
    int orientation = 1; // 1 portrait, 2 landscape
    int marginLeft = 20, marginTop = 20, marginRight = 20, marginBottom = 20; // mm
    uint32_t backgroundColor = 0xFFFFFF;
    int headMargin = 15, footMargin = 17; // mm
    int columnCount = 1;
    int columnGap = 6; // mm
    bool rowLine = false;
    uint32_t rowLineColor = 0;
    friend bool operator==(const PageSetupValues&, const PageSetupValues&) = default;
};

PageSetupValues ReadPageSetup(const CWorkForm& wf);

// The first value outside its limits, as "<field> : <low> ... <high>"
// (UTF-8); empty when all are within.
std::string CheckPageSetup(const PageSetupValues& v);

// Writes the values into the work form (sizes as laid out, 0.1 mm) and
// lays its pages and body text out again. No undo.
void WritePageSetup(CWorkForm& wf, const PageSetupValues& v);

// The page setup as one editing step: recorded for undo (PageSetupAction),
// applied, the view laid out again, the document marked modified. False
// when the view's document is protected or a value is out of its limits.
bool ApplyPageSetup(CTableView& view, const PageSetupValues& v);

inline constexpr const char kFewerColumns[] = "分栏数不能少于页面上已有的栏数。";

// The preset for official documents (公文, GB/T 9704): A4, top margin
// 37 mm, left 28 mm, a text area of 156 x 225 mm; one column.
inline constexpr const char kOfficialPresetName[] = "公文 (GB/T 9704)";
PageSetupValues OfficialDocumentPreset();

} // namespace mirel::print
