#include "model/mirel_object.h"

#include "model/archive.h"

namespace mirel {

void CMirelObject::ForgetRead() const noexcept
{
    Archive::ForgetDestroyed(this);
}

std::unique_ptr<CMirelObject> CMirelObject::CloneThroughArchive() const
{
    Archive out;
    out.WriteObject(this);
    const std::string bytes = out.TakeBuffer();
    Archive in(bytes);
    return in.ReadOwnedAny();
}

} // namespace mirel
