/*
 * Turns typed text into what the dataset takes, and values into what the desktop shows, choosing
 * date or number rules by field type. FieldValueText, FieldVariantValue and ComparedValue share
 * DatasetText and differ in which types they read as numbers and which error a grouped number
 * raises. The index key functions build on FieldValueText, Locate values on FieldVariantValue.
 */
#include "DesktopValues.h"

#include "DBErrors.h"
#include "DesktopDates.h"
#include "DesktopNumbers.h"
#include "SysUtils.h"

namespace {

// The field `names` lists at `position` (names split on ';' as the dataset splits them), or
// nullptr.
const TField* ListedField(TClientDataSet& dataSet, const std::string& names, int position) {
  // Walks the parts without building a list. In "A;B", position 0 ends at 1 and position 1 starts
  // at 2; a position past the last name leaves the loop and gives nullptr.
  std::size_t start = 0;
  for (int i = 0; start <= names.size(); ++i) {
    std::size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    if (i == position)
      return dataSet.FindField(Trim(std::string_view(names).substr(start, end - start)));
    start = end + 1;
  }
  return nullptr;
}

bool Numeric(TFieldType type) {
  return type == TFieldType::ftInteger || type == TFieldType::ftFloat;
}

// The typed text as the dataset takes it: a desktop date for a date field, a desktop number when
// `readNumber`. A grouped number goes to `refuseGrouped`, which raises the error of the
// conversion the text is for.
template <typename Refusal>
std::string DatasetText(const TField& field, const QString& typed, bool readNumber,
                        Refusal refuseGrouped) {
  // Dates come first: their text may contain '.' as a separator and must not be read as a number.
  if (field.DataType() == TFieldType::ftDate) return IsoDateText(typed);
  if (!readNumber) return typed.toStdString();
  TypedNumber number = ReadDesktopNumber(typed);
  switch (number.reading) {
    case TypedNumber::kNumber:
      return std::move(number.text);
    case TypedNumber::kGrouped:
      // The callbacks passed in this file end in an error, so a grouped number does not reach the
      // return below.
      refuseGrouped();
      break;
    case TypedNumber::kOther:
      break;
  }
  // Text that is no number goes on as typed, so the error the user sees quotes their own input.
  return typed.toStdString();
}

}  // namespace

std::string FieldValueText(const TField& field, const QString& typed) {
  // Only float fields are read as desktop numbers here; text for an integer field is left for the
  // field's own conversion to judge.
  return DatasetText(field, typed, field.DataType() == TFieldType::ftFloat, [&] {
    throw EConvertError("'" + typed.toStdString() + "' is not a valid " +
                        FieldTypeWord(field.DataType()) + " value for field '" + field.FieldName() +
                        "'");
  });
}

Variant FieldVariantValue(const TField& field, const QString& typed) {
  // Integer fields are read as numbers too, unlike in FieldValueText: with a decimal comma, "2,0"
  // becomes "2.0".
  return Variant(DatasetText(field, typed, Numeric(field.DataType()), [&] {
    throw EDatabaseError("Invalid value for field '" + field.FieldName() + "'");
  }));
}

Variant ComparedValue(const TField& field, const QString& typed) {
  // Reads the text just as FieldVariantValue does, but a grouped number fails as a cast from
  // String to Double, with no field named.
  return Variant(DatasetText(field, typed, Numeric(field.DataType()),
                             [] { VarCastError(VarType::String, "Double"); }));
}

QString DisplayText(const Variant& value) {
  switch (value.Type()) {
    case VarType::Date:
      return DesktopDateText(value.AsDate());
    case VarType::Float:
      return DesktopNumberText(value.AsFloat());
    default:
      return QString::fromStdString(VarToStr(value));
  }
}

std::vector<Variant> IndexKeyValues(TClientDataSet& dataSet, const std::vector<QString>& texts) {
  std::vector<Variant> values;
  // Each text is matched to the index field at the same position. A grouped number for a float
  // field throws, and then no list is returned.
  for (std::size_t i = 0; i < texts.size(); ++i)
    values.push_back(KeyValue(IndexKeyField(dataSet, static_cast<int>(i)), texts[i]));
  return values;
}

const TField* IndexKeyField(TClientDataSet& dataSet, int position) {
  return dataSet.Active() ? ListedField(dataSet, dataSet.IndexFieldNames(), position) : nullptr;
}

Variant KeyValue(const TField* field, const QString& typed) {
  // Without a field there is no type to convert by, so the text passes as typed.
  return Variant(field ? FieldValueText(*field, typed) : typed.toStdString());
}

Variant LocateKeyValues(TClientDataSet& dataSet, const std::string& keyFields,
                        const Variant& values) {
  // The fields are looked up only in an open dataset; a closed one gets the values back unchanged.
  if (!dataSet.Active()) return values;
  // Only texts are typed; a value of another type passes as it is.
  const auto converted = [&](int position, const Variant& value) {
    const TField* field = ListedField(dataSet, keyFields, position);
    if (!field || value.Type() != VarType::String) return value;
    return FieldVariantValue(*field, QString::fromStdString(value.AsStringRef()));
  };
  if (!values.IsArray()) return converted(0, values);
  // Starts from a copy, so the array keeps its bounds and each element is replaced by its
  // converted value in place.
  Variant result = values;
  for (int i = 0; i <= values.HighBound(); ++i) result[i] = converted(i, values[i]);
  return result;
}
