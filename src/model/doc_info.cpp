/*
 * Writes the document-information record and reads it back. The schema stored with the object
 * decides which later fields a file holds, so an older file loads and the fields it lacks keep
 * their current values.
 */
#include "model/doc_info.h"

#include "model/archive.h"

MIREL_IMPLEMENT_CLASS(CDocInfo, nullptr, 2002)

CDocInfo::CDocInfo() = default;
CDocInfo::~CDocInfo() = default;

void CDocInfo::Serialize(mirel::Archive& ar)
{
    // One list gives the order of the eight strings for both writing and reading, so the two
    // directions cannot drift apart.
    std::string* const strings[]
        = { &remarks, &keywords, &category, &lastModifiedBy, &company, &author, &subject, &title };
    if (ar.IsStoring()) {
        ar.WriteFloat(docVersion);
        for (std::string* s : strings)
            ar.WriteString(*s);
        ar.WriteCount(extra.size());
        for (const auto& o : extra)
            ar.WriteObject(o.get());
        ar.WriteI32(trackRevisions);
        ar.WriteString(emendStyles);
        return;
    }
    const uint32_t schema = ar.GetObjectSchema();
    docVersion = ar.ReadFloat();
    for (std::string* s : strings)
        *s = ar.ReadString();
    // Schema 2001 and up carries the owned extra objects and the revision switch; 2002 and up adds
    // emendStyles, the schema declared above.
    if (schema > 2000) {
        const uint32_t n = ar.ReadCount(2);
        extra.clear();
        for (uint32_t i = 0; i < n; ++i)
            extra.push_back(ar.ReadOwnedAny());
        trackRevisions = ar.ReadI32();
    }
    if (schema > 2001)
        emendStyles = ar.ReadString();
}
