/*
 * Exchanges the locale's decimal separator with the '.' that FloatToStr and TryStrToFloat use, and
 * singles out typed numbers whose '.' could be a group separator.
 */
#include "DesktopNumbers.h"

#include <QLocale>
#include <QRegularExpression>

#include "SysUtils.h"

QString DesktopNumberText(double value) {
  return QString::fromStdString(FloatToStr(value)).replace('.', QLocale().decimalPoint());
}

TypedNumber ReadDesktopNumber(const QString& typed) {
  const QLocale locale;
  std::string text =
      QString(typed).replace(locale.decimalPoint(), QStringLiteral(".")).toStdString();
  if (!TryStrToFloat(text)) return {};
  // Exactly three digits must follow: where '.' groups thousands, "1.000" is kGrouped but "1.00"
  // and "1.0000" are numbers. "1.234,5" has already failed above, as "1.234.5".
  static const QRegularExpression thousands(QStringLiteral("(?<=[0-9])\\.[0-9]{3}(?![0-9])"));
  if (locale.groupSeparator() == QStringLiteral(".") && typed.contains(thousands))
    return {TypedNumber::kGrouped, {}};
  return {TypedNumber::kNumber, std::move(text)};
}
