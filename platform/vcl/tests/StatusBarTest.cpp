// Status bar panels: widths, the stretching last panel, names, texts and the tooltips of cut ones.
#include <QAccessible>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "StatusBar.h"

// Cases that measure panels show the bar in a main window, whose layout gives it a width; the
// naming case needs no layout and uses a bare bar.
class StatusBarTest : public QObject {
  Q_OBJECT

 private slots:
  void panelsAbutAndTheLastRunsToTheRightEdge_data() {
    QTest::addColumn<int>("thirdWidth");
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("search window") << 225 << 667;
    QTest::newRow("filter window") << 180 << 667;
    QTest::newRow("widened") << 225 << 1000;
  }
  void panelsAbutAndTheLastRunsToTheRightEdge() {
    QFETCH(int, thirdWidth);
    QFETCH(int, windowWidth);
    QMainWindow window;
    auto* bar = new TStatusBar(&window);
    bar->setObjectName("StatusBar1");
    // The last width, 50, gives way to whatever space the window leaves.
    bar->SetPanelWidths({120, 120, thirdWidth, 50});
    window.setStatusBar(bar);
    window.resize(windowWidth, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A long text in a narrow panel is clipped, moving nothing.
    bar->SetPanelText(0, QString(200, 'x'));
    // Runs any layout request the new text posted, so that a panel it moved would show in the
    // geometry checked next.
    QCoreApplication::processEvents();

    QCOMPARE(bar->PanelCount(), 4);
    QCOMPARE(bar->width(), windowWidth);
    // At 667 with a third panel of 225, the last starts at 240 + 225 = 465 and is 202 wide;
    // widened to 1000 it is 535.
    const QList<QRect> expected = {{0, 0, 120, 23},
                                   {120, 0, 120, 23},
                                   {240, 0, thirdWidth, 23},
                                   {240 + thirdWidth, 0, windowWidth - 240 - thirdWidth, 23}};
    for (int panel = 0; panel < 4; ++panel)
      QCOMPARE(bar->Panel(panel)->geometry(), expected[panel]);
  }

  // A main window grows to its contents' minimum size, so a label asking room for its whole text
  // would push the window wider. Both the actual width and the minimum size hint are checked, as
  // the hint also limits how far the user can shrink the window.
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

  // A text cut by its panel shows whole as the tooltip, before the panel's hint; assistive
  // technology reads it whole as the panel's name.
  void cutTextShowsWholeAsTheTooltip() {
    QMainWindow window;
    auto* bar = new TStatusBar(&window);
    bar->SetPanelWidths({120, 120, 225, 50});
    window.setStatusBar(bar);
    window.resize(667, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString longText = QString(300, 'x');
    bar->SetPanelText(0, "short");
    QVERIFY(bar->PanelTextFits(0));
    QCOMPARE(bar->Panel(0)->toolTip(), QString());
    bar->SetPanelText(0, longText);
    QVERIFY(!bar->PanelTextFits(0));
    QCOMPARE(bar->Panel(0)->toolTip(), longText);
    QCOMPARE(QAccessible::queryAccessibleInterface(bar->Panel(0))->text(QAccessible::Name),
             longText);
    // The hint is set before the text, so a later text must keep it: the tooltip joins both with a
    // line break, while the accessible description holds the hint alone.
    bar->SetPanelHint(2, "Duration: 1.000 ms");
    bar->SetPanelText(2, longText);
    QCOMPARE(bar->Panel(2)->toolTip(), longText + "\nDuration: 1.000 ms");
    QCOMPARE(bar->Panel(2)->accessibleDescription(), QString("Duration: 1.000 ms"));
    // The last panel follows the window's width.
    bar->SetPanelText(3, QString(100, 'x'));
    QVERIFY(!bar->PanelTextFits(3));
    // The last panel grows from 202 to 1600 - 465 = 1135 pixels. No text is set again, so the
    // resize itself must clear the tooltip.
    window.resize(1600, 300);
    QCoreApplication::processEvents();
    QVERIFY(bar->PanelTextFits(3));
    QCOMPARE(bar->Panel(3)->toolTip(), QString());
  }

  void panelsAreNamedAndHoldPlainText() {
    TStatusBar bar;
    bar.SetPanelWidths({120, 120, 225, 50});
    // The bar gets its name after its panels exist, and they must still take it as their prefix.
    bar.setObjectName("StatusBar1");
    QCOMPARE(bar.Panel(3)->objectName(), QString("StatusBar1Panel3"));
    // A QLabel left to detect the format would render these tags as bold.
    bar.SetPanelText(3, "<b>Smith</b> found at record 7");
    QCOMPARE(bar.PanelText(3), QString("<b>Smith</b> found at record 7"));
    QCOMPARE(bar.Panel(3)->textFormat(), Qt::PlainText);
    // Panels count from 0, so 4 is one past the end: writing there is ignored and reading gives
    // empty text.
    bar.SetPanelText(4, "ignored");
    QCOMPARE(bar.PanelText(4), QString());
    QCOMPARE(bar.PanelText(-1), QString());
  }
};

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"
