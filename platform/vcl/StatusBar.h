#pragma once
// A status bar of text panels side by side, the last one running to the right edge.
#include <QLabel>
#include <QStatusBar>
#include <vector>

class QResizeEvent;

class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  // Makes one panel per width, in pixels, placed edge to edge from the bar's left edge; the last
  // panel takes whatever room is left, whatever its own width. Existing panel texts are kept
  // where the panel remains.
  void SetPanelWidths(std::vector<int> widths);
  int PanelCount() const;
  // Out of range: "" (read) or nothing (write). A text longer than its panel is clipped, and
  // its tooltip then shows it whole (assistive technology reads it whole as the panel's name).
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);
  // The panel's tooltip (after its text when that is cut), given to assistive technology as its
  // description too. Out of range: nothing.
  void SetPanelHint(int index, const QString& hint);
  // False when the panel's text is wider than the room its panel has for it.
  bool PanelTextFits(int index) const;
  // The label of a panel, named "<objectName>Panel<index>"; nullptr out of range.
  QLabel* Panel(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlacePanels();
  void FollowText(int index);  // the tooltip, for a text cut or whole

  std::vector<int> widths_;
  std::vector<QLabel*> panels_;  // owned by the bar
  std::vector<QString> hints_;
};
