#pragma once
// Making the window's own controls: each carries its component name as its objectName, sits at
// its designed place in its parent, and gives assistive technology its text.
#include <QRect>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Push buttons start disabled; the dataset's open state enables them.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, QRect place);
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, QRect place);
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QRect place);
// The edit and the drop-down list take the label's caption, trimmed, as their accessible name,
// and the label's mnemonic leads to them.
QLineEdit* NewEdit(QWidget* parent, const char* name, QLabel* label, QRect place);
// Not editable: a choice from its list only.
QComboBox* NewComboBox(QWidget* parent, const char* name, QLabel* label, QRect place);
