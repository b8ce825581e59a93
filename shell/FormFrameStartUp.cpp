// Start-up, the data file, the open and closed states' button switching and the focus order.
#include <QFileInfo>
#include <QPushButton>
#include <vector>

#include "Application.h"
#include "EventBridge.h"
#include "Exception.h"
#include "FormFrame.h"
#include "OpenProgress.h"

namespace {

// The executable's folder with its trailing separator, as the notice shows it.
QString ExeFolder() {
  const QString exe = Application().ExeName();
  return exe.left(exe.lastIndexOf(u'/') + 1);
}

}  // namespace

QString TFormFrame::DataFilePath() const {
  if (!tableFile_.isEmpty()) return tableFile_;
  return ExeFolder() + QStringLiteral("/../bigcds/bigcds.cds");
}

void TFormFrame::ShowCaption() {
  setWindowFilePath(tableFile_);
  setWindowTitle(tableFile_.isEmpty()
                     ? layout_.caption
                     : layout_.caption + QStringLiteral(" - ") + QFileInfo(tableFile_).fileName());
}

void TFormFrame::RunStartUp(const std::function<void()>& continuation) {
  ArrangeTabOrder();
  RunHandler([&] {
    const QString path = DataFilePath();
    ClientDataSet1.SetFileName(path.toStdString());
    if (!QFileInfo::exists(path)) {
      if (tableFile_.isEmpty())
        ShowMessage(QStringLiteral("BigCDS.cds not found. This project requires this file, and "
                                   "expects to find it in the folder named BigCDS, which should "
                                   "be located in the folder directly above ") +
                    ExeFolder() + QStringLiteral(". Cannot continue."));
      else
        ShowMessage(path + QStringLiteral(" not found. This project requires this file, named on "
                                          "its command line. Cannot continue."));
      Abort();
    }
    OpenTable();
    if (continuation) continuation();
  });
}

// The window's own buttons: those of a window it owns (the Timings window) follow the table's
// state no more than the window itself does.
std::vector<QPushButton*> TFormFrame::OwnButtons() const {
  std::vector<QPushButton*> buttons;
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button->window() == this) buttons.push_back(button);
  return buttons;
}

void TFormFrame::EnableButtons(const QString& skipName) {
  for (QPushButton* button : OwnButtons())
    if (button->objectName() != skipName) button->setEnabled(true);
}

void TFormFrame::DisableButtons() {
  for (QPushButton* button : OwnButtons()) button->setEnabled(false);
}

void TFormFrame::ArrangeTabOrder() {
  // The programs add their controls after the frame is built, so Qt's chain (creation order)
  // would put them after the grid. Regroup it pane by pane, keeping the order within each.
  std::vector<QWidget*> input, criteria, data, rest;
  for (QWidget* widget = nextInFocusChain(); widget && widget != this;
       widget = widget->nextInFocusChain()) {
    if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy()) continue;
    if (Panel2->isAncestorOf(widget))
      input.push_back(widget);
    else if (Panel4->isAncestorOf(widget))
      criteria.push_back(widget);
    else if (Panel3->isAncestorOf(widget))
      data.push_back(widget);
    else
      rest.push_back(widget);
  }
  std::vector<QWidget*> order;
  for (const auto* group : {&input, &criteria, &data, &rest})
    order.insert(order.end(), group->begin(), group->end());
  if (order.empty()) return;
  // The chain is a ring through the window; the control right after the window takes the focus
  // first. setTabOrder moves only focusable widgets, so the widget leading the ring lends itself.
  if (QWidget* lead = nextInFocusChain(); lead != order.front()) {
    const Qt::FocusPolicy policy = lead->focusPolicy();
    lead->setFocusPolicy(Qt::TabFocus);
    setTabOrder(lead, order.front());
    lead->setFocusPolicy(policy);
  }
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}
