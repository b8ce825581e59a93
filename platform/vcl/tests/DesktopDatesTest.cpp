// Dates as the desktop writes them, under two fixed locales: shown with the year in full, read
// back from that form and from ISO, anything else passed on for the dataset to judge.
#include <QLocale>
#include <QTest>

#include "DesktopDates.h"
#include "SysUtils.h"

// Both directions are checked from one set of rows: a fixed day to its shown text, and a typed
// text to what the dataset receives.
class DesktopDatesTest : public QObject {
  Q_OBJECT

 private slots:
  // The default locale belongs to the whole process. Resetting it here also covers a test that
  // stopped at a failed check.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void datesFollowTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");   // 2024-01-31 as shown
    QTest::addColumn<QString>("typed");   // a text typed for a date field
    QTest::addColumn<QString>("handed");  // what the dataset is given
    QTest::newRow("en_US shown") << "en_US"
                                 << "1/31/2024"
                                 << "2/29/2024"
                                 << "2024-02-29";
    QTest::newRow("en_US leading zeros") << "en_US"
                                         << "1/31/2024"
                                         << "02/09/2024"
                                         << "2024-02-09";
    QTest::newRow("en_US ISO") << "en_US"
                               << "1/31/2024"
                               << "2024-03-01"
                               << "2024-03-01";
    // February 2024 has 29 days, so this fits the pattern but names no day. The text is handed on
    // unchanged rather than rolled over to March 1.
    QTest::newRow("en_US no such day") << "en_US"
                                       << "1/31/2024"
                                       << "2/30/2024"
                                       << "2/30/2024";
    // No century is guessed: a two-digit year leaves the text as typed.
    QTest::newRow("en_US two-digit year") << "en_US"
                                          << "1/31/2024"
                                          << "1/31/24"
                                          << "1/31/24";
    QTest::newRow("de_DE shown") << "de_DE"
                                 << "31.01.2024"
                                 << "29.02.2024"
                                 << "2024-02-29";
    QTest::newRow("de_DE ISO") << "de_DE"
                               << "31.01.2024"
                               << "2024-03-01"
                               << "2024-03-01";
    // Day and month may lack their leading zeros. The day comes first, so 1.2.2024 is February 1,
    // not January 2.
    QTest::newRow("de_DE one digit") << "de_DE"
                                     << "31.01.2024"
                                     << "1.2.2024"
                                     << "2024-02-01";
    // Slashes and month-first order do not fit the German form, so the text passes through
    // untouched.
    QTest::newRow("de_DE US form is not a date") << "de_DE"
                                                 << "31.01.2024"
                                                 << "2/29/2024"
                                                 << "2/29/2024";
  }
  void datesFollowTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, handed);
    QLocale::setDefault(QLocale(locale));
    // TryStrToDate gives an optional, dereferenced here because the text is a valid date. With 31
    // as the day, swapped day and month could not go unnoticed.
    const double day = *TryStrToDate("2024-01-31");
    QCOMPARE(DesktopDateText(day), shown);
    QCOMPARE(DisplayText(Variant::FromDate(day)), shown);
    QCOMPARE(QString::fromStdString(FieldValueText(TFieldType::ftDate, typed)), handed);
    // Only date fields read dates.
    QCOMPARE(QString::fromStdString(FieldValueText(TFieldType::ftString, typed)), typed);
    // The variant that takes UTF-8 has to agree with the QString one, for date fields and for
    // string fields alike.
    QCOMPARE(QString::fromStdString(FieldValueUtf8(TFieldType::ftDate, typed.toStdString())),
             handed);
    QCOMPARE(QString::fromStdString(FieldValueUtf8(TFieldType::ftString, typed.toStdString())),
             typed);
  }

  void otherValuesShowAsTheRuntimeWritesThem() {
    QLocale::setDefault(QLocale("de_DE"));
    QCOMPARE(DisplayText(Variant(true)), QString("True"));
    QCOMPARE(DisplayText(Variant(2.5)), QString("2.5"));
    // An empty variant gives an empty text, not a word that stands for null.
    QCOMPARE(DisplayText(Variant()), QString());
  }
};

QTEST_MAIN(DesktopDatesTest)
#include "DesktopDatesTest.moc"
