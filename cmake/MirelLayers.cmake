# The folders of src/ from the bottom up, one layer a line. A file may
# include headers of its own folder and of folders in lower layers, never of
# a folder in its own layer or above (tests/layout checks it). A new folder
# gets its place here before its first file builds.
set(MIREL_LAYERS
  "platform"
  "surface persist/remote"
  "model"
  "text"
  "table"
  "graphics"
  "persist"
  "render"
  "import/common"
  "import/rtf"
  "export/docx"
  "view/dialogs"
  "view/page"
  "view/undo"
  "view/text"
  "view/table"
  "view/tools"
  "view/clipboard"
  "view/frame"
  "view"
  "print"
  "host"
  "app"
)

# The one tie the layers allow: pages and work forms own text objects (a
# page its text columns and page-number box, a work form its header and
# footer), so these two model files name the text classes they own.
set(MIREL_ALLOWED_UPWARD_INCLUDES
  "model/page.cpp -> text/text_frame.h"
  "model/page.cpp -> text/text_obj.h"
  "model/work_form.cpp -> text/text_frame.h"
  "model/work_form.cpp -> text/text_obj.h"
)
