/*
 * Reformats and checks decimal number text by working on its digit strings, not through binary
 * doubles. SplitNumber is the shared front end: it checks IsNumber and then splits the trimmed
 * text into a sign, whole digits and fraction digits, with commas dropped. Fixed rounds such a
 * split number by carrying through the joined digits, and FixedOrFree chooses between a fixed
 * count of places and a trimmed six-place form. FormatFixed first turns a double into its shortest
 * fixed text, so both formatting paths end in the same decimal rounding. Only ParseNumber yields a
 * double.
 */
#include "table/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace mirel {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number split into its parts: sign, integer digits, fraction digits (no
// commas; either part may be empty).
struct Decimal {
    bool negative = false;
    std::string whole;
    std::string fraction;
    bool hasPoint = false;
};

// IsNumber guarantees that the trimmed text is non-empty, so front() is valid, and that it holds
// only digits, commas, at most one point and a leading minus; "-1,234.50" gives negative, whole
// "1234", fraction "50".
bool SplitNumber(std::string_view text, Decimal& d)
{
    if (!IsNumber(text))
        return false;
    std::string_view t = TrimBlanks(text);
    d = {};
    if (t.front() == '-') {
        d.negative = true;
        t.remove_prefix(1);
    }
    for (char c : t) {
        if (c == ',')
            continue;
        if (c == '.') {
            d.hasPoint = true;
            continue;
        }
        (d.hasPoint ? d.fraction : d.whole).push_back(c);
    }
    return true;
}

bool AllZeros(std::string_view digits)
{
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// Adds one to a string of digits; a carry out of the first digit prepends 1.
void Increment(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Rounds to `places` fraction digits, half away from zero, and prints.
std::string Fixed(Decimal d, int places)
{
    std::string whole = d.whole.empty() ? std::string("0") : d.whole;
    std::string frac = d.fraction;
    // Only the first dropped digit decides: "2.675" to 2 places looks at '5', keeps "67", and the
    // carry gives "2.68".
    const bool up = static_cast<int>(frac.size()) > places && frac[static_cast<size_t>(places)] >= '5';
    frac.resize(static_cast<size_t>(places), '0');
    if (up) {
        // The carry runs through the whole and fraction digits together, and a digit added at the
        // front belongs to the whole part: "9.99" to 1 place turns "99" into "100", giving whole
        // "10" and fraction "0", so "10.0".
        std::string all = whole + frac;
        const size_t before = all.size();
        Increment(all);
        const size_t wholeLen = whole.size() + (all.size() - before);
        whole = all.substr(0, wholeLen);
        frac = all.substr(wholeLen);
    }
    // No leading zeros, but at least one digit before the point.
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    std::string out;
    // A result showing only zeros loses its minus: "-0.004" to 2 places prints "0.00".
    if (d.negative && !(AllZeros(whole) && AllZeros(frac)))
        out.push_back('-');
    out += whole;
    if (places > 0) {
        out.push_back('.');
        out += frac;
    }
    return out;
}

// Text without a point is returned unchanged, so zeros of an integer are never removed.
std::string TrimTrailingZeros(std::string s)
{
    if (s.find('.') == std::string::npos)
        return s;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

constexpr int kMaxDecimals = 30;
constexpr int kFreeDecimals = 6; // decimals -1: as printf's %f

// A negative count selects the trimmed six-place form; a larger count is capped, so 40 gives 30
// places.
std::string FixedOrFree(const Decimal& d, int decimals)
{
    if (decimals < 0)
        return TrimTrailingZeros(Fixed(d, kFreeDecimals));
    return Fixed(d, std::min(decimals, kMaxDecimals));
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsNumber(std::string_view text)
{
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '-')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    // From the right: the comma rule counts the digits between a comma and
    // what stands right of it (the end, the point or the previous comma).
    size_t reference = t.size();
    bool point = false;
    bool comma = false;
    bool digit = false;
    for (size_t i = t.size(); i-- > 0;) {
        const char c = t[i];
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.') {
            // The scan runs from the right, so a point met after a comma stands left of it; this
            // and a second point are rejected.
            if (point || comma)
                return false;
            point = true;
            reference = i;
        } else if (c == ',') {
            // "1,23" fails: the comma at index 1 has 4 - 1 - 1 = 2 digits before the end. A
            // leading comma or a comma after another comma fails the digit-to-the-left test.
            if (reference - i - 1 != 3 || i == 0 || !IsDigit(t[i - 1]))
                return false;
            comma = true;
            reference = i;
        } else {
            return false;
        }
    }
    // Without a digit, "." and "-." are rejected.
    return digit;
}

ParsedNumber ParseNumber(std::string_view text)
{
    Decimal d;
    if (!SplitNumber(text, d))
        return {};
    // The text is rebuilt without commas for from_chars, and an empty whole part becomes "0", so
    // ".5" reads as "0.5".
    std::string plain = d.negative ? "-" : "";
    plain += d.whole.empty() ? "0" : d.whole;
    if (!d.fraction.empty())
        plain += "." + d.fraction;
    ParsedNumber n;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), n.value);
    // A value from_chars cannot represent, or one that is not finite, makes the whole text
    // kNotNumber.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(n.value))
        return {};
    // "1.12345678" has 8 decimals and is kLongFraction; "400000000" is kLargeInteger.
    if (d.hasPoint)
        n.kind = d.fraction.size() > 7 ? kLongFraction : kFraction;
    else
        n.kind = n.value > 300000000.0 ? kLargeInteger : kInteger;
    return n;
}

