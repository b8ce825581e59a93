// Tarnwick's data grid driven from the keyboard alone, as a user edits the table: each key in
// browse, edit and insert state, what Close then writes, field sizes, alignment, and dates and
// numbers typed as the desktop writes them under two locales.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "ClientDataSet.h"
#include "DBNavigator.h"
#include "DataSetModel.h"
#include "Fixture.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "Suites.h"

Q_DECLARE_METATYPE(TDataSetState)

namespace {

// Fixture columns: LastName, CustNo, State, City, Balance. Ordered by CustNo the records are
//   1 Smith 5, 2 Jones 10, 3 Adams 20, 4 Smith 30, 5 Brown 40.
constexpr int kLastName = 0;
constexpr int kState = 2;
constexpr int kBalance = 4;

// Types into the current record's cell in `col` as a user does: the first key opens the editor.
void TypeInCell(TForm1& form, int col, const QString& text) {
  TDBGrid& grid = *form.DBGrid1;
  grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), col));
  QTest::keyClicks(&grid, text.left(1));
  QVERIFY(grid.CellEditor());
  QTest::keyClicks(grid.CellEditor(), text.mid(1));
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The last name the grid shows for CustNo 20 (Adams), read through the model.
QString AdamsName(TForm1& form) {
  const QAbstractItemModel& rows = *form.DBGrid1->model();
  for (int row = 0; row < rows.rowCount(); ++row)
    if (rows.index(row, 1).data().toString() == "20")
      return rows.index(row, kLastName).data().toString();
  return "(none)";
}

QString IndicatorOf(TDataSetState state) {
  switch (state) {
    case TDataSetState::dsEdit:
      return "I";
    case TDataSetState::dsInsert:
      return "*";
    default:
      return QStringLiteral(u"\u25B6");
  }
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window ordered by CustNo, shown and active, the grid focused on record 3's first cell.
struct GridSession {
  GridSession() {
    PickIndex(*window.form, "CustNo");
    ready = Activate(*window.form);
    Form().DBGrid1->setFocus();
    Form().ClientDataSet1.SetRecNo(3);
  }
  TForm1& Form() { return *window.form; }

  TarnwickWindow window;
  bool ready = false;
};

}  // namespace

class TarnwickDataGridTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QLocale::setDefault(QLocale("en_US")); }

  void eachKeyInEachState_data();
  void eachKeyInEachState();
  void closeWritesWhatTheKeyboardPosted_data();
  void closeWritesWhatTheKeyboardPosted();
  void theNavigatorAndTheButtonsPostTheCellBeingEdited();
  void theMenusLeaveTheCellOpen();
  void longValuesAreCutToTheFieldsSize();
  void numbersAreRightAligned();
  void datesAreTypedAsTheDesktopWritesThem_data();
  void datesAreTypedAsTheDesktopWritesThem();
  void numbersAreTypedAsTheDesktopWritesThem_data();
  void numbersAreTypedAsTheDesktopWritesThem();
};

// --- Keys ----------------------------------------------------------------------------------------

