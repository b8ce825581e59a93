// Ollivane's frame: its window settings, its controls' places and tab order, start-up with and
// without the table, and the open and closed states.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "FocusWalk.h"
#include "FormFixture.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "Suites.h"

namespace {

// The window's own push buttons (the navigator's are tool buttons and follow the dataset).
QList<QPushButton*> PushButtons(const TForm1& form) { return form.findChildren<QPushButton*>(); }

// The names are sorted because findChildren() promises no useful order. AllButtonsBut sorts its
// names too, so the two lists can be compared whole, and a failure shows which button is on or off
// unexpectedly.
QStringList EnabledButtons(const TForm1& form) {
  QStringList names;
  for (const QPushButton* button : PushButtons(form))
    if (button->isEnabled()) names << button->objectName();
  names.sort();
  return names;
}

// Tab order is not reading order: CancelRangeBtn follows LastBtn although it sits far above it on
// the form (y 88 against 254). The list names controls whether or not they are enabled, so a test
// that presses Tab has to take out the ones that are off.
const QStringList kDesignedTabOrder = {"IndexFieldNamesEdit",
                                       "SelectIndexBtn",
                                       "SetRangeBtn",
                                       "ApplyRangeBtn",
                                       "FilterExpressionEdit",
                                       "ApplyFilterExpressionBtn",
                                       "FirstBtn",
                                       "PriorBtn",
                                       "NextBtn",
                                       "LastBtn",
                                       "CancelRangeBtn",
                                       "CaseInsCheckBox",
                                       "NoPartialCheckBox",
                                       "ApplyDropFilterBtn",
                                       "KeyExclusiveCheckBox",
                                       "ClearGridBtn",
                                       "StringGrid1"};

// focusWidget() is null while no widget of the application has the focus, so the form must be
// shown and active before the result means anything.
QString FocusedControl() { return ControlName(QApplication::focusWidget()); }

// Whether a button is on plays no part here, which is what makes the result an expected value to
// hold EnabledButtons against. A `skipped` name that matches no button leaves the list complete.
QStringList AllButtonsBut(const TForm1& form, const QString& skipped) {
  QStringList names;
  for (const QPushButton* button : PushButtons(form))
    if (button->objectName() != skipped) names << button->objectName();
  names.sort();
  return names;
}

}  // namespace

class FrameTest : public QObject {
  Q_OBJECT

 private slots:
  void windowSettings() {
    TStartedForm form;
    form->show();
    // The window system settles the frame and the final place only once the window is on screen,
    // so the centring check below needs this wait.
    QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
    QCOMPARE(form->windowTitle(), QStringLiteral("ClientDataSet Filter Demonstration"));
    QVERIFY(form->windowIcon().availableSizes().contains(QSize(32, 32)));
    // One opaque pixel inside the drawing and one clear pixel near the corner together show that
    // the icon has a transparent background; either check alone would also pass for a filled or an
    // empty square.
    QCOMPARE(form->windowIcon().pixmap(64, 64).toImage().pixelColor(43, 35).alpha(),
             255);  // funnel
    QCOMPARE(form->windowIcon().pixmap(64, 64).toImage().pixelColor(62, 2).alpha(), 0);
    QCOMPARE(form->width(), 667);
    // The menu bar takes its height from the window's, and that height varies with font and style,
    // so it is subtracted before comparing with the fixed 460.
    QCOMPARE(form->height() - form->menuBar()->height(), 460);
    QCOMPARE(form->Panel1->height(), 292);
    // Both centres are rounded to whole pixels, so each axis may be off by one: 1 + 1 gives the 2
    // allowed below.
    const QPoint offCentre =
        form->frameGeometry().center() - form->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "the window is centred on the screen");
    QCOMPARE(form->StatusBar1->PanelCount(), 4);
    // Edge to edge from the left, the last to the right edge.
    const std::vector<QRect> panels = {{0, 0, 120, 23},
                                       {120, 0, 120, 23},
                                       {240, 0, 180, 23},
                                       {420, 0, form->StatusBar1->width() - 420, 23}};
    for (int panel = 0; panel < 4; ++panel)
      QCOMPARE(form->StatusBar1->Panel(panel)->geometry(), panels[panel]);
    QCOMPARE(form->StatusBar1->width(), form->width());

