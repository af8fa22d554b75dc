// The one allowed tie: a page owns its text columns.
#include "text/text_obj.h"
