/*
 * Enters the class information of eight persistent model classes into a registry in one Register
 * call. A persistent class missing from this list is not entered.
 */
#include "model/register_classes.h"

#include "model/basic_obj.h"
#include "model/class_registry.h"
#include "model/doc_info.h"
#include "model/filled_obj.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"

namespace mirel {

void RegisterModelClasses(ClassRegistry& registry)
{
    registry.Register({
        &CBasicObj::kClass,
        &CFilledObj::kClass,
        &CWorkForm::kClass,
        &CTablePage::kClass,
        &CDocInfo::kClass,
        &CImage::kClass,
        &CDibmap::kClass,
        &CMetaFile::kClass,
    });
}

} // namespace mirel
