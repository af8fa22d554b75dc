#include "model/picture.h"

MIREL_IMPLEMENT_CLASS(CImage, &CBasicObj::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CDibmap, nullptr, 2000)
MIREL_IMPLEMENT_CLASS(CMetaFile, nullptr, 2000)
