#pragma once
// The tokens of an RTF file: braces, control words with their numeric
// parameter, control symbols, "\'hh" bytes, runs of text and the bytes of
// "\binN". The file is hostile: control words longer than 32 letters and
// parameters longer than 10 digits are cut (the rest is read and
// dropped), parameters are held to 32 bits, "\binN" never reaches past the
// end, and a file that ends early simply ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirel::rtf {

struct Token {
    enum class Kind { End, Open, Close, Word, Symbol, Hex, Text };
    Kind kind = Kind::End;
    std::string_view word; // Word: the letters
    bool hasParam = false; // Word: digits followed the letters
    int32_t param = 0; // Word: the parameter (0 without one)
    char symbol = 0; // Symbol: the character after "\"
    unsigned char byte = 0; // Hex: the byte
    std::string_view text; // Text: bytes up to the next "\", "{", "}" or line end
};

class Tokenizer {
public:
    static constexpr std::size_t kMaxWordLength = 32;
    static constexpr int kMaxParamDigits = 10;

    explicit Tokenizer(std::string_view data)
        : data_(data)
    {
    }

    Token Next();
    // Reads the group whose "{" was the last brace read up to and with its
    // "}" (or the end of the file), honouring escapes and "\binN".
    void SkipGroup();
    // The bytes after "\binN": at most what is left of the file.
    std::string_view Binary(int64_t n);
    // Raw text bytes of 0x80 and above take the next byte with them (text of
    // a double-byte code page written without escapes).
    void SetDoubleByteText(bool on) { doubleByte_ = on; }

    std::size_t Offset() const { return pos_; }
    std::size_t Size() const { return data_.size(); }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool doubleByte_ = false;
};

} // namespace mirel::rtf
