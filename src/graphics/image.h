#pragma once
// Pictures that stand on pages: framed pictures and metafile frames. The
// picture object they derive from and the picture containers are part of
// the document model (model/picture.h).
// Registered with their places in the class hierarchy; their records come
// later (see docs/pending-records.md).

#include "model/pending_record.h"
#include "model/picture.h"

class CFrameImage : public CImage {
    MIREL_DECLARE_CLASS(CFrameImage)
public:
    MIREL_PENDING_RECORD(CFrameImage)
};

class CWMFFrame : public CBasicObj {
    MIREL_DECLARE_CLASS(CWMFFrame)
public:
    MIREL_PENDING_RECORD(CWMFFrame)
};
