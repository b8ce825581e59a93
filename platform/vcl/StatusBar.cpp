#include "StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  // The last panel must reach the right edge, so no size grip takes the corner.
  setSizeGripEnabled(false);
  setFixedHeight(23);
  connect(this, &QObject::objectNameChanged, this, [this] {
    for (size_t i = 0; i < panels_.size(); ++i)
      panels_[i]->setObjectName(objectName() + QStringLiteral("Panel") + QString::number(i));
  });
}

void TStatusBar::SetPanelWidths(std::vector<int> widths) {
  QStringList texts;
  for (QLabel* panel : panels_) {
    texts << panel->text();
    removeWidget(panel);
    delete panel;
  }
  panels_.clear();
  for (size_t i = 0; i < widths.size(); ++i) {
    auto* panel = new QLabel(this);
    const int index = static_cast<int>(i);
    panel->setObjectName(objectName() + QStringLiteral("Panel") + QString::number(index));
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAccessibleDescription(QStringLiteral("Status panel %1").arg(index));
    if (index < texts.size()) panel->setText(texts[index]);
    const bool last = i + 1 == widths.size();
    if (last) {
      // Ignored: the panel's text, however long, never widens the bar and with it the window.
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      addWidget(panel, 1);
    } else {
      panel->setFixedWidth(widths[i]);
      addWidget(panel, 0);
    }
    panels_.push_back(panel);
  }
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
  if (QLabel* panel = Panel(index)) panel->setText(text);
}

void TStatusBar::SetPanelHint(int index, const QString& hint) {
  if (QLabel* panel = Panel(index)) {
    panel->setToolTip(hint);
    panel->setAccessibleDescription(hint);
  }
}
