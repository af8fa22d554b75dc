#pragma once
// Finding tables by document order and by name, for formulas.
#include <functional>
#include <string_view>

class CMirelData;
class CWorkForm;
class CTableFrame;
class CBasicObj;

namespace mirel {

// Every table of the work form in order: page by page, the text columns'
// inline tables first, then the floating objects and what they hold.
void ForEachTable(CWorkForm& wf, const std::function<void(CTableFrame&)>& fn);
void ForEachTable(CMirelData& doc, const std::function<void(CTableFrame&)>& fn);
// The table of the work form whose name (GetName, letter case ignored) is `name`.
CTableFrame* FindTable(CWorkForm& wf, std::string_view name);
// The work form a table (or any object) stands in; null when it stands on none.
CWorkForm* WorkFormOf(const CBasicObj* obj);

} // namespace mirel

namespace mirel {
struct QualifiedName;
// The table a qualified cell name points at: the formula's own table
// without a table part; a table of the formula's work form, or of the named
// work form. Null when there is none; `workFormMissing` tells a named work
// form that does not exist.
CTableFrame* ResolveTableName(
    CMirelData* doc, CTableFrame* own, const QualifiedName& name, bool* workFormMissing = nullptr);
} // namespace mirel
