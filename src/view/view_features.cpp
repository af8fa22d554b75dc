// The features every view is built with, in the order they build on each
// other: a feature may chain commands another one registered first.
#include "view/page/view_features.h"
#include "view/table/table_value_commands.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"

namespace mirel {

void InstallViewFeatures(CTableView& view)
{
    InstallTextEditing(view);
    InstallTableEditing(view);
    InstallTableValueCommands(view);
}

} // namespace mirel
