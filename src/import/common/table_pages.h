#pragma once
// Tables carried in the body text that run past the bottom of their column
// (an imported table is one object however long it is) are cut where a row
// no longer fits; the rest becomes a new table in a paragraph of its own
// after it, laid out into the next column, and so on.
class CWorkForm;

namespace mirel::import {

// Cuts and lays out until every table fits its column (a single row taller
// than a column stays as it is). Returns the number of cuts.
int ContinueTallTables(CWorkForm& wf);

} // namespace mirel::import
