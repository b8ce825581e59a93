// Tarnwick's window driven as the user drives it: buttons clicked, the index chosen from the combo
// box, criteria typed into the grid, File menu items triggered; notices and errors are answered
// by the recorder. Field orders and record numbers refer to the table described in Fixture.h.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "Application.h"
#include "ClientDataSet.h"
#include "Fixture.h"
#include "FocusWalk.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"
#include "tablefile/TableFile.h"
#include "main.h"

namespace {

// A shown Tarnwick window started from a fresh program folder.
struct TarnwickWindow {
  // Order matters here: the form opens its table while starting and may raise a notice, so the
  // file, the program's path and the recorder are in place before the form is created. Passing
  // false leaves the table out to provoke that notice.
  explicit TarnwickWindow(bool withTable = true) {
    if (withTable) folder.WriteTable();
    Application().SetExeName(folder.ExePath());
    dialogs = InstallRecordingDialogs();
    form = std::make_unique<TForm1>();
    form->show();
  }

  // Declared before form and so destroyed after it, which keeps the folder in place while the
  // window shuts down.
  TProgramFolder folder;
  TRecordingDialogs* dialogs = nullptr;  // owned by the application object
  std::unique_ptr<TForm1> form;
};

// The eight buttons that are on while the table is open and off while it is closed. A new button
// of that kind belongs in this list, or the start-up and Close tests will not look at it.
QList<QPushButton*> PushButtons(const TForm1& form) {
  return {form.ScanBtn,   form.FindKeyBtn, form.FindNearestBtn, form.GotoNearestBtn,
          form.GotoKeyBtn, form.LocateBtn,  form.LookupBtn,      form.ClearGridBtn};
}

// True when each button is in the asked state, so AllEnabled(form, false) means that all are off,
// which is stronger than !AllEnabled(form, true).
bool AllEnabled(const TForm1& form, bool enabled) {
  const QList<QPushButton*> buttons = PushButtons(form);
  return std::all_of(buttons.begin(), buttons.end(),
                     [enabled](const QPushButton* button) { return button->isEnabled() == enabled; });
}

// The user's choice in the combo box; picking an entry raises activated, as a click does.
void PickIndex(TForm1& form, const QString& fieldName) {
  // Setting the index from code does not raise activated, so the signal is emitted by hand
  // afterwards. A field that is not in the list gives -1; QVERIFY2 then records a failure and
  // returns from this helper only, and the calling test goes on.
  const int index = form.IndexOnComboBox->findText(fieldName);
  QVERIFY2(index >= 0, qPrintable(fieldName));
  form.IndexOnComboBox->setCurrentIndex(index);
  emit form.IndexOnComboBox->activated(index);
}

// Finds the button at any depth by its object name. A wrong name in a data row ends the whole run
// through qFatal, so callers can use the result without a null check.
QPushButton* ButtonNamed(TForm1& form, const QString& name) {
  auto* button = form.findChild<QPushButton*>(name);
  if (!button) qFatal("no button %s", qPrintable(name));
  return button;
}

// Each entry is one grid row below the header: "field|value|result field".
void FillGrid(TForm1& form, const QStringList& rows) {
  for (int row = 0; row < rows.size(); ++row) {
    // Empty parts are kept: "City||City" fills columns 0 and 2 and blanks column 1. The first list
    // entry goes to grid row 1, below the header, and grid rows beyond the list keep their
    // contents.
    const QStringList cells = rows[row].split('|');
    for (int col = 0; col < cells.size(); ++col) form.StringGrid1->SetCell(col, row + 1, cells[col]);
  }
}

// The four status texts in order: starting tick, ending tick, duration, outcome. Comparing the
// whole list catches a search that updates only some of them.
QStringList Panels(const TForm1& form) {
  QStringList texts;
  for (int i = 0; i < 4; ++i) texts << form.StatusBar1->PanelText(i);
  return texts;
}

// The window shown, active and ready for keys.
bool Activate(TForm1& form) {
  // Activation is asynchronous, so the call waits for the window system. Simulated keys and focus
  // checks depend on it, and false means that the wait timed out.
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}

QString FocusedControl() { return ControlName(QApplication::focusWidget()); }

// One list serves the focus chain, the forward Tab walk and, reversed, the backward walk. Goto
// Nearest comes before Goto Key although it is placed below it on the form.
const QStringList kDesignedTabOrder = {"IndexOnComboBox", "ScanForEdit",    "ScanBtn",
                                       "FindKeyBtn",      "FindNearestBtn", "GotoNearestBtn",
                                       "GotoKeyBtn",      "LocateBtn",      "LookupBtn",
                                       "ClearGridBtn",    "StringGrid1"};

QStringList GridHeaders(const TForm1& form) {
  return {form.StringGrid1->Cell(0, 0), form.StringGrid1->Cell(1, 0), form.StringGrid1->Cell(2, 0)};
}

// Ticks handed out one after the other, one per StartTiming or EndTiming.
void UseTicks(std::vector<std::uint32_t> ticks) {
  // The counter sits behind a shared pointer so that copies of the callable continue the same
  // sequence. After the last tick it starts again from the first: {100, 107} gives 100, 107, 100.
  // The list must not be empty, as its size is the divisor.
  auto next = std::make_shared<std::size_t>(0);
  SetTickSource([ticks = std::move(ticks), next] { return ticks.at((*next)++ % ticks.size()); });
}

}  // namespace

