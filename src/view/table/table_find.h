#pragma once
// Find and replace through the cells of the view's tables: the cells a user
// may type into, table by table in page order, row by row (按行) or column
// by column (按列). A cell with a number format is searched as typed, the
// text its editing shows.

namespace mirel {

// Hands the cells to find and replace (view/text/find_replace.h).
void InstallTableFind();

} // namespace mirel
