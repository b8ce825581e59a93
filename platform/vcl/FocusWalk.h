#pragma once
// For tests: where the keyboard's focus goes, named as the window's controls are named.
#include <QStringList>

class QWidget;

// The control that holds the focus: the nearest widget at or above `widget` with a component
// name of its own (a grid for its cell editor; Qt's internal "qt_" parts are passed over).
QString ControlName(const QWidget* widget);

// Presses Tab (Shift+Tab when `backward`) on the focused widget until the control named `until`
// has the focus, at most `maxPresses` times, and returns the controls reached, the first one
// included, each once per stay however many presses it keeps the focus for.
QStringList TabWalk(const QString& until, bool backward = false, int maxPresses = 200);
