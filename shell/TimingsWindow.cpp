/*
 * Builds the Timings window over a log it does not own: the list reads the log directly, the chart
 * is given the same log, and the summary table reads a TTimingsSummary that belongs to the window.
 * The constructor builds the panes, then the buttons, and only then the tab order, which needs all
 * of them. New rows in the log lead to FollowNewRows, which refits the list and scrolls to the
 * end. ShowBeside is the way in from the main window; it computes a place through TimingsPlacement
 * once and afterwards only brings the window forward.
 */
#include "TimingsWindow.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "Application.h"
#include "EventBridge.h"
#include "SaveFile.h"
#include "TimingsChart.h"
#include "TimingsLog.h"
#include "TimingsSummary.h"

namespace {

// The settings both tables share. BuildPanes then overrides some of them: wrapping and row sizing
// for the list, column sizing and stretching for the summary.
QTableView* NewTable(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* table = new QTableView(parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setAccessibleName(accessibleName);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->setTabKeyNavigation(false);  // Tab leaves the list, as in every other control
  table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// The buddy receives the focus when the letter after '&' in the caption is pressed with Alt. The
// letters must stay distinct across the window's labels and buttons: O, L, U, C, S and E are
// taken.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setBuddy(buddy);
  return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TTimingsWindow::TTimingsWindow(TTimingsLog& log, QWidget* owner)
    : QWidget(owner, Qt::Window), log_(log), summary_(new TTimingsSummary(log, this)) {
  setObjectName(QStringLiteral("TimingsWindow"));
  setWindowTitle(QStringLiteral("Timings"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildPanes());
  layout->addLayout(BuildButtons());
  SetDesignedTabOrder();
  setMinimumSize(kMinimumSize);
  resize(kPreferredSize);
}

QSplitter* TTimingsWindow::BuildPanes() {
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("TimingsSplitter"));
  splitter->setChildrenCollapsible(false);

  auto* top = new QWidget(splitter);
  OperationsGrid = NewTable(top, "OperationsGrid", QStringLiteral("Timed operations"));
  OperationsGrid->setModel(&log_);
  // A long input or how takes a second line, not an ellipsis: the rows follow the columns' widths.
  OperationsGrid->setWordWrap(true);
  // Automatic row sizing is replaced by explicit calls of resizeRowsToContents: on each change of
  // a column's width here, and in FollowNewRows. Resizing rows does not change column widths, so
  // the connection does not feed itself.
  OperationsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  connect(OperationsGrid->horizontalHeader(), &QHeaderView::sectionResized, OperationsGrid,
          &QTableView::resizeRowsToContents);
  OperationsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Room for the usual texts at the desktop's font; How takes the rest.
  const QString samples[] = {QStringLiteral("00:00:00.000"),
                             QStringLiteral("Goto Nearest"),
                             QStringLiteral("\"Smith\" in LastName; index LastName"),
                             QStringLiteral("Smith found at record 1000000"),
                             QStringLiteral("99999"),
                             QStringLiteral("9999999.9")};
  const QFontMetrics metrics = OperationsGrid->fontMetrics();
  // samples follows the order of TTimingsLog::Column from colTime to colUs; a column added or
  // moved there needs its sample moved here. The model must be set first, because a table without
  // one has no columns to size. The 16 pixels are added to the text's own width.
  for (int column = 0; column < static_cast<int>(std::size(samples)); ++column)
    OperationsGrid->setColumnWidth(column, metrics.horizontalAdvance(samples[column]) + 16);
  OperationsLabel =
      NewLabel(top, "OperationsLabel", QStringLiteral("&Operations, newest last"), OperationsGrid);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(OperationsLabel);
  topLayout->addWidget(OperationsGrid);

  auto* bottom = new QWidget(splitter);
  auto* chartPane = new QWidget(bottom);
  Chart = new TTimingsChart(log_, chartPane);
  Chart->setObjectName(QStringLiteral("Chart"));
  ChartScroll = new QScrollArea(chartPane);
  ChartScroll->setObjectName(QStringLiteral("ChartScroll"));
  ChartScroll->setWidget(Chart);
  // The chart takes the width of the scroll area's viewport, and only its height makes it scroll.
  ChartScroll->setWidgetResizable(true);
  ChartScroll->setFocusPolicy(Qt::NoFocus);  // the chart itself takes the focus
  ChartLabel = NewLabel(chartPane, "ChartLabel",
                        QStringLiteral("Duration of each operation (&logarithmic)"), Chart);
  auto* chartLayout = new QVBoxLayout(chartPane);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->addWidget(ChartLabel);
  chartLayout->addWidget(ChartScroll);

  auto* summaryPane = new QWidget(bottom);
  SummaryGrid = NewTable(summaryPane, "SummaryGrid", QStringLiteral("Summary per operation"));
  SummaryGrid->setModel(summary_);
  SummaryGrid->verticalHeader()->hide();
  // Here the columns fit their texts and the last one does not stretch, unlike in the list above.
  SummaryGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  SummaryGrid->horizontalHeader()->setStretchLastSection(false);
  SummaryLabel =
      NewLabel(summaryPane, "SummaryLabel", QStringLiteral("S&ummary per operation"), SummaryGrid);
  auto* summaryLayout = new QVBoxLayout(summaryPane);
  summaryLayout->setContentsMargins(0, 0, 0, 0);
  summaryLayout->addWidget(SummaryLabel);
  summaryLayout->addWidget(SummaryGrid);

  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  // The stretch factors share the width three to two between chart and summary.
  bottomLayout->addWidget(chartPane, 3);
  bottomLayout->addWidget(summaryPane, 2);
  splitter->addWidget(top);
  splitter->addWidget(bottom);

  // Connected after the list's setModel, so the list has taken in the new row by the time
  // FollowNewRows measures and scrolls it.
  connect(&log_, &QAbstractItemModel::rowsInserted, this, &TTimingsWindow::FollowNewRows);
  return splitter;
}

QHBoxLayout* TTimingsWindow::BuildButtons() {
  CopyCsvBtn = NewButton(this, "CopyCsvBtn", QStringLiteral("&Copy as CSV"));
  SaveCsvBtn = NewButton(this, "SaveCsvBtn", QStringLiteral("&Save as CSV…"));
  ClearBtn = NewButton(this, "ClearBtn", QStringLiteral("Cl&ear"));
  CloseBtn = NewButton(this, "CloseBtn", QStringLiteral("Close"));
  // A plain QWidget does not close on Esc as a QDialog does, so the button carries the key.
  CloseBtn->setShortcut(QKeySequence(Qt::Key_Escape));
  CloseBtn->setToolTip(QStringLiteral("Close (Esc)"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {CopyCsvBtn, SaveCsvBtn, ClearBtn}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(CloseBtn);

  ConnectHandler(CopyCsvBtn, &QPushButton::clicked, this, &TTimingsWindow::CopyCsvBtnClick);
  ConnectHandler(SaveCsvBtn, &QPushButton::clicked, this, &TTimingsWindow::SaveCsvBtnClick);
  ConnectHandler(ClearBtn, &QPushButton::clicked, this, &TTimingsWindow::ClearBtnClick);
  ConnectHandler(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
  return buttons;
}

void TTimingsWindow::SetDesignedTabOrder() {
  QWidget* const chain[] = {OperationsGrid, Chart,    SummaryGrid, CopyCsvBtn,
                            SaveCsvBtn,     ClearBtn, CloseBtn};
  // setTabOrder links one pair at a time, so the pairs must go from first to last: the list to the
  // chart, the chart to the summary, and on to Close.
  for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TTimingsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FollowNewRows();
  // Once more when the layout has settled: the chart's height follows its width.
  QTimer::singleShot(0, this, &TTimingsWindow::FollowNewRows);
}

// The rows get their heights before the scrolling, since taller rows move the end of the list
// further down.
void TTimingsWindow::FollowNewRows() {
  OperationsGrid->resizeRowsToContents();
  OperationsGrid->scrollToBottom();
  ChartScroll->verticalScrollBar()->setValue(ChartScroll->verticalScrollBar()->maximum());
}

void TTimingsWindow::CopyCsvBtnClick() { QGuiApplication::clipboard()->setText(log_.ToCsv()); }

void TTimingsWindow::SaveCsvBtnClick() {
  // Holds the suggested name before the question and the path to write after it.
  QString path = QStringLiteral("timings.csv");
  if (!Application().Dialogs().PromptForFileName(QStringLiteral("Save as CSV"),
                                                 QStringLiteral("CSV files (*.csv)"), path))
    return;
  // Whole or not at all, by the rules of every file the programs write: a failure leaves any old
  // file whole, and nothing but a regular file is ever replaced.
  const QByteArray bytes = log_.ToCsv().toUtf8();
  SaveWholeFile(path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                QStringLiteral("Cannot save the timings to %1").arg(path).toStdString());
}

// Asks nothing first. The log's reset signal empties the list and the summary too.
void TTimingsWindow::ClearBtnClick() { log_.Clear(); }

// QRect's right() and bottom() are the last pixel inside, not the edge after it, hence the + 1
// wherever a neighbouring position or a size is derived. With an area from 0 to 1919 and a main
// frame ending at 699, 1220 pixels are free on the right, and a window 1180 wide starts at 700.
QRect TimingsPlacement(const QRect& available, const QRect& mainFrame, const QRect& inputPane,
                       QSize preferred, QSize minimum) {
  const int height = std::min(preferred.height(), available.height());
  // Level with the main window's top, moved up if the bottom would leave the area: at height 560
  // in an area of 1080, a top of 700 becomes 520. The inner max keeps clamp's upper bound from
  // falling below its lower one.
  const int top = std::clamp(mainFrame.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - height));
  const int rightRoom = available.right() - mainFrame.right();
  const int leftRoom = mainFrame.left() - available.left();
  if (rightRoom >= preferred.width())
    return {mainFrame.right() + 1, top, preferred.width(), height};
  if (leftRoom >= preferred.width())
    return {mainFrame.left() - preferred.width(), top, preferred.width(), height};
  if (std::max(rightRoom, leftRoom) >= minimum.width()) {
    // The window takes all the room on the wider side; equal sides go to the right.
    if (rightRoom >= leftRoom) return {mainFrame.right() + 1, top, rightRoom, height};
    return {available.left(), top, leftRoom, height};
  }
  // Across the main window's width, as wide as preferred where the area allows.
  const int width = std::min(preferred.width(), available.width());
  // Starts at the main window's left edge, shifted left where needed: width 1180 in an area of
  // 1920 turns 900 into 740.
  const int left = std::clamp(mainFrame.left(), available.left(),
                              std::max(available.left(), available.right() + 1 - width));
  const int below = available.bottom() - mainFrame.bottom();
  if (below >= minimum.height())
    return {left, mainFrame.bottom() + 1, width, std::min(preferred.height(), below)};
  // Starting just under the input pane leaves it uncovered. The height is what remains down to the
  // area's bottom, but the minimum holds even where less remains.
  const int paneBottom = inputPane.bottom() + 1;
  return {left, paneBottom, width,
          std::clamp(available.bottom() + 1 - paneBottom, minimum.height(), preferred.height())};
}

void TTimingsWindow::ShowBeside(QWidget* owner, const QWidget* inputPane) {
  // Only the first call places the window; later ones leave it where the user has moved it.
  if (!placed_) {
    placed_ = true;
    const QScreen* screen = owner->screen();
    const QRect main = owner->frameGeometry();
    // Mapped to the screen, since the other rectangles are in screen coordinates too.
    const QRect pane(inputPane->mapToGlobal(QPoint(0, 0)), inputPane->size());
    // This window's frame is not known before it is shown: taken to be the main window's.
    const QRect client = owner->geometry();
    // TimingsPlacement works on outer frames, setGeometry on the area inside. With margins of 1,
    // 30, 1 and 1 the preferred 1180 by 560 goes in as 1182 by 591, and marginsRemoved takes the
    // same amounts off again.
    const QMargins frame(client.left() - main.left(), client.top() - main.top(),
                         main.right() - client.right(), main.bottom() - client.bottom());
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect place = TimingsPlacement(screen ? screen->availableGeometry() : main, main, pane,
                                         kPreferredSize + frameSize, kMinimumSize + frameSize);
    setGeometry(place.marginsRemoved(frame));
  }
  // For a window already open but covered, show changes nothing; raise and activateWindow bring it
  // forward.
  show();
  raise();
  activateWindow();
}
