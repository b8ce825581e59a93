/*
 * Lays out a row of labels by hand inside a QStatusBar and keeps each label's tooltip in step with
 * whether its text is cut. SetPanelWidths rebuilds the labels, and PlacePanels then sets their
 * geometry, as it does again on each resize. FollowText runs after whatever can change the fit: a
 * new text, width, hint or font. widths_, panels_ and hints_ run in parallel, one entry per panel.
 */
#include "StatusBar.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>

namespace {

constexpr int kTextIndent = 2;  // where the platform's status bar writes a panel's text

}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  // The last panel must reach the right edge, so no size grip takes the corner.
  setSizeGripEnabled(false);
  setFixedHeight(23);
  // The panels' names derive from the bar's, which may be set after the panels are made: a bar
  // renamed to "Status" has "StatusPanel0", "StatusPanel1" and so on.
  connect(this, &QObject::objectNameChanged, this, [this] {
    for (size_t i = 0; i < panels_.size(); ++i)
      panels_[i]->setObjectName(objectName() + QStringLiteral("Panel") + QString::number(i));
  });
}

void TStatusBar::SetPanelWidths(std::vector<int> widths) {
  // Texts are read before the labels are deleted and put back by index further down. Hints are not
  // carried over; they start empty and must be set again.
  QStringList texts;
  for (QLabel* panel : panels_) {
    texts << panel->text();
    delete panel;
  }
  panels_.clear();
  widths_ = std::move(widths);
  hints_.assign(widths_.size(), QString());
  for (size_t i = 0; i < widths_.size(); ++i) {
    // Placed by hand, outside the bar's layout, so that the panels abut at their own widths
    // and no text, however long, makes the bar (and with it the window) wider.
    auto* panel = new QLabel(this);
    const int index = static_cast<int>(i);
    panel->setObjectName(objectName() + QStringLiteral("Panel") + QString::number(index));
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setIndent(kTextIndent);
    panel->setAccessibleDescription(QStringLiteral("Status panel %1").arg(index));
    if (index < texts.size()) panel->setText(texts[index]);
    panel->show();
    panels_.push_back(panel);
  }
  PlacePanels();
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  PlacePanels();
}

void TStatusBar::PlacePanels() {
  int x = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    const bool last = i + 1 == panels_.size();
    // The last panel's own width is ignored. Widths {100, 150, 50} in a bar 500 wide give panels
    // at 0, 100 and 250, the last one 250 wide. In a bar narrower than the panels before it, its
    // width is 0 rather than negative.
    const int panelWidth = last ? std::max(width() - x, 0) : widths_[i];
    panels_[i]->setGeometry(x, 0, panelWidth, height());
    x += panelWidth;
    // Must follow setGeometry, since the fit is measured against the label's present width.
    FollowText(static_cast<int>(i));
  }
}

void TStatusBar::changeEvent(QEvent* event) {
  QStatusBar::changeEvent(event);
  // A new font changes the width of the texts without any resize.
  if (event->type() == QEvent::FontChange)
    for (int i = 0; i < PanelCount(); ++i) FollowText(i);
}

bool TStatusBar::PanelTextFits(int index) const {
  const QLabel* panel = Panel(index);
  // A panel that does not exist has no text to cut, so it counts as fitting.
  if (!panel) return true;
  return panel->fontMetrics().horizontalAdvance(panel->text()) <=
         panel->contentsRect().width() - kTextIndent;
}

void TStatusBar::FollowText(int index) {
  QLabel* panel = Panel(index);
  if (!panel) return;
  const QString& hint = hints_[static_cast<size_t>(index)];
  // A text that fits needs only its hint, and an empty hint removes the tooltip. A cut text comes
  // first in full, with the hint on a line below it.
  if (PanelTextFits(index))
    panel->setToolTip(hint);
  else
    panel->setToolTip(hint.isEmpty() ? panel->text() : panel->text() + u'\n' + hint);
}

int TStatusBar::PanelCount() const { return static_cast<int>(panels_.size()); }

QLabel* TStatusBar::Panel(int index) const {
  if (index < 0 || index >= PanelCount()) return nullptr;
  return panels_[static_cast<size_t>(index)];
}

QString TStatusBar::PanelText(int index) const {
  const QLabel* panel = Panel(index);
  return panel ? panel->text() : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  if (QLabel* panel = Panel(index)) {
    panel->setText(text);
    FollowText(index);
  }
}

void TStatusBar::SetPanelHint(int index, const QString& hint) {
  if (QLabel* panel = Panel(index)) {
    hints_[static_cast<size_t>(index)] = hint;
    panel->setAccessibleDescription(hint);
    FollowText(index);
  }
}
