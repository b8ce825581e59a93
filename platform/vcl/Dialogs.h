#pragma once
// The message boxes and the input dialog, behind one replaceable interface so that tests can
// record what a window shows and answer its questions. While a box is open the mouse shows the
// ordinary arrow, also when the handler that opened it shows the wait cursor.
#include <QString>
#include <QStringList>

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // A plain modal box with the text and an OK button.
  virtual void ShowMessage(const QString& caption, const QString& text) = 0;
  // A modal box with the error icon and an OK button.
  virtual void ShowError(const QString& caption, const QString& text) = 0;
  // Asks for one line of text; `value` is the pre-filled text on entry and the answer on OK.
  // Returns false (value unchanged) when the user cancels.
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
  // An OK/Cancel question such as "Delete record?"; true for OK.
  virtual bool Confirm(const QString& caption, const QString& text) = 0;
  // A question answered by one of `buttons`, captions that say what each does, in order. Returns
  // the index of the one chosen: Enter takes `defaultButton`, Escape (and closing the box)
  // `escapeButton`.
  virtual int Ask(const QString& caption, const QString& text, const QStringList& buttons,
                  int defaultButton, int escapeButton) = 0;
  // Asks where to save a file; `fileName` is the suggested name on entry and the chosen path on
  // OK. `filter` names the kinds of file offered ("CSV files (*.csv)"). Returns false (fileName
  // unchanged) when the user cancels.
  virtual bool PromptForFileName(const QString& caption, const QString& filter,
                                 QString& fileName) = 0;
};

// The real Qt dialogs, parented to the active window.
class TQtDialogs : public TDialogs {
 public:
  void ShowMessage(const QString& caption, const QString& text) override;
  void ShowError(const QString& caption, const QString& text) override;
  // Centred on the screen, pre-filled with the whole text selected, at most 255 characters.
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool Confirm(const QString& caption, const QString& text) override;
  int Ask(const QString& caption, const QString& text, const QStringList& buttons,
          int defaultButton, int escapeButton) override;
  bool PromptForFileName(const QString& caption, const QString& filter, QString& fileName) override;
};
