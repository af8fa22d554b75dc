/*
 * Keeps class descriptors in registration order and finds them by a linear scan on exact name;
 * registering a name already present swaps its descriptor in place.
 */
#include "model/class_registry.h"

#include <cstring>

namespace mirel {

const ClassInfo* ClassRegistry::Find(std::string_view name) const
{
    // Longer names can match no entry, so they are refused before the scan.
    if (name.size() > kMaxNameLength)
        return nullptr;
    for (const ClassInfo* c : classes_)
        if (name == c->name)
            return c;
    return nullptr;
}

void ClassRegistry::Register(const ClassInfo* info)
{
    for (const ClassInfo*& c : classes_) {
        // Replacing in place keeps the first registration's position in Classes() and adds no
        // duplicate.
        if (std::strcmp(c->name, info->name) == 0) {
            c = info;
            return;
        }
    }
    classes_.push_back(info);
}

void ClassRegistry::Register(std::initializer_list<const ClassInfo*> infos)
{
    for (const ClassInfo* info : infos)
        Register(info);
}

} // namespace mirel
