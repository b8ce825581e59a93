#pragma once
// Dates as the desktop writes them: the short date format of QLocale() (the system's locale
// unless QLocale::setDefault chose another, as tests do), with the year always in full so that
// no century is lost or guessed ("M/d/yy" is shown and read as "M/d/yyyy"). The dataset takes
// and gives dates as YYYY-MM-DD; the windows convert at their edge (DesktopValues.h), and the ISO
// form is accepted wherever a desktop date is. The filter language keeps ISO dates alone.
#include <QString>
#include <string>

// The desktop's short date format with a four-digit year, as QDate::toString takes it.
QString DesktopDateFormat();
// A day number (days since 1899-12-30) in the desktop's format.
QString DesktopDateText(double dayNumber);
// A date written in the desktop's format (a day or month of one digit or two) as YYYY-MM-DD; any
// other text, ISO dates included, as it is, so that the field's own conversion takes it or
// refuses it with its message.
std::string IsoDateText(const QString& text);
