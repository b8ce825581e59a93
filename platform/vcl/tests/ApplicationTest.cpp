// The application object: title, error box text, the exception handler and the event bridge.
#include <QPushButton>
#include <QTest>

#include "Application.h"
#include "EventBridge.h"
#include "Exception.h"
#include "RecordingDialogs.h"

class ApplicationTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;

 private slots:
  // Qt Test calls this before each test function and each data row, so the names title() sets
  // cannot leak into tests that expect the caption "Tarnwick".
  void init() {
    dialogs_ = InstallRecordingDialogs();
    Application().SetExeName("/opt/demo/bin/Tarnwick");
  }

  // The rows together give the rule: take the file name after the last slash, cut it at the first
  // dot, keep the first letter and lower the rest. "C:/Demos/TARNWICK.EXE" gives "TARNWICK", then
  // "Tarnwick".
  void title_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/opt/bin/Tarnwick"
                           << "Tarnwick";
    QTest::newRow("upper case with extension") << "C:/Demos/TARNWICK.EXE"
                                               << "Tarnwick";
    QTest::newRow("cut at the first dot") << "/usr/bin/Ollivane.prog.bin"
                                          << "Ollivane";
    QTest::newRow("first letter kept as it is") << "/x/my.prog.bin"
                                                << "my";
    QTest::newRow("no folder") << "OLLIVANE"
                               << "Ollivane";
    QTest::newRow("one letter") << "/x/T.exe"
                                << "T";
  }
  void title() {
    QFETCH(QString, exe);
    QFETCH(QString, title);
    Application().SetExeName(exe);
    QCOMPARE(Application().Title(), title);
  }

  // The rows fit one rule: a full stop is added when the last character's code is above that of
  // '.' (46). So '/' (47) gets one and '-' (45) does not, which pins the boundary from both sides;
  // empty text stays empty.
  void errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("full stop") << "abc."
                               << "abc.";
    QTest::newRow("exclamation mark (33)") << "abc!"
                                           << "abc!";
    QTest::newRow("space") << "abc "
                           << "abc ";
    QTest::newRow("colon (58)") << "abc:"
                                << "abc:.";
    QTest::newRow("slash (47)") << "a/"
                                << "a/.";
    QTest::newRow("hyphen (45)") << "a-"
                                 << "a-";
    QTest::newRow("closing quote (39)") << "Field 'x'"
                                        << "Field 'x'";
    QTest::newRow("empty") << ""
                           << "";
  }
  void errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }

  void handlerShowsErrorsButNotAbort() {
    Application().HandleException(EAbort("Operation aborted"));
    QVERIFY(dialogs_->shown.empty());
    Application().HandleException(
        Exception("ClientDataSet1: Missing data provider or data packet"));
    // A failed QCOMPARE returns from the test, so the size check must come before shown[0] is
    // read.
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown[0].kind, TRecordingDialogs::Shown::Error);
    QCOMPARE(dialogs_->shown[0].caption, QString("Tarnwick"));
    QCOMPARE(dialogs_->shown[0].text,
             QString("ClientDataSet1: Missing data provider or data packet."));
  }

  void connectedHandlerErrorsStopAtTheBridge() {
    QPushButton button;
    int runs = 0;
    // Each click takes another way out of the handler: an error, a silent abort, a foreign type.
    // Three runs therefore leave only two error boxes, and the count of 3 shows that a throw does
    // not break the connection.
    ConnectHandler(&button, &QPushButton::clicked, &button, [&] {
      ++runs;
      if (runs == 1) throw Exception("first");
      if (runs == 2) Abort();
      throw 42;  // not a std::exception
    });
    button.click();
    button.click();
    button.click();
    QCOMPARE(runs, 3);
    QCOMPARE(dialogs_->Errors(), QStringList({"first.", "Unexpected error."}));
  }

  // The wait cursor shows from the start of the outermost handler to its end, however it ends;
  // what a view reads while painting shows none.
  void handlersShowTheWaitCursorWhileTheyRun() {
    const auto shape = [] {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      return cursor ? cursor->shape() : Qt::BitmapCursor;  // Bitmap: no override
    };
    std::vector<Qt::CursorShape> shapes;
    QPushButton button;
    ConnectHandler(&button, &QPushButton::clicked, &button, [&] {
      shapes.push_back(shape());
      // The nested handler ends while the outer one still runs; the shape pushed after it shows
      // that only the outermost end takes the cursor away.
      RunHandler([&] { shapes.push_back(shape()); });
      shapes.push_back(shape());
      throw Exception("failed");
    });
    button.click();
    shapes.push_back(shape());
    RunGuarded([&] { shapes.push_back(shape()); });
    // In order: before, inside and after the nested handler, then after the click that ended in a
    // throw, then inside RunGuarded, which sets no cursor.
    QCOMPARE(shapes, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor,
                                                   Qt::BitmapCursor, Qt::BitmapCursor}));
    QCOMPARE(dialogs_->Errors(), QStringList{"failed."});
    QCOMPARE(TWaitCursor::Running(), 0);
  }

  void askTakesScriptedAnswersAndEscapesWithoutOne() {
    const QStringList buttons = {"Stay", "Close without saving"};
    dialogs_->QueueAnswer("Close without saving");
    // The scripted label is returned as its index in buttons, here 1, although the default button
    // is 0.
    QCOMPARE(dialogs_->Ask("Tarnwick", "Close?", buttons, 0, 0), 1);
    // The queue is now empty, so the answer is the last argument, 0, and not the default button,
    // 1.
    QCOMPARE(dialogs_->Ask("Tarnwick", "Close?", buttons, 1, 0), 0);
    QCOMPARE(dialogs_->Questions(), QStringList({"Close?", "Close?"}));
    QCOMPARE(dialogs_->shown.back().buttons, buttons);
    QCOMPARE(dialogs_->shown.back().defaultButton, 1);
  }

  void connectedMethodTakesSignalArgumentsOrNone() {
    struct Window : QObject {
      int plain = 0;
      bool lastChecked = false;
      void Click() { ++plain; }
      void Toggled(bool checked) { lastChecked = checked; }
    } window;
    QPushButton button;
    // Without this the button would never emit toggled, and lastChecked would stay false.
    button.setCheckable(true);
    // clicked carries a bool that Click() does not take; the connection drops it.
    ConnectHandler(&button, &QPushButton::clicked, &window, &Window::Click);
    ConnectHandler(&button, &QPushButton::toggled, &window, &Window::Toggled);
    button.click();
    QCOMPARE(window.plain, 1);
    QVERIFY(window.lastChecked);
  }

  void showMessageUsesTheTitle() {
    ShowMessage("Enter a range");
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown[0].kind, TRecordingDialogs::Shown::Message);
    QCOMPARE(dialogs_->shown[0].caption, QString("Tarnwick"));
    // Unlike an error box, a message gets no full stop added.
    QCOMPARE(dialogs_->Messages(), QStringList{"Enter a range"});
  }

  // Answers are used in the order queued. The refused one must leave value as the first call set
  // it, so "ignored" never reaches it.
  void inputQueryTakesScriptedAnswers() {
    dialogs_->QueueInput(true, "State;City");
    dialogs_->QueueInput(false, "ignored");
    QString value = "old";
    QVERIFY(InputQuery("Index", "Fields:", value));
    QCOMPARE(value, QString("State;City"));
    QVERIFY(!InputQuery("Index", "Fields:", value));
    QCOMPARE(value, QString("State;City"));
  }
};

// Supplies main() with an application object; the .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
