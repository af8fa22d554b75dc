// Formula text as typed, pasted or read from a file: parsed, evaluated in a
// table that other tables and work forms can be reached from, its
// precedents listed, its references moved as Ctrl+Enter moves them. Any text
// ends in a value or a message, within the limits on length and nesting.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "table/expression.h"
#include "table/formula/recalc.h"
#include "table/formula/reference_rewrite.h"
#include "table/table_classes.h"
#include "table/table_compute.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct World {
    World()
    {
        prompt.SetRecording(false);
        mirel::SetCurrentPrompt(&prompt);
        doc.GetWorkForm(0)->name = "S1";
        auto t = CTableFrame::Create(4, 4, { 0, 0, 800, 320 });
        t->SetName("T1");
        table = static_cast<CTableFrame*>(doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(t)));
        CWorkForm* other = doc.AddWorkForm(doc.CreateWorkForm(doc.NextWorkFormId(), "S2"));
        auto u = CTableFrame::Create(3, 3, { 0, 0, 600, 240 });
        u->SetName("T2");
        second = static_cast<CTableFrame*>(other->GetPage(0)->AddObject(std::move(u)));
        const char* texts[] = { "1", "-2.5", "abc", "", "1,000", "0", "x", "3" };
        for (int i = 0; i < 8; ++i)
            table->CellAt(i / 4, i % 4)->ReplaceText(nullptr, texts[i]);
        second->CellAt(1, 1)->ReplaceText(nullptr, "7");
        // B4 depends on the cell the formula goes into (A4), and back.
        mirel::SetCellFormula(*table->CellAt(3, 1), "=A4*2", nullptr);
    }
    mirel::ScriptedPrompt prompt;
    CMirelData doc;
    CTableFrame* table = nullptr;
    CTableFrame* second = nullptr;
};

// A structure change as the rewrite sees it, drawn from the input's
// bytes: every reference kept, moved by an offset (far outside the names'
// range too), turned into "#REF!", or each one by its own rule.
mirel::ReferenceMover MoverFrom(const uint8_t* data, size_t size, int which)
{
    auto byte = [&](size_t i) { return size ? static_cast<int>(data[i % size]) : 0; };
    const int dr = (byte(which) - 128) * (which == 2 ? 9000 : 1);
    const int dc = byte(which + 1) - 128;
    const int rule = byte(which + 2) % 4;
    return [=](const mirel::WrittenReference& ref) {
        const int pick = rule == 3 ? (ref.first.row + ref.first.column + (ref.range ? 1 : 0)) % 3 : rule;
        if (pick == 0)
            return mirel::ReferenceMove::Keep();
        if (pick == 1)
            return mirel::ReferenceMove::Error();
        const mirel::CellName a { ref.first.row + dr, ref.first.column + dc };
        const mirel::CellName b { ref.last.row + dr * 2, ref.last.column - dc };
        return mirel::ReferenceMove::To(a, b);
    };
}

// The rewritten text is still a formula: it evaluates to a value or an
// error message, and rewriting it again with nothing moved changes nothing.
void CheckRewrite(World& world, const std::string& text, const uint8_t* data, size_t size, int which)
{
    const std::string moved = mirel::RewriteReferences(text, MoverFrom(data, size, which));
    CExpression e;
    e.quiet = true;
    e.SetContext(&world.doc, nullptr, world.table);
    mirel::FormulaValue value;
    e.Evaluate(moved, value);
    (void)value.ShownText();
    const std::string kept
        = mirel::RewriteReferences(moved, [](const mirel::WrittenReference&) { return mirel::ReferenceMove::Keep(); });
    if (kept != moved)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);

    CExpression e;
    e.quiet = true;
    e.SetContext(&world.doc, nullptr, world.table);
    mirel::FormulaValue value;
    e.Evaluate(text, value);
    (void)value.ShownText();

    CTableCell* cell = world.table->CellAt(3, 0);
    mirel::SetCellFormula(*cell, text, nullptr); // evaluated, B4 follows
    (void)mirel::PrecedentList(*cell);
    mirel::SetCellFormula(*cell, "", nullptr);
    cell->ReplaceText(nullptr, {});
    (void)mirel::MoveReferencesAcross(text, 1, 3, 2);
    (void)mirel::MoveReferencesDown(text, 2, 3, 1);
    for (int which = 0; which < 3; ++which)
        CheckRewrite(world, text, data, size, which);
    return 0;
}
