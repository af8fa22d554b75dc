#include "graphics/image.h"

MIREL_IMPLEMENT_CLASS(CFrameImage, &CImage::kClass, 2004)
MIREL_IMPLEMENT_CLASS(CWMFFrame, &CBasicObj::kClass, 2001)