// Covers the whole window in one suite: layout, opening and closing the table, searches,
// write-back and keyboard. QtTest runs the slots in the order declared, calling a _data slot first
// and then its namesake once per row. Each test builds its own TarnwickWindow, so none depends on
// what an earlier one did to the table or the panels.
class TarnwickTest : public QObject {
  Q_OBJECT

 private slots:
  // Clock sources are global to the program and survive the window that used them. Emptying both
  // after a function or data row keeps wrapAroundDuration's ticks, for example, out of later
  // searches.
  void cleanup() {
    SetTickSource({});
    SetFineClockSource({});
  }

  void windowLayout_data();
  void windowLayout();
  void tabOrderFollowsDesign();
  void aboutBoxDescribesTarnwick();

  void startUpOpensTable();
  void missingDataFileAtStart();
  void dataFilePutInPlaceLater();
  void closeAndOpenSwitchStates();

  void singleValueSearches_data();
  void singleValueSearches();
  void indexKeptOverCloseAndOpen();
  void indexPickedWhileClosed();
  void scanFailureReenablesGrid();
  void wrapAroundDuration();
  void failureLeavesPanels_data();
  void failureLeavesPanels();

  void closeWritesOnlyPostedChanges_data();
  void closeWritesOnlyPostedChanges();

  void criteriaGridReading();
  void criteriaSearches_data();
  void criteriaSearches();
  void clearGrid();

  void tabKeyWalksTheDesignedOrder();
  void ctrlOOpensOnlyAClosedTable();
  void enterInTheSearchTextDoesNothing();
};

// --- Layout ------------------------------------------------------------------------------------

void TarnwickTest::windowLayout_data() {
  // The place is relative to the parent panel, as pos() is. An empty text means that the caption
  // is not compared.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("text");
  QTest::newRow("Label1") << "Label1" << "Panel2" << QRect(10, 5, 46, 13) << "Index On ";
  QTest::newRow("IndexOnComboBox") << "IndexOnComboBox" << "Panel2" << QRect(9, 24, 157, 21) << "";
  QTest::newRow("Label2") << "Label2" << "Panel2" << QRect(10, 51, 126, 13)
                          << "Scan For (on indexed field)";
  QTest::newRow("ScanForEdit") << "ScanForEdit" << "Panel2" << QRect(10, 74, 153, 21) << "";
  QTest::newRow("ScanBtn") << "ScanBtn" << "Panel2" << QRect(13, 105, 75, 25) << "Start Scan";
  QTest::newRow("FindKeyBtn") << "FindKeyBtn" << "Panel2" << QRect(174, 73, 75, 25) << "Find Key";
  QTest::newRow("FindNearestBtn") << "FindNearestBtn" << "Panel2" << QRect(173, 108, 75, 25)
                                  << "Find Nearest";
  QTest::newRow("GotoNearestBtn") << "GotoNearestBtn" << "Panel2" << QRect(253, 108, 75, 25)
                                  << "Goto Nearest";
  QTest::newRow("GotoKeyBtn") << "GotoKeyBtn" << "Panel2" << QRect(254, 72, 75, 25) << "Goto Key";
  QTest::newRow("LocateBtn") << "LocateBtn" << "Panel4" << QRect(6, 5, 83, 28) << "Locate";
  QTest::newRow("LookupBtn") << "LookupBtn" << "Panel4" << QRect(98, 5, 83, 28) << "Lookup";
  QTest::newRow("ClearGridBtn") << "ClearGridBtn" << "Panel4" << QRect(194, 7, 75, 25)
                                << "Clear Grid";
}

void TarnwickTest::windowLayout() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, place);
  QFETCH(QString, text);
  TarnwickWindow window;
  auto* control = window.form->findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->parentWidget()->objectName(), parent);
  QCOMPARE(control->pos(), place.topLeft());
  if (qobject_cast<QLabel*>(control)) {  // grown where the font needs it, never cut
    QVERIFY(control->width() >= place.width() && control->height() >= place.height());
    // A label at its design size may be too narrow for the font in use, so the caption's own size
    // hint is a second lower bound.
    QVERIFY(control->width() >= control->sizeHint().width());
  } else {
    QCOMPARE(control->size(), place.size());
  }
  if (!text.isEmpty()) QCOMPARE(control->property("text").toString(), text);
  // What assistive technology reads: a button's or label's caption, an input's label.
  QVERIFY(!control->accessibleName().isEmpty() || !control->property("text").toString().isEmpty());
}

