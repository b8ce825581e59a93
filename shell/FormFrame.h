#pragma once
// TFormFrame: the main window frame both programs share -- the input pane (Panel2) and grid
// pane (Panel4) side by side on top, the data grid with its navigator below, the status bar,
// the File and Help menus -- with the window's dataset and data source, the start-up steps,
// the open and closed states and the stopwatch.
//
// A program's TForm1 derives from it, puts its own controls into Panel2 and Panel4 at absolute
// positions, assigns ClientDataSet1.AfterOpen / AfterClose and then calls its FormCreate, which
// runs RunStartUp with the program's own continuation.
// The frame's widget types are included whole, so that a window can use its members directly.
#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSize>
#include <QSplitter>
#include <QString>
#include <functional>
#include <vector>

#include "ClientDataSet.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "StatusBar.h"

class QCloseEvent;
class QShowEvent;

// What differs between the two programs' frames.
struct TFrameVariant {
  QString caption;
  QSize clientSize;                    // the client area below the menu bar
  bool centred = false;                // centred on the screen, else the system's placement
  int panel1Height = 0;
  std::vector<int> statusPanelWidths;  // the last panel stretches whatever its width
  QString programName;                 // first word of the About text
  QString aboutLine;                   // second paragraph of the About text
};

class TFormFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormFrame(const TFrameVariant& variant, QWidget* parent = nullptr);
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
  QMenu* Help1;
  QAction* VisitBrenmoor1;
  QAction* VisitKestaval1;
  QAction* N3;
  QAction* About1;

  // File menu: open or close the dataset; close the window.
  virtual void Open1Click();
  virtual void Close1Click();
  virtual void Exit1Click();
  // Help menu: the two web pages and the About notice.
  virtual void VisitBrenmoor1Click();
  virtual void VisitKestaval1Click();
  virtual void About1Click();

  QString AboutText() const;
  // The data file: the executable's folder (with its trailing "/") followed by
  // "/../bigcds/bigcds.cds".
  static QString DataFilePath();

  // The stopwatch on StatusBar1.
  void StartTiming();
  void EndTiming();

  // Start-up: puts the focus chain in the frame's order (Panel2's controls, Panel4's, then
  // Panel3's, each keeping its own order), binds ClientDataSet1 to the data file, shows the
  // missing-file notice and stops when it is absent, opens the dataset, then runs
  // `continuation`. An error stops the remaining steps; it is shown unless it is EAbort.
  void RunStartUp(const std::function<void()>& continuation);

  // Every push button of the window, in creation order; EnableButtons leaves the one whose
  // objectName is exactly `skipName` as it is.
  void EnableButtons(const QString& skipName = {});
  void DisableButtons();

 protected:
  // Writes posted edits back before the window closes; if that fails the error is shown and the
  // window stays open, nothing lost.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildPanes(const TFrameVariant& variant);
  void BuildMenus();
  void ArrangeTabOrder();
  // Opens ClientDataSet1, its progress shown in a window of its own when it takes long
  // (OpenProgress.h).
  void OpenTable();

  TFrameVariant variant_;
  bool placed_ = false;  // the first show has placed the window
};
