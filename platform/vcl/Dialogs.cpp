/*
 * Shows modal Qt boxes and hands the user's answer back as a bool or an index. The message, error
 * and OK/Cancel boxes share one path through RunBox, while Ask builds its own box because its
 * buttons carry the caller's captions. Each call blocks until its box closes, with an
 * ArrowWhileOpen covering the wait. The reference parameters are written only after the user has
 * accepted, so a cancelled call leaves them as they were.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// Null when no window of the program is active; the box then opens without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// The arrow over a box that a handler opens under the wait cursor, so that it is plain the box
// waits for the user.
class ArrowWhileOpen {
 public:
  // Qt keeps override cursors on a stack, so set_ remembers whether this object pushed one and the
  // destructor pops only then. With no override cursor in force there is nothing to cover.
  ArrowWhileOpen() : set_(QGuiApplication::overrideCursor() != nullptr) {
    if (set_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
  }
  ~ArrowWhileOpen() {
    if (set_) QGuiApplication::restoreOverrideCursor();
  }
  ArrowWhileOpen(const ArrowWhileOpen&) = delete;
  ArrowWhileOpen& operator=(const ArrowWhileOpen&) = delete;

 private:
  bool set_;
};

void PrepareBox(QMessageBox& box) {
  box.setObjectName(QStringLiteral("MessageBox"));
  // Keeps characters such as '<' in a message on screen as they are, where Qt could otherwise take
  // the text for rich text.
  box.setTextFormat(Qt::PlainText);
}

int RunBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons, DialogParent());
  PrepareBox(box);
  const ArrowWhileOpen arrow;
  return box.exec();
}

}  // namespace

void TQtDialogs::ShowMessage(const QString& caption, const QString& text) {
  RunBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
}

void TQtDialogs::ShowError(const QString& caption, const QString& text) {
  RunBox(QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

bool TQtDialogs::Confirm(const QString& caption, const QString& text) {
  return RunBox(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
         QMessageBox::Ok;
}

int TQtDialogs::Ask(const QString& caption, const QString& text, const QStringList& buttons,
                    int defaultButton, int escapeButton) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, DialogParent());
  PrepareBox(box);
  std::vector<QPushButton*> added;
  for (const QString& button : buttons) {
    // One role for all, so that they stay in the order given.
    added.push_back(box.addButton(button, QMessageBox::ActionRole));
    added.back()->setObjectName(QStringLiteral("AskButton%1").arg(added.size() - 1));
  }
  // at() throws std::out_of_range for an index outside `buttons`, so both indexes must name an
  // existing button and the list cannot be empty.
  box.setDefaultButton(added.at(static_cast<std::size_t>(defaultButton)));
  box.setEscapeButton(added.at(static_cast<std::size_t>(escapeButton)));
  {
    const ArrowWhileOpen arrow;
    box.exec();
  }
  // `added` is filled in the order of `buttons`, so a position in one is the index in the other. A
  // clicked button that is not in the list, null included, counts as the escape button.
  const auto chosen = std::find(added.begin(), added.end(), box.clickedButton());
  return chosen == added.end() ? escapeButton : static_cast<int>(chosen - added.begin());
}

bool TQtDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  QDialog dialog(DialogParent());
  dialog.setObjectName(QStringLiteral("InputQuery"));
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(prompt, &dialog);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName(QStringLiteral("InputQueryEdit"));
  edit->setMaxLength(255);
  edit->setText(value);
  edit->selectAll();
  edit->setAccessibleName(prompt);
  label->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  dialog.adjustSize();
  // The frame is centred only after adjustSize has settled the dialog's size, and within the
  // available area, which leaves out taskbars and docks.
  if (const QScreen* screen = dialog.screen()) {
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
  }
  const ArrowWhileOpen arrow;
  if (dialog.exec() != QDialog::Accepted) return false;
  value = edit->text();
  return true;
}

bool TQtDialogs::PromptForFileName(const QString& caption, const QString& filter,
                                   QString& fileName) {
  const ArrowWhileOpen arrow;
  const QString chosen = QFileDialog::getSaveFileName(DialogParent(), caption, fileName, filter);
  // Qt returns an empty string when the user cancels.
  if (chosen.isEmpty()) return false;
  fileName = chosen;
  return true;
}
