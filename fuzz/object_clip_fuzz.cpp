// Objects, pages and work forms pasted from the clipboard ("Mirel Object",
// "TablePage", "Mirel WorkForm"): any bytes are read or refused whole; what
// is read writes back and reads again, and read objects draw and answer a
// click without harm.
#include "gui_application.h"
#include "model/basic_obj.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/object_clip.h"
#include "render/page_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (std::optional<mirel::ObjectList> objects = mirel::ReadObjectList(bytes)) {
        std::vector<const CBasicObj*> list;
        for (const auto& obj : *objects) {
            list.push_back(obj.get());
            // A click at the object's corner (kept inside the int range).
            const mirel::Rect r = obj->GetBoundRect();
            const int x = std::min(r.left, INT32_MAX - 1), y = std::min(r.top, INT32_MAX - 1);
            (void)obj->IntersectsRect({ x, y, x + 1, y + 1 });
        }
        if (!mirel::ReadObjectList(mirel::WriteObjectList(list)))
            __builtin_trap();
        // The picture other programs get: bounded whatever the geometry.
        (void)mirel::RenderObjectsImage(list, 24);
    }
    if (std::unique_ptr<CTablePage> page = mirel::ReadPageRecord(bytes))
        if (!mirel::ReadPageRecord(mirel::WritePageRecord(*page)))
            __builtin_trap();
    if (std::unique_ptr<CWorkForm> wf = mirel::ReadWorkFormRecord(bytes))
        (void)mirel::WriteWorkFormRecord(*wf);
    return 0;
}
