#include "model/mirel_object.h"

#include "model/archive.h"

#include <cstdint>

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
    // Bytes this process just wrote: the bound on what outside data may make
    // the reader take does not apply (a copy of a column of a million blank
    // lines takes more than four times its record).
    in.SetMemoryLimit(SIZE_MAX);
    return in.ReadOwnedAny();
}

} // namespace mirel
