// The data grid and its model: only what is asked, editing through the grid, following the
// cursor, the record indicator and the cancelled empty insert, the columns' widths and the
// grid's accessible name.
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ClientDataSet.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "DesktopDates.h"
#include "RecordingDialogs.h"
#include "TestTable.h"

namespace {

// One record of each type: CustNo 7, LastName "Lee" (size 8), Balance 1.5, Joined 2024-01-31,
// Active true.
TTableRows TypedRecord() {
  return {{{"CustNo", TFieldType::ftInteger},
           {"LastName", TFieldType::ftString, 8},
           {"Balance", TFieldType::ftFloat},
           {"Joined", TFieldType::ftDate},
           {"Active", TFieldType::ftBoolean}},
          {{7, "Lee", 1.5, IsoDate("2024-01-31"), true}}};
}

// A grid on a dataset of numbered customers, with a line edit to take the focus away.
struct GridWindow {
  explicit GridWindow(int rows) : GridWindow(NumberedCustomers(rows)) {}
  explicit GridWindow(const TTableRows& rows) {
    table.Write(rows);
    dataSet.SetFileName(table.DataPath().toStdString());
    dataSet.Open();
    source.SetDataSet(&dataSet);
    auto* layout = new QVBoxLayout(&window);
    grid = new TDBGrid(&window);
    grid->setObjectName("DBGrid1");
    other = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(other);
    grid->SetDataSource(&source);
    window.resize(500, 400);
  }
  ~GridWindow() { grid->SetDataSource(nullptr); }

  bool Show() {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  // Edits the cell in place as a user does: current cell, F2, new text.
  void TypeIntoCell(int row, int col, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, col));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
  }

  TScratchTable table;
  TClientDataSet dataSet{"ClientDataSet1"};
  TDataSource source;
  QWidget window;
  TDBGrid* grid;
  QLineEdit* other;
};

}  // namespace

class DBGridTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;

 private slots:
  void init() {
    dialogs_ = InstallRecordingDialogs();
    QLocale::setDefault(QLocale("en_US"));
  }

  // Numbers and dates on the right, text and booleans on the left, in the editor too; dates in
  // the desktop's format, booleans True/False.
  void cellsShowTheirFieldsTypes() {
    GridWindow w(TypedRecord());
    QVERIFY(w.Show());
    const QStringList texts = {"7", "Lee", "1.5", "1/31/2024", "True"};  // en_US
    const QList<Qt::Alignment> sides = {Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight,
                                        Qt::AlignRight, Qt::AlignLeft};
    for (int col = 0; col < 5; ++col) {
      const QModelIndex cell = w.grid->model()->index(0, col);
      QCOMPARE(cell.data().toString(), texts[col]);
      const auto alignment = Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt());
      QCOMPARE(alignment & Qt::AlignHorizontal_Mask, sides[col]);
      w.grid->setCurrentIndex(cell);
      w.grid->edit(cell);
      QVERIFY(w.grid->CellEditor());
      QCOMPARE(w.grid->CellEditor()->text(), texts[col]);
      QCOMPARE(w.grid->CellEditor()->alignment() & Qt::AlignHorizontal_Mask, sides[col]);
      QTest::keyClick(w.grid->CellEditor(), Qt::Key_Escape);
    }
  }

  // The editor takes at most the field's size in characters (LastName: 8): typing into a full
  // cell changes nothing, a paste keeps what fits, and a character is never split.
  void editorKeepsToTheFieldsSize() {
    GridWindow w(TypedRecord());
    QVERIFY(w.Show());
    w.TypeIntoCell(0, 1, "Abcdefghij");
    QLineEdit* editor = w.grid->CellEditor();
    QCOMPARE(editor->text(), QString("Abcdefgh"));
    editor->home(false);
    QTest::keyClicks(editor, "X");
    QCOMPARE(editor->text(), QString("Abcdefgh"));
    editor->setSelection(2, 3);  // "cde"
    editor->insert(QStringLiteral("12345"));
    QCOMPARE(editor->text(), QString("Ab123fgh"));
    editor->selectAll();
    editor->insert(
        QStringLiteral("\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605"
                       "\U0001F606\U0001F607\U0001F608"));
    QCOMPARE(editor->text().toUcs4().size(), 8);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(QString::fromStdString(w.dataSet.FieldByName("LastName").AsString()).toUcs4().size(),
             8);
    // A longer text written by the program is cut by the field itself.
    QVERIFY(w.grid->model()->setData(w.grid->model()->index(0, 1), "Longer than eight"));
    QCOMPARE(QString::fromStdString(w.dataSet.FieldByName("LastName").AsString()),
             QString("Longer t"));
  }

  // Dates and numbers are typed, and shown, as the desktop writes them.
  void valuesAreTypedAsTheDesktopWritesThem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // as the dataset holds it, or "" when refused
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* name, const char* field, const char* typed,
                        const char* stored = "", const char* shown = "") {
      QTest::newRow(name) << QString(name).left(5) << QString(field) << QString(typed)
                          << QString(stored) << QString(shown);
    };
    row("en_US date", "Joined", "2/29/2024", "2024-02-29", "2/29/2024");
    row("en_US date, ISO", "Joined", "2024-03-01", "2024-03-01", "3/1/2024");
    row("en_US date, no such day", "Joined", "2/30/2024");
    row("de_DE date", "Joined", "29.02.2024", "2024-02-29", "29.02.2024");
    row("de_DE date, ISO", "Joined", "2024-03-01", "2024-03-01", "01.03.2024");
    row("de_DE date, US form", "Joined", "2/29/2024");
    row("en_US number", "Balance", "12.75", "12.75", "12.75");
    row("en_US number, no group separator", "Balance", "1,000");
    row("de_DE number", "Balance", "12,75", "12.75", "12,75");
    row("de_DE number, '.' read too", "Balance", "1.5", "1.5", "1,5");
    row("de_DE number, '.' that may group", "Balance", "1.000");
  }
  void valuesAreTypedAsTheDesktopWritesThem() {
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    GridWindow w(TypedRecord());
    QVERIFY(w.Show());
    const int col = w.dataSet.FieldByName(field.toStdString()).Index();
    w.TypeIntoCell(0, col, typed);
    QTest::keyClick(w.grid->CellEditor(), Qt::Key_Return);
    if (stored.isEmpty()) {
      const QString type = field == "Joined" ? "date" : "float";
      QCOMPARE(dialogs_->Errors(), QStringList("'" + typed + "' is not a valid " + type +
                                               " value for field '" + field + "'"));
      QCOMPARE(w.grid->CellEditor()->text(), typed);
      return;
    }
    QVERIFY(dialogs_->shown.empty());
    QCOMPARE(QString::fromStdString(w.dataSet.FieldByName(field.toStdString()).AsString()), stored);
    QCOMPARE(w.grid->model()->index(0, col).data().toString(), shown);
  }

  // A date column holds every date in the desktop's format with its year in full (the C locale
  // writes "26 May 2024"); every column is at least as wide as its title.
  void datesAndTitlesFitTheirColumns_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
  }
  void datesAndTitlesFitTheirColumns() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    GridWindow w(TypedRecord());
    QVERIFY(w.Show());
    const QFontMetrics metrics = w.grid->fontMetrics();
    const int margins =
        2 * (w.grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.grid) + 1);
    for (int month = 1; month <= 12; ++month) {
      const QString date = QLocale().toString(QDate(2024, month, 26), DesktopDateFormat());
      QVERIFY2(date.contains("2024"), qPrintable(date));
      QVERIFY2(metrics.horizontalAdvance(date) + margins < w.grid->columnWidth(3),
               qPrintable(date));
    }
    for (int col = 0; col < w.grid->model()->columnCount(); ++col)
      QVERIFY(w.grid->columnWidth(col) >= w.grid->horizontalHeader()->sectionSizeHint(col));
  }

  void gridHasAnAccessibleName() {
    GridWindow w(TypedRecord());
    QVERIFY(w.Show());
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.grid);
    QVERIFY(grid && grid->tableInterface());
    QCOMPARE(grid->text(QAccessible::Name), QString("Data grid"));
    QCOMPARE(grid->tableInterface()->columnDescription(3), QString("Joined"));
  }

  // Unshown, the grid holds the model's default window of rows; shown, the rows it has room for.
  void modelKeepsQtsRulesThroughEveryKindOfChange() {
    GridWindow w(20);
    QAbstractItemModelTester tester(w.grid->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(w.grid->model()->rowCount(), 20);
    QCOMPARE(w.grid->model()->columnCount(), 3);
    QCOMPARE(w.grid->model()->headerData(1, Qt::Horizontal).toString(), QString("LastName"));
    QCOMPARE(w.grid->model()->index(4, 1).data().toString(), QString("Name5"));
    w.dataSet.SetIndexFieldNames("LastName");
    RunPendingEvents();
    QCOMPARE(w.grid->model()->index(2, 1).data().toString(), QString("Name11"));
    w.dataSet.SetRange({Variant("Name2")}, {Variant("Name4")});  // Name2, Name20, Name3, Name4
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 4);
    w.dataSet.CancelRange();
    w.dataSet.Insert();
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 21);
    w.dataSet.FieldByName("CustNo").SetAsString("99");
    w.dataSet.Post();
    w.dataSet.Last();
    w.dataSet.Delete();
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 20);
    w.dataSet.Close();
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 0);
    QCOMPARE(w.grid->model()->columnCount(), 0);
    w.dataSet.Open();
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 20);

    // Shown, a window of the rows that fit moves over a longer view, and a resize keeps the
    // current record in it.
    w.dataSet.Close();
    w.table.Write(NumberedCustomers(300));
    w.dataSet.Open();
    QVERIFY(w.Show());
    const int rows = w.grid->model()->rowCount();
    QVERIFY(rows > 3 && rows < 300);
    for (const int recNo : {300, 150, 1, 151}) {
      w.dataSet.SetRecNo(recNo);
      RunPendingEvents();
      QCOMPARE(w.grid->Model()->Top() + w.grid->currentIndex().row(), recNo - 1);
    }
    w.window.resize(500, 200);
    QTRY_VERIFY(w.grid->model()->rowCount() < rows);
    QCOMPARE(w.grid->Model()->Top() + w.grid->currentIndex().row(), 150);
    w.dataSet.SetFiltered(true);
    w.dataSet.SetFilter("CustNo > 295");
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 5);
  }

  // Return writes the cell and keeps the record being edited; leaving the record posts it.
  void returnWritesTheCellAndLeavingTheRecordPostsIt() {
    GridWindow w(10);
    QVERIFY(w.Show());
    w.TypeIntoCell(2, 1, "Carter");
    QCOMPARE(w.dataSet.State(), TDataSetState::dsEdit);  // from the first key typed
    QCOMPARE(w.grid->model()->headerData(2, Qt::Vertical).toString(), QString("I"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!w.grid->CellEditor());
    QCOMPARE(w.dataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(QString::fromStdString(w.dataSet.FieldByName("LastName").AsString()),
             QString("Carter"));
    QVERIFY(!w.dataSet.ChangesPending());

    // Tab writes the cell too and opens the next one; moving to another row posts.
    QTest::keyClick(w.grid, Qt::Key_Return);  // opens the editor again
    auto* editor = w.grid->CellEditor();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Carters");
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(w.grid->currentIndex().column(), 2);
    QVERIFY(w.grid->CellEditor());
    QCOMPARE(w.dataSet.State(), TDataSetState::dsEdit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(w.dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.dataSet.RecNo(), 4);
    QCOMPARE(QString::fromStdString(w.dataSet.CellText(3, 1)), QString("Carters"));
    QVERIFY(w.dataSet.ChangesPending());
    QVERIFY(dialogs_->shown.empty());
  }

  // The refused text stays in the editor; Escape then puts the cell back, and a second Escape
  // cancels the edit.
  void valueThatDoesNotConvertIsShownAndTheEditorKeepsIt() {
    GridWindow w(10);
    QVERIFY(w.Show());
    w.TypeIntoCell(0, 0, "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialogs_->Errors(),
             QStringList{"'abc' is not a valid integer value for field 'CustNo'"});
    QVERIFY(w.grid->CellEditor());
    QCOMPARE(w.grid->CellEditor()->text(), QString("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.grid->CellEditor());
    QCOMPARE(w.dataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(w.grid->model()->index(0, 0).data().toString(), QString("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(w.dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(QString::fromStdString(w.dataSet.CellText(1, 0)), QString("1"));
    QVERIFY(!w.dataSet.ChangesPending());
  }

  void clickingARowMovesTheCursor() {
    GridWindow w(50);
    QVERIFY(w.Show());
    const QModelIndex cell = w.grid->model()->index(4, 1);
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.grid->visualRect(cell).center());
    QCOMPARE(w.dataSet.RecNo(), 5);
    QCOMPARE(w.grid->model()->headerData(4, Qt::Vertical).toString(), QStringLiteral(u"\u25B6"));
    QCOMPARE(w.grid->model()->headerData(0, Qt::Vertical).toString(), QString());
  }

  void gridFollowsTheCursorExceptWhileControlsAreDisabled() {
    GridWindow w(200);
    QVERIFY(w.Show());
    const auto shownRecord = [&w] { return w.grid->Model()->Top() + w.grid->currentIndex().row(); };
    w.dataSet.SetRecNo(150);
    RunPendingEvents();
    QCOMPARE(shownRecord(), 149);
    QVERIFY(w.grid->viewport()->rect().contains(w.grid->visualRect(w.grid->currentIndex())));
    const int row = w.grid->currentIndex().row();
    QCOMPARE(w.grid->model()->headerData(row, Qt::Vertical).toString(), QStringLiteral(u"\u25B6"));

    w.dataSet.DisableControls();
    w.dataSet.First();
    w.dataSet.Next();
    RunPendingEvents();
    QCOMPARE(shownRecord(), 149);
    w.dataSet.EnableControls();
    RunPendingEvents();
    QCOMPARE(shownRecord(), 1);
    const int current = w.grid->currentIndex().row();
    QCOMPARE(w.grid->model()->headerData(current, Qt::Vertical).toString(),
             QStringLiteral(u"\u25B6"));
    QCOMPARE(w.grid->model()->headerData(current + 1, Qt::Vertical).toString(), QString());
  }

  void untouchedInsertIsCancelledWhenTheGridLosesFocus() {
    GridWindow w(10);
    QVERIFY(w.Show());
    w.grid->setFocus();
    QTRY_VERIFY(w.grid->hasFocus());
    w.dataSet.SetRecNo(4);
    w.dataSet.Insert();
    RunPendingEvents();
    QCOMPARE(w.grid->model()->rowCount(), 11);
    QCOMPARE(w.grid->model()->headerData(3, Qt::Vertical).toString(), QString("*"));
    w.other->setFocus();
    QTRY_VERIFY(w.other->hasFocus());
    QCOMPARE(w.dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.grid->model()->rowCount(), 10);

    // A touched insert stays.
    w.grid->setFocus();
    QTRY_VERIFY(w.grid->hasFocus());
    w.dataSet.Insert();
    w.dataSet.FieldByName("CustNo").SetAsString("77");
    w.other->setFocus();
    QTRY_VERIFY(w.other->hasFocus());
    QCOMPARE(w.dataSet.State(), TDataSetState::dsInsert);
  }

  // With no index a posted insertion goes to the end of the table; Down and Up move on from the
  // row where it was typed, and append nothing.
  void typedInsertionInPhysicalOrderMovesOnFromItsRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("landsOn");  // CustNo of the record current afterwards
    QTest::newRow("Down") << int(Qt::Key_Down) << "4";
    QTest::newRow("Up") << int(Qt::Key_Up) << "3";
  }
  void typedInsertionInPhysicalOrderMovesOnFromItsRow() {
    QFETCH(int, key);
    QFETCH(QString, landsOn);
    GridWindow w(10);
    QVERIFY(w.Show());
    w.grid->setFocus();
    QTRY_VERIFY(w.grid->hasFocus());
    w.dataSet.SetRecNo(4);
    QTest::keyClick(w.grid, Qt::Key_Insert);
    w.TypeIntoCell(3, 0, "77");
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(w.dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.dataSet.RecordCount(), 11);
    QCOMPARE(QString::fromStdString(w.dataSet.FieldByName("CustNo").AsString()), landsOn);
    QCOMPARE(QString::fromStdString(w.dataSet.CellText(11, 0)), QString("77"));
    QCOMPARE(w.grid->currentIndex().row(), w.dataSet.RecNo() - 1);
  }

  // The grid's current row follows the new record to a row it was not on; that move is the
  // dataset's own, so the view's submit on it must not post the blank record.
  void insertOnAnotherRowStaysBeingInserted() {
    GridWindow w(3);
    w.dataSet.SetFilter("CustNo > 10");
    w.dataSet.SetFiltered(true);  // an empty view
    w.dataSet.Insert();
    RunPendingEvents();
    QCOMPARE(w.dataSet.State(), TDataSetState::dsInsert);
    QCOMPARE(w.grid->model()->rowCount(), 1);
    w.dataSet.Cancel();
    w.dataSet.SetFiltered(false);
    w.dataSet.Append();  // after the last row
    RunPendingEvents();
    QCOMPARE(w.dataSet.State(), TDataSetState::dsInsert);
    QCOMPARE(w.grid->currentIndex().row(), 3);
    w.dataSet.Cancel();
    QCOMPARE(w.dataSet.RecordCount(), 3);
    QVERIFY(!w.dataSet.ChangesPending());
  }

  void ctrlDeleteAsksBeforeDeleting() {
    GridWindow w(5);
    QVERIFY(w.Show());
    w.grid->setFocus();
    w.dataSet.SetRecNo(2);
    dialogs_->QueueConfirm(false);
    QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.dataSet.RecordCount(), 5);
    QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.dataSet.RecordCount(), 4);
    QCOMPARE(w.grid->model()->rowCount(), 4);
    QCOMPARE(dialogs_->shown.size(), size_t{2});
    QCOMPARE(dialogs_->shown[1].text, QString("Delete record?"));

    // From an open cell editor: refused, the editor keeps its text; confirmed, the record goes
    // and its typed text with it.
    w.TypeIntoCell(1, 1, "Typed");
    dialogs_->QueueConfirm(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(w.grid->CellEditor());
    QCOMPARE(w.grid->CellEditor()->text(), QString("Typed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!w.grid->CellEditor());
    QCOMPARE(w.dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.dataSet.RecordCount(), 3);
    QVERIFY(!w.dataSet.Locate("LastName", Variant("Typed"), {}));
    QCOMPARE(dialogs_->shown.size(), size_t{4});
  }

  void millionRecordsCostTheRowsOnScreen() {
    // Speed and memory are for the benchmarks; this checks the shape that makes them cheap: the
    // model and the row header hold the rows that fit, of one fixed height, and the scroll bar
    // stands for the records.
    GridWindow w(1'000'000);
    QVERIFY(w.Show());
    const int rows = w.grid->model()->rowCount();
    QCOMPARE(rows, w.grid->viewport()->height() / w.grid->verticalHeader()->defaultSectionSize());
    QCOMPARE(w.grid->verticalHeader()->count(), rows);
    QCOMPARE(w.grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(w.grid->verticalScrollBar()->maximum(), 999'999);
    w.dataSet.Last();
    RunPendingEvents();
    QCOMPARE(w.grid->currentIndex().row(), rows - 1);
    QCOMPARE(w.grid->Model()->Top(), 1'000'000 - rows);
    QCOMPARE(w.grid->model()->index(rows - 1, 0).data().toString(), QString("1000000"));
    QCOMPARE(w.grid->rowAt(w.grid->visualRect(w.grid->currentIndex()).center().y()), rows - 1);
    QCOMPARE(w.grid->verticalScrollBar()->value(), 999'999);
  }

  // Past the rows on screen the cursor moves: the scroll bar's arrows, pages and thumb, the wheel,
  // PageUp and PageDown, Ctrl+Home and Ctrl+End, Up and Down with a modifier. A cell being edited
  // is written first, and a refused text keeps the cursor where it is.
  void movesPastTheRowsOnScreenMoveTheCursor() {
    GridWindow w(200);
    QVERIFY(w.Show());
    w.grid->setFocus();
    QTRY_VERIFY(w.grid->hasFocus());
    const int page = w.grid->model()->rowCount();
    QScrollBar* bar = w.grid->verticalScrollBar();
    const auto recNoAfter = [&](auto&& move) {
      move();
      RunPendingEvents();
      return w.dataSet.RecNo();
    };
    QCOMPARE(recNoAfter([&] { QTest::keyClick(w.grid, Qt::Key_PageDown); }), 1 + page);
    QCOMPARE(recNoAfter([&] { QTest::keyClick(w.grid, Qt::Key_PageUp); }), 1);
    QCOMPARE(recNoAfter([&] { QTest::keyClick(w.grid, Qt::Key_End, Qt::ControlModifier); }), 200);
    QCOMPARE(recNoAfter([&] { QTest::keyClick(w.grid, Qt::Key_Up, Qt::ShiftModifier); }), 199);
    QCOMPARE(recNoAfter([&] { QTest::keyClick(w.grid, Qt::Key_Home, Qt::ControlModifier); }), 1);
    QCOMPARE(recNoAfter([&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }), 2);
    QCOMPARE(recNoAfter([&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }), 2 + page);
    QCOMPARE(recNoAfter([&] {
               bar->setSliderPosition(119);
               bar->triggerAction(QAbstractSlider::SliderMove);
             }),
             120);
    QCOMPARE(recNoAfter([&] {
               QWheelEvent wheel(QPointF(10, 10), w.grid->mapToGlobal(QPointF(10, 10)), {},
                                 QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
               QApplication::sendEvent(w.grid->viewport(), &wheel);
             }),
             120 + QApplication::wheelScrollLines());
    QCOMPARE(bar->value(), w.dataSet.RecNo() - 1);
    QCOMPARE(w.grid->Model()->Top() + w.grid->currentIndex().row(), w.dataSet.RecNo() - 1);

    // A written cell goes with the move; a refused one keeps the record and the editor.
    const int at = w.dataSet.RecNo();
    w.TypeIntoCell(w.grid->currentIndex().row(), 1, "Moved");
    QCOMPARE(recNoAfter([&] { QTest::keyClick(w.grid->CellEditor(), Qt::Key_PageDown); }),
             at + page);
    QCOMPARE(QString::fromStdString(w.dataSet.CellText(at, 1)), QString("Moved"));
    QVERIFY(w.dataSet.ChangesPending());
    w.TypeIntoCell(w.grid->currentIndex().row(), 0, "abc");
    QCOMPARE(recNoAfter([&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }),
             at + page);
    QCOMPARE(dialogs_->Errors(),
             QStringList{"'abc' is not a valid integer value for field 'CustNo'"});
    QVERIFY(w.grid->CellEditor());
    QCOMPARE(bar->value(), at + page - 1);
  }

  // The window of rows may move under an open editor (the grid made smaller with the current
  // record at its foot): the editor opens again on the same record with its text.
  void editorFollowsItsRecordWhenTheRowsMove() {
    GridWindow w(100);
    QVERIFY(w.Show());
    const int rows = w.grid->model()->rowCount();
    w.dataSet.SetRecNo(rows);  // the last row on screen
    RunPendingEvents();
    w.TypeIntoCell(rows - 1, 1, "Kept");
    w.window.resize(500, 200);
    QTRY_VERIFY(w.grid->model()->rowCount() < rows);
    QVERIFY(w.grid->CellEditor());
    QCOMPARE(w.grid->CellEditor()->text(), QString("Kept"));
    QCOMPARE(w.grid->Model()->Top() + w.grid->currentIndex().row(), rows - 1);
    QTest::keyClick(w.grid->CellEditor(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(w.dataSet.FieldByName("LastName").AsString()), QString("Kept"));
  }
};

QTEST_MAIN(DBGridTest)
#include "DBGridTest.moc"
