#pragma once
// String, number and date helpers of the runtime.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Removes leading and trailing spaces and control characters (codes 0 to 32).
std::string Trim(std::string_view text);

// Replaces every non-overlapping occurrence of `from`, left to right, case-sensitively.
// An empty `from` leaves the text unchanged.
std::string StringReplace(std::string_view text, std::string_view from, std::string_view to);

std::string IntToStr(std::int64_t value);
std::string UIntToStr(std::uint64_t value);
// Shortest decimal text that reads back as the same double (no exponent for ordinary values).
std::string FloatToStr(double value);

// ASCII case mapping and comparison, as field names and keywords are matched (a filter's
// case-insensitive texts are compared by UnicodeCase.h).
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// -1, 0 or 1, ignoring ASCII case.
int CompareText(std::string_view a, std::string_view b);

// Dates: day numbers counted from 1899-12-30 (day 0), the fraction the time of day.
std::optional<double> EncodeDate(int year, int month, int day);
void DecodeDate(double dayNumber, int& year, int& month, int& day);
// The local date and time now.
double Now();
// "YYYY-MM-DD", with " HH:MM:SS" when the time of day is not midnight.
std::string DateTimeToStr(double dayNumber);

// Parsers for whole texts; surrounding spaces are not accepted, as the runtime's are not.
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);
// "YYYY-MM-DD" with an optional " HH:MM[:SS]"; the date must exist.
std::optional<double> TryStrToDate(std::string_view text);
// "True"/"False" in any case, and "1"/"0".
std::optional<bool> TryStrToBool(std::string_view text);
