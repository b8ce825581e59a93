/*
 * Builds the window both programs share and ties its data-aware widgets to the window's own
 * dataset. The constructor links ClientDataSet1 to DataSource1, then builds the menus and the
 * panes, where the navigator and the grid are given that data source. The initial size is worked
 * out last, because it needs the menu bar's height hint. The designed sizes come from the
 * TFrameLayout, and the first show event may still move the window. The destructor cuts the links
 * again while the child widgets still exist.
 */
#include "FormFrame.h"

#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "DBGrid.h"
#include "DBNavigator.h"
#include "DesignedFont.h"
#include "EventBridge.h"
#include "StatusBar.h"
#include "TimingsWindow.h"

namespace {

QFrame* MakePanel(const char* name, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::NoFrame);  // no outer bevel
  return panel;
}

QSplitter* MakeSplitter(const char* name, Qt::Orientation orientation, QWidget* parent) {
  auto* splitter = new QSplitter(orientation, parent);
  splitter->setObjectName(QString::fromLatin1(name));
  splitter->setHandleWidth(3);
  // Dragging the handle stops at a pane's minimum size, so a pane cannot be folded away to
  // nothing.
  splitter->setChildrenCollapsible(false);
  return splitter;
}

// The icon drawn at the sizes window systems ask for, so that none depends on finding Qt's SVG
// plugin at run time.
QIcon IconFromSvg(const QString& svgFile) {
  QSvgRenderer renderer(svgFile);
  QIcon icon;
  // An unreadable or malformed SVG yields a null icon, not an error.
  if (!renderer.isValid()) return icon;
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(side, side);
    // A new pixmap's contents are undefined, so whatever the drawing leaves uncovered would
    // otherwise show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

TFormFrame::TFormFrame(const TFrameLayout& layout, const QString& tableFile, QWidget* parent)
    : QMainWindow(parent),
      layout_(layout),
      tableFile_(tableFile.isEmpty() ? QString() : QFileInfo(tableFile).absoluteFilePath()) {
  setObjectName(QStringLiteral("Form1"));
  ShowCaption();
  if (!layout_.icon.isEmpty()) setWindowIcon(IconFromSvg(layout_.icon));
  setAcceptDrops(true);
  setFont(DesignedFont());
  QPalette face = palette();
  // The window's background takes the button colour, and the child widgets inherit it through the
  // palette.
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);

  DataSource1.setObjectName(QStringLiteral("DataSource1"));
  DataSource1.SetDataSet(&ClientDataSet1);
  BuildMenus();
  BuildPanes(layout_);
  // The client size leaves out the menu bar, so its height is added on top.
  resize(layout_.clientSize.width(), layout_.clientSize.height() + MainMenu1->sizeHint().height());
}

TFormFrame::~TFormFrame() {
  // The grid and navigator outlive the data source (they go with the window's children), so
  // they are detached first.
  DBGrid1->SetDataSource(nullptr);
  DBNavigator1->SetDataSource(nullptr);
  // The Timings window shows Timings, which goes before the window's children.
  delete timingsWindow_;
}

void TFormFrame::BuildPanes(const TFrameLayout& layout) {
  Splitter2 = MakeSplitter("Splitter2", Qt::Vertical, this);
  setCentralWidget(Splitter2);

  Panel1 = MakePanel("Panel1", Splitter2);
  auto* panel1Layout = new QVBoxLayout(Panel1);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = MakeSplitter("Splitter1", Qt::Horizontal, Panel1);
  panel1Layout->addWidget(Splitter1);
  Panel2 = MakePanel("Panel2", Splitter1);
  Panel4 = MakePanel("Panel4", Splitter1);
  Splitter1->addWidget(Panel2);
  Splitter1->addWidget(Panel4);
  // Panel4 takes the window's growth; Panel2 keeps its width until dragged.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // What Panel2 and the handle leave over: a client width of 700 gives 700 - 338 - 3 = 359. The
  // floor of 1 keeps a narrow layout from yielding zero or a negative size.
  const int panel4Width = std::max(layout.clientSize.width() - 338 - Splitter1->handleWidth(), 1);
  Splitter1->setSizes({338, panel4Width});

  Panel3 = MakePanel("Panel3", Splitter2);
  auto* panel3Layout = new QVBoxLayout(Panel3);
  panel3Layout->setContentsMargins(0, 0, 0, 0);
  panel3Layout->setSpacing(0);
  DBNavigator1 = new TDBNavigator(Panel3);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  DBNavigator1->setFixedHeight(25);
  DBNavigator1->SetDataSource(&DataSource1);
  DBGrid1 = new TDBGrid(Panel3);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetDataSource(&DataSource1);
  panel3Layout->addWidget(DBNavigator1);
  panel3Layout->addWidget(DBGrid1);

  // The order of adding fixes the indexes used below: 0 is Panel1, which keeps its height, and 1
  // is Panel3, which takes the window's growth.
  Splitter2->addWidget(Panel1);
  Splitter2->addWidget(Panel3);
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);

  StatusBar1 = new TStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->SetPanelWidths(layout.statusPanelWidths);
  setStatusBar(StatusBar1);

  // StatusBar1 must exist by now, as its height is subtracted too. With a client height of 500, a
  // Panel1 of 200 and a status bar of 19, Panel3 gets 500 - 200 - 3 - 19 = 278.
  const int panel3Height = std::max(layout.clientSize.height() - layout.panel1Height -
                                        Splitter2->handleWidth() - StatusBar1->height(),
                                    1);
  Splitter2->setSizes({layout.panel1Height, panel3Height});
}

void TFormFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again after the window was hidden, and centring then would undo a move by the
  // user.
  if (placed_) return;
  placed_ = true;
  if (!layout_.centred) return;  // the window system places it
  if (const QScreen* screen = this->screen()) {
    // The frame's rectangle includes the title bar and borders, and move() places the frame's
    // corner, so the whole window is centred in the area that panels and docks leave free.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}
