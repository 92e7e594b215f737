// Qt
#include <QtTest>

// Orvane
#include "viewer/RenderWindow.h"

// std
#include <climits>
#include <limits>

class tst_RenderWindow : public QObject
{
    Q_OBJECT
private slots:
    void convertsWindow_data();
    void convertsWindow();
};

// Each row gives a double width and centre and the integer pair expected back: rounding to nearest
// with halves going up, a width of at least 1, clamping to the int range, and 1 and 0 for values
// that are not finite.
void tst_RenderWindow::convertsWindow_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("centre");
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<int>("nCentre");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("whole") << 400.0 << 40.0 << 400 << 40;
    // A centre of 0.5 rounds up to 1, so a one-bit image keeps 0 below the window and 1 inside it.
    QTest::newRow("one-bit keeps both levels") << 1.0 << 0.5 << 1 << 1;
    QTest::newRow("half width is one") << 0.5 << 1.0 << 1 << 1;
    QTest::newRow("rounds, not truncates") << 99.6 << -20.6 << 100 << -21;
    // Halves up: -0.5 / 1 keeps -1 black and 0 white, as the toolkit's window of -0.5 does
    QTest::newRow("negative half centre rounds up") << 1.0 << -0.5 << 1 << 0;
    QTest::newRow("fractional window") << 400.5 << -600.5 << 401 << -600;
    // This is the largest double below one half; adding 0.5 to it gives exactly 1.0 in double
    // arithmetic, so the expected 0 rules out rounding by adding a half and taking the floor.
    QTest::newRow("just below a half") << 2.0 << 0.49999999999999994 << 2 << 0;
    QTest::newRow("zero width") << 0.0 << 10.0 << 1 << 10;
    QTest::newRow("negative width") << -30.0 << 10.0 << 1 << 10;
    // Values beyond int clamp to INT_MAX and INT_MIN rather than wrapping.
    QTest::newRow("past the int range") << 1e12 << -1e12 << INT_MAX << INT_MIN;
    // An infinite width and a NaN centre both fall back to width 1 and centre 0.
    QTest::newRow("not finite") << inf << nan << 1 << 0;
}

void tst_RenderWindow::convertsWindow()
{
    QFETCH(double, width);
    QFETCH(double, centre);
    const RenderWindow window = ToRenderWindow(width, centre);
    QFETCH(int, nWidth);
    QFETCH(int, nCentre);
    QCOMPARE(window.nWidth, nWidth);
    QCOMPARE(window.nCentre, nCentre);
}

QTEST_APPLESS_MAIN(tst_RenderWindow)
#include "tst_RenderWindow.moc"
