// Qt
#include <QPainter>
#include <QtTest>

// std
#include <cstring>

// Orvane
#include "platform/CxImage.h"

namespace {

// A 3 x 2 grey and a 3 x 2 colour bitmap, rows given top first.
const BYTE kGrey[] = {1, 2, 3,
                      4, 5, 6};
// Three bytes a pixel, so a row of 3 pixels takes 9 bytes, the stride Make passes. The first byte
// of each pixel runs 10, 20, … 60, which the 24-bit rows of transformsInPlace read as grey × 10.
const BYTE kColour[] = {10, 11, 12, 20, 21, 22, 30, 31, 32,
                        40, 41, 42, 50, 51, 52, 60, 61, 62};

// Builds the 3 x 2 fixture with the array's first row on top (last argument true), so pixel (0, 0)
// is grey 1 or red 10. Any bpp other than 8 gives the colour bitmap.
CxImage Make(int bpp)
{
    CxImage image;
    if (bpp == 8)
        image.CreateFromArray(kGrey, 3, 2, 8, 3, true);
    else
        image.CreateFromArray(kColour, 3, 2, 24, 9, true);
    return image;
}

// Pixels as nested lists of the value (grey) or of the first (red) byte, top row first.
QList<QList<int>> Pixels(const CxImage& image)
{
    QList<QList<int>> rows;
    const QImage& q = image.GetQImage();
    // Bytes per pixel, 1 or 3, so x * step is the first byte of pixel x in the scan line. At 24
    // bits, x = 2 in the top row reads byte 6, value 30.
    const int step = int(image.GetBpp() / 8);
    for (int y = 0; y < q.height(); ++y) {
        QList<int> row;
        for (int x = 0; x < q.width(); ++x)
            row << q.constScanLine(y)[x * step];
        rows << row;
    }
    return rows;
}

} // namespace

// Lets RECT be a data column in cropsClippedToBitmap_data and a QFETCH target.
Q_DECLARE_METATYPE(RECT)

class tst_CxImage : public QObject
{
    Q_OBJECT
private slots:
    void createsFromArrayInEitherRowOrder_data();
    void createsFromArrayInEitherRowOrder();
    void keepsColourByteOrder();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void transformsInPlace_data();
    void transformsInPlace();
    void rotatesIntoDestination();
    void increasesDepthKeepingPicture();
    void clearsAndNegates();
    void resamplesToExactSize();
    void cropsClippedToBitmap_data();
    void cropsClippedToBitmap();
    void copiesAreIndependent();
    void sharesPictureUntilEitherChanges_data();
    void sharesPictureUntilEitherChanges();
    void drawsStretchedWithoutSmoothing();
    void emptyBitmapDrawsNothing();
    void loadsMissingResourceAsEmpty();
    void givesBackPixelsAndRendersThemAgain_data();
    void givesBackPixelsAndRendersThemAgain();
};

void tst_CxImage::createsFromArrayInEitherRowOrder_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("topLeft");
    // With flip true the array's first row becomes the top row, so (0, 0) is 1. With false the
    // first row is the bottom, and (0, 0) comes from the array's second row, 4.
    QTest::newRow("first row on top") << true << 1;
    QTest::newRow("first row at bottom") << false << 4;
}

void tst_CxImage::createsFromArrayInEitherRowOrder()
{
    QFETCH(bool, flip);
    QFETCH(int, topLeft);
    CxImage image;
    QVERIFY(image.CreateFromArray(kGrey, 3, 2, 8, 3, flip));
    QCOMPARE(image.GetWidth(), 3u);
    QCOMPARE(image.GetHeight(), 2u);
    QCOMPARE(image.GetBpp(), 8u);
    QCOMPARE(Pixels(image)[0][0], topLeft);
}

void tst_CxImage::keepsColourByteOrder()
{
    const CxImage image = Make(24);
    QCOMPARE(image.GetBpp(), 24u);
    const uchar* row = image.GetQImage().constScanLine(1);
    QCOMPARE(int(row[3]), 50); // red, green, blue as given
    QCOMPARE(int(row[4]), 51);
    QCOMPARE(int(row[5]), 52);
    QCOMPARE(image.GetQImage().pixelColor(1, 1), QColor(50, 51, 52));
}

