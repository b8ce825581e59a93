#pragma once
// Variant: the tagged value type of the runtime. Field values are read and written as
// variants; key values for Locate and Lookup travel as an array variant (bounds from 0).
//
// Dates are day numbers as doubles: whole days since 1899-12-30, the fraction the time of day.
// Strings are UTF-8. An array owns its elements; copying a variant copies the array.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class VarType : std::uint8_t { Null, Boolean, Integer, Float, Date, String, Array };

class Variant {
 public:
  Variant() = default;  // null
  Variant(bool value) : value_(value) {}
  Variant(int value) : value_(std::int64_t{value}) {}
  Variant(std::int64_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(std::string_view value) : value_(std::in_place_type<std::string>, value) {}
  Variant(const char* value) : value_(std::string(value)) {}

  static Variant Null() { return Variant(); }
  static Variant FromDate(double dayNumber);
  // An array with bounds 0 .. count - 1, every element null. A count of 0 gives no elements.
  static Variant CreateArray(int count);
  static Variant FromArray(std::vector<Variant> elements);

  VarType Type() const;
  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsArray() const { return std::holds_alternative<ArrayPtr>(value_); }

  // Typed reads. REQUIRES: Type() is the type read (AsFloat also accepts Integer and Date).
  bool AsBoolean() const { return std::get<bool>(value_); }
  std::int64_t AsInteger() const { return std::get<std::int64_t>(value_); }
  double AsFloat() const;
  double AsDate() const { return std::get<DateValue>(value_).days; }
  const std::string& AsStringRef() const { return std::get<std::string>(value_); }
  // The string held, or nullptr for any other type: one test where a loop asks of every record.
  const std::string* StringIf() const { return std::get_if<std::string>(&value_); }
  // The same type and the same value, bit for bit: texts byte for byte, numbers and dates by
  // their bytes (so +0 and -0 differ, and a NaN is itself); never for arrays. For a loop that
  // keeps what it derived from a value while it is asked the same value again.
  bool Identical(const Variant& other) const {
    if (value_.index() != other.value_.index()) return false;
    switch (value_.index()) {
      case 0:
        return true;
      case 1:
        return *std::get_if<bool>(&value_) == *std::get_if<bool>(&other.value_);
      case 2:
        return *std::get_if<std::int64_t>(&value_) == *std::get_if<std::int64_t>(&other.value_);
      case 3:
        return SameBits(*std::get_if<double>(&value_), *std::get_if<double>(&other.value_));
      case 4:
        return SameBits(std::get_if<DateValue>(&value_)->days,
                        std::get_if<DateValue>(&other.value_)->days);
      case 5:
        return *std::get_if<std::string>(&value_) == *std::get_if<std::string>(&other.value_);
      default:
        return false;
    }
  }

  // Array access. REQUIRES: IsArray(); index within 0 .. HighBound() (else EVariantError).
  int ArrayCount() const;
  int HighBound() const { return ArrayCount() - 1; }
  const Variant& operator[](int index) const;
  Variant& operator[](int index);

  friend bool operator==(const Variant& a, const Variant& b) = delete;  // use VarEquals

 private:
  struct DateValue {
    double days;
  };
  static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  using ArrayPtr = std::shared_ptr<std::vector<Variant>>;
  std::variant<std::monostate, bool, std::int64_t, double, DateValue, std::string, ArrayPtr> value_;

 public:
  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  Variant(Variant&&) noexcept = default;
  Variant& operator=(Variant&&) noexcept = default;
};

// The string form: null gives "", booleans "True"/"False", dates as written by DateTimeToStr,
// floats by FloatToStr. REQUIRES: not an array (EVariantError).
std::string VarToStr(const Variant& value);

// The name of a variant's type as the runtime's messages give it ("String", "Integer", ...).
const char* VarTypeName(VarType type);

// The runtime's "=" on variants. Null equals nothing. Two strings compare byte for byte; a
// string against a number, date or boolean is converted to the other's type first, and a string
// that does not convert raises EVariantError. Numbers compare by value; arrays cannot compare.
bool VarEquals(const Variant& a, const Variant& b);

// Conversions with the runtime's errors (EVariantError naming both types).
// The error itself: "Could not convert variant of type (<from>) into type (<to>)", `to` being the
// runtime's name of the type converted to ("Int64", "Double", "Date", "Boolean", "String").
[[noreturn]] void VarCastError(VarType from, const char* to);
std::int64_t VarToInteger(const Variant& value);
double VarToFloat(const Variant& value);
double VarToDate(const Variant& value);
bool VarToBoolean(const Variant& value);
