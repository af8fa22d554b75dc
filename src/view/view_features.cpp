// The features every view is built with, in the order they build on each
// other: a feature may chain commands another one registered first.
#include "view/page/view_features.h"

#include "print/print_commands.h"
#include "view/clipboard/cell_clipboard.h"
#include "view/clipboard/object_clipboard.h"
#include "view/table/table_tool.h"
#include "view/table/table_value_commands.h"
#include "view/text/text_tool.h"
#include "view/tools/field_name_command.h"
#include "view/tools/frame_commands.h"
#include "view/tools/object_tools.h"
#include "view/tools/picture_commands.h"

namespace mirel {

void InstallViewFeatures(CTableView& view)
{
    // The object commands first: the text tool's copy, cut, paste and
    // delete pass to them when it has nothing to act on.
    InstallObjectTools(view);
    InstallFrameCommands(view);
    InstallFieldNameCommand(view);
    InstallObjectClipboard(view);
    InstallPictureCommands(view); // chains paste for pictures
    InstallTextEditing(view);
    InstallTableEditing(view);
    InstallTableValueCommands(view);
    InstallCellClipboard(view); // selected cells take copy, cut and paste before text and objects
    print::InstallPrintCommands(view);
}

} // namespace mirel
