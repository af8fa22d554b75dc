#pragma once
// The persistent classes of the text engine (text objects, rows, runs, revisions, frames, attribute records), entered
// in a class registry.
namespace mirel {

class ClassRegistry;

void RegisterTextClasses(ClassRegistry& registry);

} // namespace mirel
