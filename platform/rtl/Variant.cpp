/*
 * Implements the parts of Variant that need more than an inline read: deep copying, arrays, the
 * type tag, conversions and equality. Type() derives the tag from the alternative held in value_,
 * and the VarTo functions switch on it, read the value through the matching accessor and end in
 * VarCastError when nothing fits. VarEquals builds on those conversions, so a change to one of
 * them also changes which values compare equal.
 */
#include "Variant.h"

#include <cmath>

#include "Exception.h"
#include "SysUtils.h"

// Being [[noreturn]], it lets the conversions below end with this call instead of a return value.
[[noreturn]] void VarCastError(VarType from, const char* to) {
  throw EVariantError(std::string("Could not convert variant of type (") + VarTypeName(from) +
                      ") into type (" + to + ")");
}

namespace {

// These are exactly the types AsFloat can read, so VarEquals may call it on both sides once this
// holds for them.
bool IsNumeric(VarType type) {
  return type == VarType::Integer || type == VarType::Float || type == VarType::Date;
}

// Byte by byte: a scan compares a string it has just copied, and a wide load of bytes written
// by several narrower stores would wait for them to reach the cache.
bool SameBytes(const std::string& a, const std::string& b) {
  // The loop indexes b by a's length, so the sizes must match first.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// Copying value_ copies only the shared pointer, so an array is then replaced by a new vector.
// Copying that vector runs this constructor for each element, which makes nested arrays separate
// too.
Variant::Variant(const Variant& other) : value_(other.value_) {
  if (auto* array = std::get_if<ArrayPtr>(&value_))
    *array = std::make_shared<std::vector<Variant>>(**array);
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is complete before the old value is released. This keeps `v = v[0]` valid, where
    // the source lives inside the array being replaced, and leaves the target unchanged if copying
    // throws.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant Variant::FromDate(double dayNumber) {
  Variant result;
  result.value_ = DateValue{dayNumber};
  return result;
}

Variant Variant::CreateArray(int count) {
  // A negative count is treated as 0; the elements are default-constructed, hence null.
  return FromArray(std::vector<Variant>(static_cast<size_t>(count < 0 ? 0 : count)));
}

Variant Variant::FromArray(std::vector<Variant> elements) {
  Variant result;
  result.value_ = std::make_shared<std::vector<Variant>>(std::move(elements));
  return result;
}

VarType Variant::Type() const {
  // The indexes follow the order of the alternatives in value_'s declaration. Reordering them
  // means changing this switch and the one in Identical.
  switch (value_.index()) {
    case 0:
      return VarType::Null;
    case 1:
      return VarType::Boolean;
    case 2:
      return VarType::Integer;
    case 3:
      return VarType::Float;
    case 4:
      return VarType::Date;
    case 5:
      return VarType::String;
    default:
      return VarType::Array;
  }
}

double Variant::AsFloat() const {
  // An integer beyond 2^53 in magnitude may be rounded here, since a double cannot hold each one
  // exactly.
  if (auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<DateValue>(&value_)) return d->days;
  return std::get<double>(value_);
}

int Variant::ArrayCount() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return static_cast<int>(std::get<ArrayPtr>(value_)->size());
}

const Variant& Variant::operator[](int index) const {
  // ArrayCount also refuses a variant that is not an array. A negative index is caught before that
  // call, so it gives the bounds error for any type.
  if (index < 0 || index >= ArrayCount()) throw EVariantError("Variant array index out of bounds");
  return (*std::get<ArrayPtr>(value_))[static_cast<size_t>(index)];
}

Variant& Variant::operator[](int index) {
  if (index < 0 || index >= ArrayCount()) throw EVariantError("Variant array index out of bounds");
  return (*std::get<ArrayPtr>(value_))[static_cast<size_t>(index)];
}

// These names go into the error texts, which the tests compare literally; Integer and Float appear
// as "Int64" and "Double".
const char* VarTypeName(VarType type) {
  switch (type) {
    case VarType::Null:
      return "Null";
    case VarType::Boolean:
      return "Boolean";
    case VarType::Integer:
      return "Int64";
    case VarType::Float:
      return "Double";
    case VarType::Date:
      return "Date";
    case VarType::String:
      return "String";
    case VarType::Array:
      return "Array";
  }
  return "Unknown";
}

std::string VarToStr(const Variant& value) {
  switch (value.Type()) {
    case VarType::Null:
      return std::string();
    case VarType::Boolean:
      return value.AsBoolean() ? "True" : "False";
    case VarType::Integer:
      return IntToStr(value.AsInteger());
    case VarType::Float:
      return FloatToStr(value.AsFloat());
    case VarType::Date:
      return DateTimeToStr(value.AsDate());
    case VarType::String:
      return value.AsStringRef();
    case VarType::Array:
      VarCastError(VarType::Array, "String");
  }
  return std::string();
}

std::int64_t VarToInteger(const Variant& value) {
  switch (value.Type()) {
    case VarType::Integer:
      return value.AsInteger();
    case VarType::Boolean:
      // True counts as -1, not 1, here and in VarToFloat.
      return value.AsBoolean() ? -1 : 0;
    case VarType::Float:
    case VarType::Date: {
      // Halves follow the current rounding mode, by default to the even neighbour: 2.5 gives 2 and
      // 3.5 gives 4.
      const double rounded = std::nearbyint(value.AsFloat());
      // The limits lie just inside the int64 range (about 9.223e18), because casting a double
      // outside it is undefined. NaN fails both comparisons and ends in the error.
      if (rounded >= -9.2e18 && rounded <= 9.2e18) return static_cast<std::int64_t>(rounded);
      break;
    }
    case VarType::String:
      // The integer parse goes first so that long digit strings keep their exact value; going
      // through a double could round them.
      if (auto parsed = TryStrToInt64(value.AsStringRef())) return *parsed;
      if (auto parsed = TryStrToFloat(value.AsStringRef()); parsed && std::fabs(*parsed) < 9.2e18)
        return static_cast<std::int64_t>(std::nearbyint(*parsed));
      break;
    default:
      break;
  }
  VarCastError(value.Type(), "Int64");
}

double VarToFloat(const Variant& value) {
  switch (value.Type()) {
    case VarType::Integer:
    case VarType::Float:
    case VarType::Date:
      return value.AsFloat();
    case VarType::Boolean:
      return value.AsBoolean() ? -1.0 : 0.0;
    case VarType::String:
      if (auto parsed = TryStrToFloat(value.AsStringRef())) return *parsed;
      break;
    default:
      break;
  }
  VarCastError(value.Type(), "Double");
}

// Numbers are taken as day numbers, so 45000 means 2023-03-15. Booleans and null are refused.
double VarToDate(const Variant& value) {
  switch (value.Type()) {
    case VarType::Integer:
    case VarType::Float:
    case VarType::Date:
      return value.AsFloat();
    case VarType::String:
      if (auto parsed = TryStrToDate(value.AsStringRef())) return *parsed;
      break;
    default:
      break;
  }
  VarCastError(value.Type(), "Date");
}

bool VarToBoolean(const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean:
      return value.AsBoolean();
    case VarType::Integer:
    case VarType::Float:
      return value.AsFloat() != 0.0;
    case VarType::String:
      if (auto parsed = TryStrToBool(value.AsStringRef())) return *parsed;
      break;
    default:
      break;
  }
  VarCastError(value.Type(), "Boolean");
}

