// The features every view is built with, in the order they build on each
// other: a feature may chain commands another one registered first.
#include "view/page/view_features.h"

#include "view/clipboard/cell_clipboard.h"
#include "view/clipboard/object_clipboard.h"
#include "view/table/table_tool.h"
#include "view/table/table_value_commands.h"
#include "view/text/text_tool.h"
#include "view/tools/chart_command.h"
#include "view/tools/field_name_command.h"
#include "view/tools/frame_commands.h"
#include "view/tools/object_tools.h"
#include "view/tools/picture_commands.h"
#include "view/tools/seal_commands.h"

#include <algorithm>
#include <vector>

namespace mirel {

namespace {
std::vector<void (*)(CTableView&)>& AddedFeatures()
{
    static std::vector<void (*)(CTableView&)> features;
    return features;
}
} // namespace

void AddViewFeature(void (*install)(CTableView&))
{
    auto& features = AddedFeatures();
    if (install && std::find(features.begin(), features.end(), install) == features.end())
        features.push_back(install);
}

void InstallViewFeatures(CTableView& view)
{
    // The object commands first: the text tool's copy, cut, paste and
    // delete pass to them when it has nothing to act on.
    InstallObjectTools(view);
    InstallFrameCommands(view);
    InstallFieldNameCommand(view);
    InstallSealCommands(view);
    InstallObjectClipboard(view);
    InstallPictureCommands(view); // chains paste for pictures
    InstallTextEditing(view);
    InstallTableEditing(view);
    InstallTableValueCommands(view);
    InstallChartCommand(view);
    InstallCellClipboard(view); // selected cells take copy, cut and paste before text and objects
    for (auto* install : AddedFeatures())
        install(view);
}

} // namespace mirel