// Setups, all on record 3 (Adams) in its first column unless named otherwise:
//   browse; edit ("Adamson" typed and Return); typing ("Adamson" typed, the editor still open);
//   edit, typing (then "MA" typed in State, its editor open); edit, typing, escaped (then
//   Escape); insert (Insert pressed); insert typing ("Zed" typed, the editor open); insert
//   typing, escaped (then Escape); insert typed (Insert, "Zed" typed and Return: a null CustNo,
//   so it posts as record 1); append (Down on record 5); last cell (record 5, last column);
//   first cell (record 3, first column).
void TarnwickDataGridTest::eachKeyInEachState_data() {
  QTest::addColumn<QString>("setup");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<TDataSetState>("state");
  QTest::addColumn<int>("recNo");
  QTest::addColumn<int>("recordCount");
  QTest::addColumn<bool>("editorOpen");
  QTest::addColumn<int>("column");
  QTest::addColumn<bool>("posted");
  QTest::addColumn<QString>("adams");  // what the grid shows as CustNo 20's last name

  constexpr auto B = TDataSetState::dsBrowse;
  constexpr auto E = TDataSetState::dsEdit;
  constexpr auto I = TDataSetState::dsInsert;
  const auto row = [](const char* setup, const char* keyName, int key, TDataSetState state,
                      int recNo, int count, bool editor, int column, bool posted, const char* adams,
                      int modifiers = Qt::NoModifier) {
    QTest::addRow("%s, %s", setup, keyName)
        << QString(setup) << key << modifiers << state << recNo << count << editor << column
        << posted << QString(adams);
  };
  const int down = Qt::Key_Down, up = Qt::Key_Up, ins = Qt::Key_Insert, esc = Qt::Key_Escape,
            ret = Qt::Key_Return, tab = Qt::Key_Tab;
  //   setup           key                state rec cnt  editor col posted adams
  row("browse", "Down", down, B, 4, 5, false, 0, false, "Adams");
  row("browse", "Up", up, B, 2, 5, false, 0, false, "Adams");
  row("browse", "Insert", ins, I, 3, 6, false, 0, false, "Adams");
  row("browse", "Escape", esc, B, 3, 5, false, 0, false, "Adams");
  row("browse", "Return", ret, B, 3, 5, true, 0, false, "Adams");
  row("browse", "Tab", tab, B, 3, 5, false, 1, false, "Adams");

  row("edit", "Down", down, B, 4, 5, false, 0, true, "Adamson");
  row("edit", "Up", up, B, 2, 5, false, 0, true, "Adamson");
  row("edit", "Insert", ins, I, 3, 6, false, 0, true, "Adamson");
  row("edit", "Escape", esc, B, 3, 5, false, 0, false, "Adams");
  row("edit", "Return", ret, E, 3, 5, true, 0, false, "Adamson");
  row("edit", "Tab", tab, E, 3, 5, false, 1, false, "Adamson");

  row("typing", "Down", down, B, 4, 5, false, 0, true, "Adamson");
  row("typing", "Up", up, B, 2, 5, false, 0, true, "Adamson");
  row("typing", "Insert", ins, I, 3, 6, false, 0, true, "Adamson");
  // Escape takes two steps: an open editor's cell first, the cells written before kept; then
  // the record's edit or insertion.
  row("typing", "Escape", esc, E, 3, 5, false, 0, false, "Adams");
  row("typing", "Return", ret, E, 3, 5, false, 0, false, "Adamson");
  row("typing", "Tab", tab, E, 3, 5, true, 1, false, "Adamson");
  row("edit, typing", "Escape", esc, E, 3, 5, false, kState, false, "Adamson");
  row("edit, typing, escaped", "Escape", esc, B, 3, 5, false, kState, false, "Adams");
  row("edit, typing, escaped", "Down", down, B, 4, 5, false, kState, true, "Adamson");

  // An untouched insertion is cancelled by leaving it: Down lands on the record it was
  // inserted before, Up on the one above.
  row("insert", "Down", down, B, 3, 5, false, 0, false, "Adams");
  row("insert", "Up", up, B, 2, 5, false, 0, false, "Adams");
  row("insert", "Insert", ins, I, 3, 6, false, 0, false, "Adams");
  row("insert", "Escape", esc, B, 3, 5, false, 0, false, "Adams");
  row("insert", "Return", ret, I, 3, 6, true, 0, false, "Adams");
  row("insert", "Tab", tab, I, 3, 6, false, 1, false, "Adams");
  row("insert typing", "Escape", esc, I, 3, 6, false, 0, false, "Adams");
  row("insert typing, escaped", "Escape", esc, B, 3, 5, false, 0, false, "Adams");

  // A typed insertion is posted into its place in the index (first), and the key moves on
  // from there.
  row("insert typed", "Down", down, B, 2, 6, false, 0, true, "Adams");
  row("insert typed", "Up", up, B, 1, 6, false, 0, true, "Adams");
  row("insert typed", "Insert", ins, I, 1, 7, false, 0, true, "Adams");
  row("insert typed", "Escape", esc, B, 3, 5, false, 0, false, "Adams");
  row("insert typed", "Return", ret, I, 3, 6, true, 0, false, "Adams");
  row("insert typed", "Tab", tab, I, 3, 6, false, 1, false, "Adams");

  // Down on the last record appends; below an untouched appended record there is nothing.
  row("append", "Down", down, I, 6, 6, false, 0, false, "Adams");
  row("append", "Up", up, B, 5, 5, false, 0, false, "Adams");
  row("append", "Insert", ins, I, 5, 6, false, 0, false, "Adams");
  row("append", "Escape", esc, B, 5, 5, false, 0, false, "Adams");
  row("append", "Return", ret, I, 6, 6, true, 0, false, "Adams");
  row("append", "Tab", tab, I, 6, 6, false, 1, false, "Adams");

  row("last cell", "Tab", tab, I, 6, 6, false, 0, false, "Adams");
  row("first cell", "Shift+Tab", Qt::Key_Backtab, B, 2, 5, false, kBalance, false, "Adams",
      Qt::ShiftModifier);
}