std::string InsertThousands(std::string_view text)
{
    std::string s(text);
    if (s.empty() || s.find(',') != std::string::npos)
        return s;
    const size_t minus = s.find('-');
    if (minus != std::string::npos && minus != 0)
        return s;
    const size_t first = minus == 0 ? 1 : 0;
    size_t end = s.find('.');
    if (end == std::string::npos)
        end = s.size();
    // s[i - 1] is the digit counted; positions left of an insertion stay.
    size_t count = 0;
    // For "-1234567", commas go in at indexes 5 and then 2, giving "-1,234,567". A third digit
    // that is the first digit gets no comma, so "123" stays as it is.
    for (size_t i = end; i > first; --i) {
        ++count;
        if (count % 3 == 0 && i - 1 > first)
            s.insert(i - 1, 1, ',');
    }
    return s;
}

int DecimalCount(std::string_view text)
{
    if (!IsNumber(text))
        return -1;
    const std::string_view t = TrimBlanks(text);
    const size_t point = t.find('.');
    // Commas cannot follow the point in a number, so "1,234.50" gives 2.
    return point == std::string_view::npos ? 0 : static_cast<int>(t.size() - point - 1);
}

std::string RemoveCommas(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ',')
            s.push_back(c);
    return s;
}

std::string StripZeros(std::string_view text)
{
    // No IsNumber check is made here: any text loses its leading '0' characters.
    std::string s(text);
    const size_t nz = s.find_first_not_of('0');
    s.erase(0, nz == std::string::npos ? s.size() : nz);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

std::string FormatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The shortest fixed text that reads back as the value: 2.675 prints
    // "2.675", not the binary 2.67499999… that printf would round.
    std::array<char, 400> buf;
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    // On a conversion failure "nan" is returned instead of a number.
    if (ec != std::errc())
        return "nan";
    Decimal d;
    // Fixed-format to_chars output is always a valid number text with no commas and no exponent,
    // so the result of SplitNumber is not checked.
    SplitNumber(std::string_view(buf.data(), static_cast<size_t>(end - buf.data())), d);
    return FixedOrFree(d, decimals);
}

std::string FormatFixedText(std::string_view number, int decimals)
{
    Decimal d;
    if (!SplitNumber(number, d))
        return {};
    return FixedOrFree(d, decimals);
}

std::string TimesHundred(std::string_view number)
{
    Decimal d;
    if (!SplitNumber(number, d))
        return {};
    std::string frac = d.fraction;
    // The fraction is padded to two digits so that exactly two of them move into the whole part:
    // "0.125" gives whole "012" and fraction "5", then "12.5"; "-3" gives "-300".
    frac.resize(std::max<size_t>(frac.size(), 2), '0');
    std::string whole = d.whole + frac.substr(0, 2);
    frac.erase(0, 2);
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    std::string out = d.negative ? "-" : "";
    out += whole;
    if (!frac.empty())
        out += "." + frac;
    return out;
}

bool IsNegativeNumber(std::string_view number)
{
    Decimal d;
    // AllZeros holds for an empty part, so "-.0" and "-0.00" both count as zero, not as negative.
    return SplitNumber(number, d) && d.negative && !(AllZeros(d.whole) && AllZeros(d.fraction));
}

} // namespace mirel
