// The window frame: components, menus, layout, tab order, start-up, open and closed states,
// the Help menu, closing with posted edits, and closing unattended when a signal ends the
// program.
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <cstdio>

#include "Application.h"
#include "DataSetModel.h"
#include "EventBridge.h"
#include "ExitSignals.h"
#include "RecordingDialogs.h"
#include "ShellOpen.h"
#include "TestForm.h"
#include "TestTable.h"

namespace {

// Takes the names in menu order with separators included, so comparing the list checks order as
// well as content. An action added without a name would show up as an empty string.
QStringList ActionNames(const QMenu* menu) {
  QStringList names;
  for (const QAction* action : menu->actions()) names << action->objectName();
  return names;
}

// Searches the whole tree below the window, but only for QPushButton. The navigator's buttons do
// not turn up, although one of them is on whenever a table with further records is open. The names
// are sorted, so expected lists must be alphabetical whatever the order of creation.
QStringList EnabledButtonNames(const QWidget& window) {
  QStringList names;
  for (const QPushButton* button : window.findChildren<QPushButton*>())
    if (button->isEnabled()) names << button->objectName();
  names.sort();
  return names;
}

}  // namespace

// What is written to standard error while it lives.
class StandardErrorCapture {
 public:
  // Redirects the descriptor itself rather than the stdio stream, so text is caught however it is
  // written. The file must be opened first, since it has no handle until then.
  StandardErrorCapture() {
    file_.open();
    // Text still buffered from before belongs to the real standard error. Without this flush it
    // would land in the capture.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
  }
  ~StandardErrorCapture() { Restore(); }
  // Ends the capture before reading, so whatever is written later, a failed check's report
  // included, goes to the real standard error. The seek is needed because the duplicated
  // descriptor shares its offset with the file, and the writes have moved it to the end.
  QString Text() {
    Restore();
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
  }

