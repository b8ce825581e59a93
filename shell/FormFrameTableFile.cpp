// The table a window opens: the sample, one named on the command line or one dropped on the
// window; a CSV file first imported, when the user agrees, into a table file beside it.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "Application.h"
#include "CsvTableFile.h"
#include "EventBridge.h"
#include "Exception.h"
#include "FormFrame.h"
#include "OpenProgress.h"

namespace {

bool IsCsvFile(const QString& path) {
  return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

// The same name with ".cds", in the same folder.
QString TableFileBeside(const QString& csvFile) {
  const QFileInfo csv(csvFile);
  return csv.dir().filePath(csv.completeBaseName() + QStringLiteral(".cds"));
}

QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The first URL of a drag when it names a local file, else empty.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl& url = data->urls().front();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

void TFormFrame::OpenTable() {
  const QString path = QString::fromStdString(ClientDataSet1.FileName());
  if (IsCsvFile(path) && QFileInfo::exists(path)) {
    const QString table = TableFileBeside(path);
    const TCsvChoice choice = AskAboutCsv(path, table);
    if (choice == kCancelCsv) Abort();
    if (choice != kOpenExistingTable) ImportCsv(path, table, choice == kReplaceWithCsv);
    SetTableFile(table);
  }
  const TOpenProgress progress(ClientDataSet1, this);
  ClientDataSet1.Open();
}

TFormFrame::TCsvChoice TFormFrame::AskAboutCsv(const QString& csvFile, const QString& tableFile) {
  const QString csvName = NameOf(csvFile), tableName = NameOf(tableFile);
  const QString intro = QStringLiteral("'%1' is a CSV file, not a table file.").arg(csvName);
  if (!QFileInfo::exists(tableFile)) {
    const int answer = Application().Dialogs().Ask(
        Application().Title(),
        intro + QStringLiteral(" Import it into a new table file '%1' beside it, and open that?")
                    .arg(tableName),
        {QStringLiteral("Import"), QStringLiteral("Cancel")}, 0, 1);
    return answer == 0 ? kImportCsv : kCancelCsv;
  }
  enum { kReplace, kOpen, kCancel };
  const int answer = Application().Dialogs().Ask(
      Application().Title(),
      intro + QStringLiteral(" The table file '%1' beside it exists already: replace it with a new "
                             "import of '%2' (what '%1' holds now is lost), open '%1' as it is, "
                             "or cancel?")
                  .arg(tableName, csvName),
      {QStringLiteral("Replace %1").arg(tableName), QStringLiteral("Open %1").arg(tableName),
       QStringLiteral("Cancel")},
      kCancel, kCancel);
  return answer == kReplace ? kReplaceWithCsv : answer == kOpen ? kOpenExistingTable : kCancelCsv;
}

void TFormFrame::ImportCsv(const QString& csvFile, const QString& tableFile, bool replace) {
  const QString csvName = NameOf(csvFile), tableName = NameOf(tableFile);
  TProgressWindow progress(this, QStringLiteral("ImportProgress"),
                           QStringLiteral("Import of the CSV file"));
  // The import reads the file twice, reporting bytes of both readings together.
  ImportCsvToTableFile(
      csvFile.toStdString(), tableFile.toStdString(), replace,
      [&](std::uint64_t done, std::uint64_t total) {
        const std::uint64_t size = total / 2;
        progress.Report(
            done < size
                ? QStringLiteral("Checking %1: %2 of %3 MiB").arg(csvName, MiB(done), MiB(size))
                : QStringLiteral("Importing %1: %2 of %3 MiB")
                      .arg(csvName, MiB(done - size), MiB(size)),
            done, total);
      },
      [&](std::uint64_t done, std::uint64_t total) {
        progress.Report(
            QStringLiteral("Writing %1: %2 of %3 MiB").arg(tableName, MiB(done), MiB(total)), done,
            total);
      });
}

void TFormFrame::SetTableFile(const QString& tableFile) {
  tableFile_ = QFileInfo(tableFile).absoluteFilePath();
  ClientDataSet1.SetFileName(tableFile_.toStdString());
  ShowCaption();
}

void TFormFrame::OpenDroppedFile(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  QString table = file;
  TCsvChoice choice = kOpenExistingTable;
  if (IsCsvFile(file)) {
    table = TableFileBeside(file);
    choice = AskAboutCsv(file, table);
    if (choice == kCancelCsv) return;
  }
  // Asks what File > Close asks; staying ends the handler here, the table still open.
  if (ClientDataSet1.Active()) Close1Click();
  if (choice != kOpenExistingTable) ImportCsv(file, table, choice == kReplaceWithCsv);
  SetTableFile(table);
  Open1Click();
}

void TFormFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFormFrame::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  // Once the drop is over, so that the questions' boxes do not keep the dragging program waiting,
  // and once any long work under way is done.
  QTimer::singleShot(0, this, [this, path] {
    WhenIdle([this, path] { RunHandler([&] { OpenDroppedFile(path); }); });
  });
}
