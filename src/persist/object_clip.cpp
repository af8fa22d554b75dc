#include "persist/object_clip.h"

#include "model/archive.h"
#include "model/basic_obj.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/text_frame.h"
#include "text/text_obj.h"

namespace mirel {

namespace {

// What may stand on a page by itself: not a page, not a text column (the
// page owns those), not a header or footer (the work form owns those).
bool FreeStanding(const CBasicObj& obj)
{
    return !obj.IsKindOf(CTablePage::kClass) && &obj.GetClass() != &CTextObj::kClass
        && !obj.IsKindOf(CPageHeadFoot::kClass);
}

template <class T> std::unique_ptr<T> ReadOne(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > kMaxClipBytes)
        return nullptr;
    try {
        Archive ar(bytes);
        std::unique_ptr<T> obj = ar.ReadOwned<T>();
        return obj;
    } catch (const ArchiveError&) {
        return nullptr;
    }
}

} // namespace

std::string WriteObjectList(const std::vector<const CBasicObj*>& objects)
{
    Archive ar;
    ar.WriteCount(objects.size());
    for (const CBasicObj* obj : objects)
        ar.WriteObject(obj);
    return ar.TakeBuffer();
}

std::optional<ObjectList> ReadObjectList(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > kMaxClipBytes)
        return std::nullopt;
    ObjectList objects;
    try {
        Archive ar(bytes);
        // Every entry takes at least the two bytes of a reference.
        const uint32_t count = ar.ReadCount(2);
        if (count > kMaxClipObjects)
            return std::nullopt;
        objects.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<CBasicObj> obj = ar.ReadOwned<CBasicObj>();
            if (!obj || !FreeStanding(*obj))
                return std::nullopt;
            objects.push_back(std::move(obj));
        }
    } catch (const ArchiveError&) {
        return std::nullopt;
    }
    return objects;
}

std::string WritePageRecord(const CTablePage& page)
{
    Archive ar;
    ar.WriteObject(&page);
    return ar.TakeBuffer();
}

std::unique_ptr<CTablePage> ReadPageRecord(std::string_view bytes)
{
    return ReadOne<CTablePage>(bytes);
}

std::string WriteWorkFormRecord(const CWorkForm& workForm)
{
    Archive ar;
    ar.WriteObject(&workForm);
    return ar.TakeBuffer();
}

std::unique_ptr<CWorkForm> ReadWorkFormRecord(std::string_view bytes)
{
    return ReadOne<CWorkForm>(bytes);
}

} // namespace mirel
