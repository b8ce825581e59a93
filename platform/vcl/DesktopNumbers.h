#pragma once
// Numbers as the desktop writes them: with the decimal separator of QLocale() (the system's
// locale unless QLocale::setDefault chose another, as tests do) and without group separators,
// written or read. The dataset takes and gives numbers with '.'; the windows convert at their
// edge, and '.' is read wherever a desktop number is. The filter language, the table file and CSV
// keep '.' alone, so nothing here touches the C library's numeric locale.
#include <QString>
#include <string>

// A float in the shortest form that reads back as the same value (the runtime's FloatToStr),
// with the desktop's decimal separator.
QString DesktopNumberText(double value);

// What a typed text is as a number.
struct TypedNumber {
  enum Reading {
    kNumber,   // a number: `text` holds it as the dataset reads it, with '.'
    kGrouped,  // a '.' that the desktop could mean as its group separator: a digit, '.', then
               // exactly three digits ("1.000" where '.' groups thousands), refused, not guessed
    kOther,    // no number: the field's own conversion judges the typed text
  };
  Reading reading = kOther;
  std::string text;
};
// Reads the typed text as the runtime reads a float (whole text, no spaces), after the desktop's
// decimal separator is taken as '.'. A group separator other than '.' reads as no number.
TypedNumber ReadDesktopNumber(const QString& typed);
