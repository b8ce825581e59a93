// The real message boxes and input dialog answered from the keyboard: Escape cancels, Enter
// takes the default button, and the input dialog starts with its text selected and takes at
// most 255 characters. A box or file dialog that a handler opens shows the arrow, not the
// handler's wait cursor.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Dialogs.h"
#include "EventBridge.h"

namespace {

enum class Box { Message, Error, Confirm, Input };

// Runs `answer` on the dialog that `open` shows, once the dialog's own loop runs and it has the
// focus. A dialog still open after a few seconds is closed and reported, so that a dialog deaf
// to the keyboard fails the test instead of hanging it.
void AnswerModal(const std::function<void()>& open, const std::function<void(QWidget&)>& answer,
                 QString& failure) {
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      failure = "no modal dialog";
      return;
    }
    if (!QTest::qWaitForWindowActive(modal)) failure = "the dialog never became active";
    answer(*modal);
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      failure = "the dialog stayed open";
      modal->close();
    }
  });
  watchdog.start(5000);
  open();
}

// Where a key typed into the dialog goes.
QWidget& Focused(QWidget& modal) {
  QWidget* focus = modal.focusWidget();
  return focus ? *focus : modal;
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

  TQtDialogs dialogs_;

 private slots:
  void keyAnswersTheDialog_data() {
    QTest::addColumn<Box>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("result");  // of Confirm and InputQuery
    QTest::newRow("message, Escape") << Box::Message << int(Qt::Key_Escape) << false;
    QTest::newRow("message, Enter") << Box::Message << int(Qt::Key_Return) << false;
    QTest::newRow("error, Escape") << Box::Error << int(Qt::Key_Escape) << false;
    QTest::newRow("question, Escape cancels") << Box::Confirm << int(Qt::Key_Escape) << false;
    QTest::newRow("question, Enter is OK") << Box::Confirm << int(Qt::Key_Return) << true;
    QTest::newRow("input, Escape cancels") << Box::Input << int(Qt::Key_Escape) << false;
    QTest::newRow("input, Enter is OK") << Box::Input << int(Qt::Key_Return) << true;
  }
  void keyAnswersTheDialog() {
    QFETCH(Box, box);
    QFETCH(int, key);
    QFETCH(bool, result);
    QString failure;
    QString shownName;
    bool answer = !result;
    QString value = "State;City";
    AnswerModal(
        [&] {
          switch (box) {
            case Box::Message:
              dialogs_.ShowMessage("Ollivane", "Enter a range");
              break;
            case Box::Error:
              dialogs_.ShowError("Ollivane", "Data is not indexed.");
              break;
            case Box::Confirm:
              answer = dialogs_.Confirm("Ollivane", "Delete record?");
              break;
            case Box::Input:
              answer = dialogs_.InputQuery("Index", "Index on", value);
              break;
          }
        },
        [&](QWidget& modal) {
          shownName = modal.objectName();
          QTest::keyClick(&Focused(modal), Qt::Key(key));
        },
        failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(shownName, QString(box == Box::Input ? "InputQuery" : "MessageBox"));
    if (box == Box::Confirm || box == Box::Input) QCOMPARE(answer, result);
    QCOMPARE(value, QString("State;City"));  // kept on Cancel, returned untouched on OK
  }

  void inputStartsSelectedAndTakes255Characters() {
    QString failure;
    QString value = "State;City";
    bool ok = false;
    AnswerModal([&] { ok = dialogs_.InputQuery("Enter index field(s)", "Index on", value); },
                [&](QWidget& modal) {
                  auto* edit = modal.findChild<QLineEdit*>("InputQueryEdit");
                  if (!edit) return;
                  QCOMPARE(modal.windowTitle(), QString("Enter index field(s)"));
                  QCOMPARE(modal.findChild<QLabel*>()->text(), QString("Index on"));
                  QCOMPARE(&Focused(modal), edit);
                  QCOMPARE(edit->selectedText(), QString("State;City"));
                  QCOMPARE(edit->maxLength(), 255);
                  QTest::keyClicks(edit, QString(300, u'x'));  // replaces the selection
                  QTest::keyClick(edit, Qt::Key_Return);
                },
                failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(ok);
    QCOMPARE(value, QString(255, u'x'));
  }

  // The buttons of a question say what they do; Enter takes the default, Escape the safe one.
  void askTakesTheDefaultOnEnterAndTheEscapeButtonOnEscape_data() {
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");  // 0: a click on the last button
    QTest::addColumn<int>("answer");
    QTest::newRow("Enter, default Stay") << 0 << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape, default Stay") << 0 << int(Qt::Key_Escape) << 0;
    QTest::newRow("Enter, default the last") << 2 << int(Qt::Key_Return) << 2;
    QTest::newRow("Escape, default the last") << 2 << int(Qt::Key_Escape) << 0;
    QTest::newRow("click") << 0 << 0 << 2;
  }
  void askTakesTheDefaultOnEnterAndTheEscapeButtonOnEscape() {
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, answer);
    const QStringList buttons = {"Stay", "Save as t-edits-1.cds", "Write over it"};
    QString failure;
    QStringList shown;
    int chosen = -1;
    AnswerModal(
        [&] {
          chosen = dialogs_.Ask("Tarnwick", "The table file changed.", buttons, defaultButton, 0);
        },
        [&](QWidget& modal) {
          for (int i = 0; i < buttons.size(); ++i)
            if (auto* button = modal.findChild<QPushButton*>(QString("AskButton%1").arg(i)))
              shown << button->text();
          if (key == 0)
            QTest::mouseClick(modal.findChild<QPushButton*>("AskButton2"), Qt::LeftButton);
          else
            QTest::keyClick(&Focused(modal), Qt::Key(key));
        },
        failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(shown, buttons);
    QCOMPARE(chosen, answer);
  }

  // A box opened by a handler, under the wait cursor, shows the arrow until it is answered.
  void boxesShowTheArrowUnderAHandlersWaitCursor_data() {
    QTest::addColumn<bool>("fileDialog");
    QTest::newRow("error box") << false;
    QTest::newRow("file dialog") << true;
  }
  void boxesShowTheArrowUnderAHandlersWaitCursor() {
    QFETCH(bool, fileDialog);
    QString failure;
    std::vector<Qt::CursorShape> shapes;
    const auto shape = [] {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      return cursor ? cursor->shape() : Qt::BitmapCursor;  // Bitmap: no override
    };
    RunHandler([&] {
      shapes.push_back(shape());
      AnswerModal(
          [&] {
            QString fileName = "timings.csv";
            if (fileDialog)
              dialogs_.PromptForFileName("Save as CSV", "CSV files (*.csv)", fileName);
            else
              dialogs_.ShowError("Ollivane", "Data is not indexed.");
          },
          [&](QWidget& modal) {
            shapes.push_back(shape());
            QTest::keyClick(&Focused(modal), Qt::Key_Escape);
          },
          failure);
      shapes.push_back(shape());
    });
    shapes.push_back(shape());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(shapes, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor, Qt::WaitCursor,
                                                   Qt::BitmapCursor}));
  }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