bool VarEquals(const Variant& a, const Variant& b) {
  const VarType ta = a.Type(), tb = b.Type();
  // Arrays are refused before the null test, so comparing null with an array throws instead of
  // giving false.
  if (ta == VarType::Array || tb == VarType::Array)
    throw EVariantError("Invalid variant operation");
  // This must precede the string branch: null against "" is then simply false, with no conversion
  // tried.
  if (ta == VarType::Null || tb == VarType::Null) return false;
  if (ta == VarType::String && tb == VarType::String)
    return SameBytes(a.AsStringRef(), b.AsStringRef());
  // A string meets a typed value: the string is converted to that value's type.
  if (ta == VarType::String || tb == VarType::String) {
    const Variant& text = ta == VarType::String ? a : b;
    const Variant& typed = ta == VarType::String ? b : a;
    switch (typed.Type()) {
      case VarType::Boolean:
        return VarToBoolean(text) == typed.AsBoolean();
      case VarType::Date:
        return VarToDate(text) == typed.AsDate();
      default:
        return VarToFloat(text) == typed.AsFloat();
    }
  }
  // Integers are compared as such because doubles would merge neighbours: 9007199254740993 and
  // 9007199254740992 become the same double.
  if (ta == VarType::Integer && tb == VarType::Integer) return a.AsInteger() == b.AsInteger();
  if (ta == VarType::Boolean && tb == VarType::Boolean) return a.AsBoolean() == b.AsBoolean();
  if (IsNumeric(ta) && IsNumeric(tb)) return a.AsFloat() == b.AsFloat();
  // Only a boolean against a number or date gets here, so true equals -1 and not 1.
  return VarToFloat(a) == VarToFloat(b);
}