void TarnwickDataGridTest::eachKeyInEachState() {
  QFETCH(QString, setup);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  GridSession session;
  QVERIFY(session.ready);
  TForm1& form = session.Form();
  if (setup == "typing" || setup.startsWith("edit")) {
    TypeInCell(form, kLastName, "Adamson");
    if (setup != "typing") Press(Qt::Key_Return);
    if (setup.startsWith("edit, typing")) TypeInCell(form, kState, "MA");
  } else if (setup.startsWith("insert")) {
    Press(Qt::Key_Insert);
    if (setup != "insert") TypeInCell(form, kLastName, "Zed");
    if (setup == "insert typed") Press(Qt::Key_Return);
  }
  if (setup.endsWith("escaped"))
    Press(Qt::Key_Escape);
  else if (setup == "append" || setup == "last cell") {
    form.ClientDataSet1.SetRecNo(5);
    if (setup == "append")
      Press(Qt::Key_Down);
    else
      form.DBGrid1->setCurrentIndex(form.DBGrid1->model()->index(4, kBalance));
  }

  Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

  QTEST(form.ClientDataSet1.State(), "state");
  QTEST(form.ClientDataSet1.RecNo(), "recNo");
  QTEST(form.ClientDataSet1.RecordCount(), "recordCount");
  QTEST(form.DBGrid1->CellEditor() != nullptr, "editorOpen");
  QTEST(form.DBGrid1->currentIndex().column(), "column");
  QTEST(form.ClientDataSet1.ChangesPending(), "posted");
  QTEST(AdamsName(form), "adams");
  // The grid stands on the current record, whose indicator shows its state.
  const int row = form.ClientDataSet1.RecNo() - 1;
  QCOMPARE(form.DBGrid1->currentIndex().row(), row);
  QCOMPARE(form.DBGrid1->model()->headerData(row, Qt::Vertical).toString(),
           IndicatorOf(form.ClientDataSet1.State()));
  QCOMPARE(form.DBGrid1->model()->rowCount(), form.ClientDataSet1.RecordCount());
  QVERIFY(session.window.dialogs->shown.empty());
}

// --- Writing back ------------------------------------------------------------------------------

