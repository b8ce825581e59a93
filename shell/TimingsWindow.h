#pragma once
// The Timings window (View > Timings): every timed operation of this run in a list, newest last;
// a chart of their durations on a logarithmic scale; a summary per operation; and Copy as CSV,
// Save as CSV and Clear. It opens beside the main window and leaves it working (not modal). Its
// size and place are not stored: the programs keep no settings.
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

  // Shows the window; the first time, beside `owner` where the screen has room.
  void ShowBeside(QWidget* owner);

 protected:
  // The list's rows take the height their wrapped texts need at the widths now shown.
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
