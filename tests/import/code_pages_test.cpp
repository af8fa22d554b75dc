// Gathering text of several code pages and Unicode into GBK.
#include "import/common/code_pages.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

namespace mirel::import {
namespace {

TEST(GbkText, JoinsAPairArrivingInTwoBytes)
{
    GbkText t;
    // The lead byte 0xD6 is held until 0xD0 arrives, so the pair becomes one GBK character even
    // when fed a byte at a time.
    t.AddByte(0xD6, 936);
    t.AddByte(0xD0, 936);
    EXPECT_EQ(GbkToUtf8(t.Take()).text, "中");
    EXPECT_EQ(t.Lost(), 0u);
}

TEST(GbkText, ALeadByteWithoutItsTrailIsCountedNotDropped)
{
    GbkText t;
    t.AddByte(0xD6, 936);
    // The ASCII byte arrives while a lead byte waits, so the lone lead becomes "?" and is counted
    // as lost.
    t.AddAscii('x');
    EXPECT_EQ(t.Take(), "?x");
    EXPECT_EQ(t.Lost(), 1u);
}

TEST(GbkText, BigFiveThroughUnicode)
{
    GbkText t;
    t.AddBytes("\xA4\xA4\xA4\xE5", 950); // 中文 in Big5
    EXPECT_EQ(GbkToUtf8(t.Take()).text, "中文");
}

TEST(GbkText, SurrogatePairsOutsideGbkAreOneLostCharacter)
{
    GbkText t;
    // The two surrogates join into one code point outside GBK, giving a single "?" and one loss.
    t.AddUtf16(0xD83D);
    t.AddUtf16(0xDE00); // an emoji
    t.AddUtf16('a');
    EXPECT_EQ(t.Take(), "?a");
    EXPECT_EQ(t.Lost(), 1u);
}

TEST(GbkText, ControlCharactersOtherThanTabAreLeftOut)
{
    GbkText t;
    // The length 5 keeps every byte. 0x01 and 0x16 are left out, while the tab stays.
    t.AddBytes(std::string("a\x01\tb\x16", 5), 1252);
    EXPECT_EQ(t.Take(), "a\tb");
}

TEST(CodePages, OfCharsets)
{
    // Charsets 134, 136 and 0 map to fixed pages. Charsets 1 and 999 fall back to the second
    // argument.
    EXPECT_EQ(CodePageOfCharset(134, 1252), 936);
    EXPECT_EQ(CodePageOfCharset(136, 1252), 950);
    EXPECT_EQ(CodePageOfCharset(0, 936), 1252);
    EXPECT_EQ(CodePageOfCharset(1, 936), 936);
    EXPECT_EQ(CodePageOfCharset(999, 936), 936);
}

} // namespace
} // namespace mirel::import
