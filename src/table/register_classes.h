#pragma once
// The persistent classes of tables (structure, cell formats, formulas), entered in a class registry.
namespace mirel {

class ClassRegistry;

void RegisterTableClasses(ClassRegistry& registry);

} // namespace mirel
