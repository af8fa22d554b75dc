/*
 * Enters each persistent table class into the given registry in a single Register call, using each
 * class's kClass descriptor: the frame, its rows, columns and cells, the cell attribute kinds, and
 * the expression class.
 */
#include "table/register_classes.h"

#include "model/class_registry.h"
#include "table/cell_attributes.h"
#include "table/expression.h"
#include "table/table_classes.h"

namespace mirel {

void RegisterTableClasses(ClassRegistry& registry)
{
    registry.Register({
        &CTableFrame::kClass,
        &CTableRC::kClass,
        &CTableCell::kClass,
        &CCell_Attrib::kClass,
        &CAttrib_Amount::kClass,
        &CAttrib_Money::kClass,
        &CAttrib_Percent::kClass,
        &CAttrib_Accountant::kClass,
        &CAttrib_Special::kClass,
        &CAttrib_Text::kClass,
        &CExpression::kClass,
    });
}

} // namespace mirel