// Keys pressed on record 3 (Adams), then File > Close: only what leaving a record posted is
// written; a record still being edited is dropped.
void TarnwickDataGridTest::closeWritesWhatTheKeyboardPosted_data() {
  QTest::addColumn<QString>("keys");  // "type:<text>" or a key name, separated by spaces
  QTest::addColumn<bool>("rewritten");
  QTest::addColumn<int>("records");
  QTest::newRow("cell written by Return, still being edited")
      << "type:Adamson Return" << false << 5;
  QTest::newRow("cell written, record left by Down") << "type:Adamson Return Down" << true << 5;
  QTest::newRow("cell written, edit cancelled") << "type:Adamson Return Escape Down" << false << 5;
  QTest::newRow("cell written, the next one escaped, record left by Down")
      << "type:Adamson Return type:Adamsky Escape Down" << true << 5;
  QTest::newRow("cell written, Escape twice")
      << "type:Adamson Return type:Adamsky Escape Escape Down" << false << 5;
  QTest::newRow("insertion left untouched") << "Insert Down Up" << false << 5;
  QTest::newRow("appended, typed, left by Up") << "Down Down Down type:New Up" << true << 6;
  QTest::newRow("appended and typed, then closed")
      << "Down Down Down type:New Return" << false << 5;
}

void TarnwickDataGridTest::closeWritesWhatTheKeyboardPosted() {
  QFETCH(QString, keys);
  QFETCH(bool, rewritten);
  QFETCH(int, records);
  GridSession session;
  QVERIFY(session.ready);
  TForm1& form = session.Form();
  const QString path = session.window.folder.TablePath();
  const QByteArray before = FileBytes(path);
  const QMap<QString, Qt::Key> named = {{"Return", Qt::Key_Return},
                                        {"Escape", Qt::Key_Escape},
                                        {"Down", Qt::Key_Down},
                                        {"Up", Qt::Key_Up},
                                        {"Insert", Qt::Key_Insert}};
  for (const QString& step : keys.split(' ')) {
    if (step.startsWith("type:"))
      TypeInCell(form, kLastName, step.mid(5));
    else
      Press(named.value(step));
  }
  form.Close1->trigger();
  QVERIFY(session.window.dialogs->shown.empty());
  QCOMPARE(FileBytes(path) != before, rewritten);
  QCOMPARE(StoredRecords(path), records);
  form.Open1->trigger();
  PickIndex(form, "CustNo");
  QCOMPARE(form.ClientDataSet1.RecordCount(), records);
}

// With the editor still open, the navigator's Post (which takes no focus) writes the cell first;
// a window button takes the focus, which writes the cell, and its search posts the record.
void TarnwickDataGridTest::theNavigatorAndTheButtonsPostTheCellBeingEdited() {
  GridSession session;
  QVERIFY(session.ready);
  TForm1& form = session.Form();
  TypeInCell(form, kLastName, "Adamson");
  form.DBNavigator1->ButtonOf(TDBNavigator::nbPost)->click();
  QCOMPARE(form.ClientDataSet1.State(), TDataSetState::dsBrowse);
  QCOMPARE(AdamsName(form), QString("Adamson"));

  TypeInCell(form, kLastName, "Adamsby");
  form.ScanForEdit->setText("40");
  form.FindKeyBtn->setFocus(Qt::MouseFocusReason);  // as the click's press gives it
  form.FindKeyBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("40 found at record 5"));
  QCOMPARE(form.ClientDataSet1.State(), TDataSetState::dsBrowse);
  QCOMPARE(AdamsName(form), QString("Adamsby"));
  QVERIFY(form.ClientDataSet1.ChangesPending());
  QVERIFY(session.window.dialogs->shown.empty());
}

// Alt (the menu bar taking the focus) and a menu's item do not leave the cell: a text that would
// be refused shows nothing, and Close drops the edit with it.
void TarnwickDataGridTest::theMenusLeaveTheCellOpen() {
  GridSession session;
  QVERIFY(session.ready);
  TForm1& form = session.Form();
  TypeInCell(form, 1, "abc");  // CustNo
  form.MainMenu1->setFocus(Qt::MenuBarFocusReason);
  QVERIFY(form.DBGrid1->CellEditor());
  form.DBGrid1->CellEditor()->setFocus(Qt::OtherFocusReason);
  const QByteArray before = FileBytes(session.window.folder.TablePath());
  form.Close1->trigger();
  QVERIFY(session.window.dialogs->shown.empty());
  QVERIFY(!form.ClientDataSet1.Active());
  QCOMPARE(FileBytes(session.window.folder.TablePath()), before);
}

