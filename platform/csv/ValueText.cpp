/*
 * Converts between the text of CSV cells and typed values. The Parse functions build on the
 * SysUtils conversions and add the optional forms and the 32-bit range. InfersAs is stricter, as
 * it decides whether a column nobody gave a type may become one without losing what was written.
 * The Text functions go the other way for export, and FloatText keeps whole floats recognisable as
 * floats.
 */
#include "ValueText.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "SysUtils.h"

namespace {

constexpr TFieldType kTypes[] = {TFieldType::ftInteger, TFieldType::ftFloat, TFieldType::ftDate,
                                 TFieldType::ftBoolean, TFieldType::ftString};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for 007 and -01, false for 0, 0.5 and -0, because a digit must follow the zero. Read as
// numbers, such texts would lose their zeros.
bool HasLeadingZero(std::string_view number) {
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  return number.size() > 1 && number[0] == '0' && IsDigit(number[1]);
}

// A decimal number as its significant digits and the power of ten of the first one, so that
// "1.50", "15e-1" and "1.5" compare equal.
struct Decimal {
  bool negative = false;
  std::string digits;
  // The decimal point stands in front of `digits`, so the value is 0.digits times ten to this
  // power: 1.5 is digits 15 with exponent 1.
  long exponent = 0;
  bool operator==(const Decimal&) const = default;
};

// REQUIRES: `number` is a valid float text.
std::optional<Decimal> ToDecimal(std::string_view number) {
  Decimal decimal;
  decimal.negative = !number.empty() && number[0] == '-';
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  const std::size_t e = number.find_first_of("eE");
  if (e != std::string_view::npos) {
    std::string_view power = number.substr(e + 1);
    // from_chars does not accept a leading '+', so 1e+5 would fail without this.
    if (!power.empty() && power[0] == '+') power.remove_prefix(1);
    const auto [end, error] =
        std::from_chars(power.data(), power.data() + power.size(), decimal.exponent);
    if (error != std::errc() || end != power.data() + power.size()) return std::nullopt;
    number = number.substr(0, e);
  }
  // For 0.0150 the point is at 1 and the digits are 00150. Dropping two leading zeros lowers the
  // exponent to -1, and dropping the trailing one leaves 15, the same result as for 0.015 or
  // 15e-3.
  const std::size_t point = std::min(number.find('.'), number.size());
  decimal.exponent += static_cast<long>(point);
  for (char c : number)
    if (c != '.') decimal.digits += c;
  const std::size_t first = decimal.digits.find_first_not_of('0');
  if (first == std::string::npos) return Decimal{};  // zero, whatever its sign
  decimal.digits.erase(0, first);
  decimal.exponent -= static_cast<long>(first);
  decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
  return decimal;
}

// "1,5" as "1.5"; empty when `text` is not in the decimal-comma form (one "," and no ".").
std::string WithDecimalPoint(std::string_view text) {
  // 1,234,567 and 1.234,5 are both refused, so a comma is never taken as a thousands separator;
  // 1,234 becomes 1.234.
  if (std::count(text.begin(), text.end(), ',') != 1 || text.find('.') != std::string_view::npos)
    return {};
  std::string point(text);
  point[point.find(',')] = '.';
  return point;
}

// Day, month and year of "DD.MM.YYYY" with ".", "/" or "-" between them, the same both times.
std::optional<std::int32_t> ParseDayFirstDate(std::string_view text) {
  // Gives -1 unless the whole range is digits. The IsDigit test turns away a minus sign, which
  // from_chars would accept.
  const auto number = [&](std::size_t from, std::size_t to) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + from, text.data() + to, value);
    return error == std::errc() && end == text.data() + to && to > from && IsDigit(text[from])
               ? value
               : -1;
  };
  const std::size_t first = text.find_first_of("./-");
  if (first == std::string_view::npos || first == 0 || first > 2) return std::nullopt;
  // Searching for the same separator again is what refuses 1.2/2024. In 3.12.2024 the separators
  // are at 1 and 4, leaving a month of two characters and the required four for the year.
  const std::size_t second = text.find(text[first], first + 1);
  if (second == std::string_view::npos || second - first - 1 == 0 || second - first - 1 > 2 ||
      text.size() - second - 1 != 4)
    return std::nullopt;
  const int day = number(0, first), month = number(first + 1, second),
            year = number(second + 1, text.size());
  if (day < 0 || month < 0 || year < 0) return std::nullopt;
  const auto date = EncodeDate(year, month, day);
  if (!date) return std::nullopt;
  return static_cast<std::int32_t>(*date);
}

}  // namespace

