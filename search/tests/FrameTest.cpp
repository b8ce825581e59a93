// Tarnwick's frame driven as the user drives it: its layout and focus chain, the start-up steps,
// File > Open and Close with the writing back of posted edits, and the keyboard. The table is the
// one described in Fixture.h.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "ClientDataSet.h"
#include "Fixture.h"
#include "FocusWalk.h"
#include "RecordingDialogs.h"
#include "Stopwatch.h"
#include "StringGrid.h"
#include "Suites.h"
#include "main.h"

class TarnwickFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after every test function and every data row, failed ones included, so a
  // clock source set by one test does not reach the next.
  void cleanup() {
    SetTickSource({});
    SetFineClockSource({});
  }

  void windowLayout_data();
  void windowLayout();
  void designedTextsFitTheDesignedGeometry();
  void focusChainFollowsDesign();
  void aboutBoxDescribesTarnwick();
  void startUpOpensTable();
  void missingDataFileAtStart();
  void dataFilePutInPlaceLater();
  void aCsvFileNamedIsImportedAndSearched();
  void closeAndOpenSwitchStates();
  void closeWritesOnlyPostedChanges_data();
  void closeWritesOnlyPostedChanges();
  void tabKeyWalksTheDesignedOrder();
  void ctrlOOpensOnlyAClosedTable();
  void enterInTheSearchTextDoesNothing();
};

// --- Layout ------------------------------------------------------------------------------------

void TarnwickFrameTest::windowLayout_data() {
  // The column names and types must match the QFETCH lines in windowLayout, because they are
  // looked up by name at run time. Each place is relative to the parent panel, not to the window.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("text");
  QTest::newRow("Label1") << "Label1"
                          << "Panel2" << QRect(10, 5, 46, 13) << "Index On ";
  QTest::newRow("IndexOnComboBox") << "IndexOnComboBox"
                                   << "Panel2" << QRect(9, 24, 157, 21) << "";
  QTest::newRow("Label2") << "Label2"
                          << "Panel2" << QRect(10, 51, 126, 13) << "Scan For (on indexed field)";
  QTest::newRow("ScanForEdit") << "ScanForEdit"
                               << "Panel2" << QRect(10, 74, 153, 21) << "";
  QTest::newRow("ScanBtn") << "ScanBtn"
                           << "Panel2" << QRect(13, 105, 75, 25) << "Start Scan";
  QTest::newRow("FindKeyBtn") << "FindKeyBtn"
                              << "Panel2" << QRect(174, 73, 75, 25) << "Find Key";
  QTest::newRow("FindNearestBtn") << "FindNearestBtn"
                                  << "Panel2" << QRect(173, 108, 75, 25) << "Find Nearest";
  QTest::newRow("GotoNearestBtn") << "GotoNearestBtn"
                                  << "Panel2" << QRect(253, 108, 75, 25) << "Goto Nearest";
  QTest::newRow("GotoKeyBtn") << "GotoKeyBtn"
                              << "Panel2" << QRect(254, 72, 75, 25) << "Goto Key";
  QTest::newRow("LocateBtn") << "LocateBtn"
                             << "Panel4" << QRect(6, 5, 83, 28) << "Locate";
  QTest::newRow("LookupBtn") << "LookupBtn"
                             << "Panel4" << QRect(98, 5, 83, 28) << "Lookup";
  QTest::newRow("ClearGridBtn") << "ClearGridBtn"
                                << "Panel4" << QRect(194, 7, 75, 25) << "Clear Grid";
}

void TarnwickFrameTest::windowLayout() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, place);
  QFETCH(QString, text);
  TarnwickWindow window;
  // Controls are found by object name, so renaming one in the form breaks its row here. The check
  // that follows ends the test before a null pointer is used.
  auto* control = window.form->findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->parentWidget()->objectName(), parent);
  QCOMPARE(control->pos(), place.topLeft());
  if (qobject_cast<QLabel*>(control)) {  // grown where the font needs it, never cut
    QVERIFY(control->width() >= place.width() && control->height() >= place.height());
    QVERIFY(control->width() >= control->sizeHint().width());
  } else {
    // Everything but a label must have exactly the designed size, whatever the font.
    QCOMPARE(control->size(), place.size());
  }
  // Rows without a text, the combo box and the edit box, skip this comparison.
  if (!text.isEmpty()) QCOMPARE(control->property("text").toString(), text);
  // What assistive technology reads: a button's or label's caption, an input's label.
  QVERIFY(!control->accessibleName().isEmpty() || !control->property("text").toString().isEmpty());
}

