#pragma once
// A table as plain text: each row's shown cell texts separated by tabs, for
// text export and listings.
#include <string>
#include <vector>

class CTableFrame;

namespace mirel {

// One line per row of the grid, GBK: the shown text of the cell at each
// grid position, separated by tabs; a position covered by a merged cell is
// empty. Line breaks inside a cell become spaces, tabs too.
std::vector<std::string> TableTextRows(const CTableFrame& table);

} // namespace mirel