void TarnwickTest::tabOrderFollowsDesign() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QVERIFY(!form.IndexOnComboBox->isEditable());
  // The grid sits at the bottom of its pane at its designed height, as wide as the pane.
  QCOMPARE(form.StringGrid1->height(), 100);
  // The layout settles in the event loop after show, so this retries until the two edges meet or
  // the time runs out.
  QTRY_COMPARE(form.StringGrid1->geometry().bottom(), form.Panel4->contentsRect().bottom());
  QCOMPARE(form.StringGrid1->ColCount(), 3);
  QCOMPARE(form.StringGrid1->RowCount(), 10);
  QCOMPARE(form.StringGrid1->FixedRows(), 1);
  QCOMPARE(form.StringGrid1->FixedCols(), 0);

  // The window's own controls, then the navigator's one stop (its first button that is on,
  // Next on the first record), then the data grid.
  QStringList chain;
  // The focus chain is a ring, so the loop ends when it is back at the form. Widgets that do not
  // take Tab or have no object name are left out.
  for (QWidget* widget = form.nextInFocusChain(); widget != &form;
       widget = widget->nextInFocusChain())
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty())
      chain << widget->objectName();
  QCOMPARE(chain, kDesignedTabOrder + QStringList({"DBNavigator1Next", "DBGrid1"}));
}

void TarnwickTest::aboutBoxDescribesTarnwick() {
  TarnwickWindow window;
  QCOMPARE(window.form->windowTitle(), QString("ClientDataSet Search Demonstration"));
  QCOMPARE(window.form->Panel1->height(), 141);
  window.form->About1->trigger();
  QCOMPARE(window.dialogs->Messages().size(), 1);
  // The box separates paragraphs with line feed before carriage return, so the split has to use
  // the same unusual sequence. The count is checked before the paragraphs are indexed.
  const QStringList paragraphs = window.dialogs->Messages().first().split("\n\r\n\r");
  QCOMPARE(paragraphs.size(), 4);
  QVERIFY(paragraphs[0].startsWith("Tarnwick "));
  QCOMPARE(paragraphs[1], QString("Demonstration of how to search a ClientDataSet for data."));
}

// --- Start-up, Open and Close ------------------------------------------------------------------

void TarnwickTest::startUpOpensTable() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QVERIFY(window.dialogs->shown.empty());
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(form.Close1->isEnabled());
  QVERIFY(!form.Open1->isEnabled());
  QCOMPARE(GridHeaders(form),
           QStringList({"Search in Field", "Search For (in Field)", "Return Field (Lookup only)"}));
  QCOMPARE(form.StringGrid1->Col(), 0);  // typing into the grid starts with a field name
  QCOMPARE(form.StringGrid1->Row(), 1);
  QCOMPARE(form.IndexOnComboBox->count(), 5);
  QCOMPARE(form.IndexOnComboBox->itemText(2), QString("State"));
  QCOMPARE(form.IndexOnComboBox->currentIndex(), 0);
  // Selecting the first entry by program chose no index.
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), std::string());
}

void TarnwickTest::missingDataFileAtStart() {
  TarnwickWindow window(false);
  TForm1& form = *window.form;
  // The recorder's list holds notices and errors alike, so a count of one also rules out an error
  // next to the notice.
  QCOMPARE(window.dialogs->shown.size(), size_t{1});
  QCOMPARE(window.dialogs->shown[0].caption, QString("Tarnwick"));
  QCOMPARE(window.dialogs->Messages(),
           QStringList("BigCDS.cds not found. This project requires this file, and expects to find "
                       "it in the folder named BigCDS, which should be located in the folder "
                       "directly above " +
                       window.folder.ExeFolder() + ". Cannot continue."));
  QVERIFY(!form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, false));
  QVERIFY(form.Open1->isEnabled());
  // Both File items are on in this state, whereas File > Close turns Close off once it has closed
  // a table.
  QVERIFY(form.Close1->isEnabled());
  QCOMPARE(GridHeaders(form), QStringList({"", "", ""}));

  window.dialogs->Clear();
  // Choosing Open with the file still absent gives a data set error in place of the start-up
  // notice, and must neither create the file nor turn the buttons on.
  form.Open1->trigger();
  QCOMPARE(window.dialogs->Errors(),
           QStringList("ClientDataSet1: Missing data provider or data packet."));
  QVERIFY(!QFileInfo::exists(window.folder.TablePath()));
  QVERIFY(AllEnabled(form, false));
  QVERIFY(form.Open1->isEnabled() && form.Close1->isEnabled());
}

// Open recovers from a failed start once the file is there, without a restart. It fills the combo
// box and turns the buttons on, but the grid headers stay blank, as Open does not write them.
void TarnwickTest::dataFilePutInPlaceLater() {
  TarnwickWindow window(false);
  TForm1& form = *window.form;
  window.folder.WriteTable();
  window.dialogs->Clear();
  form.Open1->trigger();
  QVERIFY(window.dialogs->shown.empty());
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(!form.Open1->isEnabled());
  QVERIFY(form.Close1->isEnabled());
  QCOMPARE(form.IndexOnComboBox->count(), 5);
  QCOMPARE(GridHeaders(form), QStringList({"", "", ""}));
}

