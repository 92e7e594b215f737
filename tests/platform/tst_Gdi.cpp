// Qt
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

// Orvane
#include "platform/Gdi.h"

namespace {

// Black RGB32, so CountWhite counts only what a call drew in white.
QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

int CountWhite(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == QColor(Qt::white);
    return n;
}

} // namespace

class tst_Gdi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void convertsColourReferences();
    void lineToLeavesOutEndPoint_data();
    void lineToLeavesOutEndPoint();
    void rectanglesExcludeRightAndBottom();
    void textOutPlacesTopAtY();
    void mapsWindowsFaces_data();
    void mapsWindowsFaces();
    void negativeHeightIsPixelSize_data();
    void negativeHeightIsPixelSize();
    void pointSizeIsAt96Dpi();
    void positiveHeightIsCellHeight_data();
    void positiveHeightIsCellHeight();
    void dialogUnits();
};

void tst_Gdi::initTestCase()
{
    // Every face and cell of the tables asked for first, so that a size kept for one face is
    // never taken for another
    for (const char* face : {"Verdana", "Times New Roman", "Arial", "MS Sans Serif"})
        for (int height : {1, 12, 13, 20, 100})
            (void)Gdi::Font(QString::fromLatin1(face), height, 700);
}

void tst_Gdi::convertsColourReferences()
{
    // A COLORREF keeps red in the lowest byte and blue in the third, so RGB(1, 2, 3) is
    // 0x00030201.
    QCOMPARE(RGB(1, 2, 3), COLORREF(0x00030201));
    QCOMPARE(Gdi::ColorFromRef(RGB(255, 128, 0)), QColor(255, 128, 0));
    QCOMPARE(Gdi::RefFromColor(QColor(10, 20, 30)), RGB(10, 20, 30));
}

void tst_Gdi::lineToLeavesOutEndPoint_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("pixels");
    // The end point is left out: x 1 to 5 are drawn, 5 pixels.
    QTest::newRow("horizontal") << QPoint(1, 2) << QPoint(6, 2) << 5;
    QTest::newRow("reversed") << QPoint(6, 2) << QPoint(1, 2) << 5;
    QTest::newRow("vertical") << QPoint(3, 0) << QPoint(3, 7) << 7;
    // The diagonal covers (0,0) to (3,3), 4 pixels, without (4,4).
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(4, 4) << 4;
    // A line from a point to itself draws nothing.
    QTest::newRow("zero length") << QPoint(2, 2) << QPoint(2, 2) << 0;
}

void tst_Gdi::lineToLeavesOutEndPoint()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, pixels);
    QImage image = Blank(10, 10);
    {
        QPainter p(&image);
        p.setPen(Gdi::Pen(RGB(255, 255, 255)));
        Gdi::LineTo(p, from, to);
    }
    QCOMPARE(CountWhite(image), pixels);
    // Only when something was drawn: the start must be white and the end black.
    if (pixels > 0) {
        QCOMPARE(image.pixelColor(from), QColor(Qt::white));
        QCOMPARE(image.pixelColor(to), QColor(Qt::black));
    }
}

void tst_Gdi::rectanglesExcludeRightAndBottom()
{
    // Right and bottom are left out, so x 2..4 by y 3..6 is 3 x 4 = 12 pixels. (4, 6) is the last
    // one inside and (5, 6) the first outside.
    const RECT r{2, 3, 5, 7};
    QCOMPARE(Gdi::ToQRect(r), QRect(2, 3, 3, 4));
    QCOMPARE(Gdi::FromQRect(QRect(2, 3, 3, 4)), r);
    QImage image = Blank(8, 8);
    {
        QPainter p(&image);
        Gdi::FillSolidRect(p, r, RGB(255, 255, 255));
    }
    QCOMPARE(CountWhite(image), 12);
    QCOMPARE(image.pixelColor(4, 6), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 6), QColor(Qt::black));
    image = Blank(8, 8);
    {
        QPainter p(&image);
        Gdi::FrameRect(p, r, RGB(255, 255, 255));
    }
    // The frame is the 3 x 4 outline without its 1 x 2 inside, 10 pixels.
    QCOMPARE(CountWhite(image), 3 * 4 - 1 * 2);
}

void tst_Gdi::textOutPlacesTopAtY()
{
    QImage image = Blank(200, 60);
    QPainter p(&image);
    // A negative height is the pixel size (see negativeHeightIsPixelSize).
    p.setFont(Gdi::Font("Arial", -20));
    p.setPen(Qt::white);
    // y is the top of the text cell, not the baseline, so every drawn pixel must lie between 10
    // and 10 plus the font's height.
    Gdi::TextOut(p, 5, 10, "Hg");
    p.end();
    // Nothing above the cell top, something below it, nothing below the cell bottom
    const QFontMetrics fm(Gdi::Font("Arial", -20));
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::black)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    QVERIFY(top >= 10);
    QVERIFY(bottom < 10 + fm.height());
}

