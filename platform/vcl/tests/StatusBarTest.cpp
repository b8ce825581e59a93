// Status bar panels: widths, the stretching last panel, names and texts.
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "StatusBar.h"

class StatusBarTest : public QObject {
  Q_OBJECT

 private slots:
  void lastPanelRunsToTheRightEdge_data() {
    QTest::addColumn<int>("thirdWidth");
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("search window") << 225 << 667;
    QTest::newRow("filter window") << 180 << 667;
    QTest::newRow("widened") << 225 << 1000;
  }
  void lastPanelRunsToTheRightEdge() {
    QFETCH(int, thirdWidth);
    QFETCH(int, windowWidth);
    QMainWindow window;
    auto* bar = new TStatusBar(&window);
    bar->setObjectName("StatusBar1");
    bar->SetPanelWidths({120, 120, thirdWidth, 50});
    window.setStatusBar(bar);
    window.resize(windowWidth, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(bar->PanelCount(), 4);
    QCOMPARE(bar->Panel(0)->width(), 120);
    QCOMPARE(bar->Panel(2)->width(), thirdWidth);
    const QLabel* last = bar->Panel(3);
    const int rightEdge = last->mapTo(bar, QPoint(last->width(), 0)).x();
    QVERIFY2(bar->width() - rightEdge <= 6, qPrintable(QString::number(bar->width() - rightEdge)));
    QVERIFY(last->width() > 50);
  }

  void longLastPanelTextKeepsTheWindowWidth() {
    QMainWindow window;
    auto* bar = new TStatusBar(&window);
    bar->SetPanelWidths({120, 120, 225, 50});
    window.setStatusBar(bar);
    window.resize(667, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->SetPanelText(3, QString(4000, 'x') + " not found");
    QCoreApplication::processEvents();
    QCOMPARE(window.width(), 667);
    QVERIFY(window.minimumSizeHint().width() < 667);
  }

  void panelsAreNamedAndHoldPlainText() {
    TStatusBar bar;
    bar.SetPanelWidths({120, 120, 225, 50});
    bar.setObjectName("StatusBar1");
    QCOMPARE(bar.Panel(3)->objectName(), QString("StatusBar1Panel3"));
    bar.SetPanelText(3, "<b>Smith</b> found at record 7");
    QCOMPARE(bar.PanelText(3), QString("<b>Smith</b> found at record 7"));
    QCOMPARE(bar.Panel(3)->textFormat(), Qt::PlainText);
    bar.SetPanelText(4, "ignored");
    QCOMPARE(bar.PanelText(4), QString());
    QCOMPARE(bar.PanelText(-1), QString());
  }
};

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"
