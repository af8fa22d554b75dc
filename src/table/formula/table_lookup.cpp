/*
 * Finds the tables of a work form or document by walking each page's text columns and objects, and
 * resolves the table part of a formula's qualified name to one of them. FindTable keeps its
 * answers, misses included, in a cache emptied whenever TableStructureStamp changes, so a new,
 * renamed or removed table is seen on the next lookup.
 */
#include "table/formula/table_lookup.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"

#include <map>

namespace mirel {

namespace {
void Walk(CBasicObj& obj, const std::function<void(CTableFrame&)>& fn, int depth)
{
    // Nesting deeper than 64 levels is not searched. A table ends the descent, so tables inside a
    // table's cells are never visited.
    if (depth > 64)
        return;
    if (auto* table = DynamicCast<CTableFrame>(&obj)) {
        fn(*table);
        return; // cells hold no tables a formula can name
    }
    obj.ForEachInner([&](CBasicObj& inner) { Walk(inner, fn, depth + 1); });
}
} // namespace

void ForEachTable(CWorkForm& wf, const std::function<void(CTableFrame&)>& fn)
{
    for (int p = 0; p < wf.PageCount(); ++p) {
        CTablePage* page = wf.GetPage(p);
        for (const auto& column : page->TextColumns())
            column->ForEachInner([&](CBasicObj& inner) { Walk(inner, fn, 1); });
        for (const auto& obj : page->Objects())
            Walk(*obj, fn, 0);
    }
}

void ForEachTable(CMirelData& doc, const std::function<void(CTableFrame&)>& fn)
{
    for (int i = 0; i < doc.WorkFormCount(); ++i)
        ForEachTable(*doc.GetWorkForm(i), fn);
}

CTableFrame* FindTable(CWorkForm& wf, std::string_view name)
{
    // Formulas name the same few tables again and again: the answers are
    // kept until a table changes shape, name or existence (the stamp).
    struct Cache {
        uint64_t stamp = 0;
        std::map<std::pair<const CWorkForm*, std::string>, CTableFrame*> found;
    };
    static Cache cache;
    if (cache.stamp != TableStructureStamp()) {
        cache.found.clear();
        cache.stamp = TableStructureStamp();
    }
    std::string wanted = UpperAscii(name);
    auto key = std::make_pair(static_cast<const CWorkForm*>(&wf), wanted);
    if (auto it = cache.found.find(key); it != cache.found.end())
        return it->second;
    CTableFrame* found = nullptr;
    ForEachTable(wf, [&](CTableFrame& t) {
        // Names match without regard to ASCII case; when two tables share a name, the first in
        // walk order wins.
        if (!found && UpperAscii(t.GetName()) == wanted)
            found = &t;
    });
    // Once past 4096 entries the cache is emptied whole, bounding its size.
    if (cache.found.size() > 4096)
        cache.found.clear();
    cache.found.emplace(std::move(key), found);
    return found;
}

CWorkForm* WorkFormOf(const CBasicObj* obj)
{
    const CTablePage* page = obj ? obj->GetTopPage() : nullptr;
    return page ? page->GetWorkForm() : nullptr;
}

} // namespace mirel

namespace mirel {
CTableFrame* ResolveTableName(CMirelData* doc, CTableFrame* own, const QualifiedName& q, bool* workFormMissing)
{
    if (workFormMissing)
        *workFormMissing = false;
    // No table part means the formula's own table. Without a work-form part the table is sought in
    // own's work form; with one, the work form is looked up in doc, or in own's document when doc
    // is null, and a missing one sets the flag and gives null.
    if (!q.hasTable)
        return own;
    CWorkForm* wf = WorkFormOf(own);
    if (q.hasWorkForm) {
        if (!doc && wf)
            doc = wf->GetDocument();
        wf = doc ? doc->FindWorkFormByName(q.workForm) : nullptr;
        if (!wf) {
            if (workFormMissing)
                *workFormMissing = true;
            return nullptr;
        }
    }
    return wf ? FindTable(*wf, q.table) : nullptr;
}
} // namespace mirel