// --- Field sizes and alignment -------------------------------------------------------------------

void TarnwickDataGridTest::longValuesAreCutToTheFieldsSize() {
  GridSession session;
  QVERIFY(session.ready);
  TForm1& form = session.Form();
  // LastName has a size of 20: the editor takes no more.
  TypeInCell(form, kLastName, "Abcdefghijklmnopqrstuvwxyz");
  QCOMPARE(form.DBGrid1->CellEditor()->text(), QString("Abcdefghijklmnopqrst"));
  Press(Qt::Key_Down);
  QCOMPARE(QString::fromStdString(form.ClientDataSet1.CellText(3, kLastName)),
           QString("Abcdefghijklmnopqrst"));
  // Written by the program, a longer text is cut the same way.
  form.ClientDataSet1.Edit();
  form.ClientDataSet1.FieldByName("LastName").SetAsString(QString(30, 'x').toStdString());
  QCOMPARE(form.ClientDataSet1.FieldByName("LastName").AsString(), std::string(20, 'x'));
  form.ClientDataSet1.Cancel();
  // State has a size of 2: Find Key "TXA" searches "TX" (records CO, MA, TX, TX, TX).
  PickIndex(form, "State");
  form.ScanForEdit->setText("TXA");
  form.FindKeyBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("TXA found at record 3"));
}

void TarnwickDataGridTest::numbersAreRightAligned() {
  TarnwickWindow window;
  const QAbstractItemModel& rows = *window.form->DBGrid1->model();
  QStringList sides;
  for (int col = 0; col < rows.columnCount(); ++col) {
    const auto alignment = Qt::Alignment(rows.index(0, col).data(Qt::TextAlignmentRole).toInt());
    sides << ((alignment & Qt::AlignRight) ? "right" : "left");
  }
  QCOMPARE(sides, QStringList({"left", "right", "left", "left", "right"}));
}

// --- Dates ---------------------------------------------------------------------------------------

namespace {

// LastName and Joined: Smith 2024-01-31, Jones 2023-12-25, Adams 2024-02-29.
TTableRows JoinDates() {
  return {{{"LastName", TFieldType::ftString, 20}, {"Joined", TFieldType::ftDate}},
          {{"Smith", IsoDate("2024-01-31")},
           {"Jones", IsoDate("2023-12-25")},
           {"Adams", IsoDate("2024-02-29")}}};
}

}  // namespace

// A date in the desktop's format or in ISO finds its record by every search, and Lookup shows a
// date as the desktop writes it.
void TarnwickDataGridTest::datesAreTypedAsTheDesktopWritesThem_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("typed");  // Adams's date
  QTest::addColumn<QString>("shown");  // Smith's date as the grid and Lookup show it
  QTest::newRow("en_US") << "en_US"
                         << "2/29/2024"
                         << "1/31/2024";
  QTest::newRow("en_US, ISO") << "en_US"
                              << "2024-02-29"
                              << "1/31/2024";
  QTest::newRow("de_DE") << "de_DE"
                         << "29.02.2024"
                         << "31.01.2024";
  QTest::newRow("de_DE, ISO") << "de_DE"
                              << "2024-02-29"
                              << "31.01.2024";
}

