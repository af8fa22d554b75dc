/*
 * Splits RTF bytes into tokens one at a time. Next reads the token at pos_ and returns an End
 * token once the data runs out. SkipGroup passes over the rest of a group by counting braces,
 * calling Next and Binary only to step over "\binN" payloads. Binary returns up to n raw bytes and
 * advances pos_. All three share pos_, so Binary must be called right after the "\bin" word it
 * belongs to, and SetDoubleByteText affects only how text runs end.
 */
#include "import/rtf/rtf_tokenizer.h"
#include "platform/hex_digit.h"

#include <algorithm>
#include <limits>

namespace mirel::rtf {

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}


} // namespace

Token Tokenizer::Next()
{
    Token t;
    // CR and LF between tokens are dropped, so they never become text.
    while (pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n'))
        ++pos_;
    if (pos_ >= data_.size())
        return t;
    const char c = data_[pos_];
    if (c == '{') {
        ++pos_;
        t.kind = Token::Kind::Open;
        return t;
    }
    if (c == '}') {
        ++pos_;
        t.kind = Token::Kind::Close;
        return t;
    }
    if (c == '\\') {
        ++pos_;
        // A backslash as the last byte leaves t as an End token.
        if (pos_ >= data_.size())
            return t;
        const char d = data_[pos_];
        if (IsLetter(d)) {
            const std::size_t start = pos_;
            while (pos_ < data_.size() && IsLetter(data_[pos_]))
                ++pos_;
            t.kind = Token::Kind::Word;
            // pos_ has already passed every letter, so letters beyond 32 are consumed and lost: a
            // 40-letter word yields its first 32.
            t.word = data_.substr(start, std::min(pos_ - start, kMaxWordLength));
            bool negative = false;
            // The minus sign counts only when a digit follows it; in "\li-x" the '-' is left to
            // start a text run.
            if (pos_ < data_.size() && data_[pos_] == '-' && pos_ + 1 < data_.size() && IsDigit(data_[pos_ + 1])) {
                negative = true;
                ++pos_;
            }
            int64_t value = 0;
            int digits = 0;
            while (pos_ < data_.size() && IsDigit(data_[pos_])) {
                // Digits past the tenth are read but not added. Ten digits fit in int64_t, and the
                // clamp then bounds the value: "\fs99999999999" gives 9999999999, clamped to
                // 2147483647.
                if (digits < kMaxParamDigits)
                    value = value * 10 + (data_[pos_] - '0');
                ++digits;
                ++pos_;
            }
            if (digits > 0) {
                t.hasParam = true;
                value = negative ? -value : value;
                value = std::clamp<int64_t>(
                    value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
                t.param = static_cast<int32_t>(value);
            }
            // A single space after a control word is its delimiter and is swallowed.
            if (pos_ < data_.size() && data_[pos_] == ' ')
                ++pos_;
            return t;
        }
        if (d == '\'') {
            ++pos_;
            const int hi = pos_ < data_.size() ? HexDigitValue(data_[pos_]) : -1;
            const int lo = pos_ + 1 < data_.size() ? HexDigitValue(data_[pos_ + 1]) : -1;
            // Without two hex digits the result is Symbol '\'', and pos_ stays on whatever
            // followed, so those bytes are read again as text.
            if (hi < 0 || lo < 0) {
                t.kind = Token::Kind::Symbol;
                t.symbol = '\'';
                return t;
            }
            pos_ += 2;
            t.kind = Token::Kind::Hex;
            t.byte = static_cast<unsigned char>(hi << 4 | lo);
            return t;
        }
        ++pos_;
        t.kind = Token::Kind::Symbol;
        t.symbol = d;
        return t;
    }
    const std::size_t start = pos_;
    while (pos_ < data_.size()) {
        const char e = data_[pos_];
        if (e == '\\' || e == '{' || e == '}' || e == '\r' || e == '\n')
            break;
        // A lead byte of 0x81 or above carries its trail byte along, so a trail byte equal to
        // '\\', '{' or '}' does not end the run; a following CR or LF is not carried.
        if (doubleByte_ && static_cast<unsigned char>(e) >= 0x81 && pos_ + 1 < data_.size() && data_[pos_ + 1] != '\r'
            && data_[pos_ + 1] != '\n') {
            pos_ += 2;
            continue;
        }
        ++pos_;
    }
    t.kind = Token::Kind::Text;
    t.text = data_.substr(start, pos_ - start);
    return t;
}

void Tokenizer::SkipGroup()
{
    // The group's "{" was already read, so the count starts at one.
    int depth = 1;
    while (pos_ < data_.size()) {
        const char c = data_[pos_];
        if (c == '{') {
            ++depth;
            ++pos_;
        } else if (c == '}') {
            ++pos_;
            if (--depth == 0)
                return;
        } else if (c == '\\') {
            // "\binN" holds bytes that are not RTF; any other escape is
            // stepped over whole so that "\{" and "\}" do not count.
            if (data_.compare(pos_, 4, "\\bin") == 0 && pos_ + 4 < data_.size() && IsDigit(data_[pos_ + 4])) {
                const Token t = Next();
                if (t.word == "bin") {
                    (void)Binary(t.param);
                    continue;
                }
                continue;
            }
            // Steps over the backslash and the character after it. At the end of the data this can
            // push pos_ past the size, which the loop test then ends.
            pos_ += 2;
        } else {
            ++pos_;
        }
    }
}

std::string_view Tokenizer::Binary(int64_t n)
{
    // A zero or negative count returns nothing and leaves pos_ unchanged.
    if (n <= 0)
        return {};
    // The count is held to what is left: asking for 100 bytes with 10 remaining returns 10.
    const std::size_t take = static_cast<std::size_t>(std::min<int64_t>(n, static_cast<int64_t>(data_.size() - pos_)));
    const std::string_view bytes = data_.substr(pos_, take);
    pos_ += take;
    return bytes;
}

} // namespace mirel::rtf