// In the designed font (or one condensed to its widths) the designed sizes hold the designed
// texts: the two labels at their designed widths, the stopwatch's panels, the criteria grid's
// headers. The longest outcome is cut by panel 3 and shows whole as its tooltip.
void TarnwickFrameTest::designedTextsFitTheDesignedGeometry() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QCOMPARE(form.font().pixelSize(), 11);
  QCOMPARE(form.Label1->width(), 46);
  QCOMPARE(form.Label2->width(), 126);
  for (const QWidget* control : form.Panel1->findChildren<QWidget*>())
    QVERIFY2(control->font() == form.font(), qPrintable(control->objectName()));
  const QStringList stopwatch = {"Starting tick: 1085761", "Ending tick: 1085761",
                                 "Duration (in milliseconds): 4294967295"};
  for (int panel = 0; panel < stopwatch.size(); ++panel) {
    form.StatusBar1->SetPanelText(panel, stopwatch[panel]);
    QVERIFY2(form.StatusBar1->PanelTextFits(panel), qPrintable(stopwatch[panel]));
  }
  const QString nearest = "The nearest match to Zzzz found at record 1000000";
  form.StatusBar1->SetPanelText(3, nearest);
  if (!form.StatusBar1->PanelTextFits(3)) QCOMPARE(form.StatusBar1->Panel(3)->toolTip(), nearest);
  QCOMPARE(GridHeaders(form),
           QStringList({"Search in Field", "Search For (in Field)", "Return Field (Lookup only)"}));
  for (int col = 0; col < 3; ++col)
    QVERIFY2(form.StringGrid1->FixedCellTextFits(col, 0),
             qPrintable(form.StringGrid1->Cell(col, 0)));
}

// The window's own controls, then the navigator's one stop (its first button that is on, Next on
// the first record), then the data grid.
void TarnwickFrameTest::focusChainFollowsDesign() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // A drop-down list, not an edit box: no editor of its own joins the chain.
  QVERIFY(!form.IndexOnComboBox->isEditable());
  // The focus chain is a ring, so the walk starts after the form and stops on coming back to it.
  // Widgets that do not take Tab are left out, and so are unnamed ones, such as inner parts of a
  // control. Whether a widget is enabled or visible plays no part here;
  // tabKeyWalksTheDesignedOrder checks the path that real key presses take.
  QStringList chain;
  for (QWidget* widget = form.nextInFocusChain(); widget != &form;
       widget = widget->nextInFocusChain())
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty())
      chain << widget->objectName();
  QCOMPARE(chain, kDesignedTabOrder + QStringList({"DBNavigator1Next", "DBGrid1"}));
}

void TarnwickFrameTest::aboutBoxDescribesTarnwick() {
  TarnwickWindow window;
  QCOMPARE(window.form->windowTitle(), QString("ClientDataSet Search Demonstration"));
  // The desktop entry's icon, drawn at the sizes window systems ask for.
  const QIcon icon = window.form->windowIcon();
  QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
  QCOMPARE(icon.pixmap(64, 64).toImage().pixelColor(40, 38).alpha(), 255);  // the lens
  QCOMPARE(icon.pixmap(64, 64).toImage().pixelColor(60, 4).alpha(), 0);
  QCOMPARE(window.form->Panel1->height(), 141);
  window.form->About1->trigger();
  QCOMPARE(window.dialogs->Messages().size(), 1);
  const QStringList paragraphs = window.dialogs->Messages().first().split("\n\r\n\r");
  QCOMPARE(paragraphs.size(), 4);
  QVERIFY(paragraphs[0].startsWith("Tarnwick "));
  QCOMPARE(paragraphs[1], QString("Demonstration of how to search a ClientDataSet for data."));
}

// --- Start-up, Open and Close ------------------------------------------------------------------

void TarnwickFrameTest::startUpOpensTable() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // An empty record means that start-up raised no message at all, neither an error nor a notice.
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
  // Entries keep the order of the table's fields: State is its third field and so has index 2.
  // Sorted by name, CustNo would stand there.
  QCOMPARE(form.IndexOnComboBox->itemText(2), QString("State"));
  QCOMPARE(form.IndexOnComboBox->currentIndex(), 0);
  // Selecting the first entry by program chose no index.
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), std::string());
}

void TarnwickFrameTest::missingDataFileAtStart() {
  // Without a table the bigcds folder is still there but empty, so it is the file that start-up
  // misses and not the folder.
  TarnwickWindow window(false);
  TForm1& form = *window.form;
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
  // Both menu items are on after a failed start. This differs from the state after a Close, where
  // Close1 is off.
  QVERIFY(form.Close1->isEnabled());
  QCOMPARE(GridHeaders(form), QStringList({"", "", ""}));

  // Drops the start-up message, so that what is recorded next comes from Open alone.
  window.dialogs->Clear();
  form.Open1->trigger();
  QCOMPARE(window.dialogs->Errors(),
           QStringList("ClientDataSet1: Missing data provider or data packet."));
  // A failed Open must not leave an empty table file behind, or the next start would find
  // something to load.
  QVERIFY(!QFileInfo::exists(window.folder.TablePath()));
  QVERIFY(AllEnabled(form, false));
  QVERIFY(form.Open1->isEnabled() && form.Close1->isEnabled());
}

