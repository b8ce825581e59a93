#pragma once
// TFormFrame: the main window frame both programs share -- the input pane (Panel2) and grid
// pane (Panel4) side by side on top, the data grid with its navigator below, the status bar,
// the File, View and Help menus -- with the window's dataset and data source, the start-up
// steps, the open and closed states, the stopwatch and the Timings window.
//
// A program's TForm1 derives from it, handing on the table named on the command line, puts its
// own controls into Panel2 and Panel4 at their designed places, assigns the dataset's events
// (ClientDataSet1.AfterOpen / AfterClose, DataSource1.OnDataChange) and then calls its
// FormCreate, which runs RunStartUp with the program's own continuation.
//
// Every timed operation goes into Timings, which View > Timings shows: a push button connected
// with ConnectTimed runs its handler as ConnectHandler does, and when the handler times an
// operation (StartTiming .. EndTiming) one row is added under the button's caption as it was
// clicked, with the input the handler notes (NoteInput), the durations, how the engine did it
// (ClientDataSet1's note of its last search, or what the handler notes with NoteHow) and the
// outcome: the notice shown through Notice, else panel 3's text, or the error that ended it. A
// click that times nothing (a notice before the operation) adds no row.
// The frame's widget types are included whole, so that a window can use its members directly.
#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSize>
#include <QSplitter>
#include <QString>
#include <functional>
#include <vector>

#include "ClientDataSet.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "EventBridge.h"
#include "StatusBar.h"
#include "TimingsLog.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QShowEvent;
class TTimingsWindow;

// What differs between the two programs' frames.
struct TFrameLayout {
  QString caption;
  QSize clientSize;      // the client area below the menu bar
  bool centred = false;  // centred on the screen, else the system's placement
  int panel1Height = 0;
  std::vector<int> statusPanelWidths;  // the last panel stretches whatever its width
  QString programName;                 // first word of the About text
  QString aboutLine;                   // second paragraph of the About text
  QString icon;                        // the window's icon: an SVG file, as a Qt resource
};

class TFormFrame : public QMainWindow {
  Q_OBJECT
 public:
  // `tableFile` is the table named on the command line, relative to the folder the program
  // started in; empty opens the sample table. A CSV file (a name ending in ".csv") is offered for
  // import into a table file beside it, which is then opened (OpenTable).
  TFormFrame(const TFrameLayout& layout, const QString& tableFile, QWidget* parent = nullptr);
  ~TFormFrame() override;

  TClientDataSet ClientDataSet1{"ClientDataSet1"};
  TDataSource DataSource1;

  // The frame's components, owned by the window through Qt parenting.
  QMenuBar* MainMenu1;
  QFrame* Panel1;
  QFrame* Panel2;
  QSplitter* Splitter1;  // Panel2 | Panel4, dragging the width of Panel2
  QFrame* Panel4;
  QSplitter* Splitter2;  // Panel1 over Panel3, dragging the height of Panel1
  QFrame* Panel3;
  TDBNavigator* DBNavigator1;
  TDBGrid* DBGrid1;
  TStatusBar* StatusBar1;
  QMenu* File1;
  QAction* Open1;
  QAction* Close1;
  QAction* N1;
  QAction* Exit1;
  QMenu* View1;
  QAction* Timings1;
  QMenu* Help1;
  QAction* VisitBrenmoor1;
  QAction* VisitKestaval1;
  QAction* N3;
  QAction* About1;

  // File menu: open or close the dataset; close the window.
  virtual void Open1Click();
  virtual void Close1Click();
  virtual void Exit1Click();
  // View menu: the Timings window, beside this one; the main window keeps working.
  virtual void Timings1Click();
  // Help menu: the two web pages and the About notice.
  virtual void VisitBrenmoor1Click();
  virtual void VisitKestaval1Click();
  virtual void About1Click();

  QString AboutText() const;
  // The data file: the one named on the command line or dropped on the window, made absolute,
  // else the executable's folder (with its trailing "/") followed by "/../bigcds/bigcds.cds".
  QString DataFilePath() const;
  // A file dropped on the window, opened as File > Open would after File > Close (and its
  // questions about posted edits) has closed the table open now; a CSV file is first offered for
  // import as at start-up, and nothing changes when the user declines.
  void OpenDroppedFile(const QString& path);

  // The stopwatch on StatusBar1; inside a timed click, also the row of Timings. StartTiming posts
  // the data source's delivery first (DataSource.h), so that the grid and the navigator follow the
  // operation from the event loop at no cost to its time.
  void StartTiming();
  void EndTiming();

  // Every timed operation of this run, oldest first.
  TTimingsLog Timings;
  TTimingsWindow* TimingsWindow() const { return timingsWindow_; }  // null until first shown

  template <class Window>
  void ConnectTimed(QPushButton* button, Window* window, void (Window::*handler)()) {
    ConnectHandler(button, &QPushButton::clicked, window, [this, button, window, handler] {
      RunTimed(button->text(), [window, handler] { (window->*handler)(); });
    });
  }
  // What the running timed operation was given, as the Timings window shows it.
  void NoteInput(const QString& input);
  // How the running operation did its work, where the window did it rather than the engine.
  void NoteHow(const QString& how, TTimedMethod method);
  // ShowMessage, and the text becomes the running operation's outcome.
  void Notice(const QString& text);
  // The index in force, for an input: "index LastName" or "no index".
  QString IndexInForce() const;
  // ClientDataSet1.IndexFieldNames := `fieldNames`, the window's index choice. Not timed by the
  // stopwatch (the status panels keep their texts), but listed in Timings as "Index On" with its
  // duration from the fine clock and how the engine ordered the records, or the error that
  // refused the list; a choice that changes nothing (the same list, a closed table) adds no row.
  void ApplyIndex(const QString& fieldNames);

