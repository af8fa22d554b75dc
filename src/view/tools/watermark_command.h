#pragma once
// The watermark command ("水印(&M)..."): the watermark dialog on the active
// work form; its answer is stored in the work form as one undo step, the
// pages are repainted and the document is marked modified. Refused while
// the document is protected.
#include "view/dialogs/watermark_dialog.h"

#include <functional>
#include <optional>

class CTableView;
class CWorkForm;

namespace mirel {

inline constexpr int kWatermarkCommand = 41704;

// What the dialog opens with: the work form's watermark settings.
WatermarkChoice CurrentWatermark(const CWorkForm& wf);

// Stands in for the dialog (tests, scripted hosts); empty: the Qt dialog.
using WatermarkDialogRunner = std::function<std::optional<WatermarkChoice>(CTableView&, const WatermarkChoice&)>;
void SetWatermarkDialogRunner(WatermarkDialogRunner runner);

// Stores the choice into the view's work form as one undo step. False when
// nothing changed (nothing is recorded then) or the document is protected.
bool ApplyWatermark(CTableView& view, const WatermarkChoice& choice);

void InstallWatermarkCommand(CTableView& view);

} // namespace mirel