void TarnwickTest::closeAndOpenSwitchStates() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.Close1->trigger();
  QVERIFY(!form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, false));
  QVERIFY(form.Open1->isEnabled());
  QVERIFY(!form.Close1->isEnabled());
  QVERIFY(form.IndexOnComboBox->isEnabled() && form.ScanForEdit->isEnabled());

  form.Open1->trigger();
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(!form.Open1->isEnabled());
  QVERIFY(form.Close1->isEnabled());
  QCOMPARE(form.IndexOnComboBox->count(), 5);  // refilled, not appended to
  QVERIFY(window.dialogs->shown.empty());
}

// --- Single-value searches ---------------------------------------------------------------------

void TarnwickTest::singleValueSearches_data() {
  QTest::addColumn<QString>("index");  // the field picked in the combo box; "" for none
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("outcome");  // panel 3
  QTest::addColumn<QString>("error");
  QTest::addColumn<int>("recNo");  // where the cursor stands afterwards

  const QString noIndex = "ClientDataSet1: No index currently active.";
  QTest::newRow("no index: Find Key fails") << "" << "Jones" << "FindKeyBtn" << "" << noIndex << 1;
  QTest::newRow("no index: Find Nearest fails")
      << "" << "Jones" << "FindNearestBtn" << "" << noIndex << 1;
  // Goto Key treats the absent index as a plain miss, though Jones is in the table, while the
  // other three key searches raise an error.
  QTest::newRow("no index: Goto Key finds nothing")
      << "" << "Jones" << "GotoKeyBtn" << "Jones not found" << "" << 1;
  QTest::newRow("no index: Goto Nearest fails")
      << "" << "Jones" << "GotoNearestBtn" << "" << "Data is not indexed." << 1;
  QTest::newRow("no index: scan compares the first field")
      << "" << "Jones" << "ScanBtn" << "Jones found at record 2" << "" << 2;

  QTest::newRow("scan: first of duplicates in view order")
      << "LastName" << "Smith" << "ScanBtn" << "Smith found at record 4" << "" << 4;
  QTest::newRow("scan: not found ends on the last record")
      << "LastName" << "Smyth" << "ScanBtn" << "Smyth not found" << "" << 5;
  QTest::newRow("scan: empty text matches no blank")
      << "City" << "" << "ScanBtn" << " not found" << "" << 5;
  QTest::newRow("scan: text against integers")
      << "CustNo" << "20" << "ScanBtn" << "20 found at record 3" << "" << 3;
  // The scan converts the text to Double for the comparison, whereas Find Key below converts it to
  // the field's integer type, so the same text gives two different messages. The cursor stays on
  // record 1 both times.
  QTest::newRow("scan: text that is no number")
      << "CustNo" << "abc" << "ScanBtn" << ""
      << "Could not convert variant of type (String) into type (Double)" << 1;  // ')' gets no '.'


  QTest::newRow("Find Key") << "LastName" << "Jones" << "FindKeyBtn" << "Jones found at record 3"
                            << "" << 3;
  QTest::newRow("Find Key keeps a leading space")
      << "LastName" << " Jones" << "FindKeyBtn" << " Jones not found" << "" << 1;
  QTest::newRow("Find Key on integers")
      << "CustNo" << "30" << "FindKeyBtn" << "30 found at record 4" << "" << 4;
  QTest::newRow("Find Key: text that is no integer")
      << "CustNo" << "abc" << "FindKeyBtn" << ""
      << "'abc' is not a valid integer value for field 'CustNo'" << 1;
  QTest::newRow("Goto Key trims, reports as typed")
      << "LastName" << " Jones\t" << "GotoKeyBtn" << " Jones\t found at record 3" << "" << 3;
  QTest::newRow("Goto Key not found")
      << "LastName" << "Jonas" << "GotoKeyBtn" << "Jonas not found" << "" << 1;

  // Nearest means the first key that is not below the text: Bz sorts after Brown (2) and before
  // Jones (3), which gives 3.
  QTest::newRow("Find Nearest between keys") << "LastName" << "Bz" << "FindNearestBtn"
                                             << "The nearest match to Bz found at record 3" << ""
                                             << 3;
  QTest::newRow("Find Nearest past every key") << "LastName" << "Zz" << "FindNearestBtn"
                                               << "The nearest match to Zz found at record 5"
                                               << "" << 5;
  QTest::newRow("Goto Nearest past every key") << "LastName" << "Zz" << "GotoNearestBtn"
                                               << "The nearest match to Zz found at record 5"
                                               << "" << 5;
  // Untrimmed, " Jones" sorts before every name.
  QTest::newRow("Goto Nearest does not trim") << "LastName" << " Jones" << "GotoNearestBtn"
                                              << "The nearest match to  Jones found at record 1"
                                              << "" << 1;
}