 private:
  // Runs once from Text() and again from the destructor. saved_ at -1 marks the work as done, so
  // the second call cannot close a descriptor number that has since been given to something else.
  void Restore() {
    if (saved_ < 0) return;
    // Pushes buffered text into the file while the descriptor still points there.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};

// Runs a TTestForm against a scratch table on disk, with recorded dialogs in place of real boxes.
// The form opens its table while it is being constructed, so a test must write the table before it
// declares the form; a test that does not starts with the data set closed and a "not found"
// message already recorded. Edits posted through the form stay in memory until the window or the
// table is closed, and tests then read the file itself to see what was stored. Answers to
// questions must be queued before the close that asks them; with none queued, a question gets the
// answer Escape would give.
class FrameTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;
  // Replaced in init(), so no test sees another's files. A form is local to its test function and
  // is therefore gone before its table is replaced.
  std::unique_ptr<TScratchTable> table_;

  // Moves to the first record before editing, because StoredLastName() reads that record back.
  // Post() only changes the table in memory; the file keeps "Name1" until a close writes it.
  static void PostLastName(TTestForm& form, const char* name) {
    form.ClientDataSet1.First();
    form.ClientDataSet1.Edit();
    form.ClientDataSet1.FieldByName("LastName").SetAsString(name);
    form.ClientDataSet1.Post();
  }
  // The path as the data set spells it, which goes through the program's folder
  // ("/bin//../bigcds/"). Messages quote that spelling, so expected texts are built from this
  // rather than from the scratch table's own path.
  static QString FileName(const TTestForm& form) {
    return QString::fromStdString(form.ClientDataSet1.FileName());
  }
  // Record 0, field 1, which is LastName, read from the file and not from the form's data set. It
  // therefore shows what was really written.
  QString StoredLastName() const { return StoredText(table_->DataPath(), 0, 1); }
  // Only the file is made read-only. Its folder stays writable, so writing the table back fails
  // while saving another file beside it still works.
  void MakeReadOnly(bool readOnly) const {
    QFile::setPermissions(table_->DataPath(),
                          readOnly ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  }

 private slots:
  // The recording dialogs have to be in place before a form exists, because its constructor may
  // already show a message, and a real box would wait for a user.
  void init() {
    dialogs_ = InstallRecordingDialogs();
    table_ = std::make_unique<TScratchTable>();
    // The data file is looked for relative to this program path. The name also becomes the caption
    // of message boxes and the prefix of lines on standard error.
    Application().SetExeName(table_->ExeName("Tarnwick"));
  }
  // The Help menu test installs a handler that refers to its own local variables. Qt Test calls
  // cleanup() after a failed check too, so that handler does not outlive them.
  void cleanup() { SetShellHandler({}); }

  void componentsCarryTheirNames() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    const char* names[] = {"Panel1",
                           "Panel2",
                           "Panel3",
                           "Panel4",
                           "Splitter1",
                           "Splitter2",
                           "DBNavigator1",
                           "DBGrid1",
                           "StatusBar1",
                           "MainMenu1",
                           "File1",
                           "Help1",
                           "DBNavigator1Delete",
                           "StatusBar1Panel3"};
    // Menus are widgets and are found here with the panels; the menu items are actions and need
    // the second search below. The name is passed on as the failure message, which tells which one
    // is absent.
    for (const char* name : names) QVERIFY2(form.findChild<QWidget*>(name), name);
    const char* items[] = {"Open1",          "Close1",         "N1", "Exit1",
                           "VisitBrenmoor1", "VisitKestaval1", "N3", "About1"};
    for (const char* name : items) QVERIFY2(form.findChild<QAction*>(name), name);
    QVERIFY(form.Panel2->parentWidget() && form.Panel1->isAncestorOf(form.Panel2));
    QVERIFY(form.Panel1->isAncestorOf(form.Panel4));
    QVERIFY(form.Panel3->isAncestorOf(form.DBGrid1));
    QVERIFY(form.Panel3->isAncestorOf(form.DBNavigator1));
    QCOMPARE(form.windowTitle(), QString("ClientDataSet Search Demonstration"));
    QCOMPARE(form.font().pixelSize(), 11);
  }

  // No table is written, so the menus are checked on a window whose table is closed. The
  // separators have names of their own and are part of the expected order.
  void menusInOrderWithCaptionsAndShortcut() {
    TTestForm form;
    const QList<QAction*> menus = form.MainMenu1->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->menu(), form.File1);
    QCOMPARE(menus[1]->menu(), form.View1);
    QCOMPARE(menus[2]->menu(), form.Help1);
    QCOMPARE(form.File1->title(), QString("&File"));
    QCOMPARE(form.View1->title(), QString("&View"));
    QCOMPARE(form.Help1->title(), QString("Help"));
    QCOMPARE(ActionNames(form.File1), QStringList({"Open1", "Close1", "N1", "Exit1"}));
    QCOMPARE(ActionNames(form.View1), QStringList({"Timings1"}));
    QCOMPARE(form.Timings1->text(), QString("&Timings…"));
    QCOMPARE(form.Timings1->shortcut(), QKeySequence("Ctrl+T"));
    QCOMPARE(ActionNames(form.Help1),
             QStringList({"VisitBrenmoor1", "VisitKestaval1", "N3", "About1"}));
    QCOMPARE(form.Open1->text(), QString("&Open"));
    QCOMPARE(form.Open1->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(form.Close1->text(), QString("Close"));
    QVERIFY(form.Close1->shortcut().isEmpty());
    QVERIFY(form.N1->isSeparator() && form.N3->isSeparator());
    QCOMPARE(form.Exit1->text(), QString("E&xit"));
    QCOMPARE(form.VisitBrenmoor1->text(), QString("Visit www.brenmoor.example"));
    QCOMPARE(form.VisitKestaval1->text(), QString("Visit www.kestaval.example"));
    QCOMPARE(form.About1->text(), QString("About"));
  }

  void layoutOfBothVariants_data() {
    QTest::addColumn<bool>("filter");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("panel1Height");
    QTest::addColumn<int>("thirdPanelWidth");
    // The heights leave the room for the grid pane. In the search variant, 410 less the status
    // bar's 23, the upper pane's 141 and the splitter's 3 is 243 pixels; in the filter variant,
    // 460 - 23 - 292 - 3 is 142.
    QTest::newRow("search") << false << 410 << 141 << 225;
    QTest::newRow("filter") << true << 460 << 292 << 180;
  }
  void layoutOfBothVariants() {
    QFETCH(bool, filter);
    QFETCH(int, clientHeight);
    QFETCH(int, panel1Height);
    QFETCH(int, thirdPanelWidth);
    TTestForm form(filter ? FilterFrame() : SearchFrame());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.centralWidget()->width(), 667);
    // The client height counts the status bar but not the menu bar, so it is added up from the two
    // parts instead of being read from the window.
    QCOMPARE(form.centralWidget()->height() + form.StatusBar1->height(), clientHeight);
    QCOMPARE(form.Panel1->height(), panel1Height);
    QCOMPARE(form.Panel2->width(), 338);
    // Panel2's 338 pixels and a splitter 3 pixels wide put Panel4 at 341. The same 3 pixels lie
    // between Panel1 and Panel3 below it.
    QCOMPARE(form.Panel4->x(), 341);
    QCOMPARE(form.Panel3->y(), panel1Height + 3);
    QCOMPARE(form.DBNavigator1->height(), 25);
    QCOMPARE(form.StatusBar1->height(), 23);
    QCOMPARE(form.StatusBar1->PanelCount(), 4);
    QCOMPARE(form.StatusBar1->Panel(2)->width(), thirdPanelWidth);
    // Only the filter variant is expected in the middle of the screen. The distance is the
    // horizontal plus the vertical offset, so one pixel off in both directions still passes, which
    // leaves room for rounding.
    if (filter) {
      const QPoint offCentre =
          form.frameGeometry().center() - form.screen()->availableGeometry().center();
      QVERIFY(offCentre.manhattanLength() <= 2);
    }
    // Growing the window widens the grid pane and deepens the data grid, not the input pane.
    form.resize(900, form.height() + 100);
    QTRY_COMPARE(form.Panel2->width(), 338);
    QCOMPARE(form.Panel1->height(), panel1Height);
  }

