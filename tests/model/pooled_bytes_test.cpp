#include "model/pooled_bytes.h"
#include "model/slot_pool.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using mirel::PooledBytes;

// Lengths around the largest slot (a block holds the length too) and far
// beyond it; bytes of every value, zeros included.
TEST(PooledBytes, HoldsEveryByteOfTextsOfAnyLength)
{
    for (size_t n : { 1u, 2u, 11u, 12u, 13u, 40u, 1019u, 1020u, 1021u, 5000u }) {
        SCOPED_TRACE(n);
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>(i * 7);
        std::vector<PooledBytes> held;
        for (int k = 0; k < 50; ++k)
            held.emplace_back(bytes);
        for (const PooledBytes& b : held) {
            ASSERT_EQ(b.size(), n);
            ASSERT_FALSE(b.empty());
            ASSERT_EQ(b.view(), bytes);
        }
    }
    const PooledBytes none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.view(), "");
    EXPECT_TRUE(PooledBytes(std::string_view()).empty());
}

TEST(PooledBytes, MovesHandTheBytesOver)
{
    PooledBytes a(std::string_view("abc\0def", 7));
    PooledBytes b(std::move(a));
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty
    EXPECT_EQ(b.view(), std::string_view("abc\0def", 7));
    PooledBytes c("xy");
    c = std::move(b);
    EXPECT_EQ(c.view(), std::string_view("abc\0def", 7));
    c = PooledBytes();
    EXPECT_TRUE(c.empty());
}

// What the reader charges for a text is what it takes: a slot in 16-byte
// steps for the length and the bytes, a heap block with its header beyond.
TEST(PooledBytes, FootprintIsTheSlotOfLengthAndBytes)
{
    struct Case {
        size_t bytes, footprint;
    };
    for (const Case& c : std::vector<Case> { { 0, 0 }, { 1, 16 }, { 12, 16 }, { 13, 32 }, { 40, 48 }, { 1020, 1024 },
             { 1021, 1041 }, { 5000, 5020 } }) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(PooledBytes::Footprint(c.bytes), c.footprint);
    }
}

} // namespace
