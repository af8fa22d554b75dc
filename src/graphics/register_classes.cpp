/*
 * Enters the class descriptors of 22 graphic object classes into a class registry in one call.
 */
#include "graphics/register_classes.h"

#include "graphics/charts.h"
#include "graphics/groups.h"
#include "graphics/image.h"
#include "graphics/ole_object.h"
#include "graphics/seals.h"
#include "graphics/shapes.h"
#include "model/class_registry.h"

namespace mirel {

void RegisterGraphicsClasses(ClassRegistry& registry)
{
    // Each entry is the static kClass descriptor that the class's own MIREL_IMPLEMENT_CLASS line
    // defines, as in rectangle.cpp and regular_polygon.cpp.
    registry.Register({
        &CLine::kClass,
        &CArrowLine::kClass,
        &CPolyLine::kClass,
        &CDrawRect::kClass,
        &CRectangle::kClass,
        &CDataRectangle::kClass,
        &CCircle::kClass,
        &COutCirPoly::kClass,
        &CFrameImage::kClass,
        &CWMFFrame::kClass,
        &CSeal::kClass,
        &CRectSeal::kClass,
        &CTableChart::kClass,
        &CAxis::kClass,
        &CPieCell::kClass,
        &CPieChart::kClass,
        &CGroupObj::kClass,
        &CRotateChar::kClass,
        &TButton::kClass,
        &CDrawObj::kClass,
        &COleObj::kClass,
        &COleItem::kClass,
    });
}

} // namespace mirel