  // Start-up: puts the focus chain in the frame's order (Panel2's controls, Panel4's, then
  // Panel3's, each keeping its own order), binds ClientDataSet1 to the data file, shows the
  // missing-file notice and stops when it is absent, opens the dataset, then runs
  // `continuation`. An error stops the remaining steps; it is shown unless it is EAbort.
  void RunStartUp(const std::function<void()>& continuation);

  // Every push button of the window, in creation order; EnableButtons leaves the one whose
  // objectName is exactly `skipName` as it is.
  void EnableButtons(const QString& skipName = {});
  void DisableButtons();

  // Closes the window as File > Exit does, without asking anyone, for a signal that ends the
  // program (nobody may be there to answer a box): the table is closed as ExitSave.h says, posted
  // edits written back or, when that cannot be done, saved beside it or in the state folder, and
  // what became of them said on standard error. An open box is dismissed first, and the close
  // waits until the handler that opened it has returned.
  void CloseUnattended();
  // The same close of the table for a process that is exiting under the window (its display
  // gone): no box, no event, nothing on screen told.
  void CloseTableAtExit();
  // Dismisses the box a handler is waiting on, if any, as its Cancel or close button would; not
  // a progress window, which goes when its work ends.
  static void DismissOpenBox();
  // Runs `work` now, or once the long work that shows its progress (OpenProgress.h) has ended.
  void WhenIdle(const std::function<void()>& work);

 protected:
  // Writes posted edits back before the window closes. When the table file is no longer the one
  // loaded the user chooses between writing over it, saving beside it or elsewhere (a file
  // chooser) and staying; when the write fails the error is shown and the user chooses between
  // staying, nothing lost, saving beside it or elsewhere and closing without saving. With no
  // posted edits nobody is asked: a table whose file has gone is written back, or, when that
  // fails, the error is shown and the window closes.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A local file dragged over the window is accepted, and dropped it goes to OpenDroppedFile once
  // the drop is over.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Closes ClientDataSet1 (CloseForExit when `forExit`, else Close), asking the user what to do
  // when the table file is not the one loaded. False when the user chose to stay; a failed write
  // of posted edits raises its error.
  bool CloseTable(bool forExit);
  // ClientDataSet1's Close (or CloseForExit), a long write's progress shown.
  void CloseWithProgress(bool forExit);
  enum TAfterFailedWrite {
    kStayAfterFailure,
    kSaveBesideAfterFailure,
    kSaveElsewhereAfterFailure,
    kCloseWithoutSaving
  };
  TAfterFailedWrite AskAfterFailedWrite(const std::string& beside);

  void BuildPanes(const TFrameLayout& layout);
  void BuildMenus();
  void ArrangeTabOrder();
  // Opens ClientDataSet1, its progress shown in a window of its own when it takes long
  // (OpenProgress.h). When its FileName is a CSV file the user is first asked whether to import
  // it into a table file beside it (EAbort when not), which then becomes the table.
  void OpenTable();
  // What the user makes of a CSV file, for its table file beside it.
  enum TCsvChoice { kCancelCsv, kImportCsv, kReplaceWithCsv, kOpenExistingTable };
  TCsvChoice AskAboutCsv(const QString& csvFile, const QString& tableFile);
  // Imports `csvFile` with cdstool's type rules into `tableFile` (over what is there when
  // `replace`), its progress shown when it takes long.
  void ImportCsv(const QString& csvFile, const QString& tableFile, bool replace);
  // The table the window opens from now on (absolute), as FileName and in the caption.
  void SetTableFile(const QString& tableFile);
  // The designed caption, followed by " - " and the file's name when a table was named or
  // dropped.
  void ShowCaption();
  std::vector<QPushButton*> OwnButtons() const;
  // Runs a timed click's handler; the row is added when it ends, however it ends.
  void RunTimed(const QString& caption, const std::function<void()>& handler);
  void AddTimedRow(const std::exception* error);

  // The timed click being handled.
  struct TRunningOperation {
    bool active = false;
    bool started = false;          // StartTiming has run
    bool ended = false;            // EndTiming has run
    std::uint64_t searchCall = 0;  // ClientDataSet1's search count at StartTiming
    TSearchCounters search;        // its last search at EndTiming
    QString how, notice;
    TTimedMethod method = TTimedMethod::tmOther;  // with `how`
    TTimedOperation row;
  };

  TFrameLayout layout_;
  QString tableFile_;    // the table named or dropped, absolute; empty for the sample
  bool placed_ = false;  // the first show has placed the window
  bool unattended_ = false;
  bool closing_ = false;  // closeEvent is asking the user
  TRunningOperation running_;
  TTimingsWindow* timingsWindow_ = nullptr;  // owned through Qt parenting
};