  void tabOrderGoesPaneByPane() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    RunPendingEvents();  // the window as it first shows
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it comes back to the window. The filter
    // looks at focus policy and not at whether a widget is enabled, which is why CancelRangeBtn is
    // expected even though it is off after opening.
    for (QWidget* widget = form.nextInFocusChain(); widget != &form;
         widget = widget->nextInFocusChain())
      if (widget->focusPolicy() & Qt::TabFocus && !widget->objectName().isEmpty())
        chain << widget->objectName();
    // The navigator is one stop: on the first record, its first button that is on.
    const QStringList expected = {"ScanForEdit",    "ScanBtn",          "FindKeyBtn", "LocateBtn",
                                  "CancelRangeBtn", "DBNavigator1Next", "DBGrid1"};
    QCOMPARE(chain, expected);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Focus arrives only once the window has been activated, which may come after it is exposed,
    // so this check is retried.
    QTRY_COMPARE(QApplication::focusWidget(), form.ScanForEdit);
    QTest::keyClick(form.ScanForEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.ScanBtn);
  }

  // No table is written, so the constructor finds no file. Start-up then stops early: the
  // continuation is not run, the buttons are off, and Open and Close are both left enabled because
  // neither an open nor a close has succeeded.
  void missingDataFileLeavesTheWindowClosed() {
    TTestForm form;
    QCOMPARE(
        dialogs_->Messages(),
        QStringList{"BigCDS.cds not found. This project requires this file, and expects to find "
                    "it in the folder named BigCDS, which should be located in the folder "
                    "directly above " +
                    table_->Root() + "/bin/. Cannot continue."});
    QCOMPARE(dialogs_->shown[0].caption, QString("Tarnwick"));
    QVERIFY(dialogs_->Errors().isEmpty());  // the abort is silent
    QVERIFY(!form.ClientDataSet1.Active());
    QCOMPARE(form.continuations, 0);
    QVERIFY(EnabledButtonNames(form).isEmpty());
    QVERIFY(form.Open1->isEnabled() && form.Close1->isEnabled());
    QCOMPARE(form.DBGrid1->model()->rowCount(), 0);

    // Drops the start-up message, so that the check below sees only what File > Open reports. This
    // way in gives the data set's own error instead of the long explanation.
    dialogs_->Clear();
    form.Open1->trigger();
    QCOMPARE(dialogs_->Errors(),
             QStringList{"ClientDataSet1: Missing data provider or data packet."});
    QVERIFY(!form.ClientDataSet1.Active());
    QVERIFY(form.Open1->isEnabled() && form.Close1->isEnabled());
    QVERIFY(EnabledButtonNames(form).isEmpty());
    // A failed open must not leave an empty table file behind.
    QVERIFY(!table_->Exists());

    // Put in place later, the file opens from the menu; the continuation stays undone.
    table_->Write(NumberedCustomers(3));
    form.Open1->trigger();
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(form.continuations, 0);
    QVERIFY(!form.Open1->isEnabled() && form.Close1->isEnabled());
  }

  void openAndCloseSwitchButtonsAndMenu() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    RunPendingEvents();  // the window as it first shows
    QVERIFY(dialogs_->shown.empty());
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(form.continuations, 1);
    QCOMPARE(form.DBGrid1->model()->rowCount(), 3);
    const QStringList open = {"FindKeyBtn", "LocateBtn", "ScanBtn"};
    QCOMPARE(EnabledButtonNames(form), open);
    QVERIFY(!form.Open1->isEnabled() && form.Close1->isEnabled());

    // This button is off after opening, so checking it after a close would prove nothing.
    // Switching it on by hand makes the empty list below show that closing turns it off.
    form.CancelRangeBtn->setEnabled(true);
    form.Close1->trigger();
    RunPendingEvents();
    QVERIFY(!form.ClientDataSet1.Active());
    QVERIFY(EnabledButtonNames(form).isEmpty());
    QVERIFY(form.Open1->isEnabled() && !form.Close1->isEnabled());
    QCOMPARE(form.DBGrid1->model()->rowCount(), 0);

    form.Open1->trigger();
    QCOMPARE(EnabledButtonNames(form), open);
    // The continuation belongs to start-up alone; opening again from the menu leaves the count at
    // 1.
    QCOMPARE(form.continuations, 1);
    QVERIFY(dialogs_->shown.empty());
  }

  // The file exists but holds no table, which takes a different path from a missing file: an error
  // naming the file is shown instead of the "not found" message. The outcome is the same, with no
  // continuation and both menu items enabled.
  void unreadableDataFileIsShownAndStopsStartUp() {
    QFile file(table_->DataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a table");
    file.close();
    TTestForm form;
    QCOMPARE(dialogs_->Errors().size(), 1);
    QVERIFY(dialogs_->Errors()[0].contains("bigcds.cds"));
    QVERIFY(!form.ClientDataSet1.Active());
    QCOMPARE(form.continuations, 0);
    QVERIFY(form.Open1->isEnabled() && form.Close1->isEnabled());
  }

  void helpMenuOpensPagesAndShowsAbout() {
    TTestForm form(FilterFrame());
    struct Request {
      QWidget* owner;
      QString verb, file;
    };
    std::vector<Request> requests;
    // Records each request instead of letting the desktop open a browser. The lambda holds a
    // reference to the local vector, so it must not be called after this test; cleanup() removes
    // it.
    SetShellHandler([&](QWidget* owner, const QString& verb, const QString& file) {
      requests.push_back({owner, verb, file});
    });
    form.VisitBrenmoor1->trigger();
    form.VisitKestaval1->trigger();
    QCOMPARE(requests.size(), size_t{2});
    QCOMPARE(requests[0].owner, &form);
    QCOMPARE(requests[0].verb, QString("open"));
    QCOMPARE(requests[0].file, QString("https://www.brenmoor.example/"));
    QCOMPARE(requests[1].file, QString("https://www.kestaval.example/"));

    // With no table written, the constructor has already recorded its "not found" message, which
    // would otherwise come first in the list.
    dialogs_->Clear();
    form.About1->trigger();
    QCOMPARE(dialogs_->Messages(),
             QStringList{"Ollivane by the Kestaval demonstration team \n\r\n\r"
                         "Demonstration of how to filter a ClientDataSet based on its data.\n\r\n\r"
                         "This project is provided for demonstration purposes only.\n\r\n\r"
                         "Visit https://www.kestaval.example/ for information about training and "
                         "consulting services."});
  }

  void closingWritesPostedEditsBack() {
    table_->Write(NumberedCustomers(3));
    {
      // The inner block destroys the form before the file is read, so the check covers everything
      // that closing and destruction do to the table.
      TTestForm form;
      form.show();
      form.ClientDataSet1.Edit();
      form.ClientDataSet1.FieldByName("LastName").SetAsString("Carter");
      form.ClientDataSet1.Post();
      form.Exit1->trigger();
      QVERIFY(!form.isVisible());
    }
    QCOMPARE(StoredLastName(), QString("Carter"));
  }

  void closingKeepsTheWindowWhenTheWriteFails() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    PostLastName(form, "Carter");
    MakeReadOnly(true);
    QVERIFY(!form.close());  // nothing queued: the answer Escape gives
    QVERIFY(form.isVisible());
    QCOMPARE(dialogs_->Errors(), QStringList{"Cannot write table file '" + FileName(form) +
                                             "': the file is read-only."});
    // The last thing shown is the question, after the error that explains it.
    const TRecordingDialogs::Shown& question = dialogs_->shown.back();
    QCOMPARE(question.kind, TRecordingDialogs::Shown::Question);
    QCOMPARE(question.text, QString("The table could not be written back. Stay, with every change "
                                    "kept, save the table beside it as 'bigcds-edits-1.cds' or "
                                    "elsewhere, or close without saving the changes?"));
    QCOMPARE(question.buttons, QStringList({"Stay", "Save as bigcds-edits-1.cds", "Save as…",
                                            "Close without saving"}));
    // Index 0 is "Stay", for Enter and Escape alike, so a key pressed without reading loses no
    // edits.
    QCOMPARE(question.defaultButton, 0);
    QCOMPARE(question.escapeButton, 0);
    // Refusing to close leaves the data set open with the posted edit still in memory. That is
    // what allows the later close to write it.
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(QString::fromStdString(form.ClientDataSet1.FieldByName("LastName").AsString()),
             QString("Carter"));
    dialogs_->QueueAnswer("Stay");
    QVERIFY(!form.close());
    // Writable again, the edit is written and the window closes.
    MakeReadOnly(false);
    QVERIFY(form.close());
    QCOMPARE(StoredLastName(), QString("Carter"));
  }

  void closingWithoutSavingIsTheUsersChoice() {
    table_->Write(NumberedCustomers(3));
    {
      TTestForm form;
      form.show();
      PostLastName(form, "Carter");
      MakeReadOnly(true);
      dialogs_->QueueAnswer("Close without saving");
      QVERIFY(form.close());
      QCOMPARE(dialogs_->Errors().size(), 1);
      // The data set is already closed here, with the edit discarded, so the form's destructor has
      // nothing left to write.
      QVERIFY(!form.ClientDataSet1.Active());
    }  // nor written when the window goes
    MakeReadOnly(false);
    QCOMPARE(StoredLastName(), QString("Name1"));
    // Lists hidden files too, so a temporary file left over from the failed write would be noticed
    // as well as a saved copy.
    QCOMPARE(QDir(table_->Root() + "/bigcds")
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"bigcds.cds"});
  }

  // A hard-linked file is refused (its other name would keep the old table), but the table may
  // still go beside it.
  void savingBesideAfterAFailedWrite() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    PostLastName(form, "Carter");
    const QString other = table_->Root() + "/other-name.cds";
    // Gives the table file a second name, which raises its link count to the 2 quoted in the error
    // below.
    QCOMPARE(::link(table_->DataPath().toUtf8(), other.toUtf8()), 0);
    dialogs_->QueueAnswer("Save as bigcds-edits-1.cds");
    QVERIFY(form.close());
    QCOMPARE(dialogs_->Errors(),
             QStringList{"Cannot write table file '" + FileName(form) +
                         "': the file has other hard links (2 names in all), which would go on "
                         "holding the old table."});
    const QString beside = table_->Root() + "/bigcds/bigcds-edits-1.cds";
    QCOMPARE(StoredText(beside, 0, 1), QString("Carter"));
    QCOMPARE(StoredLastName(), QString("Name1"));
    QCOMPARE(QFileInfo(other).size(), QFileInfo(table_->DataPath()).size());
  }

  // Two programs on one table: the one that closes second is asked what to do with its edits.
  void aTableChangedByAnotherProgramIsNotOverwrittenUnseen_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");  // LastName of record 1 in the table file afterwards
    QTest::addColumn<QString>("beside");  // in bigcds-edits-1.cds, "" when there is none
    // An empty answer means that none is queued. In the two rows that stay, the edit is in neither
    // file, only in the open data set. Saving beside keeps both versions, and writing over the
    // table replaces "Other" with "Carter".
    QTest::newRow("no answer (Escape) stays") << "" << false << "Other"
                                              << "";
    QTest::newRow("stay") << "Stay" << false << "Other"
                          << "";
    QTest::newRow("save beside") << "Save as bigcds-edits-1.cds" << true << "Other"
                                 << "Carter";
    QTest::newRow("write over it") << "Write over it" << true << "Carter"
                                   << "";
  }
  void aTableChangedByAnotherProgramIsNotOverwrittenUnseen() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    QFETCH(QString, beside);
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    PostLastName(form, "Carter");
    // Plays the second program within this process. It opens the same file after the form has, and
    // its Close() writes "Other" to disk while the form's own edit is still only posted, so the
    // form finds a file that is no longer the one it opened.
    TClientDataSet other;
    other.SetFileName(table_->DataPath().toStdString());
    other.Open();
    other.Edit();
    other.FieldByName("LastName").SetAsString("Other");
    other.Post();
    other.Close();

    if (!answer.isEmpty()) dialogs_->QueueAnswer(answer);
    QCOMPARE(form.close(), closed);
    QCOMPARE(dialogs_->Questions(),
             QStringList{"The table file '" + FileName(form) +
                         "' has changed since it was opened (another program may have written "
                         "it).\n\nWrite this window's table over it, save the table beside it as "
                         "'bigcds-edits-1.cds' (nothing is overwritten) or elsewhere, or stay with "
                         "the changes kept?"});
    const TRecordingDialogs::Shown& question = dialogs_->shown.back();
    QCOMPARE(question.buttons,
             QStringList({"Stay", "Save as bigcds-edits-1.cds", "Save as…", "Write over it"}));
    QCOMPARE(question.defaultButton, 0);
    QCOMPARE(question.escapeButton, 0);
    QVERIFY(dialogs_->Errors().isEmpty());
    QCOMPARE(form.ClientDataSet1.Active(), !closed);
    QCOMPARE(StoredLastName(), stored);
    const QString besidePath = table_->Root() + "/bigcds/bigcds-edits-1.cds";
    QCOMPARE(QFileInfo::exists(besidePath), !beside.isEmpty());
    if (!beside.isEmpty()) QCOMPARE(StoredText(besidePath, 0, 1), beside);
  }

  // File > Close asks the same, and staying keeps the table open.
  void fileCloseAsksWhenTheTableWasReplaced() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    // The edit matters: without posted edits a replaced table is left alone and no question is
    // asked.
    PostLastName(form, "Carter");
    table_->Write(NumberedCustomers(5));  // as cdstool import would
    // No answer is queued, so this close stays, and the menu must still show an open table. The
    // second attempt below has an answer.
    form.Close1->trigger();
    QCOMPARE(dialogs_->Questions().size(), 1);
    QVERIFY(dialogs_->Errors().isEmpty());
    QVERIFY(form.ClientDataSet1.Active());
    QVERIFY(form.Close1->isEnabled() && !form.Open1->isEnabled());
    dialogs_->QueueAnswer("Write over it");
    form.Close1->trigger();
    QVERIFY(!form.ClientDataSet1.Active());
    QVERIFY(form.Open1->isEnabled() && !form.Close1->isEnabled());
    // The form's three records have replaced the five written behind its back.
    QCOMPARE(StoredRecords(table_->DataPath()), 3);
  }

  // A signal to end the program closes the window as File > Exit does, asking nobody.
  void terminationSignalsCloseTheWindowAndWriteBack_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
  }
  void terminationSignalsCloseTheWindowAndWriteBack() {
    QFETCH(int, signal);
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    // Has to come before TExitSignals is constructed, which would otherwise find SIGINT ignored.
    std::signal(SIGINT, SIG_DFL);  // a run started in the background has it ignored
    // Declared after the form and so destroyed before it, which keeps the reference in the lambda
    // valid for as long as a signal can be delivered.
    TExitSignals exitSignals([&] { form.CloseUnattended(); });
    PostLastName(form, "Carter");
    ::raise(signal);
    // The signal does not close the window inside raise(). The close comes through the event loop,
    // which this retried check keeps running.
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(StoredLastName(), QString("Carter"));
    QVERIFY(dialogs_->shown.empty());
  }

  // With nobody to answer: a changed table is left alone and the edits saved beside it, and so
  // are they when the write fails; told on standard error.
  void unattendedCloseReportsOnStandardError() {
    table_->Write(NumberedCustomers(3));
    const QString beside = table_->Root() + "/bin//../bigcds/bigcds-edits-1.cds";
    {
      TTestForm form;
      form.show();
      PostLastName(form, "Carter");
      // Replaces the file after the form has opened it and posted an edit, so that the unattended
      // close meets a changed table.
      table_->Write(NumberedCustomers(5));
      StandardErrorCapture capture;
      form.CloseUnattended();
      QVERIFY(!form.isVisible());
      QCOMPARE(capture.Text(), "Tarnwick: The table file '" + FileName(form) +
                                   "' has changed since it was opened (another program may have "
                                   "written it); the table was saved beside it as '" +
                                   beside + "'\n");
    }
    QCOMPARE(StoredRecords(table_->DataPath()), 5);
    QCOMPARE(StoredText(beside, 0, 1), QString("Carter"));
    {
      TTestForm form;
      form.show();
      // This form opened the five-record table left by the first half. Its edits go to
      // bigcds-edits-2.cds because number 1 is already taken, and an earlier rescue must not be
      // overwritten.
      PostLastName(form, "Baker");
      MakeReadOnly(true);
      StandardErrorCapture capture;
      form.CloseUnattended();
      QVERIFY(!form.isVisible());
      QCOMPARE(capture.Text(), "Tarnwick: Cannot write table file '" + FileName(form) +
                                   "': the file is read-only; the table was saved beside it as '" +
                                   table_->Root() + "/bin//../bigcds/bigcds-edits-2.cds'\n");
    }
    MakeReadOnly(false);
    QCOMPARE(StoredLastName(), QString("Name1"));
    QCOMPARE(StoredText((table_->Root() + "/bigcds/bigcds-edits-2.cds"), 0, 1), QString("Baker"));
    QVERIFY(dialogs_->shown.empty());
  }

  // Where nothing can go beside the table (its folder has gone), the edits go to the user's state
  // folder; where they cannot go there either, standard error says why.
  void unattendedCloseFallsBackToTheStateFolder() {
    table_->Write(NumberedCustomers(3));
    const QString state = table_->Root() + "/state";
    // Points the state folder into the scratch area, so the test leaves the user's real one alone.
    qputenv("XDG_STATE_HOME", state.toUtf8());
    const QString bigcds = table_->Root() + "/bin//../bigcds";
    for (const bool stateUsable : {true, false}) {
      table_->Write(NumberedCustomers(3));
      TTestForm form;
      form.show();
      PostLastName(form, "Carter");
      // Removes the table and its folder together, so neither writing back nor saving beside can
      // work and only the state folder remains.
      QVERIFY(QDir(table_->Root() + "/bigcds").removeRecursively());
      // Opening for writing creates a plain file under the name the state folder should have.
      // Making a folder below it then fails with "Not a directory", the reason expected in the
      // output.
      if (!stateUsable) QFile(state).open(QIODevice::WriteOnly);  // a file where the folder goes
      StandardErrorCapture capture;
      form.CloseUnattended();
      QVERIFY(!form.isVisible());
      // Each failed attempt adds its reason, in the order tried and joined by "; ": first the
      // table itself, then the file beside it. What became of the state folder follows.
      const QString failures = "Tarnwick: The table file '" + FileName(form) +
                               "' is no longer there; Cannot write table file '" + bigcds +
                               "/bigcds-edits-1.cds': the folder '" + bigcds + "' does not exist; ";
      const QString saved = state + "/tarnwick-ollivane/bigcds-edits-1.cds";
      if (stateUsable) {
        QCOMPARE(capture.Text(), failures + "the table was saved as '" + saved + "'\n");
        QCOMPARE(StoredText(saved, 0, 1), QString("Carter"));
        // Must go before the second round, which needs this name free for a plain file.
        QVERIFY(QDir(state).removeRecursively());
      } else {
        QCOMPARE(capture.Text(), failures + "the folder '" + state +
                                     "/tarnwick-ollivane' cannot be made (Not a directory); "
                                     "nothing could be saved\n");
        QFile::remove(state);
      }
      // The next round writes its table into this folder again.
      QDir().mkpath(table_->Root() + "/bigcds");
    }
    qunsetenv("XDG_STATE_HOME");
    QVERIFY(dialogs_->shown.empty());
  }

  // With no posted edits File > Close and File > Exit never ask: a table whose file was removed is
  // written back where it was, and one that another program changed is left as it is.
  void withoutEditsNothingIsAsked() {
    for (const bool exit : {false, true}) {
      table_->Write(NumberedCustomers(3));
      TTestForm form;
      form.show();
      QFile::remove(table_->DataPath());
      // close() returns a bool and trigger() returns nothing, so the cast gives both arms of the
      // conditional the type void.
      exit ? (void)form.close() : form.Close1->trigger();
      QVERIFY(!form.ClientDataSet1.Active());
      QCOMPARE(StoredRecords(table_->DataPath()), 3);

      table_->Write(NumberedCustomers(3));
      // The same form opens the table again, after which the file is replaced by one of five
      // records. Finding five afterwards shows that closing did not write the three in memory over
      // them.
      form.Open1->trigger();
      table_->Write(NumberedCustomers(5));
      exit ? (void)form.close() : form.Close1->trigger();
      QVERIFY(!form.ClientDataSet1.Active());
      QCOMPARE(StoredRecords(table_->DataPath()), 5);
      QVERIFY(dialogs_->shown.empty());
    }
    // Nor when the removed file cannot be written back: the error is shown, the window closes.
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    QVERIFY(QDir(table_->Root() + "/bigcds").removeRecursively());
    QVERIFY(form.close());
    QCOMPARE(dialogs_->Errors().size(), 1);
    QVERIFY(dialogs_->Questions().isEmpty());
    QDir().mkpath(table_->Root() + "/bigcds");
  }

  // "Save as…" in either box asks where; a cancelled choice asks the box again.
  void saveAsAsksWhereToSave() {
    const QString chosen = table_->Root() + "/elsewhere.cds";
    // The first round reaches the box for a failed write, the second the box for a changed table.
    // Both must offer the same way out.
    for (const bool failedWrite : {true, false}) {
      table_->Write(NumberedCustomers(3));
      TTestForm form;
      form.show();
      PostLastName(form, "Carter");
      if (failedWrite)
        MakeReadOnly(true);
      else
        table_->Write(NumberedCustomers(5));
      // Two answers and two file choices are queued. The first choice is cancelled, which brings
      // the box back, and the second names a file. That makes two questions for a single close.
      dialogs_->QueueAnswer("Save as…");
      dialogs_->QueueFileName(false, {});
      dialogs_->QueueAnswer("Save as…");
      dialogs_->QueueFileName(true, chosen);
      QVERIFY(form.close());
      QCOMPARE(dialogs_->Questions().size(), 2);
      const TRecordingDialogs::Shown& prompt = dialogs_->shown.back();
      QCOMPARE(prompt.kind, TRecordingDialogs::Shown::FileName);
      QCOMPARE(prompt.caption, QString("Save the table as"));
      QCOMPARE(prompt.text, table_->Root() + "/bin//../bigcds/bigcds-edits-1.cds");
      QCOMPARE(StoredText(chosen, 0, 1), QString("Carter"));
      // Puts things back for the second round: the table must be writable to be written again, the
      // chosen file must go so that its check cannot read the first round's copy, and the recorded
      // questions must start from none.
      MakeReadOnly(false);
      QFile::remove(chosen);
      dialogs_->Clear();
    }
  }

  // A signal while the boxes of a failed write are up dismisses them, and the table goes beside
  // the one that cannot be written, nobody asked.
  void aSignalWhileAFailedWriteIsAskedAboutSavesBeside() {
    table_->Write(NumberedCustomers(3));
    // From here on nothing reaches the recording dialogs, so this test judges only by standard
    // error, the window and the files.
    Application().SetDialogs(std::make_unique<TQtDialogs>());  // real boxes, for it to find one up
    {
      TTestForm form;
      form.show();
      std::signal(SIGINT, SIG_DFL);
      TExitSignals exitSignals([&] { form.CloseUnattended(); });
      PostLastName(form, "Carter");
      MakeReadOnly(true);
      StandardErrorCapture capture;
      // Scheduled before close(), because that call does not return while its box is up. The timer
      // fires in the box's own event loop.
      QTimer::singleShot(100, [] { ::raise(SIGTERM); });
      form.close();
      QTRY_VERIFY(!form.isVisible());
      QVERIFY(capture.Text().endsWith("; the table was saved beside it as '" + table_->Root() +
                                      "/bin//../bigcds/bigcds-edits-1.cds'\n"));
    }
    MakeReadOnly(false);
    QCOMPARE(StoredLastName(), QString("Name1"));
    QCOMPARE(StoredText((table_->Root() + "/bigcds/bigcds-edits-1.cds"), 0, 1), QString("Carter"));
  }

  // A box still open when the signal comes is dismissed, and its handler finishes before the
  // table is closed under it.
  void aSignalWaitsForTheHandlerOfAnOpenBox() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    TExitSignals exitSignals([&] { form.CloseUnattended(); });
    PostLastName(form, "Carter");
    bool openAfterTheBox = false;
    // Started from a timer so that the box comes up while the retried check below runs the event
    // loop. The signal is raised from a second timer, which can fire only once the box's own loop
    // is running.
    QTimer::singleShot(0, &form, [&] {
      RunHandler([&] {
        QDialog box(&form);
        QTimer::singleShot(0, &box, [] { ::raise(SIGTERM); });
        box.exec();
        openAfterTheBox = form.ClientDataSet1.Active();
      });
    });
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(openAfterTheBox);
    QCOMPARE(StoredLastName(), QString("Carter"));
  }
};

// Runs the private slots as tests, except for init(), cleanup() and those ending in _data, which
// supply rows. The class is declared in a source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(FrameTest)
#include "FrameTest.moc"
