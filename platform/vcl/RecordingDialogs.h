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
    enum Kind { Message, Error, Input, Confirm } kind;
    QString caption;
    QString text;  // the message, or the prompt of an input or question
    // The status panels of the shown main window as they stood when the box came up (empty
    // without one), so that a test sees whether a notice followed the measurement.
    QStringList panels;
  };

  void ShowMessage(const QString& caption, const QString& text) override;
  void ShowError(const QString& caption, const QString& text) override;
  // Takes the next queued answer. With none queued it records the question, fails the running
  // test and answers "cancelled".
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  // Takes the next queued answer; true (OK) when none is queued.
  bool Confirm(const QString& caption, const QString& text) override;

  void QueueInput(bool ok, QString text);
  void QueueConfirm(bool ok);

  QStringList Messages() const;  // texts of the plain boxes, in order
  QStringList Errors() const;    // texts of the error boxes, in order
  void Clear();                  // forgets what was shown and any unused answers

  std::vector<Shown> shown;

 private:
  QStringList TextsOf(Shown::Kind kind) const;

  std::deque<std::pair<bool, QString>> inputs_;
  std::deque<bool> confirms_;
};

// A fresh recorder installed in the application object, which owns it.
TRecordingDialogs* InstallRecordingDialogs();
// One recorder for the whole test program, installed on first use.
TRecordingDialogs& Recorder();
