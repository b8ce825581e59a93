// Closing the table and the window: writing posted edits back, and the user's choices when that
// cannot be done as asked.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "Application.h"
#include "DBErrors.h"
#include "EventBridge.h"
#include "FormFrame.h"

bool TFormFrame::CloseTable(bool forExit) {
  for (;;) {
    try {
      forExit ? ClientDataSet1.CloseForExit() : ClientDataSet1.Close();
      return true;
    } catch (const ETableFileChanged& changed) {
      // Asked again if the file changes once more before the answer is carried out.
      const std::string beside = ClientDataSet1.BesideFileName();
      const QString besideName = QFileInfo(QString::fromStdString(beside)).fileName();
      enum { kStay, kSaveBeside, kOverwrite };
      const int answer = Application().Dialogs().Ask(
          Application().Title(),
          QString::fromStdString(changed.Message()) +
              QStringLiteral(".\n\nWrite this window's table over it, save the table beside it "
                             "as '%1' (nothing is overwritten), or stay with the changes kept?")
                  .arg(besideName),
          {QStringLiteral("Stay"), QStringLiteral("Save as %1").arg(besideName),
           QStringLiteral("Write over it")},
          kStay, kStay);
      if (answer == kStay) return false;
      if (answer == kSaveBeside)
        ClientDataSet1.SetWriteBack(TWriteBack::wbBeside, beside);
      else
        ClientDataSet1.SetWriteBack(TWriteBack::wbOverwrite);
    }
  }
}

TFormFrame::TAfterFailedWrite TFormFrame::AskAfterFailedWrite(const std::string& beside) {
  const QString besideName = QFileInfo(QString::fromStdString(beside)).fileName();
  return static_cast<TAfterFailedWrite>(Application().Dialogs().Ask(
      Application().Title(),
      QStringLiteral("The table could not be written back. Stay, with every change kept, save "
                     "the table beside it as '%1', or close without saving the changes?")
          .arg(besideName),
      {QStringLiteral("Stay"), QStringLiteral("Save as %1").arg(besideName),
       QStringLiteral("Close without saving")},
      kStayAfterFailure, kStayAfterFailure));
}

void TFormFrame::closeEvent(QCloseEvent* event) {
  if (unattended_) {
    CloseTableUnattended();
    event->accept();
    return;
  }
  enum { kOpen, kClosed, kStayed } outcome = kOpen;
  RunHandler([&] { outcome = CloseTable(true) ? kClosed : kStayed; });
  // The write failed and its error has been shown. Leaving must stay possible when the table can
  // never be written, but it is never the answer given by Enter or Escape.
  while (outcome == kOpen) {
    const std::string beside = ClientDataSet1.BesideFileName();
    const TAfterFailedWrite answer = AskAfterFailedWrite(beside);
    if (answer == kStayAfterFailure) break;
    RunHandler([&] {
      if (answer == kSaveBesideAfterFailure)
        ClientDataSet1.SetWriteBack(TWriteBack::wbBeside, beside);
      else
        ClientDataSet1.SetWriteBack(TWriteBack::wbDiscard);
      ClientDataSet1.CloseForExit();
      outcome = kClosed;
    });
  }
  if (outcome == kClosed)
    event->accept();
  else
    event->ignore();
}

void TFormFrame::DismissOpenBox() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
}

void TFormFrame::CloseUnattended() {
  // A box's handler is still waiting on it: dismissed, it returns before the table is closed, so
  // that no handler goes on with a closed table.
  DismissOpenBox();
  if (QApplication::activeModalWidget() || TWaitCursor::Running() > 0) {
    QTimer::singleShot(50, this, [this] { CloseUnattended(); });
    return;
  }
  unattended_ = true;
  close();
}

void TFormFrame::CloseTableUnattended() {
  const QByteArray program = Application().Title().toUtf8();
  const auto report = [&](const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program.constData(), text.c_str());
  };
  try {
    try {
      ClientDataSet1.CloseForExit();
      return;
    } catch (const ETableFileChanged& changed) {
      const std::string beside = ClientDataSet1.BesideFileName();
      ClientDataSet1.SetWriteBack(TWriteBack::wbBeside, beside);
      ClientDataSet1.CloseForExit();
      report(changed.Message() + "; the table was saved beside it as '" + beside + "'");
      return;
    }
  } catch (const std::exception& error) {
    report(std::string(error.what()) + "; the changes were not saved");
  }
  try {
    ClientDataSet1.SetWriteBack(TWriteBack::wbDiscard);
    ClientDataSet1.CloseForExit();
  } catch (...) {  // nothing is written; there is nobody left to tell
  }
}