void tst_CxImage::refusesBadArguments_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("stride");
    // A 24-bit row of 3 pixels needs 9 bytes, so a stride of 8 is one short. 16 is neither of the
    // depths the other tests create.
    QTest::newRow("zero width") << 0 << 2 << 8 << 3;
    QTest::newRow("zero height") << 3 << 0 << 8 << 3;
    QTest::newRow("16 bits") << 3 << 2 << 16 << 6;
    QTest::newRow("short stride") << 3 << 2 << 24 << 8;
}

void tst_CxImage::refusesBadArguments()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bpp);
    QFETCH(int, stride);
    // Starts from a valid grey bitmap, so the test shows that a refused call also empties it:
    // width and bpp drop to 0 instead of staying 3 and 8.
    CxImage image = Make(8);
    // kColour holds 18 bytes, enough for every row of every case, so only the arguments cause the
    // refusal.
    QVERIFY(!image.CreateFromArray(kColour, DWORD(width), DWORD(height), DWORD(bpp), DWORD(stride), true));
    QVERIFY(!image.IsValid());
    QCOMPARE(image.GetWidth(), 0u);
    QCOMPARE(image.GetBpp(), 0u);
}

void tst_CxImage::transformsInPlace_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<QList<int>>>("expected");
    for (int bpp : {8, 24}) {
        // Expected first byte of a pixel whose grey fixture value is `grey`. At 24 bits the red
        // byte is ten times it, e.g. grey 3 gives red 30.
        const auto v = [bpp](int grey) { return bpp == 8 ? grey : grey * 10; }; // red bytes 10..60
        const char* depth = bpp == 8 ? "8-bit " : "24-bit ";
        QTest::newRow(QByteArray(depth).append("mirror").constData()) << bpp << "mirror"
            << QList<QList<int>>{{v(3), v(2), v(1)}, {v(6), v(5), v(4)}};
        QTest::newRow(QByteArray(depth).append("flip").constData()) << bpp << "flip"
            << QList<QList<int>>{{v(4), v(5), v(6)}, {v(1), v(2), v(3)}};
        // Turning clockwise makes the old left column, read bottom to top, the new top row (4 then
        // 1). The result is 2 wide and 3 high.
        QTest::newRow(QByteArray(depth).append("rotate right").constData()) << bpp << "right"
            << QList<QList<int>>{{v(4), v(1)}, {v(5), v(2)}, {v(6), v(3)}};
        // Turning counterclockwise makes the old right column, read top to bottom, the new top row
        // (3 then 6).
        QTest::newRow(QByteArray(depth).append("rotate left").constData()) << bpp << "left"
            << QList<QList<int>>{{v(3), v(6)}, {v(2), v(5)}, {v(1), v(4)}};
    }
}

void tst_CxImage::transformsInPlace()
{
    QFETCH(int, bpp);
    QFETCH(QString, operation);
    QFETCH(QList<QList<int>>, expected);
    CxImage image = Make(bpp);
    // The final else covers the "left" rows.
    if (operation == "mirror")
        QVERIFY(image.Mirror());
    else if (operation == "flip")
        QVERIFY(image.Flip());
    else if (operation == "right")
        QVERIFY(image.RotateRight());
    else
        QVERIFY(image.RotateLeft());
    // Each transform must keep the depth it started with.
    QCOMPARE(image.GetBpp(), DWORD(bpp));
    QCOMPARE(Pixels(image), expected);
}

void tst_CxImage::rotatesIntoDestination()
{
    CxImage image = Make(8);
    CxImage turned;
    // Given a destination, the turned picture lands there and the source keeps its 3 x 2 shape,
    // unlike the in-place rows above.
    QVERIFY(image.RotateRight(&turned));
    QCOMPARE(image.GetWidth(), 3u);
    QCOMPARE(turned.GetWidth(), 2u);
    QCOMPARE(turned.GetHeight(), 3u);
}

