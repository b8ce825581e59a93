/*
 * Converts text, numbers and dates into one another, beside byte-wise text helpers that change and
 * match only ASCII letters. A date is a double, whole days plus a fraction of a day. Two private
 * functions turn calendar dates into days from 1970 and back, and kEpochOffset shifts between that
 * count and the public one. The Try parsers must consume the whole text and answer bad input with
 * an empty optional.
 */
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and be
// trimmed away.
bool IsTrimmable(char c) { return static_cast<unsigned char>(c) <= 32; }

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day comes last and January and February belong to
  // the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080, and
  // 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, through the same March-based year. Day 0 gives doe 135080, yoe 369,
// doy 306 and mp 10, hence day 1 of month 1, and the last line moves the year from 1969 to 1970.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// This is -25569: subtracting it turns a count from 1970 into a day number, adding it goes back.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits decimal digits at text[pos]; advances pos.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, size_t minDigits,
                              size_t maxDigits) {
  size_t start = pos;
  int value = 0;
  // A digit beyond maxDigits stays unread for the caller to reject, and the callers' limit of four
  // digits keeps value from overflowing.
  while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos - start < minDigits) return std::nullopt;
  return value;
}

}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsTrimmable(text[begin])) ++begin;
  while (end > begin && IsTrimmable(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string StringReplace(std::string_view text, std::string_view from, std::string_view to) {
  // find reports an empty pattern at pos itself, so the loop below would never advance.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  // The search resumes behind the match in the source, so inserted text is not searched again:
  // replacing "aa" by "b" turns "aaa" into "ba".
  for (size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    result.append(text.substr(pos, hit - pos));
    result.append(to);
  }
  result.append(text.substr(pos));
  return result;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }
std::string UIntToStr(std::uint64_t value) { return std::to_string(value); }

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[64];
  // The longest such text, as in -1.7976931348623157e+308, has 24 characters; to_chars adds no
  // terminator, so ptr gives the length.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToUpperAscii(c);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToLowerAscii(c);
  return result;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Letters compare as capitals, so '_' (95) orders after every letter; unsigned values put
    // bytes from 0x80 up after ASCII.
    const auto ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
    const auto cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<double> EncodeDate(int year, int month, int day) {
  // The month is tested before DaysInMonth, which uses it as a table index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return std::nullopt;
  return static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset);
}

void DecodeDate(double dayNumber, int& year, int& month, int& day) {
  // Rounding down, not towards zero, keeps the time of day positive before day 0: -0.25 is
  // 1899-12-29 at 18:00.
  CivilFromDays(static_cast<std::int64_t>(std::floor(dayNumber)) + kEpochOffset, year, month, day);
}

double Now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double day = *EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return day + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

std::string DateTimeToStr(double dayNumber) {
  int year, month, day;
  DecodeDate(dayNumber, year, month, day);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  std::string text = buffer;
  const double fraction = dayNumber - std::floor(dayNumber);
  // Rounded, since most seconds are not exact binary fractions of a day and truncating could lose
  // one; 0.75 gives 64800, printed as 18:00:00.
  const long seconds = std::lround(fraction * 86400.0) % 86400;
  if (seconds != 0) {
    std::snprintf(buffer, sizeof buffer, " %02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    text += buffer;
  }
  return text;
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
  // from_chars accepts a leading '-' but no '+', so one is removed first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> TryStrToFloat(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars also reads "inf" and "nan"; the runtime's parser takes digits only.
  const char first = text[0] == '-' && text.size() > 1 ? text[1] : text[0];
  if (!(first == '.' || (first >= '0' && first <= '9'))) return std::nullopt;
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1e999" fails through ec, and "1e" because ptr stops after the 1.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<double> TryStrToDate(std::string_view text) {
  size_t pos = 0;
  // The year needs four digits, while month and day may have one, as in "2024-2-9". Each index
  // follows a test of pos against the size, so a text cut short gives an empty optional.
  auto year = ReadNumber(text, pos, 4, 4);
  if (!year || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  auto month = ReadNumber(text, pos, 1, 2);
  if (!month || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  auto day = ReadNumber(text, pos, 1, 2);
  if (!day) return std::nullopt;
  auto date = EncodeDate(*year, *month, *day);
  if (!date) return std::nullopt;
  if (pos == text.size()) return date;
  if (text[pos++] != ' ') return std::nullopt;
  auto hour = ReadNumber(text, pos, 1, 2);
  if (!hour || *hour > 23 || pos >= text.size() || text[pos++] != ':') return std::nullopt;
  auto minute = ReadNumber(text, pos, 2, 2);
  if (!minute || *minute > 59) return std::nullopt;
  int second = 0;
  if (pos < text.size()) {
    if (text[pos++] != ':') return std::nullopt;
    auto s = ReadNumber(text, pos, 2, 2);
    if (!s || *s > 59 || pos != text.size()) return std::nullopt;
    second = *s;
  }
  // "1900-01-01 06:00" gives 2 + 21600 / 86400.0 = 2.25.
  return *date + (*hour * 3600 + *minute * 60 + second) / 86400.0;
}

std::optional<bool> TryStrToBool(std::string_view text) {
  if (SameText(text, "true") || text == "1") return true;
  if (SameText(text, "false") || text == "0") return false;
  return std::nullopt;
}
