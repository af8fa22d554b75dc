/*
 * Parses and prints numbers with std::from_chars and std::to_chars, which never consult the
 * locale. Each parser trims blanks, drops one leading plus, then requires the conversion to
 * consume all remaining text.
 */
#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace mirel {
namespace {

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Strips one leading "+" (from_chars does not accept it). A "+" followed by
// another sign is left so that the parse fails.
std::string_view DropPlus(std::string_view text)
{
    // "+5" becomes "5", while "+-5", "++5" and a lone "+" keep the plus and then fail in
    // from_chars.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

template <class T> std::optional<T> ParseInteger(std::string_view text)
{
    text = DropPlus(Trim(text));
    if (text.empty())
        return std::nullopt;
    T value {};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    // ptr != end rejects trailing text such as "12abc"; ec covers text with no digits and
    // out-of-range values, e.g. "3000000000" as int.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> ParseInt(std::string_view text)
{
    return ParseInteger<int>(text);
}

std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    return ParseInteger<std::int64_t>(text);
}

std::optional<double> ParseDouble(std::string_view text)
{
    text = DropPlus(Trim(text));
    if (text.empty())
        return std::nullopt;
    // from_chars accepts "inf" and "nan"; numbers in documents never use them.
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // isfinite refuses any non-finite value that got past the earlier checks.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatDouble(double value, int decimals)
{
    // Decimals -3 become 0 and 25 become 20.
    decimals = std::clamp(decimals, 0, 20);
    // 309 integer digits, sign, point and 20 decimals fit comfortably.
    char buffer[400];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A conversion error yields an empty string rather than a partial number.
    if (ec != std::errc())
        return {};
    std::string out(buffer, ptr);
    // Drops the sign when only zeros and the point follow it: -0.001 with 2 decimals converts to
    // "-0.00" and becomes "0.00", while "-0.01" keeps its sign because "1" is found.
    if (!out.empty() && out.front() == '-' && out.find_first_not_of("0.", 1) == std::string::npos) {
        out.erase(0, 1);
    }
    return out;
}

std::string FormatInt(std::int64_t value)
{
    // 24 bytes hold the longest int64, "-9223372036854775808", at 20 characters.
    char buffer[24];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ptr);
}

} // namespace mirel
