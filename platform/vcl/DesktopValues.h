#pragma once
// Field values at the windows' edge. What the user types reaches the dataset in the forms it
// takes: dates as YYYY-MM-DD (DesktopDates.h), numbers with '.' (DesktopNumbers.h); values come
// back as the desktop writes them. A text that is no desktop date or number passes as typed, for
// the field's own conversion to take or refuse with its message; a number whose '.' the desktop
// could mean as its group separator is refused here with the message that conversion gives.
#include <QString>
#include <string>
#include <vector>

#include "ClientDataSet.h"

// For the field's text conversion (SetAsString; FindKey, FindNearest and SetRange values): a
// desktop date for a date field, a desktop number for a float field. An integer field's text
// conversion reads digits alone, so its text passes as typed. A grouped number for a float field
// raises EConvertError "'<typed>' is not a valid float value for field '<name>'".
std::string FieldValueText(const TField& field, const QString& typed);
// For the field's variant conversion (SetAsVariant; Locate and Lookup values): a string variant,
// converted as FieldValueText does, and a desktop number for an integer field too (the runtime
// reads a float's text for an integer). A grouped number for a numeric field raises
// EDatabaseError "Invalid value for field '<name>'".
Variant FieldVariantValue(const TField& field, const QString& typed);
// For the runtime's variant equality with the field's values (Start Scan): a string variant as
// FieldVariantValue gives it; a grouped number for a numeric field raises the runtime's
// EVariantError, as a text that does not convert to Double does. Made once, before the records.
Variant ComparedValue(const TField& field, const QString& typed);

// A value as the windows show it: dates and floats as the desktop writes them, anything else as
// VarToStr gives it (null ""). REQUIRES: not an array.
QString DisplayText(const Variant& value);

// Key values typed in a window (each a text, as the dataset takes them) for the active index's
// fields in order, converted by FieldValueText. Values past the index's fields, or for names the
// dataset does not know, pass unchanged: the dataset then gives its own error.
std::vector<Variant> IndexKeyValues(TClientDataSet& dataSet, const std::vector<QString>& texts);
// The same in two steps, so that a search can find the field before it is timed and time only the
// reading of the text: the field the active index lists at `position` (from 0), or nullptr (closed,
// no such field), and the key value of a text typed for it (nullptr: the text as it is).
const TField* IndexKeyField(TClientDataSet& dataSet, int position);
Variant KeyValue(const TField* field, const QString& typed);
// Locate and Lookup values: element i of `values` (a single value for one field) is a text for
// the i-th field of `keyFields`, converted by FieldVariantValue.
Variant LocateKeyValues(TClientDataSet& dataSet, const std::string& keyFields,
                        const Variant& values);
