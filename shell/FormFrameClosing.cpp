// Closing the table and the window: writing posted edits back, and the user's choices when that
// cannot be done as asked.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>

#include "Application.h"
#include "DBErrors.h"
#include "EventBridge.h"
#include "ExitSave.h"
#include "FormFrame.h"
#include "OpenProgress.h"

namespace {

QString NameOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName();
}

// Asks where to save the table, suggesting `suggested`; empty when the user cancels.
std::string ChooseWhereToSave(const std::string& suggested) {
  QString path = QString::fromStdString(suggested);
  if (!Application().Dialogs().PromptForFileName(QStringLiteral("Save the table as"),
                                                 QStringLiteral("Table files (*.cds)"), path))
    return {};
  return path.toStdString();
}

}  // namespace

void TFormFrame::CloseWithProgress(bool forExit) {
  // The window shows what it is before the write, the place of a menu just closed repainted, and
  // stays painted while a long write lasts.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (isVisible()) repaint();
  const TWriteProgress progress(ClientDataSet1, this);
  forExit ? ClientDataSet1.CloseForExit() : ClientDataSet1.Close();
}

bool TFormFrame::CloseTable(bool forExit) {
  for (;;) {
    try {
      CloseWithProgress(forExit);
      return true;
    } catch (const ETableFileChanged& changed) {
      // Asked again if the file changes once more before the answer is carried out.
      const std::string beside = ClientDataSet1.BesideFileName();
      const QString besideName = NameOf(beside);
      const QString question =
          ClientDataSet1.ChangesPending()
              ? QStringLiteral(
                    "Write this window's table over it, save the table beside it as "
                    "'%1' (nothing is overwritten) or elsewhere, or stay with the "
                    "changes kept?")
              : QStringLiteral(
                    "This window's table has no changes. Write it over that file, "
                    "save it beside it as '%1' (nothing is overwritten) or elsewhere, "
                    "or stay with the table open?");
      enum { kStay, kSaveBeside, kSaveElsewhere, kOverwrite };
      const int answer = Application().Dialogs().Ask(
          Application().Title(),
          QString::fromStdString(changed.Message()) + QStringLiteral(".\n\n") +
              question.arg(besideName),
          {QStringLiteral("Stay"), QStringLiteral("Save as %1").arg(besideName),
           QStringLiteral("Save as…"), QStringLiteral("Write over it")},
          kStay, kStay);
      if (answer == kStay) return false;
      if (answer == kOverwrite) {
        ClientDataSet1.SetWriteBack(TWriteBack::wbOverwrite);
        continue;
      }
      const std::string where = answer == kSaveBeside ? beside : ChooseWhereToSave(beside);
      if (where.empty() && unattended_) return false;  // the chooser was dismissed by a signal
      if (!where.empty()) ClientDataSet1.SetWriteBack(TWriteBack::wbBeside, where);
    } catch (const EDBClient& failed) {
      if (ClientDataSet1.ChangesPending()) throw;
      // Nothing posted can be lost (the table's file had gone and could not be made again):
      // the error is shown and the table closed all the same, nobody asked.
      Application().HandleException(failed);
      ClientDataSet1.SetWriteBack(TWriteBack::wbDiscard);
      forExit ? ClientDataSet1.CloseForExit() : ClientDataSet1.Close();
      return true;
    }
  }
}

TFormFrame::TAfterFailedWrite TFormFrame::AskAfterFailedWrite(const std::string& beside) {
  const QString besideName = NameOf(beside);
  return static_cast<TAfterFailedWrite>(Application().Dialogs().Ask(
      Application().Title(),
      QStringLiteral("The table could not be written back. Stay, with every change kept, save "
                     "the table beside it as '%1' or elsewhere, or close without saving the "
                     "changes?")
          .arg(besideName),
      {QStringLiteral("Stay"), QStringLiteral("Save as %1").arg(besideName),
       QStringLiteral("Save as…"), QStringLiteral("Close without saving")},
      kStayAfterFailure, kStayAfterFailure));
}

void TFormFrame::closeEvent(QCloseEvent* event) {
  // Asked for (by the window system) while a long write shows its progress: once it is done.
  if (TProgressWindow::Working()) {
    event->ignore();
    WhenIdle([this] { close(); });
    return;
  }
  enum { kOpen, kClosed, kStayed } outcome = kOpen;
  if (!unattended_) {
    // A signal that comes while one of the boxes below is up dismisses it, and the close goes on
    // unattended (CloseUnattended).
    closing_ = true;
    RunHandler([&] { outcome = CloseTable(true) ? kClosed : kStayed; });
    // The write failed and its error has been shown. Leaving must stay possible when the table
    // can never be written, but it is never the answer given by Enter or Escape.
    while (outcome == kOpen && !unattended_) {
      const std::string beside = ClientDataSet1.BesideFileName();
      const TAfterFailedWrite answer = AskAfterFailedWrite(beside);
      if (answer == kStayAfterFailure) break;
      const std::string where =
          answer == kSaveElsewhereAfterFailure ? ChooseWhereToSave(beside) : beside;
      if (where.empty()) continue;
      RunHandler([&] {
        if (answer == kCloseWithoutSaving)
          ClientDataSet1.SetWriteBack(TWriteBack::wbDiscard);
        else
          ClientDataSet1.SetWriteBack(TWriteBack::wbBeside, where);
        CloseWithProgress(true);
        outcome = kClosed;
      });
    }
    closing_ = false;
  }
  if (outcome != kClosed && unattended_) {
    CloseTableUnattended(ClientDataSet1, Application().Title().toStdString());
    outcome = kClosed;
  }
  if (outcome == kClosed)
    event->accept();
  else
    event->ignore();
}

void TFormFrame::CloseTableAtExit() {
  // The display may be gone and the process is ending: nothing on screen is told of the close.
  ClientDataSet1.RemoveObserver(&DataSource1);
  CloseTableUnattended(ClientDataSet1, Application().Title().toStdString());
}

void TFormFrame::DismissOpenBox() {
  if (TProgressWindow::Working()) return;  // a progress window is not a box, and goes by itself
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
}

void TFormFrame::WhenIdle(const std::function<void()>& work) {
  if (!TProgressWindow::Working()) return work();
  QTimer::singleShot(50, this, [this, work] { WhenIdle(work); });
}

void TFormFrame::CloseUnattended() {
  // A write, an open or an import under way ends first: the close waits for it, so that the
  // table is never closed inside its own close.
  if (TProgressWindow::Working()) return WhenIdle([this] { CloseUnattended(); });
  // A box's handler is still waiting on it: dismissed, it returns before the table is closed, so
  // that no handler goes on with a closed table.
  DismissOpenBox();
  if (closing_) {  // the window's own close goes on unattended once its box has returned
    unattended_ = true;
    return;
  }
  if (QApplication::activeModalWidget() || TWaitCursor::Running() > 0) {
    QTimer::singleShot(50, this, [this] { CloseUnattended(); });
    return;
  }
  unattended_ = true;
  close();
}
