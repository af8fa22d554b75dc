#pragma once
// One object written to the bytes of an archive and read back.
#include "model/archive.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mirel::test {

inline std::string Write(const CMirelObject& obj)
{
    Archive ar;
    ar.WriteObject(&obj);
    return ar.TakeBuffer();
}

// Reads one object of class T that must use up the bytes exactly.
template <class T> std::unique_ptr<T> Read(const std::string& bytes)
{
    Archive ar(bytes);
    std::unique_ptr<T> obj = ar.ReadOwned<T>();
    EXPECT_EQ(ar.Remaining(), 0u) << "the record leaves bytes unread";
    return obj;
}

} // namespace mirel::test
