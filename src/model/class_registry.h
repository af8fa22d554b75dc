#pragma once
// The registry of persistent classes: the archive recreates objects by the
// class name read from a file, and only registered classes can be read back.
//
// Each class folder registers its own classes (model/register_classes.h,
// text/…, table/…, graphics/…). The program's registry is filled on first
// use by persist/known_classes.cpp, which sits above the class folders and
// asks each of them in turn; so the model names no class of a folder above
// it.
#include "model/mirel_object.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace mirel {

class ClassRegistry {
public:
    // The registry of every class a document may hold.
    static ClassRegistry& Instance();

    ClassRegistry() = default;

    // Exact, case-sensitive lookup; null for unknown or over-long names.
    const ClassInfo* Find(std::string_view name) const;
    void Register(const ClassInfo* info); // a second entry of one name replaces the first
    void Register(std::initializer_list<const ClassInfo*> infos);
    const std::vector<const ClassInfo*>& Classes() const { return classes_; }

    static constexpr size_t kMaxNameLength = 63;

private:
    std::vector<const ClassInfo*> classes_;
};

} // namespace mirel