// The real window, given a CSV file as on the command line: imported once the user agrees, it
// is the window's table, its fields in the index list and the caption naming it.
void TarnwickFrameTest::aCsvFileNamedIsImportedAndSearched() {
  TProgramFolder folder;
  folder.WriteTable();
  Application().SetExeName(folder.ExePath());
  TRecordingDialogs* dialogs = InstallRecordingDialogs();
  const QString csv = QFileInfo(folder.TablePath()).absolutePath() + "/people.csv";
  QFile file(csv);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("Id;Name;Balance\n1;Ann;2,5\n2;Bo;3\n");
  file.close();
  dialogs->QueueAnswer("Import");
  TForm1 form(csv);
  QCOMPARE(dialogs->Questions().size(), 1);
  QVERIFY(dialogs->Errors().isEmpty());
  QCOMPARE(form.windowTitle(), QString("ClientDataSet Search Demonstration - people.cds"));
  QVERIFY(AllEnabled(form, true));
  QCOMPARE(form.IndexOnComboBox->count(), 3);
  QCOMPARE(form.IndexOnComboBox->itemText(1), QString("Name"));
  QCOMPARE(GridHeaders(form).front(), QString("Search in Field"));
  PickIndex(form, "Name");
  form.ScanForEdit->setText("Bo");
  form.FindKeyBtn->click();
  QCOMPARE(form.ClientDataSet1.FieldByName("Id").AsString(), std::string("2"));
}

void TarnwickFrameTest::dataFilePutInPlaceLater() {
  TarnwickWindow window(false);
  TForm1& form = *window.form;
  // The file arrives after the form has finished starting, so only the Open command can pick it
  // up.
  window.folder.WriteTable();
  window.dialogs->Clear();
  form.Open1->trigger();
  QVERIFY(window.dialogs->shown.empty());
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(!form.Open1->isEnabled());
  QVERIFY(form.Close1->isEnabled());
  QCOMPARE(form.IndexOnComboBox->count(), 5);
  // The headings stay blank although the table is now open: they are written by a start that finds
  // the table, not by Open.
  QCOMPARE(GridHeaders(form), QStringList({"", "", ""}));
}

void TarnwickFrameTest::closeAndOpenSwitchStates() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.Close1->trigger();
  QVERIFY(!form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, false));
  QVERIFY(form.Open1->isEnabled());
  QVERIFY(!form.Close1->isEnabled());
  // Closing turns off the eight push buttons and leaves the two inputs usable, so an index entry
  // and a search text can still be entered.
  QVERIFY(form.IndexOnComboBox->isEnabled() && form.ScanForEdit->isEnabled());

  form.Open1->trigger();
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(!form.Open1->isEnabled());
  QVERIFY(form.Close1->isEnabled());
  QCOMPARE(form.IndexOnComboBox->count(), 5);  // refilled, not appended to
  QVERIFY(window.dialogs->shown.empty());
}

// --- Writing back on Close ---------------------------------------------------------------------

void TarnwickFrameTest::closeWritesOnlyPostedChanges_data() {
  QTest::addColumn<bool>("edit");
  // Counts only together with edit, since Post is called inside the edit branch.
  QTest::addColumn<bool>("post");
  QTest::addColumn<bool>("exit");  // File > Exit in place of File > Close
  QTest::addColumn<bool>("rewritten");
  QTest::newRow("nothing changed") << false << false << false << false;
  // The record is still being edited when the table closes, so the new city never becomes a posted
  // change and the file must keep Boston.
  QTest::newRow("edit left open is dropped") << true << false << false << false;
  QTest::newRow("posted edit, Close") << true << true << false << true;
  QTest::newRow("posted edit, Exit") << true << true << true << true;
}

void TarnwickFrameTest::closeWritesOnlyPostedChanges() {
  QFETCH(bool, edit);
  QFETCH(bool, post);
  QFETCH(bool, exit);
  QFETCH(bool, rewritten);
  TarnwickWindow window;
  TForm1& form = *window.form;
  const QString path = window.folder.TablePath();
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
  if (!rewritten) QCOMPARE(QFileInfo(path).lastModified(), timeBefore);
  QCOMPARE(StoredRecords(path), 5);
  QCOMPARE(StoredText(path, 0, 3), QString(rewritten ? "Chicago" : "Boston"));
}

