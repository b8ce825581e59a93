/*
 * Stands in for the real dialogs in tests: each call appends a Shown record and returns at once,
 * without opening a box. Questions take their answers from the front of four queues, one per kind
 * of question, so answers must be queued before the code that asks runs, in the order it will ask.
 * Messages, Errors and Questions filter the one list of records by kind. The recorder is handed to
 * the application object, so program code reaches it through the ordinary dialog interface.
 */
#include "RecordingDialogs.h"

#include <QApplication>
#include <QTest>
#include <memory>

#include "Application.h"
#include "StatusBar.h"

namespace {

// The main window's status panels: a visible window's when there is one, as the box would stand
// over it, else those of a window made but not shown, as tests often leave them.
QStringList StatusPanelsNow() {
  // findChild searches the whole widget tree below each window, so a bar nested in other widgets
  // is found too. With no bar anywhere the list stays empty.
  const TStatusBar* found = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const auto* bar = window->findChild<TStatusBar*>();
    if (bar && (!found || window->isVisible())) found = bar;
    if (found && window->isVisible()) break;
  }
  QStringList texts;
  if (found)
    for (int i = 0; i < found->PanelCount(); ++i) texts << found->PanelText(i);
  return texts;
}

}  // namespace

void TRecordingDialogs::ShowMessage(const QString& caption, const QString& text) {
  shown.push_back({Shown::Message, caption, text, StatusPanelsNow()});
}

void TRecordingDialogs::ShowError(const QString& caption, const QString& text) {
  shown.push_back({Shown::Error, caption, text, StatusPanelsNow()});
}

bool TRecordingDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  // Recorded before the queue is looked at, so a question without an answer still shows up in
  // `shown`.
  shown.push_back({Shown::Input, caption, prompt, StatusPanelsNow()});
  if (inputs_.empty()) {
    const QByteArray why = "InputQuery \"" + prompt.toUtf8() + "\" asked with no answer queued";
    // qFail marks the test as failed but does not leave this function, so the return below is
    // needed to keep front() off an empty queue.
    QTest::qFail(why.constData(), __FILE__, __LINE__);
    return false;
  }
  // The pair is moved into a local of its own, so pop_front cannot destroy the text before it is
  // used.
  auto [ok, text] = std::move(inputs_.front());
  inputs_.pop_front();
  if (ok) value = text;
  return ok;
}

bool TRecordingDialogs::Confirm(const QString& caption, const QString& text) {
  shown.push_back({Shown::Confirm, caption, text, StatusPanelsNow()});
  if (confirms_.empty()) return true;
  const bool ok = confirms_.front();
  confirms_.pop_front();
  return ok;
}

int TRecordingDialogs::Ask(const QString& caption, const QString& text, const QStringList& buttons,
                           int defaultButton, int escapeButton) {
  shown.push_back(
      {Shown::Question, caption, text, StatusPanelsNow(), buttons, defaultButton, escapeButton});
  if (answers_.empty()) return escapeButton;
  const QString answer = answers_.front();
  answers_.pop_front();
  // The caption must match exactly, case and any '&' included. The answer has already left the
  // queue, so a mismatch does not hold up the next question.
  const int chosen = static_cast<int>(buttons.indexOf(answer));
  if (chosen < 0) {
    const QByteArray why =
        "no button \"" + answer.toUtf8() + "\" in: " + buttons.join(", ").toUtf8();
    QTest::qFail(why.constData(), __FILE__, __LINE__);
    return escapeButton;
  }
  return chosen;
}

bool TRecordingDialogs::PromptForFileName(const QString& caption, const QString&,
                                          QString& fileName) {
  // Keeps the suggested name, which an accepted answer overwrites in `fileName` further down.
  shown.push_back({Shown::FileName, caption, fileName, StatusPanelsNow()});
  if (fileNames_.empty()) {
    QTest::qFail("PromptForFileName asked with no answer queued", __FILE__, __LINE__);
    return false;
  }
  auto [ok, path] = std::move(fileNames_.front());
  fileNames_.pop_front();
  if (ok) fileName = path;
  return ok;
}

void TRecordingDialogs::QueueInput(bool ok, QString text) {
  inputs_.emplace_back(ok, std::move(text));
}

void TRecordingDialogs::QueueFileName(bool ok, QString path) {
  fileNames_.emplace_back(ok, std::move(path));
}

void TRecordingDialogs::QueueConfirm(bool ok) { confirms_.push_back(ok); }

void TRecordingDialogs::QueueAnswer(QString button) { answers_.push_back(std::move(button)); }

QStringList TRecordingDialogs::Messages() const { return TextsOf(Shown::Message); }

QStringList TRecordingDialogs::Errors() const { return TextsOf(Shown::Error); }

QStringList TRecordingDialogs::Questions() const { return TextsOf(Shown::Question); }

// One recorder can serve many tests, so unused answers must go as well as the records, or the next
// test would be given them.
void TRecordingDialogs::Clear() {
  shown.clear();
  inputs_.clear();
  confirms_.clear();
  answers_.clear();
  fileNames_.clear();
}

QStringList TRecordingDialogs::TextsOf(Shown::Kind kind) const {
  QStringList texts;
  for (const Shown& box : shown)
    if (box.kind == kind) texts << box.text;
  return texts;
}

TRecordingDialogs* InstallRecordingDialogs() {
  auto dialogs = std::make_unique<TRecordingDialogs>();
  // Taken before the move, which leaves `dialogs` empty.
  TRecordingDialogs* kept = dialogs.get();
  Application().SetDialogs(std::move(dialogs));
  return kept;
}

TRecordingDialogs& Recorder() {
  // The static is initialised once, so later calls return the same recorder without installing
  // another, with its records and queued answers still in place.
  static TRecordingDialogs* const installed = InstallRecordingDialogs();
  return *installed;
}
