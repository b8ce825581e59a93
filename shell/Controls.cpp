#include "Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// From its label, the control's accessible name and the mnemonic that leads to it.
template <class Control>
Control* Labelled(Control* control, QLabel* label) {
  label->setBuddy(control);
  control->setAccessibleName(label->text().trimmed());
  return control;
}

template <class Control>
Control* Place(Control* control, const char* name, QRect place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(place);
  return control;
}

// Captions that size themselves keep at least the designed size and grow to their text, so that
// a desktop font wider than the designed one does not cut them.
template <class Control>
Control* PlaceGrowing(Control* control, const char* name, QRect place) {
  return Place(control, name, QRect(place.topLeft(), control->sizeHint().expandedTo(place.size())));
}

}  // namespace

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* button = Place(new QPushButton(caption, parent), name, place);
  button->setAccessibleName(caption);
  button->setEnabled(false);
  return button;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* box = new QCheckBox(caption, parent);
  // Taken, not inherited: under a style sheet (Ollivane's group box draws its frame with one) a
  // child is given the application's font, not the window's.
  box->setFont(parent->font());
  PlaceGrowing(box, name, place);
  box->setAccessibleName(caption);
  return box;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* label = PlaceGrowing(new QLabel(caption, parent), name, place);
  label->setAccessibleName(caption.trimmed());
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, QLabel* label, QRect place) {
  return Labelled(Place(new QLineEdit(parent), name, place), label);
}

QComboBox* NewComboBox(QWidget* parent, const char* name, QLabel* label, QRect place) {
  return Labelled(Place(new QComboBox(parent), name, place), label);
}