void tst_Gdi::mapsWindowsFaces_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("family");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
    // The lower-case "verdana" is still mapped, so the match ignores case.
    QTest::newRow("Verdana") << "verdana" << "DejaVu Sans";
    // A face with no mapping passes through unchanged.
    QTest::newRow("other") << "Liberation Mono" << "Liberation Mono";
}

void tst_Gdi::mapsWindowsFaces()
{
    QFETCH(QString, face);
    QFETCH(QString, family);
    QCOMPARE(Gdi::MapFontFace(face), family);
}

void tst_Gdi::negativeHeightIsPixelSize_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("pixels");
    QTest::newRow("Arial -14") << "Arial" << -14 << 400 << 14;
    QTest::newRow("Arial -16 bold") << "Arial" << -16 << 700 << 16;
    // A height of 0 gives 13 pixels.
    QTest::newRow("default height") << "Arial" << 0 << 400 << 13;
}

void tst_Gdi::negativeHeightIsPixelSize()
{
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(int, weight);
    QFETCH(int, pixels);
    const QFont font = Gdi::Font(face, height, weight);
    QCOMPARE(font.pixelSize(), pixels);
    // Weights of 700 and above are bold; everything below is normal.
    QCOMPARE(font.weight(), weight >= 700 ? QFont::Bold : QFont::Normal);
}

void tst_Gdi::pointSizeIsAt96Dpi()
{
    // The size is in tenths of a point at 96 dpi: 8 pt × 96 / 72 = 10.67, giving 11. For the next
    // line, 12 pt gives exactly 16.
    QCOMPARE(Gdi::PointFont("MS Sans Serif", 80).pixelSize(), 11); // 8 pt
    QCOMPARE(Gdi::PointFont("Arial", 120).pixelSize(), 16);
}

// A positive height is the cell, ascent plus descent of the face drawn: the largest pixel size
// whose cell fits it, so that one exists exactly where the face has it
void tst_Gdi::positiveHeightIsCellHeight_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("weight");
    QTest::newRow("tool bar tooltips") << "Arial" << 20 << 700;
    QTest::newRow("cine label") << "Verdana" << 12 << 700;
    QTest::newRow("icon button caption") << "MS Sans Serif" << 12 << 1;
    QTest::newRow("pane overlay") << "MS Sans Serif" << 13 << 400;
    QTest::newRow("serif") << "Times New Roman" << 12 << 400;
    QTest::newRow("large") << "Arial" << 100 << 400;
    // No size has a cell of 1 pixel, so the result stops at the smallest size, 1.
    QTest::newRow("below the smallest cell") << "Arial" << 1 << 400;
}

void tst_Gdi::positiveHeightIsCellHeight()
{
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(int, weight);
    const QFont font = Gdi::Font(face, height, weight);
    QCOMPARE(QFontInfo(font).family(), Gdi::MapFontFace(face));
    // The cell height of this font at a given pixel size, ascent plus descent.
    const auto cell = [&font](int pixels) {
        QFont f = font;
        f.setPixelSize(pixels);
        const QFontMetrics fm(f);
        return fm.ascent() + fm.descent();
    };
    const int pixels = font.pixelSize();
    QVERIFY(pixels >= 1);
    // The size found fits its cell in the height, and the next size up (next line) does not. A
    // size of 1 is the floor, where nothing may fit.
    QVERIFY2(pixels == 1 || cell(pixels) <= height, qPrintable(QString::number(cell(pixels))));
    QVERIFY2(cell(pixels + 1) > height, qPrintable(QString::number(pixels)));
    // A cell is taller than its pixel size, so the size stays below any height above 1.
    if (height > 1)
        QVERIFY(pixels < height);
    // The same again (found once and kept)
    QCOMPARE(Gdi::Font(face, height, weight).pixelSize(), pixels);
}

void tst_Gdi::dialogUnits()
{
    // The three values fit 3/2 across and 13/8 down with the fraction dropped: 100 × 13 / 8 =
    // 162.5 gives 162.
    QCOMPARE(Gdi::DluX(100), 150);
    QCOMPARE(Gdi::DluY(8), 13);
    QCOMPARE(Gdi::DluY(100), 162);
}

QTEST_MAIN(tst_Gdi)
#include "tst_Gdi.moc"