void TarnwickTest::singleValueSearches() {
  QFETCH(QString, index);
  QFETCH(QString, text);
  QFETCH(QString, button);
  QFETCH(QString, outcome);
  QFETCH(QString, error);
  QFETCH(int, recNo);
  TarnwickWindow window;
  TForm1& form = *window.form;
  if (!index.isEmpty()) PickIndex(form, index);
  // Gives the rows a known start after the index has changed the order. A failed key search that
  // expects record 1 thereby shows that it left the cursor alone.
  form.ClientDataSet1.First();
  form.ScanForEdit->setText(text);
  ButtonNamed(form, button)->click();
  QCOMPARE(window.dialogs->Errors(), error.isEmpty() ? QStringList() : QStringList(error));
  QCOMPARE(form.StatusBar1->PanelText(3), outcome);
  QCOMPARE(form.ClientDataSet1.RecNo(), recNo);
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), index.toStdString());  // searches never reorder
}

// Keeps an index on CustNo while the combo box falls back to LastName, then searches in that split
// state. The scan finds Smith at record 1 because it walks in CustNo order; in LastName order the
// first Smith is record 4.
void TarnwickTest::indexKeptOverCloseAndOpen() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "CustNo");
  form.Close1->trigger();
  form.Open1->trigger();
  QCOMPARE(form.IndexOnComboBox->currentText(), QString("LastName"));
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), std::string("CustNo"));

  form.ScanForEdit->setText("20");
  form.FindKeyBtn->click();  // searches the active index, not the field shown
  QCOMPARE(form.StatusBar1->PanelText(3), QString("20 found at record 3"));

  form.ScanForEdit->setText("Smith");
  form.ScanBtn->click();  // compares the field shown, in CustNo order
  QCOMPARE(form.StatusBar1->PanelText(3), QString("Smith found at record 1"));
  QVERIFY(window.dialogs->shown.empty());

  for (QPushButton* button : {form.GotoKeyBtn, form.GotoNearestBtn}) {
    // Clearing inside the loop leaves one error per button to compare. Both Goto searches try to
    // set LastName as a key although the index is on CustNo, fail, and leave the data set in key
    // editing.
    window.dialogs->Clear();
    button->click();
    QCOMPARE(window.dialogs->Errors(),
             QStringList("Field 'LastName' is not indexed and cannot be modified."));
    QCOMPARE(form.ClientDataSet1.State(), TDataSetState::dsSetKey);
    QCOMPARE(form.StatusBar1->PanelText(3), QString("Smith found at record 1"));
  }
  // The next search leaves key editing and runs as usual.
  window.dialogs->Clear();
  form.ScanForEdit->setText("40");
  form.FindKeyBtn->click();
  QVERIFY(window.dialogs->shown.empty());
  QCOMPARE(form.ClientDataSet1.State(), TDataSetState::dsBrowse);
  QCOMPARE(form.StatusBar1->PanelText(3), QString("40 found at record 5"));
}

void TarnwickTest::indexPickedWhileClosed() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.Close1->trigger();
  PickIndex(form, "City");
  // Picking an index on a closed table only takes note of the field, so there must be no error
  // yet.
  QVERIFY(window.dialogs->shown.empty());
  form.Open1->trigger();
  QCOMPARE(form.IndexOnComboBox->currentIndex(), 0);
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), std::string("City"));
  form.ScanForEdit->setText("Boston");
  form.FindKeyBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("Boston found at record 4"));
}

void TarnwickTest::scanFailureReenablesGrid() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "CustNo");
  form.ScanForEdit->setText("abc");
  form.ScanBtn->click();
  QCOMPARE(window.dialogs->Errors().size(), 1);
  // After a failed scan the controls have to be enabled again, or the data grid would stop
  // following the data set. The second scan shows that the window still works after the error.
  QVERIFY(!form.ClientDataSet1.ControlsDisabled());
  form.ScanForEdit->setText("40");
  form.ScanBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("40 found at record 5"));
  QVERIFY(!form.ClientDataSet1.ControlsDisabled());
}

void TarnwickTest::wrapAroundDuration() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // Subtraction modulo 2^32 gives the duration across the overflow: 5 - 4294967290 + 4294967296 =
  // 11.
  UseTicks({4294967290u, 5u});
  form.ScanForEdit->setText("Brown");
  form.ScanBtn->click();
  QCOMPARE(Panels(form), QStringList({"Starting tick: 4294967290", "Ending tick: 5",
                                      "Duration (in milliseconds): 11", "Brown found at record 5"}));
}

void TarnwickTest::failureLeavesPanels_data() {
  QTest::addColumn<QString>("index");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("grid");
  QTest::addColumn<QString>("button");
  QTest::newRow("Find Key without index") << "" << "Jones" << QStringList() << "FindKeyBtn";
  QTest::newRow("Goto Nearest without index") << "" << "Jones" << QStringList() << "GotoNearestBtn";
  QTest::newRow("scan with unconvertible text") << "CustNo" << "x" << QStringList() << "ScanBtn";
  QTest::newRow("Goto Key with unconvertible text") << "CustNo" << "x" << QStringList()
                                                     << "GotoKeyBtn";
  QTest::newRow("Locate on an unknown field") << "" << "" << QStringList("Nope|1|") << "LocateBtn";
  QTest::newRow("Lookup of an unknown result field")
      << "" << "" << QStringList("LastName|Jones|Nope") << "LookupBtn";
}

