// The features every view is built with, in the order they build on each
// other: a feature may chain commands another one registered first.
#include "view/page/view_features.h"
#include "view/text/text_tool.h"

namespace mirel {

void InstallViewFeatures(CTableView& view)
{
    InstallTextEditing(view);
}

} // namespace mirel
