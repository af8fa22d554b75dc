/*
 * Enters the kClass descriptors of seventeen text-engine classes into a class registry in a single
 * Register call.
 */
#include "text/register_classes.h"

#include "model/class_registry.h"
#include "text/attribute_objects.h"
#include "text/emend.h"
#include "text/sentence.h"
#include "text/text_frame.h"
#include "text/text_obj.h"
#include "text/text_row.h"

namespace mirel {

void RegisterTextClasses(ClassRegistry& registry)
{
    // Each descriptor is passed by address, so the registry refers to the static kClass objects
    // themselves.
    registry.Register({
        &CTextObj::kClass,
        &CSentence::kClass,
        &CTextRow::kClass,
        &CEmend::kClass,
        &CEmendInfo::kClass,
        &CTextFrame::kClass,
        &CPageHeadFoot::kClass,
        &CSingleRowText::kClass,
        &CRotateRow::kClass,
        &CAttribute::kClass,
        &CAttrib_String::kClass,
        &CAttrib_Color::kClass,
        &CAttrib_Int::kClass,
        &CAttrib_HyperLink::kClass,
        &CAttrib_ToNxtRow::kClass,
        &CAttrib_FollowObj::kClass,
        &CAttrib_Emend::kClass,
    });
}

} // namespace mirel