void TarnwickTest::failureLeavesPanels() {
  QFETCH(QString, index);
  QFETCH(QString, text);
  QFETCH(QStringList, grid);
  QFETCH(QString, button);
  TarnwickWindow window;
  TForm1& form = *window.form;
  // Two pairs are supplied although only the first may show: 107 - 100 = 7 appears, and 230 - 200
  // = 30 would appear if the failing search wrote its timing.
  UseTicks({100, 107, 200, 230});
  auto fine = std::make_shared<std::uint64_t>(0);
  // The fine clock counts nanoseconds and gains 7000042 per reading, so one scan spans 7.000042 ms
  // and the tooltip rounds it to 7.000 ms and 0.007000 s.
  SetFineClockSource([fine] { return *fine += 7000042; });
  form.ScanForEdit->setText("Adams");
  form.ScanBtn->click();
  const QStringList before = {"Starting tick: 100", "Ending tick: 107",
                              "Duration (in milliseconds): 7", "Adams found at record 4"};
  QCOMPARE(Panels(form), before);
  const QString hint = "Duration: 7.000 ms (0.007000 s) measured with the high-resolution clock";
  QCOMPARE(form.StatusBar1->Panel(2)->toolTip(), hint);

  if (!index.isEmpty()) PickIndex(form, index);
  form.ScanForEdit->setText(text);
  FillGrid(form, grid);
  ButtonNamed(form, button)->click();
  // The wording differs from search to search, so only the count is compared. The point is that
  // panels and tooltip still describe the Adams scan afterwards.
  QCOMPARE(window.dialogs->Errors().size(), 1);
  QCOMPARE(Panels(form), before);
  QCOMPARE(form.StatusBar1->Panel(2)->toolTip(), hint);
}

// --- Writing back on Close ---------------------------------------------------------------------

void TarnwickTest::closeWritesOnlyPostedChanges_data() {
  QTest::addColumn<bool>("edit");
  QTest::addColumn<bool>("post");
  QTest::addColumn<bool>("exit");  // File > Exit in place of File > Close
  QTest::addColumn<bool>("rewritten");
  QTest::newRow("nothing changed") << false << false << false << false;
  // Closing does not post for the user: an edit still open is discarded, and Boston stays in the
  // file.
  QTest::newRow("edit left open is dropped") << true << false << false << false;
  QTest::newRow("posted edit, Close") << true << true << false << true;
  QTest::newRow("posted edit, Exit") << true << true << true << true;
}

void TarnwickTest::closeWritesOnlyPostedChanges() {
  QFETCH(bool, edit);
  QFETCH(bool, post);
  QFETCH(bool, exit);
  QFETCH(bool, rewritten);
  TarnwickWindow window;
  TForm1& form = *window.form;
  const QString path = window.folder.TablePath();
  // Opens the file anew on each call, so the second reading sees what Close or Exit left on disk.
  // An unreadable file gives an empty array.
  const auto readBytes = [&path] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray bytesBefore = readBytes();
  const QDateTime timeBefore = QFileInfo(path).lastModified();

  if (edit) {
    form.ClientDataSet1.Edit();
    form.ClientDataSet1.FieldByName("City").SetAsString("Chicago");  // record 1, Boston
    if (post) form.ClientDataSet1.Post();
  }
  (exit ? form.Exit1 : form.Close1)->trigger();
  QVERIFY(window.dialogs->shown.empty());
  QVERIFY(!form.ClientDataSet1.Active());

  QCOMPARE(readBytes() != bytesBefore, rewritten);
  // A rewrite with identical bytes would pass the comparison above, so the unchanged time stamp is
  // checked as well.
  if (!rewritten) QCOMPARE(QFileInfo(path).lastModified(), timeBefore);
  const ColumnStore stored = LoadTableFile(path.toStdString());
  QCOMPARE(stored.RowCount(), 5u);
  // Column 3 of row 0, both counted from zero, is City in the record that RecNo calls 1.
  QCOMPARE(QString::fromStdString(std::string(stored.Str(3, 0))),
           QString(rewritten ? "Chicago" : "Boston"));
}

// --- Criteria grid, Locate and Lookup ----------------------------------------------------------

void TarnwickTest::criteriaGridReading() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  std::string keyFields;
  QCOMPARE(form.GetKeyFields(keyFields), 0);
  QCOMPARE(keyFields, std::string());
  QCOMPARE(form.GetKeyValues(0).ArrayCount(), 0);
  QCOMPARE(form.GetResultFields(), std::string());

  // Names end at the first blank cell in their column: rows 1 and 2 give State;City, and the blank
  // in row 3 hides LastName. The result column is blank in row 3 too, so Balance is not read.
  FillGrid(form, {"State|TX|CustNo", "City||City", "|Austin|", "LastName|Brown|Balance"});
  QCOMPARE(form.GetKeyFields(keyFields), 2);
  QCOMPARE(keyFields, std::string("State;City"));
  QCOMPARE(form.GetResultFields(), std::string("CustNo;City"));
  const Variant values = form.GetKeyValues(3);  // column 1 is read by count, blanks included
  QCOMPARE(values.ArrayCount(), 3);
  QCOMPARE(values[0].AsStringRef(), std::string("TX"));
  QCOMPARE(values[1].Type(), VarType::String);  // an empty string, not a null
  QCOMPARE(values[1].AsStringRef(), std::string());
  QCOMPARE(values[2].AsStringRef(), std::string("Austin"));
}