void tst_CxImage::increasesDepthKeepingPicture()
{
    CxImage image = Make(8);
    // Widening 8 to 24 bits gives each grey value equal red, green and blue, so grey 6 at (2, 1)
    // reads as (6, 6, 6).
    QVERIFY(image.IncreaseBpp(24));
    QCOMPARE(image.GetBpp(), 24u);
    QCOMPARE(image.GetQImage().pixelColor(2, 1), QColor(6, 6, 6));
    // From 24 bits, a request for 32 is refused.
    QVERIFY(!image.IncreaseBpp(32));
}

void tst_CxImage::clearsAndNegates()
{
    CxImage grey = Make(8);
    QVERIFY(grey.Negative());
    // Row 1, column 2 is the bottom-right pixel, grey 6, so its negative is 249.
    QCOMPARE(Pixels(grey)[1][2], 255 - 6);
    CxImage colour = Make(24);
    QVERIFY(colour.Negative());
    QCOMPARE(colour.GetQImage().pixelColor(0, 0), QColor(255 - 10, 255 - 11, 255 - 12));
    // Clear keeps size and depth and sets every pixel to the value, here black.
    colour.Clear(0);
    QCOMPARE(colour.GetWidth(), 3u);
    QCOMPARE(colour.GetBpp(), 24u);
    QCOMPARE(colour.GetQImage().pixelColor(2, 1), QColor(0, 0, 0));
}

void tst_CxImage::resamplesToExactSize()
{
    CxImage image = Make(24);
    // Enlarges 3 x 2 to 7 x 5. Each dimension grows by its own factor, yet both must come out
    // exact.
    QVERIFY(image.Resample(7, 5));
    QCOMPARE(image.GetWidth(), 7u);
    QCOMPARE(image.GetHeight(), 5u);
    CxImage smooth = Make(8);
    // Bicubic resampling stretches the width and halves the height, 3 x 2 to 11 x 1.
    QVERIFY(smooth.Resample2(11, 1, CxImage::IM_BICUBIC, CxImage::OM_TRANSPARENT));
    QCOMPARE(smooth.GetWidth(), 11u);
    QCOMPARE(smooth.GetHeight(), 1u);
    // A zero width is refused.
    QVERIFY(!smooth.Resample(0, 3));
}

void tst_CxImage::cropsClippedToBitmap_data()
{
    QTest::addColumn<RECT>("rect");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("topLeft");
    // A RECT is left, top, right, bottom, with right and bottom left out. So {1, 0, 3, 1} is
    // columns 1 to 2 of row 0, 2 x 1, starting at grey 2.
    QTest::newRow("inside") << RECT{1, 0, 3, 1} << 2 << 1 << 2;
    // Clipped to columns 2 and row 1, the bitmap's last pixel, grey 6.
    QTest::newRow("past the corner") << RECT{2, 1, 10, 10} << 1 << 1 << 6;
    // Clipped to column 0 and row 0, grey 1.
    QTest::newRow("before the origin") << RECT{-4, -4, 1, 1} << 1 << 1 << 1;
    // Nothing of the bitmap lies inside, so the part comes out 0 x 0. A topLeft of -1 marks that
    // there is no pixel to check.
    QTest::newRow("outside") << RECT{5, 5, 9, 9} << 0 << 0 << -1;
}

void tst_CxImage::cropsClippedToBitmap()
{
    QFETCH(RECT, rect);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, topLeft);
    CxImage image = Make(8);
    CxImage part;
    // The destination starts full, so the "outside" row shows that Crop empties it rather than
    // leaving it as it was.
    part.CreateFromArray(kGrey, 3, 2, 8, 3, true);
    image.Crop(rect, &part);
    QCOMPARE(int(part.GetWidth()), width);
    QCOMPARE(int(part.GetHeight()), height);
    if (topLeft >= 0)
        QCOMPARE(Pixels(part)[0][0], topLeft);
    QCOMPARE(image.GetWidth(), 3u); // the source stays whole
}

