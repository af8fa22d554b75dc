// The program's class registry: every class folder registers its own
// classes, in the order of the layers; then the names that run-time objects
// carry for their identity only (undo records and mouse tools, never
// stored: the archive cannot create them).
#include "graphics/register_classes.h"
#include "model/class_registry.h"
#include "model/register_classes.h"
#include "table/register_classes.h"
#include "text/register_classes.h"

namespace mirel {

namespace {

constexpr ClassInfo kUndoSenAttribData { "CUndoSenAttribData", nullptr, 0, nullptr, 0 };
constexpr ClassInfo kUndoRowAttribData { "CUndoRowAttribData", nullptr, 0, nullptr, 0 };
constexpr ClassInfo kDrawTool { "CDrawTool", nullptr, 2000, nullptr, 0 };
constexpr ClassInfo kSelectTool { "CSelectTool", &kDrawTool, 2000, nullptr, 0 };
constexpr ClassInfo kRectTool { "CRectTool", &kDrawTool, 2000, nullptr, 0 };
constexpr ClassInfo kLocateTool { "CLocateTool", &kDrawTool, 2000, nullptr, 0 };
constexpr ClassInfo kPolyLineTool { "CPolyLineTool", &kDrawTool, 2000, nullptr, 0 };
constexpr ClassInfo kTextTool { "CTextTool", &kDrawTool, 2000, nullptr, 0 };

ClassRegistry KnownClasses()
{
    ClassRegistry registry;
    RegisterModelClasses(registry);
    RegisterTextClasses(registry);
    RegisterTableClasses(registry);
    RegisterGraphicsClasses(registry);
    registry.Register({ &kUndoSenAttribData, &kUndoRowAttribData, &kDrawTool, &kSelectTool, &kRectTool, &kLocateTool,
        &kPolyLineTool, &kTextTool });
    return registry;
}

} // namespace

ClassRegistry& ClassRegistry::Instance()
{
    static ClassRegistry registry = KnownClasses();
    return registry;
}

} // namespace mirel
