// A planted upward include: the model may not reach into the view.
#include "model/basic_obj.h"
#include "platform/gbk.h"
#include "view/page/work_form_view.h"
