// Values as the desktop writes them, under fixed locales: dates shown with the year in full and
// read back from that form and from ISO; numbers shown and read with the desktop's decimal
// separator, '.' read too, no group separators; anything else passed on for the field to judge,
// and a number that may be grouped refused with the message of the conversion it was meant for.
#include <QLocale>
#include <QTest>

#include "ClientDataSet.h"
#include "DesktopDates.h"
#include "DesktopNumbers.h"
#include "DesktopValues.h"
#include "Exception.h"
#include "SysUtils.h"
#include "TestTable.h"

namespace {

// A value, or "error: " and the message of what it raised.
template <typename Convert>
QString Outcome(Convert convert) {
  // Turns a raised Exception into text, so a data row can state a failure in the same column as a
  // result. Exceptions of other types pass through.
  try {
    return convert();
  } catch (const Exception& error) {
    return "error: " + QString::fromStdString(error.Message());
  }
}

// Gives the enum a text so that rows can name the expected reading. kOther leaves the switch for
// the shared return at the end.
QString ReadingName(TypedNumber::Reading reading) {
  switch (reading) {
    case TypedNumber::kNumber:
      return "number";
    case TypedNumber::kGrouped:
      return "grouped";
    case TypedNumber::kOther:
      break;
  }
  return "other";
}

}  // namespace

// The tests build on one another: dates and numbers are first read and shown on their own, then
// the same rules are checked through the fields of an open dataset, where the field's type decides
// which reading applies.
class DesktopValuesTest : public QObject {
  Q_OBJECT