void TarnwickTest::criteriaSearches_data() {
  QTest::addColumn<QStringList>("grid");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("outcome");  // panel 3
  QTest::addColumn<QString>("error");
  QTest::addColumn<int>("recNo");  // the cursor starts on record 4

  QTest::newRow("Locate by one field")
      << QStringList("LastName|Brown|") << "LocateBtn" << "Match located at record 5" << "" << 5;
  // TX alone would stop at record 2, so record 3 shows that both fields have to match.
  QTest::newRow("Locate by two fields") << QStringList({"State|TX|", "City|Austin|"})
                                        << "LocateBtn" << "Match located at record 3" << "" << 3;
  QTest::newRow("Locate is case-sensitive")
      << QStringList("State|tx|") << "LocateBtn" << "No match located" << "" << 4;
  // The blank value stays part of the criteria. If it were dropped, LastName Smith alone would be
  // found.
  QTest::newRow("Locate blank value of a text field")
      << QStringList({"LastName|Smith|", "City||"}) << "LocateBtn" << "No match located" << ""
      << 4;
  QTest::newRow("Locate blank value of a numeric field")
      << QStringList({"LastName|Smith|", "CustNo||"}) << "LocateBtn" << ""
      << "Invalid value for field 'CustNo'" << 4;
  QTest::newRow("more values than names")
      << QStringList({"LastName|Brown|", "|TX|"}) << "LocateBtn" << "Match located at record 5"
      << "" << 5;
  // Reading stops at the blank name in the second row, which leaves State = TX, first met at
  // record 2. With City Austin added it would be record 3.
  QTest::newRow("a blank name hides the rows below")
      << QStringList({"State|TX|", "|CO|", "City|Austin|", "LastName|Brown|"}) << "LocateBtn"
      << "Match located at record 2" << "" << 2;
  QTest::newRow("Locate on an unknown field")
      << QStringList("Nope|x|") << "LocateBtn" << "" << "ClientDataSet1: Field 'Nope' not found."
      << 4;

  // A single result field is shown bare, while several are joined with semicolons after a prefix.
  // The Lookup rows all expect record 4, because a lookup reads values without moving the cursor.
  QTest::newRow("Lookup of one field shows the bare value")
      << QStringList("LastName|Jones|CustNo") << "LookupBtn" << "10" << "" << 4;
  QTest::newRow("Lookup of a float") << QStringList("LastName|Smith|Balance") << "LookupBtn"
                                     << "10.5" << "" << 4;
  QTest::newRow("Lookup of two fields, one blank")
      << QStringList({"LastName|Jones|CustNo", "||City"}) << "LookupBtn" << "Lookup result: 10;"
      << "" << 4;
  QTest::newRow("more result names than key names")
      << QStringList({"LastName|Adams|CustNo", "||State", "||City"}) << "LookupBtn"
      << "Lookup result: 20;CO;Denver" << "" << 4;
  QTest::newRow("Lookup blank value of a numeric field")
      << QStringList({"LastName|Smith|City", "CustNo||"}) << "LookupBtn" << ""
      << "Invalid value for field 'CustNo'" << 4;
  // A lone blank result reads the same as a failed lookup. In the two-field row above, the blank
  // City is only a gap after the semicolon.
  QTest::newRow("Lookup of one blank field")
      << QStringList("LastName|Jones|City") << "LookupBtn" << "Lookup record not found" << "" << 4;
  QTest::newRow("Lookup without a match")
      << QStringList("LastName|Nobody|CustNo") << "LookupBtn" << "Lookup record not found" << ""
      << 4;
  QTest::newRow("Lookup on an unknown key field")
      << QStringList("Nope|x|CustNo") << "LookupBtn" << ""
      << "ClientDataSet1: Field 'Nope' not found." << 4;
  // The result field is looked up only after a record matched, so the unknown name raises an error
  // here and goes unnoticed in the next row.
  QTest::newRow("unknown result field, a match")
      << QStringList("LastName|Jones|Nope") << "LookupBtn" << ""
      << "ClientDataSet1: Field 'Nope' not found." << 4;
  QTest::newRow("unknown result field, no match")
      << QStringList("LastName|Nobody|Nope") << "LookupBtn" << "Lookup record not found" << ""
      << 4;
}