void tst_CxImage::copiesAreIndependent()
{
    CxImage source = Make(8);
    // With the second flag true the pixels are copied. With it false (the blank below) the width
    // still carries over.
    CxImage copy(source, true, false, false);
    CxImage full;
    QVERIFY(full.Copy(source));
    // Both copies still read 1 after the source is negated, so neither shares the source's pixels.
    source.Negative();
    QCOMPARE(Pixels(copy)[0][0], 1);
    QCOMPARE(Pixels(full)[0][0], 1);
    CxImage blank(source, false, false, false);
    QCOMPARE(blank.GetWidth(), 3u);
    QVERIFY(full.Destroy());
    QVERIFY(!full.IsValid());
}

void tst_CxImage::sharesPictureUntilEitherChanges_data()
{
    QTest::addColumn<int>("bpp");
    QTest::newRow("grey") << 8;
    QTest::newRow("colour") << 24;
}

void tst_CxImage::sharesPictureUntilEitherChanges()
{
    QFETCH(int, bpp);
    // Covers the whole picture, row padding included, because the length comes from GetRowBytes
    // times height.
    const auto fill = [](CxImage& image, int value) {
        std::memset(image.GetBits(), value, std::size_t(image.GetRowBytes()) * image.GetHeight());
    };
    CxImage rendered;
    QVERIFY(rendered.Prepare(3, 2, DWORD(bpp)));
    fill(rendered, 7);
    CxImage shown;
    QVERIFY(shown.Share(rendered.GetQImage()));
    // Share holds the very same pixel buffer as the renderer's picture.
    QCOMPARE(shown.GetQImage().constBits(), rendered.GetQImage().constBits()); // no copy
    QCOMPARE(shown.GetBpp(), DWORD(bpp));
    // The next render goes into a picture of its own while the shown one is held
    QVERIFY(rendered.Prepare(3, 2, DWORD(bpp)));
    QVERIFY(rendered.GetQImage().constBits() != shown.GetQImage().constBits());
    fill(rendered, 9);
    QCOMPARE(Pixels(shown)[0][0], 7);
    // A picture held alone is filled in place
    shown.Destroy();
    const uchar* own = rendered.GetQImage().constBits();
    // Once nothing else holds it, Prepare with the same size and depth reuses the buffer.
    QVERIFY(rendered.Prepare(3, 2, DWORD(bpp)));
    QCOMPARE(rendered.GetQImage().constBits(), own);
    // Only the system's own depths are held
    QVERIFY(!shown.Share(QImage(2, 2, QImage::Format_ARGB32)));
    QVERIFY(!shown.IsValid());
}

void tst_CxImage::drawsStretchedWithoutSmoothing()
{
    QImage target(9, 4, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        QVERIFY(Make(8).Draw2(&p, 0, 0, 9, 4));
    }
    // Each source pixel covers a 3 x 2 block, unblended
    QCOMPARE(target.pixelColor(0, 0), QColor(1, 1, 1));
    QCOMPARE(target.pixelColor(2, 1), QColor(1, 1, 1));
    QCOMPARE(target.pixelColor(3, 0), QColor(2, 2, 2));
    QCOMPARE(target.pixelColor(8, 3), QColor(6, 6, 6));
}

void tst_CxImage::emptyBitmapDrawsNothing()
{
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::red);
    CxImage empty;
    {
        QPainter p(&target);
        QVERIFY(!empty.Draw2(&p, 0, 0, 4, 4));
        QVERIFY(!empty.Draw(&p, 0, 0, 4, 4, nullptr, false));
    }
    QCOMPARE(target.pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(!empty.Negative());
    QVERIFY(!empty.RotateLeft());
    empty.Clear(0);
    QCOMPARE(empty.GetBpp(), 0u);
}

void tst_CxImage::loadsMissingResourceAsEmpty()
{
    CxImage image = Make(8);
    QVERIFY(!image.LoadResource(999999));
    QVERIFY(!image.IsValid());
}

// A renderer that makes the grey bitmap again, counting its renderings
CxImage Rendered(int* renderings)
{
    CxImage image = Make(8);
    // The counter is captured by pointer, so it must outlive the bitmap and any copy that renders
    // with it. Each rendering replaces the target with a fresh 3 x 2 grey fixture.
    image.SetRestore([renderings](CxImage& target) {
        ++*renderings;
        target = Make(8);
        return true;
    });
    return image;
}

