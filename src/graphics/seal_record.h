#pragma once
// What the seal records and the seal geometry share: int32 fields, strings
// bounded against damaged files, and sizes held in 64 bits (a rectangle read
// from a file may span more than int).
#include "graphics/seals.h"
#include "model/archive.h"

#include <memory>
#include <string>
#include <vector>

namespace mirel::seal_record {

template <class T> void SealField(Archive& ar, T& v)
{
    if (ar.IsStoring())
        ar.WriteI32(static_cast<int32_t>(v));
    else
        v = static_cast<T>(ar.ReadI32());
}

inline void BoundedString(Archive& ar, std::string& s, const char* what)
{
    if (ar.IsStoring()) {
        ar.WriteString(s);
        return;
    }
    s = ar.ReadString();
    if (s.size() > kMaxSealStringBytes)
        throw ArchiveError(ArchiveError::Kind::BadRecord, std::string("seal ") + what + " longer than a seal keeps");
}

inline int64_t Wide(const Rect& r)
{
    return int64_t(r.right) - r.left;
}

inline int64_t Tall(const Rect& r)
{
    return int64_t(r.bottom) - r.top;
}

inline int32_t Held(int64_t v)
{
    return Rect::Held(v);
}

template <class Fn> void EachChar(std::vector<std::unique_ptr<CRotateChar>>& line, Fn&& fn)
{
    for (auto& c : line)
        fn(*c);
}

} // namespace mirel::seal_record
