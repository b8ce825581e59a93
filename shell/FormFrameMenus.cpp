// The File, View and Help menus of the frame and their handlers.
#include <QMenuBar>

#include "Application.h"
#include "EventBridge.h"
#include "Exception.h"
#include "FormFrame.h"
#include "ShellOpen.h"

namespace {

// The Help captions in BuildMenus spell out the site names separately, so a changed address needs
// its caption changed with it.
const QString kConferenceAddress = QStringLiteral("https://www.brenmoor.example/");
// Used twice: VisitKestaval1Click opens it and AboutText prints it.
const QString kMakerAddress = QStringLiteral("https://www.kestaval.example/");
const QString kCredits = QStringLiteral("by the Kestaval demonstration team");
// Line feed, carriage return, twice: the About box's own paragraph separator.
const QString kParagraph = QStringLiteral("\n\r\n\r");

// The menu owns the action it returns, so the frame's members are plain pointers that nobody
// deletes. The object name lets findChild locate the item whatever its caption.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

QAction* AddSeparator(QMenu* menu, const char* name) {
  QAction* separator = menu->addSeparator();
  separator->setObjectName(QString::fromLatin1(name));
  return separator;
}

}  // namespace

// menuBar() creates the bar on the first call and the window owns it. The constructor relies on
// MainMenu1 being set here when it works out the window's height. Handlers are connected at the
// end, once the actions they belong to exist.
void TFormFrame::BuildMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  Open1 = AddItem(File1, "Open1", QStringLiteral("&Open"));
  // The shortcut works from the main window without the menu being opened, and goes through the
  // same triggered signal as a click.
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Close1 = AddItem(File1, "Close1", QStringLiteral("Close"));
  N1 = AddSeparator(File1, "N1");
  Exit1 = AddItem(File1, "Exit1", QStringLiteral("E&xit"));

  View1 = MainMenu1->addMenu(QStringLiteral("&View"));
  View1->setObjectName(QStringLiteral("View1"));
  Timings1 = AddItem(View1, "Timings1", QStringLiteral("&Timings…"));
  Timings1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));

  Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  VisitBrenmoor1 = AddItem(Help1, "VisitBrenmoor1", QStringLiteral("Visit www.brenmoor.example"));
  VisitKestaval1 = AddItem(Help1, "VisitKestaval1", QStringLiteral("Visit www.kestaval.example"));
  N3 = AddSeparator(Help1, "N3");
  About1 = AddItem(Help1, "About1", QStringLiteral("About"));

  // Through lambdas, so that a program's overrides of the handlers are the ones run.
  ConnectHandler(Open1, &QAction::triggered, this, [this] { Open1Click(); });
  ConnectHandler(Close1, &QAction::triggered, this, [this] { Close1Click(); });
  ConnectHandler(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  ConnectHandler(Timings1, &QAction::triggered, this, [this] { Timings1Click(); });
  ConnectHandler(VisitBrenmoor1, &QAction::triggered, this, [this] { VisitBrenmoor1Click(); });
  ConnectHandler(VisitKestaval1, &QAction::triggered, this, [this] { VisitKestaval1Click(); });
  ConnectHandler(About1, &QAction::triggered, this, [this] { About1Click(); });
}

// An error from the open is not caught here; it passes to whoever called the handler. OpenTable
// supplies the progress window.
void TFormFrame::Open1Click() { OpenTable(); }

// Passing false picks Close rather than CloseForExit, as the window stays. A failed write leaves
// through its exception, so a false result means that the user chose to stay.
void TFormFrame::Close1Click() {
  // Staying ends the handler here, so that a program's own steps after closing do not run.
  if (!CloseTable(false)) Abort();
}

// close() merely asks: closeEvent writes the posted edits back and may ignore the event, in which
// case the window is still open when this returns.
void TFormFrame::Exit1Click() { close(); }

void TFormFrame::VisitBrenmoor1Click() {
  ShellExecuteW(this, QStringLiteral("open"), kConferenceAddress);
}

void TFormFrame::VisitKestaval1Click() {
  ShellExecuteW(this, QStringLiteral("open"), kMakerAddress);
}

void TFormFrame::About1Click() { ShowMessage(AboutText()); }

QString TFormFrame::AboutText() const {
  // The first paragraph is the program name and the credits with a space after each, then come
  // aboutLine, the purpose note and the address, with kParagraph between them. The program's own
  // parts come from layout_, so both programs share this text.
  return layout_.programName + u' ' + kCredits + u' ' + kParagraph + layout_.aboutLine +
         kParagraph + QStringLiteral("This project is provided for demonstration purposes only.") +
         kParagraph + QStringLiteral("Visit ") + kMakerAddress +
         QStringLiteral(" for information about training and consulting services.");
}
