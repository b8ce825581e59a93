#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

int RunBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons, DialogParent());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setTextFormat(Qt::PlainText);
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
  if (const QScreen* screen = dialog.screen()) {
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  value = edit->text();
  return true;
}

bool TQtDialogs::PromptForFileName(const QString& caption, const QString& filter,
                                   QString& fileName) {
  const QString chosen = QFileDialog::getSaveFileName(DialogParent(), caption, fileName, filter);
  if (chosen.isEmpty()) return false;
  fileName = chosen;
  return true;
}
