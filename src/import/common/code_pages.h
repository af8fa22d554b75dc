#pragma once
// Text of other programs' documents into document text (GBK).
//
// Documents name their characters by Windows code page (the bytes of a
// font's character set) or by Unicode. GbkText gathers both into GBK: GBK
// bytes (code page 936) pass through, a double-byte character whose two
// bytes arrive apart (two escapes) is joined; other code pages and Unicode
// go through Unicode. A character GBK cannot hold becomes "?" and is
// counted in `lost`, never dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirel::import {

// The code page of a font's character set (RTF \fcharset, the Windows
// charset numbers); `fallback` for the default charset (1) and unknown ones.
int CodePageOfCharset(int charset, int fallback);

// Whether bytes of the code page are double-byte characters when at or
// above 0x80 (936, 950, 932, 949, 1361).
bool IsDoubleByteCodePage(int codePage);

// GBK bytes of one Unicode character; empty when GBK has none.
std::string_view UnicodeToGbk(char32_t c);

class GbkText {
public:
    // A byte of text in the given code page.
    void AddByte(unsigned char byte, int codePage);
    // Bytes of text in the given code page.
    void AddBytes(std::string_view bytes, int codePage);
    // A UTF-16 code unit (surrogate pairs are joined).
    void AddUtf16(uint32_t unit);
    void AddUnicode(char32_t c);
    // Plain ASCII, control characters other than tab left out.
    void AddAscii(char c);

    // The GBK text gathered so far (pending bytes decoded first); Take
    // leaves the text empty.
    const std::string& Text();
    std::string Take();
    bool Empty() const { return out_.empty() && pending_.empty() && lead_ == 0 && highSurrogate_ == 0; }
    std::size_t Lost() const { return lost_; }

private:
    void Put(char c);
    void FlushPending();
    void FlushLead();

    std::string out_;
    std::string pending_; // bytes of a code page other than 936, not yet decoded
    int pendingPage_ = 0;
    unsigned char lead_ = 0; // a GBK lead byte waiting for its trail byte
    uint32_t highSurrogate_ = 0;
    std::size_t lost_ = 0;
};

} // namespace mirel::import