std::optional<TFieldType> TypeFromWord(std::string_view word) {
  for (const TFieldType type : kTypes)
    if (SameText(word, FieldTypeWord(type))) return type;
  return std::nullopt;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  // Read as 64 bits first and then held to the 32-bit range, so that an oversized number is
  // refused rather than wrapped.
  const auto value = TryStrToInt64(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::optional<double> ParseFloat(std::string_view text, const TValueForms& forms) {
  // The comma form is an addition, not a replacement: 1.5 has no comma, comes back empty from
  // WithDecimalPoint and is read as usual below.
  if (forms.decimalComma)
    if (const std::string point = WithDecimalPoint(text); !point.empty())
      return TryStrToFloat(point);
  return TryStrToFloat(text);
}

std::optional<std::int32_t> ParseDate(std::string_view text, const TValueForms& forms) {
  if (text.find(' ') != std::string_view::npos) return std::nullopt;  // no time of day
  const auto day = TryStrToDate(text);
  // The day-first form is tried only after TryStrToDate has failed, so allowing it never changes
  // the meaning of a date that already reads.
  if (!day) return forms.dayFirst ? ParseDayFirstDate(text) : std::nullopt;
  return static_cast<std::int32_t>(*day);
}

std::optional<bool> ParseBoolean(std::string_view text) { return TryStrToBool(text); }

std::string WhyNot(TFieldType type, std::string_view text) {
  switch (type) {
    case TFieldType::ftInteger:
      // 3000000000 still reads as 64 bits and is reported as out of range, while 12x is reported
      // as no integer.
      return TryStrToInt64(text) ? "is outside the integer range -2147483648 to 2147483647"
                                 : "is not an integer";
    case TFieldType::ftFloat:
      return "is not a float";
    case TFieldType::ftDate:
      return "is not a date (YYYY-MM-DD)";
    case TFieldType::ftBoolean:
      return "is not a boolean (true or false)";
    case TFieldType::ftString:
      break;
  }
  return "is not a value";
}

bool InfersAs(TFieldType type, std::string_view text, const TValueForms& forms) {
  switch (type) {
    case TFieldType::ftInteger:
      return !HasLeadingZero(text) && ParseInteger(text);
    case TFieldType::ftFloat: {
      if (HasLeadingZero(text)) return false;
      const std::string point = forms.decimalComma ? WithDecimalPoint(text) : std::string();
      const std::string_view number = point.empty() ? text : std::string_view(point);
      const auto value = ParseFloat(number);
      // The value is written back and compared digit by digit with the original. 1.50 passes,
      // since trailing zeros do not count, but a number with more digits than FloatToStr gives
      // back fails, and its column stays text instead of being rounded.
      return value && ToDecimal(number) == ToDecimal(FloatToStr(*value));
    }
    case TFieldType::ftDate:
      return ParseDate(text, forms).has_value();
    case TFieldType::ftBoolean:
      return ParseBoolean(text).has_value();
    case TFieldType::ftString:
      return true;
  }
  return false;
}

std::string IntegerText(std::int32_t value) { return std::to_string(value); }

std::string FloatText(double value) {
  std::string text = FloatToStr(value);
  // Text of digits and a sign alone would be inferred as an integer on import, so 5 is written as
  // 5.0. Text with a point or an exponent letter is left alone.
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

std::string DateText(std::int32_t dayNumber) { return DateTimeToStr(dayNumber); }

std::string BooleanText(bool value) { return value ? "true" : "false"; }
