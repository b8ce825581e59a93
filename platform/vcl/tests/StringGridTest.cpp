// String grid: cell addressing counting the fixed rows and columns, fixed cells as headers, Tab.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "StringGrid.h"

class StringGridTest : public QObject {
  Q_OBJECT

 private slots:
  void cellsCountFixedRowsAndColumns_data() {
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<int>("fixedRows");
    QTest::newRow("header row only") << 0 << 1;
    QTest::newRow("header row and column") << 1 << 1;
    QTest::newRow("no fixed cells") << 0 << 0;
  }
  void cellsCountFixedRowsAndColumns() {
    QFETCH(int, fixedCols);
    QFETCH(int, fixedRows);
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(10);
    grid.SetFixedCols(fixedCols);
    grid.SetFixedRows(fixedRows);
    grid.SetCell(0, 0, "Search in Field");
    grid.SetCell(2, 9, "LastName");
    QCOMPARE(grid.Cell(0, 0), QString("Search in Field"));
    QCOMPARE(grid.Cell(2, 9), QString("LastName"));
    QCOMPARE(grid.item(9, 2)->text(), QString("LastName"));  // row-major underneath
    // Reading past the grid gives empty text; writing there changes nothing.
    grid.SetCell(3, 0, "x");
    grid.SetCell(0, 10, "x");
    QCOMPARE(grid.Cell(3, 0), QString());
    QCOMPARE(grid.Cell(0, 10), QString());
    QCOMPARE(grid.Cell(-1, 0), QString());
    // Fixed cells are headers: not editable, not a place for the cursor.
    const bool fixed = fixedRows > 0;
    QCOMPARE(bool(grid.item(0, 1)->flags() & Qt::ItemIsEditable), !fixed);
    QVERIFY(grid.Col() >= fixedCols && grid.Row() >= fixedRows);
    // Setting the fixed cells put the cursor on the first cell after them.
    QCOMPARE(grid.Col(), fixedCols);
    QCOMPARE(grid.Row(), fixedRows);
    grid.SetCurrentCell(2, 5);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Row(), 5);
    if (fixed) {
      grid.SetCurrentCell(1, 0);
      QCOMPARE(grid.Row(), 5);
    }
  }

  // Qt's header views stay hidden, but assistive technology reads the header row's captions as
  // the columns' headers and, with a fixed column, its names as the rows' headers.
  void fixedCellsAreTheHeadersToAssistiveTechnology() {
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetFixedCols(0);
    const QStringList captions = {"Search in Field", "Search For (in Field)",
                                  "Return Field (Lookup only)"};
    for (int col = 0; col < 3; ++col) grid.SetCell(col, 0, captions[col]);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(table && table->tableInterface());
    for (int col = 0; col < 3; ++col) {
      QCOMPARE(table->tableInterface()->columnDescription(col), captions[col]);
      QAccessibleInterface* cell = table->tableInterface()->cellAt(1, col);
      QVERIFY(cell && cell->tableCellInterface());
      const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
      QCOMPARE(headers.size(), 1);
      const QString header = headers[0]->text(QAccessible::Name);
      // Qt makes the header cell afresh for each call and leaves it to the caller.
      QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(headers[0]));
      QCOMPARE(header, captions[col]);
    }
    // A caption written later, and a fixed column's names as the rows' headers.
    grid.SetCell(1, 0, "Start Range");
    QCOMPARE(table->tableInterface()->columnDescription(1), QString("Start Range"));
    grid.SetFixedCols(1);
    grid.SetCell(0, 2, "LastName");
    QCOMPARE(table->tableInterface()->rowDescription(2), QString("LastName"));
    // Without a header row the columns are numbered again.
    grid.SetFixedRows(0);
    QCOMPARE(table->tableInterface()->columnDescription(1), QString("2"));
  }

  // A fixed cell's text that its column cannot hold, even condensed, shows whole as its tooltip
  // and its accessible description; one that fits has neither.
  void cutHeaderShowsItsWholeText() {
    TStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetFixedCols(0);
    const QString caption = "Return Field (Lookup only)";
    grid.SetCell(0, 0, caption);
    grid.SetCell(1, 0, caption);
    const int width = grid.fontMetrics().horizontalAdvance(caption);
    grid.SetColWidths({width / 2, width + 8});
    QVERIFY(!grid.FixedCellTextFits(0, 0));
    QCOMPARE(grid.item(0, 0)->toolTip(), caption);
    QCOMPARE(grid.item(0, 0)->data(Qt::AccessibleDescriptionRole).toString(), caption);
    QVERIFY(grid.FixedCellTextFits(1, 0));
    QCOMPARE(grid.item(0, 1)->toolTip(), QString());
    QCOMPARE(grid.FixedCellFont(1, 0), grid.font());
    // A little too narrow: condensed to fit, no tooltip.
    grid.setColumnWidth(0, width * 96 / 100 + 4);
    QVERIFY(grid.FixedCellTextFits(0, 0));
    QVERIFY(grid.FixedCellFont(0, 0).stretch() < 100);
    QCOMPARE(grid.item(0, 0)->toolTip(), QString());
    QVERIFY(!grid.grab().isNull());  // paints fixed and ordinary cells
  }

  void shapeChangesKeepTexts() {
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(10);
    grid.SetFixedCols(0);
    grid.SetCell(1, 1, "kept");
    grid.SetRowCount(4);
    grid.SetFixedCols(1);
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(1, 1), QString("kept"));
    QVERIFY(!(grid.item(1, 0)->flags() & Qt::ItemIsEditable));
  }

  // The grid line right of a column, dragged within the header row, sizes that column; the same
  // drag among the ordinary cells selects them and leaves the widths alone.
  void dragInTheHeaderRowSizesAColumn() {
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(10);
    grid.SetFixedCols(0);
    grid.SetColWidths({88, 95, 127});
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget* viewport = grid.viewport();
    const auto drag = [viewport](int fromX, int toX, int y) {
      QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(fromX, y));
      QMouseEvent move(QEvent::MouseMove, QPointF(toX, y), viewport->mapToGlobal(QPointF(toX, y)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &move);
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(toX, y));
    };
    const int headerY = grid.rowViewportPosition(0) + grid.rowHeight(0) / 2;
    drag(88, 118, headerY);
    QCOMPARE(grid.columnWidth(0), 118);
    QCOMPARE(grid.columnWidth(1), 95);

    const int edge = grid.columnViewportPosition(1) + grid.columnWidth(1);
    drag(edge + 2, edge - 40, headerY);  // grabbed beside the line: the width follows the mouse
    QCOMPARE(grid.columnWidth(1), 95 - 42);

    const int cellY = grid.rowViewportPosition(3) + grid.rowHeight(3) / 2;
    drag(118, 200, cellY);
    QCOMPARE(grid.columnWidth(0), 118);
    QCOMPARE(grid.columnWidth(1), 95 - 42);
  }

  void tabWalksTheCellsThenLeavesTheGrid() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TStringGrid(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetFixedCols(0);
    grid->SetCurrentCell(0, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grid->setFocus();
    QTRY_VERIFY(grid->isAncestorOf(QApplication::focusWidget()) || grid->hasFocus());

    // The editor is shown on the current cell: typing goes into the cell.
    QTest::keyClicks(QApplication::focusWidget(), "bc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClicks(QApplication::focusWidget(), "a");
    QCOMPARE(grid->Cell(0, 1), QString("abc"));  // read while the editor is still open
    const std::pair<int, int> walk[] = {{1, 1}, {0, 2}, {1, 2}};
    for (const auto& [col, row] : walk) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(grid->Col(), col);
      QCOMPARE(grid->Row(), row);
    }
    QCOMPARE(grid->Cell(0, 1), QString("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), after);
  }
};

QTEST_MAIN(StringGridTest)
#include "StringGridTest.moc"
