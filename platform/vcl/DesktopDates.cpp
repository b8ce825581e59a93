#include "DesktopDates.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);

// The format dates are read in: as shown, but taking a day or month of one digit or two, as
// people type them ("1.2.2024" as well as "01.02.2024").
QString ReadingFormat() {
  static const QRegularExpression twoDigits(QStringLiteral("(?<![dM])(dd|MM)(?![dM])"));
  QString format = DesktopDateFormat();
  for (qsizetype at = format.indexOf(twoDigits); at >= 0; at = format.indexOf(twoDigits, at + 1))
    format.remove(at, 1);
  return format;
}

}  // namespace

QString DesktopDateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  static const QRegularExpression year(QStringLiteral("y+"));
  return format.replace(year, QStringLiteral("yyyy"));
}

QString DesktopDateText(double dayNumber) {
  const QDate date = kDayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
  return QLocale().toString(date, DesktopDateFormat());
}

std::string IsoDateText(const QString& text) {
  const QDate date = QLocale().toDate(text, ReadingFormat());
  return date.isValid() ? date.toString(Qt::ISODate).toStdString() : text.toStdString();
}