void tst_CxImage::givesBackPixelsAndRendersThemAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("deferred"); // given back after the change
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QList<int>>>("pixels");
    QTest::newRow("none") << QString() << true << 3 << QList<QList<int>>{{1, 2, 3}, {4, 5, 6}};
    // Each grey value v reads 255 - v, so 1 becomes 254.
    QTest::newRow("negative") << QStringLiteral("negative") << true << 3 << QList<QList<int>>{{254, 253, 252}, {251, 250, 249}};
    // A mirror followed by a flip is a half turn, so the bottom row read backwards comes first.
    QTest::newRow("mirror, flip") << QStringLiteral("mirror flip") << true << 3 << QList<QList<int>>{{6, 5, 4}, {3, 2, 1}};
    QTest::newRow("turn right") << QStringLiteral("right") << true << 2 << QList<QList<int>>{{4, 1}, {5, 2}, {6, 3}};
    QTest::newRow("turn left") << QStringLiteral("left") << true << 2 << QList<QList<int>>{{3, 6}, {2, 5}, {1, 4}};
    // Pixels written or replaced can't be rendered again: they stay
    QTest::newRow("written") << QStringLiteral("written") << false << 3 << QList<QList<int>>{{9, 2, 3}, {4, 5, 6}};
    QTest::newRow("cleared") << QStringLiteral("clear") << false << 3 << QList<QList<int>>{{0, 0, 0}, {0, 0, 0}};
    // The picture Prepare makes is then cleared to 7.
    QTest::newRow("new picture") << QStringLiteral("prepare") << false << 3 << QList<QList<int>>{{7, 7, 7}, {7, 7, 7}};
}

void tst_CxImage::givesBackPixelsAndRendersThemAgain()
{
    QFETCH(QString, change);
    QFETCH(bool, deferred);
    QFETCH(int, width);
    QFETCH(QList<QList<int>>, pixels);
    int renderings = 0;
    CxImage image = Rendered(&renderings);
    const quint64 generation = image.GetGeneration();
    // Changes made while the pixels are given back render them first
    QVERIFY(image.Defer());
    QVERIFY(image.IsValid());
    QCOMPARE(image.GetWidth(), DWORD(3));
    QCOMPARE(image.GetBpp(), DWORD(8));
    // Steps run in the order written, so "mirror flip" mirrors first.
    for (const QString& step : change.split(' ', Qt::SkipEmptyParts)) {
        if (step == QLatin1String("negative"))
            image.Negative();
        if (step == QLatin1String("mirror"))
            image.Mirror();
        if (step == QLatin1String("flip"))
            image.Flip();
        if (step == QLatin1String("right"))
            image.RotateRight();
        if (step == QLatin1String("left"))
            image.RotateLeft();
        if (step == QLatin1String("written"))
            image.GetBits()[0] = 9;
        if (step == QLatin1String("clear"))
            image.Clear(0);
        if (step == QLatin1String("prepare")) {
            QVERIFY(image.Prepare(3, 2, 8));
            image.Clear(7);
        }
    }
    // The generation moves exactly when some step ran; the "none" row leaves it as it was.
    QCOMPARE(image.GetGeneration() != generation, !change.isEmpty());
    // A second Defer succeeds after transforms. The expected pixels show that they are applied
    // again on top of the fresh rendering: the negative row reads 254 although the renderer makes
    // 1. After writes, clears or a new picture it returns false, and the bitmap keeps its pixels.
    QCOMPARE(image.Defer(), deferred);
    QCOMPARE(image.IsDeferred(), deferred);
    QCOMPARE(int(image.GetWidth()), width);
    // A copy of a bitmap that gave its pixels back renders them when it needs them
    CxImage copy;
    copy.Copy(image);
    QCOMPARE(copy.IsDeferred(), deferred);
    // Reading the copy's pixels makes it render. For deferred rows, this includes the changes
    // replayed.
    QCOMPARE(Pixels(copy), pixels);
    QCOMPARE(Pixels(image), pixels);
    // Reading the pixels through Pixels has rendered the original too.
    QVERIFY(!image.IsDeferred());
}

QTEST_MAIN(tst_CxImage)
#include "tst_CxImage.moc"