void TarnwickDataGridTest::datesAreTypedAsTheDesktopWritesThem() {
  QFETCH(QString, locale);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QLocale::setDefault(QLocale(locale));
  TarnwickWindow window(JoinDates());
  TForm1& form = *window.form;
  QCOMPARE(form.DBGrid1->model()->index(0, 1).data().toString(), shown);

  PickIndex(form, "Joined");  // Jones, Smith, Adams
  form.ScanForEdit->setText(typed);
  const QString found = typed + " found at record 3";
  for (QPushButton* button : {form.ScanBtn, form.FindKeyBtn, form.GotoKeyBtn}) {
    form.ClientDataSet1.First();
    button->click();
    QCOMPARE(form.StatusBar1->PanelText(3), found);
  }
  for (QPushButton* button : {form.FindNearestBtn, form.GotoNearestBtn}) {
    form.ClientDataSet1.First();
    button->click();
    QCOMPARE(form.StatusBar1->PanelText(3), "The nearest match to " + found);
  }
  FillGrid(form, {"Joined|" + typed + "|LastName"});
  form.ClientDataSet1.First();
  form.LocateBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("Match located at record 3"));
  form.LookupBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("Adams"));
  FillGrid(form, {"LastName|Smith|Joined"});
  form.LookupBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), shown);
  QVERIFY(window.dialogs->shown.empty());
}

// --- Numbers -------------------------------------------------------------------------------------

// A number in the desktop's form, or with '.', finds Smith's balance of 10.5 by every search and
// Lookup shows it as the desktop writes it; a text whose separator is no decimal separator of the
// desktop is refused by each search with the error of the conversion it goes through.
void TarnwickDataGridTest::numbersAreTypedAsTheDesktopWritesThem_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");  // Smith's balance, or "" when the typed text is refused
  QTest::newRow("en_US") << "en_US"
                         << "10.5"
                         << "10.5";
  QTest::newRow("en_US, no group separator") << "en_US"
                                             << "1,000"
                                             << "";
  QTest::newRow("en_US, no decimal comma") << "en_US"
                                           << "10,5"
                                           << "";
  QTest::newRow("de_DE") << "de_DE"
                         << "10,5"
                         << "10,5";
  QTest::newRow("de_DE, '.' read too") << "de_DE"
                                       << "10.5"
                                       << "10,5";
  QTest::newRow("de_DE, a '.' that may group") << "de_DE"
                                               << "1.000"
                                               << "";
}

void TarnwickDataGridTest::numbersAreTypedAsTheDesktopWritesThem() {
  QFETCH(QString, locale);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QLocale::setDefault(QLocale(locale));
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "Balance");  // Brown 0, Adams 5, Smith 10.5, Jones 20, Smith 30.25
  form.ScanForEdit->setText(typed);
  FillGrid(form, {"Balance|" + typed + "|Balance", "||City"});
  QList<QPushButton*> buttons = {form.ScanBtn,        form.FindKeyBtn,     form.GotoKeyBtn,
                                 form.FindNearestBtn, form.GotoNearestBtn, form.LocateBtn,
                                 form.LookupBtn};
  QStringList outcomes;
  for (QPushButton* button : buttons) {
    form.ClientDataSet1.First();
    form.StatusBar1->SetPanelText(3, "-");
    button->click();
    outcomes << form.StatusBar1->PanelText(3);
  }

  if (!shown.isEmpty()) {
    const QString found = typed + " found at record 3";
    QCOMPARE(outcomes, QStringList({found, found, found, "The nearest match to " + found,
                                    "The nearest match to " + found, "Match located at record 3",
                                    "Lookup result: " + shown + ";Boston"}));
    QCOMPARE(form.DBGrid1->model()->index(2, kBalance).data().toString(), shown);
    QVERIFY(window.dialogs->shown.empty());
    return;
  }
  const QString notFloat = "'" + typed + "' is not a valid float value for field 'Balance'";
  const QString invalid = "Invalid value for field 'Balance'";
  QCOMPARE(window.dialogs->Errors(),
           QStringList({"Could not convert variant of type (String) into type (Double)", notFloat,
                        notFloat, notFloat, notFloat, invalid, invalid}));
  QCOMPARE(outcomes, QStringList(buttons.size(), "-"));
}

int RunDataGridTests(int argc, char** argv) {
  TarnwickDataGridTest suite;
  return QTest::qExec(&suite, argc, argv);
}

#include "DataGridTest.moc"
