#pragma once
// The persistent classes of the document model (objects, document, work forms, pages, pictures), entered in a class
// registry.
namespace mirel {

class ClassRegistry;

void RegisterModelClasses(ClassRegistry& registry);

} // namespace mirel
