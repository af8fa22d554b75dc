#pragma once
// The persistent classes of graphic objects (shapes, pictures, seals, charts, groups, buttons, embedded items), entered
// in a class registry.
namespace mirel {

class ClassRegistry;

void RegisterGraphicsClasses(ClassRegistry& registry);

} // namespace mirel
