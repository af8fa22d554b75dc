#pragma once
// The schema of a record being written (the class's current one) or read,
// for classes that read only the schemas from `oldest` to their current
// one: a record of any other schema is refused as a whole.
#include "model/archive.h"
#include "model/mirel_object.h"

#include <string>

namespace mirel {

inline uint32_t CheckedRecordSchema(Archive& ar, const ClassInfo& info, uint32_t oldest)
{
    if (ar.IsStoring())
        return info.schema;
    const uint32_t schema = ar.GetObjectSchema();
    if (schema < oldest || schema > info.schema)
        throw ArchiveError(ArchiveError::Kind::Unsupported, std::string(info.name) + " record of an unknown schema");
    return schema;
}

} // namespace mirel
