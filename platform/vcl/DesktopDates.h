#pragma once
// Dates as the desktop writes them: the short date format of QLocale() (the system's locale
// unless QLocale::setDefault chose another, as tests do), with the year always in full so that
// no century is lost or guessed ("M/d/yy" is shown and read as "M/d/yyyy"). The dataset takes
// and gives dates as YYYY-MM-DD; the windows convert at their edge, and the ISO form is accepted
// wherever a desktop date is. The filter language keeps ISO dates alone.
#include <QString>
#include <string>
#include <vector>

#include "ClientDataSet.h"

// The desktop's short date format with a four-digit year, as QDate::toString takes it.
QString DesktopDateFormat();
// A day number (days since 1899-12-30) in the desktop's format.
QString DesktopDateText(double dayNumber);
// The text the dataset takes for a value of a field of `type`: a date written in the desktop's
// format (a day or month of one digit or two) becomes YYYY-MM-DD; any other text, ISO dates
// included, is passed as it is, so that the field's own conversion takes it or refuses it with its
// message.
std::string FieldValueText(TFieldType type, const QString& text);
// The same for a text in UTF-8 already: only a date's is read again.
std::string FieldValueUtf8(TFieldType type, std::string text);
// A value as the windows show it: dates in the desktop's format, anything else as VarToStr
// gives it (null ""). REQUIRES: not an array.
QString DisplayText(const Variant& value);

// Key values typed in a window (each a text, as the dataset takes them) for the active index's
// fields in order, dates converted by FieldValueText. Values past the index's fields, or for
// names the dataset does not know, pass unchanged: the dataset then gives its own error.
std::vector<Variant> IndexKeyValues(TClientDataSet& dataSet, const std::vector<QString>& texts);
// The same in two steps, so that a search can find the field before it is timed and time only the
// reading of the text: the field the active index lists at `position` (from 0), or nullptr (closed,
// no such field), and the key value of a text typed for it (nullptr: the text as it is).
const TField* IndexKeyField(TClientDataSet& dataSet, int position);
Variant KeyValue(const TField* field, const QString& text);
// Locate and Lookup values: element i of `values` (a single value for one field) is a text for
// the i-th field of `keyFields`; texts for date fields are converted by FieldValueText.
Variant LocateKeyValues(TClientDataSet& dataSet, const std::string& keyFields,
                        const Variant& values);
