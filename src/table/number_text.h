#pragma once
// Numbers as cells hold them: decimal text as typed ("1,234.50", "-0.29").
// Tables, formulas, fill and sort share these routines.
//
// Shown values are computed on the decimal text itself, never through a
// binary double: rounding "2.675" to two places gives "2.68", and an amount
// never gains or loses a fen on the way. The double of ParseNumber serves
// arithmetic (formulas, sorting).
#include <string>
#include <string_view>

namespace mirel {

// Blanks (space, tab, CR, LF) removed from both ends.
std::string_view TrimBlanks(std::string_view text);

// A number: after trimming, optional "-" then digits with at most one
// decimal point; commas only between digits, each exactly three digits left
// of the next comma, of the decimal point or of the end. At least one digit;
// nothing else ("1,23", "-", ".", "1.234,5", "+1" are not numbers).
bool IsNumber(std::string_view text);

// The kinds ParseNumber tells apart.
enum NumberKind : int {
    kNotNumber = 0,
    kInteger = 1,
    kLargeInteger = 2, // an integer above 300 000 000
    kFraction = 3, // a decimal point with at most 7 decimals
    kLongFraction = 4, // more than 7 decimals
};

struct ParsedNumber {
    int kind = kNotNumber;
    double value = 0;
};
// A number's kind and value (commas removed). A number too large for a
// double is kNotNumber: nothing can compute with it.
ParsedNumber ParseNumber(std::string_view text);

// Commas before every third digit left of the decimal point (or the end),
// never first and never right after a leading minus. Unchanged when the text
// is empty, has a comma already, or has a minus sign that is not first.
std::string InsertThousands(std::string_view text);

// Characters after the decimal point (0 without one); -1 for a text that is
// not a number.
int DecimalCount(std::string_view text);

std::string RemoveCommas(std::string_view text);

// Leading "0" characters removed ("0.5" -> ".5", "0" -> ""), and, when the
// text has a decimal point, trailing zeros and then a trailing point.
std::string StripZeros(std::string_view text);

// A value in fixed notation with `decimals` places (at most 30), rounded
// half away from zero from its shortest decimal form; -1: six places with
// the trailing zeros and a trailing point removed. A result that shows only
// zeros has no minus sign. Infinity and NaN print "inf", "-inf", "nan".
std::string FormatFixed(double value, int decimals);

// The same on the decimal text of a number (IsNumber; commas allowed),
// exactly: no binary rounding. "" for a text that is not a number.
std::string FormatFixedText(std::string_view number, int decimals);

// A number's decimal text times 100, exactly ("0.125" -> "12.5",
// "-3" -> "-300"); "" for a text that is not a number.
std::string TimesHundred(std::string_view number);

// True when the number's text is negative and not zero ("-0.00" is not).
bool IsNegativeNumber(std::string_view number);

} // namespace mirel