// --- Keyboard ----------------------------------------------------------------------------------

void TarnwickFrameTest::tabKeyWalksTheDesignedOrder() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // Qt reports a focus widget only while one of the program's windows is active, so without this
  // step the focus checks would have nothing to name.
  QVERIFY(Activate(form));
  QCOMPARE(FocusedControl(), QString("IndexOnComboBox"));
  // The criteria grid takes Tab from cell to cell and lets it go after the last one; the
  // navigator is one stop.
  const QStringList data = {"DBNavigator1Next", "DBGrid1"};
  // The walk begins at the control that has the focus and lists both ends, so its result runs from
  // IndexOnComboBox to DBGrid1.
  QCOMPARE(TabWalk("DBGrid1"), kDesignedTabOrder + data);
  // The data grid keeps Tab for its columns; Ctrl+Tab leaves it, round to the first control,
  // and Ctrl+Shift+Tab back to the navigator.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(FocusedControl(), QString("IndexOnComboBox"));
  // The Ctrl+Tab above moved the focus to the first control, so the data grid needs it again
  // before the way back is tried.
  form.DBGrid1->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form.DBGrid1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(FocusedControl(), QString("DBNavigator1Next"));

  // The backward walk starts on the navigator because plain Shift+Tab would stay among the data
  // grid's columns.
  form.DBNavigator1->ButtonOf(TDBNavigator::nbNext)->setFocus(Qt::TabFocusReason);
  // A copy is reversed, as the designed order is a shared constant. The walk then expects the
  // navigator, StringGrid1, ClearGridBtn and so on, up to IndexOnComboBox.
  QStringList back = kDesignedTabOrder;
  std::reverse(back.begin(), back.end());
  QCOMPARE(TabWalk("IndexOnComboBox", /*backward=*/true), QStringList("DBNavigator1Next") + back);
}

void TarnwickFrameTest::ctrlOOpensOnlyAClosedTable() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QVERIFY(Activate(form));
  // The focus is in a text input on purpose: the shortcut has to work from there, and the text
  // checks show that no letter was typed.
  form.ScanForEdit->setFocus();
  // Open: File > Open is off, so the keys change nothing.
  QTest::keyClick(form.ScanForEdit, Qt::Key_O, Qt::ControlModifier);
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(!form.Open1->isEnabled());
  QCOMPARE(form.ScanForEdit->text(), QString());
  QVERIFY(window.dialogs->shown.empty());

  // Closing turns Open1 on again, so the same keys that did nothing above must now open the table.
  form.Close1->trigger();
  QTest::keyClick(form.ScanForEdit, Qt::Key_O, Qt::ControlModifier);
  QVERIFY(form.ClientDataSet1.Active());
  QVERIFY(AllEnabled(form, true));
  QVERIFY(!form.Open1->isEnabled() && form.Close1->isEnabled());
  QCOMPARE(form.IndexOnComboBox->count(), 5);
  QCOMPARE(form.ScanForEdit->text(), QString());
  QVERIFY(window.dialogs->shown.empty());
}

void TarnwickFrameTest::enterInTheSearchTextDoesNothing() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // In a main window no push button is a default one that Enter would press.
  for (const QPushButton* button : form.findChildren<QPushButton*>()) {
    QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
    QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
  }
  QVERIFY(Activate(form));
  // Under this index the order is Adams, Brown, Jones, Smith, Smith. A search set off by Enter
  // would have both a field and a matching record, and so would leave a trace in the record number
  // or the panels.
  PickIndex(form, "LastName");
  form.ScanForEdit->setText("Jones");
  form.ScanForEdit->setFocus();
  // Taken after the index and the text are set, so a later difference can only come from the key
  // presses.
  const QStringList panels = Panels(form);
  const int recNo = form.ClientDataSet1.RecNo();  // Jones is record 3
  // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them separately, so
  // both are tried.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(form.ScanForEdit, key);
  QCOMPARE(Panels(form), panels);
  QCOMPARE(form.ClientDataSet1.RecNo(), recNo);
  QCOMPARE(form.ScanForEdit->text(), QString("Jones"));
  QCOMPARE(FocusedControl(), QString("ScanForEdit"));
  QVERIFY(window.dialogs->shown.empty());
}

// The result is zero when every test passed and nonzero otherwise. A QApplication must exist
// before the call, because the tests create widgets.
int RunFrameTests(int argc, char** argv) {
  TarnwickFrameTest suite;
  return QTest::qExec(&suite, argc, argv);
}

#include "FrameTest.moc"
