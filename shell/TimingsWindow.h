#pragma once
// The Timings window (View > Timings): every timed operation of this run in a list, newest last;
// a chart of their durations on a logarithmic scale; a summary per operation; and Copy as CSV,
// Save as CSV and Clear. It opens beside the main window and leaves it working (not modal), and
// shows the newest row when it is shown and as rows arrive. Its size and place are not stored:
// the programs keep no settings.
#include <QRect>
#include <QSize>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableView;
class TTimingsChart;
class TTimingsLog;
class TTimingsSummary;

// Where the Timings window goes, as a frame in screen coordinates, given the screen's available
// area and the main window's frame: beside it (on the right, else on the left) at `preferred`
// where that side has the room; else beside it on the side with more room, narrower, when that
// is at least `minimum` wide; else below it, lower, when there is room for `minimum`'s height;
// else over the main window's lower part, from the bottom of its input pane `inputPane` down.
// The height is the preferred one where the area has it; the input pane is never covered.
QRect TimingsPlacement(const QRect& available, const QRect& mainFrame, const QRect& inputPane,
                       QSize preferred, QSize minimum);

class TTimingsWindow : public QWidget {
  Q_OBJECT
 public:
  // A window of its own, owned by `owner` (the main window), over `log`.
  TTimingsWindow(TTimingsLog& log, QWidget* owner);

  QLabel* OperationsLabel;
  QTableView* OperationsGrid;
  QLabel* ChartLabel;
  QScrollArea* ChartScroll;
  TTimingsChart* Chart;
  QLabel* SummaryLabel;
  QTableView* SummaryGrid;
  QPushButton* CopyCsvBtn;
  QPushButton* SaveCsvBtn;
  QPushButton* ClearBtn;
  QPushButton* CloseBtn;

  // The list as CSV on the clipboard.
  void CopyCsvBtnClick();
  // Asks where, then writes the list as CSV there, whole or not at all. A file that cannot be
  // written raises an error naming it; a cancelled question writes nothing.
  void SaveCsvBtnClick();
  void ClearBtnClick();

  // Shows the window; the first time placed by TimingsPlacement beside `owner`, whose input pane
  // is `inputPane`.
  void ShowBeside(QWidget* owner, const QWidget* inputPane);

  static constexpr QSize kPreferredSize{1180, 560};
  static constexpr QSize kMinimumSize{480, 360};

 protected:
  // The list's rows take the height their wrapped texts need at the widths now shown, and the
  // newest row is in view.
  void showEvent(QShowEvent* event) override;

 private:
  // The list over the chart and the summary side by side; the row of buttons.
  QSplitter* BuildPanes();
  QHBoxLayout* BuildButtons();
  void SetDesignedTabOrder();
  void FollowNewRows();

  TTimingsLog& log_;
  TTimingsSummary* summary_;
  bool placed_ = false;
};
