/*
 * Implements the watermark command. The command reads the work form's four watermark fields into a
 * WatermarkChoice and asks either an installed runner or the Qt dialog. ApplyWatermark then
 * converts the answer to GBK, clamps the size to 16 bits, and writes it only when it differs from
 * what is stored. Before writing, it records a WatermarkAction holding the old fields. Executing
 * that action writes its fields back and records the replaced ones as its own inverse, so undo and
 * redo swap between the two states.
 */
#include "view/tools/watermark_command.h"

#include "model/mirel_data.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/undo/undo_manager.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace mirel {

namespace {

// The watermark fields of a work form as they are stored.
struct StoredWatermark {
    std::string text;
    std::string face;
    int16_t size = 5000;
    int32_t horizontal = 0;
    // The defaulted equality compares all four fields; ApplyWatermark uses it to skip an unchanged
    // choice, so no empty undo step is made.
    friend bool operator==(const StoredWatermark&, const StoredWatermark&) = default;
};

StoredWatermark Read(const CWorkForm& wf)
{
    return { wf.watermarkText, wf.watermarkFont, wf.watermarkSize, wf.watermarkHorizontal };
}

void Write(CWorkForm& wf, const StoredWatermark& w)
{
    wf.watermarkText = w.text;
    wf.watermarkFont = w.face;
    wf.watermarkSize = w.size;
    wf.watermarkHorizontal = w.horizontal;
}

// Puts earlier watermark settings back; its inverse holds the ones it
// replaced.
class WatermarkAction : public UndoAction {
public:
    explicit WatermarkAction(StoredWatermark held)
        : held_(std::move(held))
    {
    }
    bool Execute(UndoManager& manager) override
    {
        CTableView* view = manager.View();
        CWorkForm* wf = view ? view->GetWorkForm() : nullptr;
        if (!wf)
            return false;
        // The inverse is recorded before Write, so it captures the fields about to be replaced
        // rather than the held ones.
        manager.Record(std::make_unique<WatermarkAction>(Read(*wf)), InverseMode());
        Write(*wf, held_);
        view->Invalidate(CTableView::kInvalidateAll);
        return true;
    }

private:
    StoredWatermark held_;
};

WatermarkDialogRunner& Runner()
{
    // The function-local static stays empty until SetWatermarkDialogRunner installs a function,
    // and Ask tests it on every call, so a runner can be set or cleared at any time.
    static WatermarkDialogRunner runner;
    return runner;
}

std::optional<WatermarkChoice> Ask(CTableView& view, const WatermarkChoice& current)
{
    if (Runner())
        return Runner()(view, current);
    WatermarkDialog dialog(current, &view);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

} // namespace

WatermarkChoice CurrentWatermark(const CWorkForm& wf)
{
    WatermarkChoice c;
    c.text = GbkToQString(wf.watermarkText);
    c.face = GbkToQString(wf.watermarkFont);
    c.size = wf.watermarkSize;
    c.horizontal = wf.watermarkHorizontal;
    return c;
}

void SetWatermarkDialogRunner(WatermarkDialogRunner runner)
{
    Runner() = std::move(runner);
}

bool ApplyWatermark(CTableView& view, const WatermarkChoice& choice)
{
    CWorkForm* wf = view.GetWorkForm();
    if (!wf || ProtectionOf(view) != 0)
        return false;
    StoredWatermark next;
    next.text = QStringToGbk(choice.text);
    next.face = QStringToGbk(choice.face);
    // Stored in 16 bits.
    next.size = static_cast<int16_t>(std::clamp(choice.size, int(INT16_MIN), int(INT16_MAX)));
    next.horizontal = choice.horizontal;
    const StoredWatermark before = Read(*wf);
    if (next == before)
        return false;
    if (UndoManager* undo = ObjectUndo(view))
        undo->Record(std::make_unique<WatermarkAction>(before), kUndoNewAction);
    Write(*wf, next);
    view.Invalidate(CTableView::kInvalidateAll);
    MarkDocumentModified(view);
    return true;
}

void InstallWatermarkCommand(CTableView& view)
{
    view.Commands().Add(Command { kWatermarkCommand, "水印(&M)...",
        [&view] {
            const CWorkForm* wf = view.GetWorkForm();
            if (!wf || ProtectionOf(view) != 0)
                return;
            // A cancelled dialog or a runner answering nullopt applies nothing; ApplyWatermark
            // checks protection again itself.
            if (const std::optional<WatermarkChoice> choice = Ask(view, CurrentWatermark(*wf)))
                ApplyWatermark(view, *choice);
        },
        [&view] { return ProtectionOf(view) == 0 && view.GetWorkForm() != nullptr; }, nullptr });
}

} // namespace mirel