    form->About1->trigger();
    // A failed QCOMPARE leaves the test at once, so the size check that follows also guards the
    // use of about[0].
    const QStringList about = Recorder().Messages();
    QCOMPARE(about.size(), 1);
    QVERIFY(about[0].startsWith(QStringLiteral("Ollivane ")));
    QVERIFY(about[0].contains(QStringLiteral(
        "\n\r\n\rDemonstration of how to filter a ClientDataSet based on its data.\n\r\n\r")));
  }

  // In the designed font (or one condensed to its widths) the range grid's headers and the
  // usual texts of the status panels fit.
  void designedTextsFitTheDesignedGeometry() {
    TStartedForm form;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
    QCOMPARE(form->Label1->width(), 46);
    for (const QWidget* control : form->Panel1->findChildren<QWidget*>())  // the group box's too
      QVERIFY2(control->font() == form->font(), qPrintable(control->objectName()));
    // Cells are addressed column first, then row, so (col, 0) walks along the header row.
    for (int col = 0; col < 3; ++col)
      QVERIFY2(form->StringGrid1->FixedCellTextFits(col, 0),
               qPrintable(form->StringGrid1->Cell(col, 0)));
    // The position in this list is the panel number, so a new text must go where its panel is. The
    // long numbers stand for wide but usual contents.
    const QStringList texts = {"Starting tick: 1085761", "Ending tick: 1085761",
                               "Duration (in milliseconds): 99999", "1000000 of 1000000 records"};
    for (int panel = 0; panel < texts.size(); ++panel) {
      form->StatusBar1->SetPanelText(panel, texts[panel]);
      QVERIFY2(form->StatusBar1->PanelTextFits(panel), qPrintable(texts[panel]));
    }
  }

  // The first column serves both as the row's tag and as the object name that controls() looks up,
  // so it must match the form exactly. Places are relative to the parent: CaseInsCheckBox at (10,
  // 16) inside GroupBox1 at (11, 202) lies at (21, 218) on Panel2.
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    // The values must be streamed in the order and with the types declared by addColumn, because
    // QFETCH checks the type it reads back.
    const auto row = [](const char* name, const char* parent, QRect place, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << place
                          << QString::fromLatin1(text);
    };
    row("Label1", "Panel2", {10, 5, 46, 13}, "Index On ");
    row("IndexFieldNamesEdit", "Panel2", {12, 23, 210, 21}, "");
    row("SelectIndexBtn", "Panel2", {236, 23, 87, 25}, "Select Index");
    row("SetRangeBtn", "Panel2", {13, 57, 150, 25}, "Set Range");
    row("ApplyRangeBtn", "Panel2", {173, 57, 150, 25}, "Apply Range");
    row("CancelRangeBtn", "Panel2", {13, 88, 101, 25}, "Cancel Range");
    row("KeyExclusiveCheckBox", "Panel2", {174, 93, 133, 17}, "Key Exclusive");
    row("Label2", "Panel2", {9, 120, 76, 13}, "Filter Expression");
    row("FilterExpressionEdit", "Panel2", {10, 139, 313, 21}, "");
    row("ApplyFilterExpressionBtn", "Panel2", {10, 167, 132, 25}, "Apply Filter Expression");
    row("ApplyDropFilterBtn", "Panel2", {150, 167, 103, 25}, "Apply Filter");
    row("GroupBox1", "Panel2", {11, 202, 308, 43}, " Filter Options ");
    row("CaseInsCheckBox", "GroupBox1", {10, 16, 112, 17}, "foCaseInsensitive");
    row("NoPartialCheckBox", "GroupBox1", {154, 15, 147, 17}, "foNoPartialCompare");
    row("FirstBtn", "Panel2", {3, 254, 75, 25}, "First");
    row("PriorBtn", "Panel2", {85, 254, 75, 25}, "Prior");
    row("NextBtn", "Panel2", {168, 254, 75, 25}, "Next");
    row("LastBtn", "Panel2", {251, 254, 75, 25}, "Last");
    row("ClearGridBtn", "Panel4", {254, 254, 75, 25}, "Clear Grid");
  }

  // Runs once for each row. A misspelt name fails at the null check before the pointer is used.
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    TStartedForm form;
    const QWidget* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->pos(), place.topLeft());
    // Labels and check boxes may be larger than designed, so they get lower bounds; every other
    // control must match its size exactly.
    if (qobject_cast<const QLabel*>(control) || qobject_cast<const QCheckBox*>(control)) {
      // Grown where the font needs it, never cut.
      QVERIFY(control->width() >= std::max(place.width(), control->sizeHint().width()));
      QVERIFY(control->height() >= place.height());
    } else {
      QCOMPARE(control->size(), place.size());
    }
    // A group box keeps its caption in `title` and has no `text` property, while the labels,
    // edits, buttons and check boxes in the table all offer `text`.
    const auto* box = qobject_cast<const QGroupBox*>(control);
    QCOMPARE(box ? box->title() : control->property("text").toString(), text);
    QVERIFY(!control->accessibleName().isEmpty());
  }

  void designSettings() {
    TStartedForm form;
    QVERIFY(form->IndexFieldNamesEdit->isReadOnly());
    QCOMPARE(form->IndexFieldNamesEdit->toolTip(),
             QStringLiteral("ReadOnly. Use Select Index to change"));
    QCOMPARE(form->StringGrid1->parentWidget(), form->Panel4);
    // The height of 249 ends the grid 5 pixels above Clear Grid, which starts at y 254 on the same
    // panel.
    QCOMPARE(form->StringGrid1->geometry(), QRect(0, 0, form->Panel4->width(), 249));
    QCOMPARE(form->StringGrid1->columnWidth(2), 127);
    form->resize(900, 600);  // top-aligned: the grid follows the pane's width
    QCOMPARE(form->StringGrid1->width(), form->Panel4->width());
  }

  void tabOrder() {
    TStartedForm form;
    // The window's own controls (the group box lends its place to its two check boxes), then
    // the navigator's one stop (its first button that is on, Next on the first record), then the
    // data grid.
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it comes back to the form itself. Unnamed
    // widgets and those that refuse Tab are passed over, but being disabled does not exclude a
    // control, which is why CancelRangeBtn still appears here.
    for (QWidget* widget = form->nextInFocusChain(); widget != form.form.get();
         widget = widget->nextInFocusChain())
      if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty())
        chain << widget->objectName();
    const QStringList designed = kDesignedTabOrder + QStringList{QStringLiteral("DBNavigator1Next"),
                                                                 QStringLiteral("DBGrid1")};
    QCOMPARE(chain, designed);
  }

  // Unlike tabOrder, which reads the chain, this presses the keys, so it also sees which controls
  // are skipped because they are off.
  void tabKeyWalksTheDesignedOrder() {
    TStartedForm form;
    QVERIFY(ShowActive(*form));
    QCOMPARE(FocusedControl(), QStringLiteral("IndexFieldNamesEdit"));
    // Tab passes Cancel Range, off with no range set, and stops once in the navigator.
    QStringList walk = kDesignedTabOrder;
    walk.removeOne(QStringLiteral("CancelRangeBtn"));
    const QStringList data = {"DBNavigator1Next", "DBGrid1"};
    // The walk's list takes in both ends: the control that had the focus at the start and the one
    // it was told to stop at.
    QCOMPARE(TabWalk(QStringLiteral("DBGrid1")), walk + data);

    // The way back starts at the navigator, so DBGrid1 is absent from the expected list and the
    // navigator's button comes first.
    form->DBNavigator1->ButtonOf(TDBNavigator::nbNext)->setFocus(Qt::TabFocusReason);
    QStringList back = walk;
    std::reverse(back.begin(), back.end());
    QCOMPARE(TabWalk(QStringLiteral("IndexFieldNamesEdit"), /*backward=*/true),
             QStringList(QStringLiteral("DBNavigator1Next")) + back);
  }

  void ctrlOOpensOnlyAClosedTable() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State"));
    QVERIFY(ShowActive(*form));
    // The shortcut is pressed inside a text field, the place where it could be taken for typing;
    // the empty text checked below shows that no letter got in.
    form->FilterExpressionEdit->setFocus();
    // Open: File > Open is off, so the keys change nothing and the range values stay.
    FillRange(*form, {"CO"}, {"TX"});
    QTest::keyClick(form->FilterExpressionEdit, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(form.Data().Active());
    QCOMPARE(form->StringGrid1->Cell(1, 1), QStringLiteral("CO"));
    QCOMPARE(form->FilterExpressionEdit->text(), QString());

    form->Close1->trigger();
    // Closing has emptied the grid, so it is filled again. Otherwise the blank cells below would
    // not show that opening clears them too.
    FillRange(*form, {"CO"}, {"TX"});
    QTest::keyClick(form->FilterExpressionEdit, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(form.Data().Active());
    QVERIFY(!form->Open1->isEnabled() && form->Close1->isEnabled());
    QCOMPARE(EnabledButtons(*form), AllButtonsBut(*form, QStringLiteral("CancelRangeBtn")));
    QCOMPARE(form->StringGrid1->Cell(1, 1), QString());  // File > Open clears the grid
    QCOMPARE(form->StringGrid1->Cell(2, 1), QString());
    QCOMPARE(GridNames(*form), QStringList(QStringLiteral("State")));
    QVERIFY(Recorder().Errors().isEmpty() && Recorder().Messages().isEmpty());
  }

  // With no index chosen the grid is the header and one blank row, 2 in all. Compare
  // tableMissingAtStart, where this preparation does not take place and the grid has 10 rows.
  void rangeGridAfterStartUp() {
    TStartedForm form;
    QCOMPARE(form->StringGrid1->RowCount(), 2);
    QCOMPARE(form->StringGrid1->ColCount(), 3);
    QCOMPARE(form->StringGrid1->FixedRows(), 1);
    QCOMPARE(form->StringGrid1->FixedCols(), 1);
    QCOMPARE(form->StringGrid1->Cell(0, 0), QStringLiteral("Field Name"));
    QCOMPARE(form->StringGrid1->Cell(1, 0), QStringLiteral("Start Range"));
    QCOMPARE(form->StringGrid1->Cell(2, 0), QStringLiteral("End Range"));
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("1 of 10 records"));
    QVERIFY(Recorder().shown.empty());
  }

  void openAndClosedStates() {
    TStartedForm form;
    const QStringList allButCancel = AllButtonsBut(*form, QStringLiteral("CancelRangeBtn"));
    // Pins the count, 11 push buttons less Cancel Range, so that the comparisons below cannot pass
    // on a form that has lost a button, since both lists would lose it together.
    QCOMPARE(allButCancel.size(), 10);
    QVERIFY(!form->Open1->isEnabled());
    QVERIFY(form->Close1->isEnabled());
    QCOMPARE(EnabledButtons(*form), allButCancel);

    form->Close1->trigger();
    QVERIFY(form->Open1->isEnabled());
    QVERIFY(!form->Close1->isEnabled());
    QCOMPARE(EnabledButtons(*form), QStringList());

    form->Open1->trigger();
    QVERIFY(!form->Open1->isEnabled());
    QVERIFY(form->Close1->isEnabled());
    QCOMPARE(EnabledButtons(*form), allButCancel);
    QVERIFY(Recorder().Errors().isEmpty());
  }

  // Cancel Range follows the range and not the table: a range turns it on, closing turns it off,
  // and reopening leaves it off because no range has been set since.
  void cancelRangeFollowsOnlyRanges() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State"));
    FillRange(*form, {"TX"}, {"TX"});
    form->SetRangeBtn->click();
    QVERIFY(form->CancelRangeBtn->isEnabled());
    // Calls the open handler directly while a range is in force, to show that it leaves this one
    // button as it finds it.
    form->ClientDataSet1AfterOpen();  // skipped, not switched off
    QVERIFY(form->CancelRangeBtn->isEnabled());

    form->Close1->trigger();
    QVERIFY(!form->CancelRangeBtn->isEnabled());
    form->Open1->trigger();
    QVERIFY(!form->CancelRangeBtn->isEnabled());
  }

  void fileMenuClearsRangeValues() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State;City"));
    // Close has to come first: a disabled action ignores trigger(), and Open is off while the
    // table is open. The grid is filled anew for each item, so each has values of its own to
    // clear.
    for (QAction* item : {form->Close1, form->Open1}) {
      FillRange(*form, {"CO", "Denver"}, {"TX"});
      item->trigger();
      QCOMPARE(GridNames(*form), QStringList({"State", "City"}));
      // Rows 1 and 2 belong to State and City, with start values in column 1 and end values in
      // column 2. The names in column 0 must survive.
      for (int row = 1; row <= 2; ++row) {
        QCOMPARE(form->StringGrid1->Cell(1, row), QString());
        QCOMPARE(form->StringGrid1->Cell(2, row), QString());
      }
    }
  }

  // Follows one form through three stages: start-up without the table, a failed open, and an open
  // that works once the table has been written.
  void tableMissingAtStart() {
    TStartedForm form(/*withTable=*/false);
    QCOMPARE(
        Recorder().Messages(),
        QStringList(QStringLiteral("BigCDS.cds not found. This project requires this file, and "
                                   "expects to find it in the folder named BigCDS, which "
                                   "should be located in the folder directly above ") +
                    form.folder.ExeFolder() + QStringLiteral(". Cannot continue.")));
    QVERIFY(Recorder().Errors().isEmpty());
    QCOMPARE(EnabledButtons(*form), QStringList());
    // Both menu items are on here, a state that the normal open and closed states do not have, as
    // start-up stopped before either was reached.
    QVERIFY(form->Open1->isEnabled());
    QVERIFY(form->Close1->isEnabled());
    // The range grid keeps its design shape, headers unwritten.
    QCOMPARE(form->StringGrid1->RowCount(), 10);
    QCOMPARE(form->StringGrid1->ColCount(), 3);
    QCOMPARE(form->StringGrid1->FixedCols(), 0);
    QCOMPARE(form->StringGrid1->Cell(0, 0), QString());

    // Drops the start-up message, so that what is recorded next comes from File > Open.
    Recorder().Clear();
    form->Open1->trigger();
    QCOMPARE(Recorder().Errors(),
             QStringList(QStringLiteral("ClientDataSet1: Missing data provider or data packet.")));
    QCOMPARE(EnabledButtons(*form), QStringList());

    // Put in place later: File > Open works, but start-up's grid preparation does not happen.
    form.folder.WriteTable();
    form->Open1->trigger();
    QCOMPARE(EnabledButtons(*form), AllButtonsBut(*form, QStringLiteral("CancelRangeBtn")));
    QCOMPARE(form->StringGrid1->RowCount(), 10);
    QCOMPARE(form->StringGrid1->Cell(1, 0), QString());
  }
};

// qExec returns the number of failed tests, so 0 means that all passed. The tests create widgets,
// so a QApplication must exist before this is called.
int RunFrameTests(int argc, char** argv) {
  FrameTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FrameTest.moc"