void TarnwickTest::criteriaSearches() {
  QFETCH(QStringList, grid);
  QFETCH(QString, button);
  QFETCH(QString, outcome);
  QFETCH(QString, error);
  QFETCH(int, recNo);
  TarnwickWindow window;
  TForm1& form = *window.form;
  // Record 4 differs from the records that the Locate rows expect to find, so a hit cannot be
  // confused with a cursor that stayed.
  form.ClientDataSet1.SetRecNo(4);
  FillGrid(form, grid);
  ButtonNamed(form, button)->click();
  QCOMPARE(window.dialogs->Errors(), error.isEmpty() ? QStringList() : QStringList(error));
  QCOMPARE(form.StatusBar1->PanelText(3), outcome);
  QCOMPARE(form.ClientDataSet1.RecNo(), recNo);
}

void TarnwickTest::clearGrid() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QStringList full;
  for (int row = 1; row <= 9; ++row) full << QString("a%1|b%1|c%1").arg(row);
  FillGrid(form, full);
  // Moves the current cell away from column 0, row 1, so that the check at the end proves the
  // button moved it back.
  form.StringGrid1->SetCurrentCell(2, 7);
  form.ClearGridBtn->click();
  for (int row = 1; row <= 9; ++row)
    for (int col = 0; col < 3; ++col) QCOMPARE(form.StringGrid1->Cell(col, row), QString());
  QCOMPARE(GridHeaders(form),
           QStringList({"Search in Field", "Search For (in Field)", "Return Field (Lookup only)"}));
  QCOMPARE(form.StringGrid1->Col(), 0);
  QCOMPARE(form.StringGrid1->Row(), 1);
}

// --- Keyboard ----------------------------------------------------------------------------------

void TarnwickTest::tabKeyWalksTheDesignedOrder() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QVERIFY(Activate(form));
  // TabWalk lists the stops from the focused control to the named one, both included, so the focus
  // must be on the first control when the walk begins.
  QCOMPARE(FocusedControl(), QString("IndexOnComboBox"));
  // The criteria grid takes Tab from cell to cell and lets it go after the last one; the
  // navigator is one stop.
  const QStringList data = {"DBNavigator1Next", "DBGrid1"};
  QCOMPARE(TabWalk("DBGrid1"), kDesignedTabOrder + data);
  // The data grid keeps Tab for its columns; Ctrl+Tab leaves it, round to the first control,
  // and Ctrl+Shift+Tab back to the navigator.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(FocusedControl(), QString("IndexOnComboBox"));
  // Ctrl+Tab has just moved the focus to the first control, so the data grid needs it back before
  // the reverse step. Qt reports Shift+Tab as Key_Backtab.
  form.DBGrid1->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form.DBGrid1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(FocusedControl(), QString("DBNavigator1Next"));

  form.DBNavigator1->ButtonOf(TDBNavigator::nbNext)->setFocus(Qt::TabFocusReason);
  QStringList back = kDesignedTabOrder;
  std::reverse(back.begin(), back.end());
  QCOMPARE(TabWalk("IndexOnComboBox", /*backward=*/true), QStringList("DBNavigator1Next") + back);
}

void TarnwickTest::ctrlOOpensOnlyAClosedTable() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QVERIFY(Activate(form));
  // The focus is in the text field to check two things at once: the shortcut reaches the menu from
  // there, and no letter is typed into the text.
  form.ScanForEdit->setFocus();
  // Open: File > Open is off, so the keys change nothing.
  QTest::keyClick(form.ScanForEdit, Qt::Key_O, Qt::ControlModifier);
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(!form.Open1->isEnabled());
  QCOMPARE(form.ScanForEdit->text(), QString());
  QVERIFY(window.dialogs->shown.empty());

  // With the table closed File > Open is on again, so the same keys now act as choosing it:
  // buttons, menu items and the five combo box entries come back.
  form.Close1->trigger();
  QTest::keyClick(form.ScanForEdit, Qt::Key_O, Qt::ControlModifier);
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(!form.Open1->isEnabled() && form.Close1->isEnabled());
  QCOMPARE(form.IndexOnComboBox->count(), 5);
  QCOMPARE(form.ScanForEdit->text(), QString());
  QVERIFY(window.dialogs->shown.empty());
}

void TarnwickTest::enterInTheSearchTextDoesNothing() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // In a main window no push button is a default one that Enter would press.
  for (const QPushButton* button : form.findChildren<QPushButton*>()) {
    QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
    QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
  }
  QVERIFY(Activate(form));
  // Index and text are set so that an accidental search would have something to find: it would
  // write an outcome about Jones and so show up in the panels.
  PickIndex(form, "LastName");
  form.ScanForEdit->setText("Jones");
  form.ScanForEdit->setFocus();
  const QStringList panels = Panels(form);
  const int recNo = form.ClientDataSet1.RecNo();  // Jones is record 3
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(form.ScanForEdit, key);
  QCOMPARE(Panels(form), panels);
  QCOMPARE(form.ClientDataSet1.RecNo(), recNo);
  QCOMPARE(form.ScanForEdit->text(), QString("Jones"));
  QCOMPARE(FocusedControl(), QString("ScanForEdit"));
  QVERIFY(window.dialogs->shown.empty());
}

// Supplies main() with a QApplication, which the widgets need before a window can be built. The
// .moc include after it is required because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TarnwickTest)
#include "TarnwickTest.moc"
