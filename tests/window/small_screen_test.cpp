// The window on a screen too small for its design: at scale 2 on 1280 x 1024 pixels, 640 x 512
// of the design's pixels, less than the window's designed 516 in height.

#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/panel.h"
#include "ui/results_view/results_view.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

class SmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void theScreenIsTheSmallOne() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    QCOMPARE(screen->availableGeometry().size(), QSize(640, 512));
  }

  // The fixed parts keep their heights and the results area takes what they leave.
  void theWindowFitsTheScreensRoomWithTheStatusLineOnIt() {
    WindowFixture started;
    started.show();
    TSpellfm& window = started.window();
    const QRect room = window.screen()->availableGeometry();
    QVERIFY2(room.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                                                   .arg(window.frameGeometry().width())
                                                                   .arg(window.frameGeometry().height())
                                                                   .arg(room.width())
                                                                   .arg(room.height())));
    QCOMPARE(window.Panel1->height(), 81);
    QCOMPARE(window.CatBox->height(), 216);
    QCOMPARE(window.Statuspanel->height(), 17);
    QCOMPARE(window.Statuspanel->geometry().bottom(), window.height() - 1);
    QCOMPARE(window.ResultsMemo->height(), window.height() - 81 - 216 - 17);
    QVERIFY(window.ResultsMemo->height() > 0);
    QCOMPARE(window.width(), 500);

    QTest::mouseClick(window.Button2, Qt::LeftButton);
    QTRY_COMPARE(window.ResultsMemo->height(), window.height() - 81 - 17);
  }
};

QUORVANE_WINDOW_TEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
