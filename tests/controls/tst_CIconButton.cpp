// Qt
#include <QtTest>

// Orvane
#include "controls/CIconButton.h"

class tst_CIconButton : public QObject
{
    Q_OBJECT
private slots:
    void loadsItsIconsOnce();
    void drawsNothingWithoutIcon();
    void drawsIconCaptionAndFrame();
    void clicksAsAButton();
};

void tst_CIconButton::loadsItsIconsOnce()
{
    CIconButton button;
    button.SetIcons(373, 373, 374, 374, 373);
    button.LoadIconImage(373);
    QVERIFY(!button.m_hIcon.isNull());
    // cacheKey names the pixmap's data: an equal key later means the image already held is shown
    // again, while a fresh load would get a new key.
    const qint64 normal = button.m_hIcon.cacheKey();
    button.Select();
    QVERIFY(button.m_bSelected);
    const qint64 selected = button.m_hIcon.cacheKey();
    QVERIFY(selected != normal);
    // Switching back and forth reuses the two icons loaded by SetIcons
    for (int i = 0; i < 3; ++i) {
        button.Deselect();
        QCOMPARE(button.m_hIcon.cacheKey(), normal);
        button.Select();
        QCOMPARE(button.m_hIcon.cacheKey(), selected);
    }
    // Loading the normal id by hand after all the switching still gives back the pixmap first
    // loaded, not a new one.
    button.LoadIconImage(373);
    QCOMPARE(button.m_hIcon.cacheKey(), normal);
}

void tst_CIconButton::drawsNothingWithoutIcon()
{
    QWidget top;
    top.setAutoFillBackground(true);
    QPalette pal = top.palette();
    pal.setColor(QPalette::Window, Qt::red);
    top.setPalette(pal);
    top.resize(120, 60);
    CIconButton button(&top);
    button.setText("Load");
    button.setGeometry(10, 10, 100, 40);
    // All ids are zero, so no state has an icon and m_hIcon stays null after Select as well.
    button.SetIcons(0, 0, 0, 0, 0);
    button.Select(); // no selected icon: nothing loaded
    QVERIFY(button.m_hIcon.isNull());
    const QImage shot = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The button covers x 10 to 109 and y 10 to 49 of the window; every pixel there must keep the
    // red background, so without an icon no caption, frame or fill is drawn.
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 110; ++x)
            QCOMPARE(QColor(shot.pixel(x, y)), QColor(Qt::red));
}

void tst_CIconButton::drawsIconCaptionAndFrame()
{
    CIconButton button;
    button.resize(100, 40);
    button.SetIcons(373, 373, 374, 374, 373);
    button.SetFontName("MS Sans Serif");
    button.LoadIconImage(373);
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor light = button.palette().color(QPalette::Light);
    const QColor dark = button.palette().color(QPalette::Dark);
    // Top row and left column are light, right column and bottom row dark; the dark edges take the
    // top-right (99,0) and bottom-left (0,39) corners.
    QCOMPARE(shot.pixel(0, 0), light.rgb());
    QCOMPARE(shot.pixel(98, 0), light.rgb());
    QCOMPARE(shot.pixel(0, 38), light.rgb());
    QCOMPARE(shot.pixel(99, 0), dark.rgb());
    QCOMPARE(shot.pixel(0, 39), dark.rgb());
    QCOMPARE(shot.pixel(99, 39), dark.rgb());
    // Inside: the icon, stretched (a vertical gradient)
    QVERIFY(qGray(shot.pixel(3, 5)) > qGray(shot.pixel(3, 34)));
    // The caption's height 12 is its cell: ascent plus descent of the face it is drawn in
    const QFontMetrics caption(*button.m_fontCaption.GetFont());
    // The family the caption font resolves to for the requested face is expected to be Liberation
    // Sans.
    QCOMPARE(QFontInfo(*button.m_fontCaption.GetFont()).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(caption.ascent() + caption.descent() <= 12);
}

void tst_CIconButton::clicksAsAButton()
{
    CIconButton button;
    button.resize(80, 30);
    QSignalSpy spy(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QTest::mousePress(&button, Qt::LeftButton);
    // Released at (200,200), outside the 80 by 30 button, the press emits no second clicked.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(tst_CIconButton)
#include "tst_CIconButton.moc"
