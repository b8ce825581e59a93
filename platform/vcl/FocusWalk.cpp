/*
 * Follows the keyboard focus by sending real Tab key presses and recording the name of the control
 * reached after each.
 */
#include "FocusWalk.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

QString ControlName(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    const QString name = widget->objectName();
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) return name;
  }
  return {};
}

QStringList TabWalk(const QString& until, bool backward, int maxPresses) {
  // The list starts with one entry, possibly an empty name, so last() is valid throughout.
  QStringList reached{ControlName(QApplication::focusWidget())};
  for (int press = 0; press < maxPresses && reached.last() != until; ++press) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) break;
    QTest::keyClick(focus, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                    backward ? Qt::ShiftModifier : Qt::NoModifier);
    const QString name = ControlName(QApplication::focusWidget());
    // Only consecutive repeats are dropped; a control reached again later is listed again.
    if (name != reached.last()) reached << name;
  }
  return reached;
}