 private slots:
  // Tests here change the process-wide default locale, one of them twice; this puts the C locale
  // back whatever the outcome.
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
    // A day that does not exist is not an error at this stage: the text goes on as typed.
    QTest::newRow("en_US no such day") << "en_US"
                                       << "1/31/2024"
                                       << "2/30/2024"
                                       << "2/30/2024";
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
    // Read day first, so 1.2.2024 becomes 2024-02-01, with the zeros filled in.
    QTest::newRow("de_DE one digit") << "de_DE"
                                     << "31.01.2024"
                                     << "1.2.2024"
                                     << "2024-02-01";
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
    const double day = *TryStrToDate("2024-01-31");
    QCOMPARE(DesktopDateText(day), shown);
    QCOMPARE(DisplayText(Variant::FromDate(day)), shown);
    // IsoDateText knows nothing of a field; it gives ISO for a date it can read and the input
    // itself for the rest.
    QCOMPARE(QString::fromStdString(IsoDateText(typed)), handed);
  }

  void numbersAreReadWithTheDesktopsDecimalSeparator_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("handed");  // the dataset's text of a number
    const auto row = [](const char* locale, const char* typed, const char* reading,
                        const char* handed = "") {
      // The row's name is made of the locale and the typed text, so a failure shows its input.
      // Rows without a fourth argument expect an empty text, as only a number has one to hand on.
      QTest::addRow("%s %s", locale, typed)
          << QString(locale) << QString(typed) << QString(reading) << QString(handed);
    };
    row("en_US", "100.5", "number", "100.5");
    row("en_US", "1.000", "number", "1.000");  // ',' groups there: the '.' is a decimal point
    row("en_US", "-2.5e3", "number", "-2.5e3");
    // The comma is the group separator in en_US, so it cannot serve as a decimal separator there.
    row("en_US", "100,5", "other");
    row("en_US", "1,000", "other");  // no group separator is read
    // Blanks are not trimmed: one in front is enough to make the text something other than a
    // number.
    row("en_US", " 1.5", "other");
    row("en_US", "", "other");
    row("de_DE", "100,5", "number", "100.5");
    row("de_DE", "1.5", "number", "1.5");
    // Only the separator is exchanged; the zeros stay as typed, so the text is "1.000" and not
    // "1".
    row("de_DE", "1,000", "number", "1.000");
    // Four digits follow the point, which no group of three allows, so it can be read as a decimal
    // point without doubt.
    row("de_DE", "12.3456", "number", "12.3456");
    row("de_DE", ".500", "number", ".500");  // no digit before it: no group
    // One digit, a point and exactly three digits could mean one or one thousand in German, so the
    // text is marked as grouped instead of being given a value.
    row("de_DE", "1.000", "grouped");
    row("de_DE", "-12.345", "grouped");
    // With both separators present the text is neither a plain number nor the doubtful case above,
    // whichever of them comes first.
    row("de_DE", "1.000,5", "other");
    row("de_DE", "1,5.3", "other");
    row("fr_FR", "1.000", "number", "1.000");  // '.' groups nothing there
    row("fr_FR", "2,5", "number", "2.5");
  }
  void numbersAreReadWithTheDesktopsDecimalSeparator() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QLocale::setDefault(QLocale(locale));
    const TypedNumber number = ReadDesktopNumber(typed);
    // QTEST compares with the column of that name in the current row, which is why reading and
    // handed are not fetched above.
    QTEST(ReadingName(number.reading), "reading");
    QTEST(QString::fromStdString(number.text), "handed");
  }

  void numbersAreShownWithTheDesktopsDecimalSeparator() {
    QLocale::setDefault(QLocale("de_DE"));
    QCOMPARE(DesktopNumberText(100.5), QString("100,5"));
    QCOMPARE(DisplayText(Variant(-1000.25)), QString("-1000,25"));
    // A whole double shows no decimals, and the integer below gets no point between its thousands
    // although German would group it.
    QCOMPARE(DisplayText(Variant(3.0)), QString("3"));
    QCOMPARE(DisplayText(Variant(1000)), QString("1000"));
    QLocale::setDefault(QLocale("en_US"));
    QCOMPARE(DisplayText(Variant(-1000.25)), QString("-1000.25"));
    QCOMPARE(DisplayText(Variant(true)), QString("True"));
    QCOMPARE(DisplayText(Variant()), QString());
  }

  // Each field's three conversions: the text one, the variant one and the equality of a scan.
  void fieldsTakeWhatTheirConversionReads_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("compared");
    // The three conversions fail with different messages: the text one names the value and the
    // field, the variant one just the field, and the comparison reports a failed cast.
    const QString notFloat = "error: '1.000' is not a valid float value for field 'Balance'";
    const QString castError =
        "error: Could not convert variant of type (String) into type (Double)";
    // The point in the last two columns shows that the variant carries text: a double of 100.5
    // would be displayed as "100,5" under this locale.
    QTest::newRow("de_DE float") << "de_DE"
                                 << "Balance"
                                 << "100,5"
                                 << "100.5"
                                 << "100.5"
                                 << "100.5";
    QTest::newRow("de_DE float grouped")
        << "de_DE"
        << "Balance"
        << "1.000" << notFloat << "error: Invalid value for field 'Balance'" << castError;
    // The integer text conversion reads digits alone and refuses the text as typed.
    QTest::newRow("de_DE integer") << "de_DE"
                                   << "CustNo"
                                   << "1,5"
                                   << "1,5"
                                   << "1.5"
                                   << "1.5";
    // The doubtful text stops the variant and the comparison, while the text conversion hands it
    // on as typed for the field to judge.
    QTest::newRow("de_DE integer grouped")
        << "de_DE"
        << "CustNo"
        << "1.000"
        << "1.000"
        << "error: Invalid value for field 'CustNo'" << castError;
    // The text that is refused for a float field is ordinary content for a string field and passes
    // all three conversions unchanged.
    QTest::newRow("de_DE text") << "de_DE"
                                << "LastName"
                                << "1.000"
                                << "1.000"
                                << "1.000"
                                << "1.000";
    // ISO in all three columns: here too the value travels as text, since a date variant would be
    // shown as 29.02.2024.
    QTest::newRow("de_DE date") << "de_DE"
                                << "Joined"
                                << "29.02.2024"
                                << "2024-02-29"
                                << "2024-02-29"
                                << "2024-02-29";
    QTest::newRow("en_US float") << "en_US"
                                 << "Balance"
                                 << "1.5"
                                 << "1.5"
                                 << "1.5"
                                 << "1.5";
    // In en_US this reads as "other", not as "grouped", so it is passed on unchanged and no
    // conversion raises an error.
    QTest::newRow("en_US float, comma") << "en_US"
                                        << "Balance"
                                        << "1,000"
                                        << "1,000"
                                        << "1,000"
                                        << "1,000";
  }
  void fieldsTakeWhatTheirConversionReads() {
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QLocale::setDefault(QLocale(locale));
    TScratchTable table;
    // The table has fields but no records; the conversions need only the type and name of a field.
    table.Write({{{"CustNo", TFieldType::ftInteger},
                  {"LastName", TFieldType::ftString, 8},
                  {"Balance", TFieldType::ftFloat},
                  {"Joined", TFieldType::ftDate}},
                 {}});
    TClientDataSet dataSet;
    dataSet.SetFileName(table.DataPath().toStdString());
    dataSet.Open();
    // The reference points to a field of dataSet, so it is looked up after Open and used while
    // dataSet is alive.
    const TField& target = dataSet.FieldByName(field.toStdString());
    // The conversion runs inside Outcome, so one that raises still yields a text to compare and
    // the checks after it are reached.
    QTEST(Outcome([&] { return QString::fromStdString(FieldValueText(target, typed)); }), "text");
    QTEST(Outcome([&] { return DisplayText(FieldVariantValue(target, typed)); }), "variant");
    QTEST(Outcome([&] { return DisplayText(ComparedValue(target, typed)); }), "compared");
  }
};

// Expands to the main function that runs the test slots. The .moc include below is needed because
// a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(DesktopValuesTest)
#include "DesktopValuesTest.moc"
