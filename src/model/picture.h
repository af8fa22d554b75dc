#pragma once
// The pictures the document model itself holds: CImage, the picture object
// a work form keeps as its background and a filled object as its fill, and
// the two containers a picture keeps its data in, CDibmap (a BMP file image
// in memory) and CMetaFile (an enhanced metafile). The picture families that
// stand on pages (framed pictures, metafile frames) are in graphics/image.h.
// Registered with their places in the class hierarchy; their records come
// later (see docs/pending-records.md).

#include "model/basic_obj.h"
#include "model/pending_record.h"

class CImage : public CBasicObj {
    MIREL_DECLARE_CLASS(CImage)
public:
    MIREL_PENDING_RECORD(CImage)
    // True when the picture is shown tiled or stretched over the whole page.
    virtual bool CoversPage() const { return false; }
};

class CDibmap : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(CDibmap)
public:
    MIREL_PENDING_RECORD(CDibmap)
};

class CMetaFile : public mirel::CMirelObject {
    MIREL_DECLARE_CLASS(CMetaFile)
public:
    MIREL_PENDING_RECORD(CMetaFile)
};
