// A folder without a layer.
#include "platform/gbk.h"
