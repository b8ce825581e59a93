/*
 * Converts dates between the locale's short format and the ISO text the dataset takes, and applies
 * this to field values and search keys. Display goes through DesktopDateText; typed text goes
 * through FieldValueText, which reads it with the looser ReadingFormat. The key functions first
 * find the field at a position in a name list, since its type decides whether a text is converted.
 */
#include "DesktopDates.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "SysUtils.h"

namespace {

// Day number 0; 1 is 1899-12-31 and 45292 is 2024-01-01.
const QDate kDayZero(1899, 12, 30);

// The field `names` lists at `position` (names split on ';' as the dataset splits them), or
// nullptr.
const TField* ListedField(TClientDataSet& dataSet, const std::string& names, int position) {
  // For "A;B", position 1 starts at 2 and yields B; start then becomes 4, past the size of 3, so
  // position 2 gives nullptr. The <= lets an empty last name, as in "A;", still be looked up.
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

Variant ConvertedText(const TField* field, const Variant& value) {
  if (!field || value.Type() != VarType::String) return value;
  return Variant(FieldValueText(field->DataType(), QString::fromStdString(value.AsStringRef())));
}

// The format dates are read in: as shown, but taking a day or month of one digit or two, as
// people type them ("1.2.2024" as well as "01.02.2024").
QString ReadingFormat() {
  // The lookarounds leave longer runs such as ddd or MMMM alone, as those stand for names. Each
  // match loses one letter: dd.MM.yyyy becomes d.M.yyyy.
  static const QRegularExpression twoDigits(QStringLiteral("(?<![dM])(dd|MM)(?![dM])"));
  QString format = DesktopDateFormat();
  for (qsizetype at = format.indexOf(twoDigits); at >= 0; at = format.indexOf(twoDigits, at + 1))
    format.remove(at, 1);
  return format;
}

}  // namespace

QString DesktopDateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  // Matches the whole run of y, so that yy and yyyy both end as yyyy.
  static const QRegularExpression year(QStringLiteral("y+"));
  return format.replace(year, QStringLiteral("yyyy"));
}

QString DesktopDateText(double dayNumber) {
  // Floor, not truncation, drops the time of day: 45292.75 stays on day 45292, and -0.5 belongs to
  // day -1.
  const QDate date = kDayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
  return QLocale().toString(date, DesktopDateFormat());
}

std::string FieldValueText(TFieldType type, const QString& text) {
  if (type == TFieldType::ftDate) {
    // Where the format is dd.MM.yyyy, "1.2.2024" becomes 2024-02-01, while "31.2.2024" is no valid
    // date and passes on unchanged.
    const QDate date = QLocale().toDate(text, ReadingFormat());
    if (date.isValid()) return date.toString(Qt::ISODate).toStdString();
  }
  return text.toStdString();
}

std::string FieldValueUtf8(TFieldType type, std::string text) {
  if (type == TFieldType::ftDate) return FieldValueText(type, QString::fromStdString(text));
  return text;
}

QString DisplayText(const Variant& value) {
  if (value.Type() == VarType::Date) return DesktopDateText(value.AsDate());
  return QString::fromStdString(VarToStr(value));
}

std::vector<Variant> IndexKeyValues(TClientDataSet& dataSet, const std::vector<QString>& texts) {
  std::vector<Variant> values;
  for (std::size_t i = 0; i < texts.size(); ++i)
    values.push_back(KeyValue(IndexKeyField(dataSet, static_cast<int>(i)), texts[i]));
  return values;
}

const TField* IndexKeyField(TClientDataSet& dataSet, int position) {
  return dataSet.Active() ? ListedField(dataSet, dataSet.IndexFieldNames(), position) : nullptr;
}

Variant KeyValue(const TField* field, const QString& text) {
  return Variant(field ? FieldValueText(field->DataType(), text) : text.toStdString());
}

Variant LocateKeyValues(TClientDataSet& dataSet, const std::string& keyFields,
                        const Variant& values) {
  if (!dataSet.Active()) return values;
  // A single value belongs to the first listed field, even if keyFields names more.
  if (!values.IsArray()) return ConvertedText(ListedField(dataSet, keyFields, 0), values);
  Variant converted = values;
  // HighBound is the last index, not the count, hence the <=.
  for (int i = 0; i <= values.HighBound(); ++i)
    converted[i] = ConvertedText(ListedField(dataSet, keyFields, i), values[i]);
  return converted;
}
