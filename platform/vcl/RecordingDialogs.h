#pragma once
// A TDialogs for tests: keeps every box shown and answers questions from a script.
#include <QStringList>
#include <deque>
#include <utility>
#include <vector>

#include "Dialogs.h"

class TRecordingDialogs : public TDialogs {
 public:
  struct Shown {
    enum Kind { Message, Error, Input, Confirm, Question, FileName } kind;
    QString caption;
    QString text;  // the message, the prompt of an input or question, or the suggested file name
    // The status panels of the shown main window as they stood when the box came up (empty
    // without one), so that a test sees whether a notice followed the measurement.
    QStringList panels;
    QStringList buttons = {};  // of a question asked with Ask
    int defaultButton = -1, escapeButton = -1;
  };

  void ShowMessage(const QString& caption, const QString& text) override;
  void ShowError(const QString& caption, const QString& text) override;
  // Takes the next queued answer. With none queued it records the question, fails the running
  // test and answers "cancelled".
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  // Takes the next queued answer; true (OK) when none is queued.
  bool Confirm(const QString& caption, const QString& text) override;
  // Takes the next queued answer, the button of that caption; the escape button when none is
  // queued. A queued caption the question lacks fails the running test.
  int Ask(const QString& caption, const QString& text, const QStringList& buttons,
          int defaultButton, int escapeButton) override;
  // Takes the next queued answer as InputQuery does; with none queued the test fails.
  bool PromptForFileName(const QString& caption, const QString& filter, QString& fileName) override;

  void QueueInput(bool ok, QString text);
  void QueueConfirm(bool ok);
  void QueueAnswer(QString button);
  void QueueFileName(bool ok, QString path);

  QStringList Messages() const;   // texts of the plain boxes, in order
  QStringList Errors() const;     // texts of the error boxes, in order
  QStringList Questions() const;  // texts of the questions asked with Ask, in order
  void Clear();                   // forgets what was shown and any unused answers

  std::vector<Shown> shown;

 private:
  QStringList TextsOf(Shown::Kind kind) const;

  std::deque<std::pair<bool, QString>> inputs_;
  std::deque<bool> confirms_;
  std::deque<QString> answers_;
  std::deque<std::pair<bool, QString>> fileNames_;
};

// A fresh recorder installed in the application object, which owns it.
TRecordingDialogs* InstallRecordingDialogs();
// One recorder for the whole test program, installed on first use.
TRecordingDialogs& Recorder();
