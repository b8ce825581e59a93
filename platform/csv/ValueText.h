#pragma once
// The text forms of values in CSV files, per field type: what import reads and export writes.
// Integers are 32-bit, floats doubles, dates YYYY-MM-DD (a day number in the table), booleans
// true and false. Import may also read the forms of other locales (TValueForms); export writes
// these alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "DBTypes.h"

// The other forms import may read, beside the ones above.
struct TValueForms {
  bool decimalComma = false;  // a float with "," for its decimal point: "1,5" (no "." then)
  // A date day first: DD.MM.YYYY, DD/MM/YYYY or DD-MM-YYYY (day and month may have one digit).
  bool dayFirst = false;
};

// The type a word of FieldTypeWord names, in any case.
std::optional<TFieldType> TypeFromWord(std::string_view word);

// Whole texts only: surrounding spaces are not accepted.
std::optional<std::int32_t> ParseInteger(std::string_view text);
std::optional<double> ParseFloat(std::string_view text, const TValueForms& forms = {});
// The day number of "YYYY-MM-DD" (month and day may have one digit); the date must exist.
std::optional<std::int32_t> ParseDate(std::string_view text, const TValueForms& forms = {});
// true or false in any case, or 1 or 0.
std::optional<bool> ParseBoolean(std::string_view text);

// Why a text that does not parse as `type` is not one, to follow the quoted text in a message:
// "is not a float". REQUIRES: type is not ftString.
std::string WhyNot(TFieldType type, std::string_view text);

// Whether type inference reads `text` as `type`: it parses, and as a number it keeps every digit
// it was written with. So a number with a leading zero ('01234', a zip code) stays text, and so
// does one with more digits than a double holds ('12345678901234567890', an account number).
bool InfersAs(TFieldType type, std::string_view text, const TValueForms& forms = {});

std::string IntegerText(std::int32_t value);
// The shortest text that reads back as the same double, with ".0" after a whole number so that
// it reads back as a float rather than an integer.
std::string FloatText(double value);
std::string DateText(std::int32_t dayNumber);
std::string BooleanText(bool value);
