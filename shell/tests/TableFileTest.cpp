// The table a window opens besides the sample: named on the command line or dropped on the
// window, the caption that names it, and a CSV file imported into a table file beside it once the
// user agrees, never over a table file without asking.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "Application.h"
#include "RecordingDialogs.h"
#include "TestForm.h"
#include "TestTable.h"

namespace {

// What windowTitle() gives for SearchFrame() while no table is named. With a named table the
// window adds " - " and the file's name without its folder, so the tests build the longer captions
// from this one.
const QString kSearchCaption = QStringLiteral("ClientDataSet Search Demonstration");
// The second record has an empty Joined and a whole-number Balance, so the types expected of the
// import hold only if an empty field does not spoil a date column and one 12.5 is enough to make a
// column float.
const QString kPeopleCsv =
    QStringLiteral("Id,Name,Joined,Balance\n1,Ann,2024-01-05,12.5\n2,Bo,,-3\n");

// A file that cannot be opened gives the same empty array as an empty file, so comparing two
// results proves nothing unless the file is known to exist.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY leaves only this function when it fails, and the calling test runs on. The QFile closes
// on return, which puts the whole text on disk before a window reads it.
void WriteText(const QString& path, const QString& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
}

// One string such as "Id:integer Name:text", in field order, so that a single comparison checks
// names, types and order together.
QString FieldsAndTypes(TClientDataSet& dataSet) {
  QStringList fields;
  for (int i = 0; i < dataSet.FieldCount(); ++i)
    fields << QString::fromStdString(dataSet.Fields(i).FieldName()) + u':' +
                  QString::fromLatin1(FieldTypeWord(dataSet.Fields(i).DataType()));
  return fields.join(u' ');
}

}  // namespace

class TableFileTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;
  // Replaced in init(), so each test gets its own folder and sample.
  std::unique_ptr<TScratchTable> table_;

  // Both share the base name "people" because the import puts its table file beside the CSV file
  // under the same name.
  QString Csv() const { return table_->Root() + "/people.csv"; }
  QString Cds() const { return table_->Root() + "/people.cds"; }

  // A drag of `path` over the window and its drop, as the window system delivers them; the drop
  // is handled once the event loop runs. Returns whether the drag was accepted.
  static bool Drop(TTestForm& form, const QUrl& url) {
    // The events hold only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as refused, so that isAccepted() below can be true only through the
    // window's own handler.
    enter.ignore();
    QCoreApplication::sendEvent(&form, &enter);
    // A refused drag is never followed by a drop, so none is sent.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    QCoreApplication::processEvents();
    return true;
  }
  // Changes the first record and posts it to the dataset only. The table file gets the change when
  // the table is closed, which is what the drop tests look for.
  static void PostLastName(TTestForm& form, const char* name) {
    form.ClientDataSet1.First();
    form.ClientDataSet1.Edit();
    form.ClientDataSet1.FieldByName("LastName").SetAsString(name);
    form.ClientDataSet1.Post();
  }

 private slots:
  // The sample has to be on disk before a test builds a form, as the form opens its table in its
  // constructor. Its three records also tell it apart from the other tables, which hold two or
  // five.
  void init() {
    dialogs_ = InstallRecordingDialogs();
    table_ = std::make_unique<TScratchTable>();
    Application().SetExeName(table_->ExeName("Tarnwick"));
    table_->Write(NumberedCustomers(3));
  }

  // An empty name stands for the sample. The row without an extension shows that the caption takes
  // the file name as it is and adds nothing to it.
  void captionNamesTheTableNamedOnly_data() {
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("caption");
    QTest::newRow("sample") << false << "" << kSearchCaption;
    QTest::newRow("named") << false << "mine.cds" << kSearchCaption + " - mine.cds";
    QTest::newRow("no extension") << false << "mine" << kSearchCaption + " - mine";
    QTest::newRow("filter, sample") << true << ""
                                    << "ClientDataSet Filter Demonstration";
    QTest::newRow("filter, named") << true << "mine.cds"
                                   << "ClientDataSet Filter Demonstration - mine.cds";
  }
  void captionNamesTheTableNamedOnly() {
    QFETCH(bool, filter);
    QFETCH(QString, named);
    QFETCH(QString, caption);
    if (!named.isEmpty())
      WriteTableFile((table_->Root() + u'/' + named).toStdString(), NumberedCustomers(2));
    // An empty path is the form's way of saying that no table was named, and it then opens the
    // sample.
    TTestForm form(filter ? FilterFrame() : SearchFrame(),
                   named.isEmpty() ? QString() : table_->Root() + u'/' + named);
    QCOMPARE(form.windowTitle(), caption);
    QVERIFY(form.ClientDataSet1.Active());
  }

  // Declined, the window stays closed as without its table, and File > Open asks again.
  void csvImportOfferedCancelledThenAccepted() {
    // No answer is queued for the first question, which therefore counts as Cancel.
    WriteText(Csv(), kPeopleCsv);
    TTestForm form(SearchFrame(), Csv());
    QCOMPARE(dialogs_->Questions(),
             QStringList("'people.csv' is a CSV file, not a table file. Import it into a new "
                         "table file 'people.cds' beside it, and open that?"));
    QCOMPARE(dialogs_->shown.back().buttons, QStringList({"Import", "Cancel"}));
    // The default and escape buttons are positions in the list of buttons: 0 is Import, 1 is
    // Cancel.
    QCOMPARE(dialogs_->shown.back().defaultButton, 0);
    QCOMPARE(dialogs_->shown.back().escapeButton, 1);
    QVERIFY(!form.ClientDataSet1.Active());
    QVERIFY(!QFileInfo::exists(Cds()));
    QCOMPARE(form.continuations, 0);
    QCOMPARE(form.windowTitle(), kSearchCaption + " - people.csv");
    QVERIFY(dialogs_->Errors().isEmpty());

    // Forgets the first question, so that the count of 1 below can only come from File > Open.
    dialogs_->Clear();
    dialogs_->QueueAnswer("Import");
    form.Open1->trigger();
    QCOMPARE(dialogs_->Questions().size(), 1);
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(form.windowTitle(), kSearchCaption + " - people.cds");
  }

  // With the delimiter of its first line: a list separated by ';' too.
  void csvImportedWithCdstoolsTypesAndOpened_data() {
    QTest::addColumn<QString>("csv");
    QTest::newRow("commas") << kPeopleCsv;
    QTest::newRow("semicolons") << QStringLiteral(
        "Id;Name;Joined;Balance\n1;Ann;2024-01-05;12.5\n2;Bo;;-3\n");
  }
  void csvImportedWithCdstoolsTypesAndOpened() {
    QFETCH(QString, csv);
    WriteText(Csv(), csv);
    // The question is asked inside the form's constructor, so its answer has to be queued first.
    dialogs_->QueueAnswer("Import");
    TTestForm form(SearchFrame(), Csv());
    QVERIFY(dialogs_->Errors().isEmpty());
    QVERIFY(form.ClientDataSet1.Active());
    // The start-up carried on after the import, and did so once.
    QCOMPARE(form.continuations, 1);
    QCOMPARE(QString::fromStdString(form.ClientDataSet1.FileName()), Cds());
    QCOMPARE(FieldsAndTypes(form.ClientDataSet1),
             QStringLiteral("Id:integer Name:text Joined:date Balance:float"));
    QCOMPARE(form.ClientDataSet1.RecordCount(), 2);
    QCOMPARE(form.windowTitle(), kSearchCaption + " - people.cds");
    QVERIFY(form.Close1->isEnabled() && !form.Open1->isEnabled());
    // Counts the records in the file itself, which shows that the import was written to disk and
    // not merely loaded.
    QCOMPARE(StoredRecords(Cds()), 2);
  }

  void aFaultyCsvIsRefusedAndWritesNothing() {
    WriteText(Csv(), "Id,Name\n1,Ann\n2\n");
    dialogs_->QueueAnswer("Import");
    TTestForm form(SearchFrame(), Csv());
    QCOMPARE(dialogs_->Errors(), QStringList("Cannot read CSV file '" + Csv() +
                                             "': line 3: 1 field, the header has 2."));
    QVERIFY(!form.ClientDataSet1.Active());
    QVERIFY(!QFileInfo::exists(Cds()));
  }

  void anExistingTableFileIsReplacedOnlyWhenAsked_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("records");  // in the table file afterwards
    // Five records mean that the old table file is still there, two that the CSV file was imported
    // over it. The empty answer queues nothing and so cancels.
    QTest::newRow("cancel") << "" << false << 5;
    QTest::newRow("open it") << "Open people.cds" << true << 5;
    QTest::newRow("replace it") << "Replace people.cds" << true << 2;
  }
  void anExistingTableFileIsReplacedOnlyWhenAsked() {
    QFETCH(QString, answer);
    QFETCH(bool, active);
    QFETCH(int, records);
    WriteText(Csv(), kPeopleCsv);
    WriteTableFile(Cds().toStdString(), NumberedCustomers(5));
    // Kept because the count of records alone would not show a file rewritten with the same five.
    const QByteArray before = Bytes(Cds());
    if (!answer.isEmpty()) dialogs_->QueueAnswer(answer);
    TTestForm form(SearchFrame(), Csv());
    QCOMPARE(dialogs_->Questions(),
             QStringList("'people.csv' is a CSV file, not a table file. The table file "
                         "'people.cds' beside it exists already: replace it with a new import of "
                         "'people.csv' (what 'people.cds' holds now is lost), open 'people.cds' "
                         "as it is, or cancel?"));
    QCOMPARE(dialogs_->shown.back().buttons,
             QStringList({"Replace people.cds", "Open people.cds", "Cancel"}));
    // Both are Cancel here, while the plain import has Import as its default: neither Enter nor
    // Escape may cost the user the old table.
    QCOMPARE(dialogs_->shown.back().defaultButton, 2);
    QCOMPARE(dialogs_->shown.back().escapeButton, 2);
    QCOMPARE(form.ClientDataSet1.Active(), active);
    QCOMPARE(StoredRecords(Cds()), records);
    if (records == 5) QCOMPARE(Bytes(Cds()), before);
    if (active) QCOMPARE(form.ClientDataSet1.RecordCount(), records);
  }

  // The table open is closed as File > Close closes it, its posted edits written back.
  void aDroppedTableFileOpensAsFileOpenWould() {
    const QString other = table_->Root() + "/other.cds";
    WriteTableFile(other.toStdString(), NumberedCustomers(5));
    TTestForm form;
    // Leaves a posted edit that is not yet in the sample's file, so the drop has something to
    // write back before it opens the other table.
    PostLastName(form, "Carter");
    QVERIFY(Drop(form, QUrl::fromLocalFile(other)));
    QVERIFY(dialogs_->shown.empty());
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(QString::fromStdString(form.ClientDataSet1.FileName()), other);
    QCOMPARE(form.ClientDataSet1.RecordCount(), 5);
    QCOMPARE(form.windowTitle(), kSearchCaption + " - other.cds");
    // The window shows the other table by now, so the edit is read from the sample's file.
    QCOMPARE(StoredText(table_->DataPath(), 0, 1), QString("Carter"));
    QVERIFY(form.Close1->isEnabled() && !form.Open1->isEnabled());
  }

  // Staying, when the table file changed under the posted edits, keeps the table open.
  void aDropAsksWhatFileCloseAsks() {
    const QString other = table_->Root() + "/other.cds";
    WriteTableFile(other.toStdString(), NumberedCustomers(5));
    TTestForm form;
    const std::string sample = form.ClientDataSet1.FileName();
    PostLastName(form, "Carter");
    // The open dataset still holds three records while its file now has four, which is the
    // conflict that closing has to ask about.
    table_->Write(NumberedCustomers(4));  // as cdstool import would
    // The drag is accepted before the question comes up, so Drop() returns true even though the
    // user then stays.
    QVERIFY(Drop(form, QUrl::fromLocalFile(other)));
    QCOMPARE(dialogs_->Questions().size(), 1);
    QCOMPARE(dialogs_->shown.back().buttons.front(), QStringLiteral("Stay"));
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(form.ClientDataSet1.FileName(), sample);
    QCOMPARE(form.windowTitle(), kSearchCaption);
    // Three records rule out both a reload of the changed file, which has four, and the dropped
    // table, which has five.
    QCOMPARE(form.ClientDataSet1.RecordCount(), 3);
  }

  void aDroppedCsvIsOfferedForImport() {
    WriteText(Csv(), kPeopleCsv);
    TTestForm form;
    QVERIFY(Drop(form, QUrl::fromLocalFile(Csv())));  // declined: nothing changes
    // Read before the second drop, since the recorded questions add up.
    QCOMPARE(dialogs_->Questions().size(), 1);
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(form.ClientDataSet1.RecordCount(), 3);
    QCOMPARE(form.windowTitle(), kSearchCaption);
    QVERIFY(!QFileInfo::exists(Cds()));

    dialogs_->QueueAnswer("Import");
    QVERIFY(Drop(form, QUrl::fromLocalFile(Csv())));
    QVERIFY(form.ClientDataSet1.Active());
    QCOMPARE(FieldsAndTypes(form.ClientDataSet1),
             QStringLiteral("Id:integer Name:text Joined:date Balance:float"));
    QCOMPARE(form.windowTitle(), kSearchCaption + " - people.cds");
  }

  // The refusal comes while the file is still being dragged, so Drop() returns false without
  // sending a drop.
  void onlyALocalFileIsTaken() {
    TTestForm form;
    QVERIFY(!Drop(form, QUrl("https://www.kestaval.example/t.cds")));
    QVERIFY(!Drop(form, QUrl::fromLocalFile(table_->Root())));  // a folder
    QVERIFY(!Drop(form, QUrl::fromLocalFile(table_->Root() + "/absent.cds")));
    // Qt passes no drag to a widget that does not accept drops, and the three refusals above would
    // then hold without the window having looked at the files.
    QVERIFY(form.acceptDrops());
  }
};

// Supplies a QApplication, without which no widget could be built.
QTEST_MAIN(TableFileTest)
#include "TableFileTest.moc"
