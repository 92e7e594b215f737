// Qt
#include <QtTest>

// Orvane
#include "annotation/CShapeLine.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "viewer/ViewOrientation.h"

namespace {

// A 5 x 3 grey bitmap whose every pixel has its own value
CxImage NumberedBitmap()
{
    // Values 10, 20, ... 150: fifteen different grey levels, so any pixel that lands in the wrong
    // place shows up as a wrong value.
    BYTE values[15];
    for (int i = 0; i < 15; ++i)
        values[i] = BYTE(10 + 10 * i);
    CxImage image;
    image.CreateFromArray(values, 5, 3, 8, 5, true);
    return image;
}

// Maps a letter of a sequence to its menu command; any other character gives 0, which Compose
// leaves without effect.
int CommandOf(QChar c)
{
    switch (c.toLatin1()) {
    case 'M': return ID_IMAGE_MIRROR;
    case 'F': return ID_IMAGE_FLIP;
    case 'R': return ID_IMAGE_ROTATERIGHT;
    case 'L': return ID_IMAGE_ROTATELEFT;
    }
    return 0;
}

// The bitmap with the operations applied one after the other, as the user chose them
CxImage StepByStep(const QString& operations)
{
    // The reference result: each operation really done on the pixels, in the order given.
    CxImage image = NumberedBitmap();
    for (QChar c : operations) {
        switch (CommandOf(c)) {
        case ID_IMAGE_MIRROR: image.Mirror(); break;
        case ID_IMAGE_FLIP: image.Flip(); break;
        case ID_IMAGE_ROTATERIGHT: image.RotateRight(); break;
        case ID_IMAGE_ROTATELEFT: image.RotateLeft(); break;
        }
    }
    return image;
}

ViewOrientation Composed(const QString& operations)
{
    // Starts from the default orientation and folds in one command at a time, so the result
    // depends on the order of the letters.
    ViewOrientation o;
    for (QChar c : operations)
        o = Orientation::Compose(o, CommandOf(c));
    return o;
}

} // namespace

class tst_ViewOrientation : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void rendersLikeTheOperationsInOrder_data() { sequences_data(); }
    void rendersLikeTheOperationsInOrder();
    void findsTheSourcePixel_data() { sequences_data(); }
    void findsTheSourcePixel();
    void givesShapesTheirUnturnedPoints_data() { sequences_data(); }
    void givesShapesTheirUnturnedPoints();
    void otherCommandsChangeNothing();
    void undoTakesThePictureBack_data();
    void undoTakesThePictureBack();
    void storedShapeComesBackWhereItWas_data() { undoTakesThePictureBack_data(); }
    void storedShapeComesBackWhereItWas();
};

// The sequences cover no operation, each single one, pairs in both orders (RM and MR differ), and
// sequences that come back to the start, such as RRRR and MM.
void tst_ViewOrientation::sequences_data()
{
    QTest::addColumn<QString>("operations");
    for (const char* s : {"", "R", "L", "M", "F", "RR", "RM", "MR", "RF", "FR", "LM", "ML", "RMR", "MRF",
                          "FLM", "RRRR", "MM", "FMRL", "LLLF", "RMFLR"})
        QTest::newRow(*s ? s : "none") << QString::fromLatin1(s);
}

void tst_ViewOrientation::rendersLikeTheOperationsInOrder()
{
    QFETCH(QString, operations);
    const ViewOrientation o = Composed(operations);
    // However flips were chosen, the composed orientation is expected to leave bFlip false.
    QVERIFY(!o.bFlip);
    CxImage fresh = NumberedBitmap();
    // One Apply of the composed orientation must give the same pixels as the operations done one
    // by one, and DisplayedSize must predict the turned size, 5 x 3 or 3 x 5.
    Orientation::Apply(fresh, o);
    const CxImage expected = StepByStep(operations);
    QCOMPARE(fresh.GetQImage(), expected.GetQImage());
    QCOMPARE(Orientation::DisplayedSize(o, QSize(5, 3)), expected.GetQImage().size());
}

void tst_ViewOrientation::findsTheSourcePixel()
{
    QFETCH(QString, operations);
    const ViewOrientation o = Composed(operations);
    const QImage source = NumberedBitmap().GetQImage();
    const QImage shown = StepByStep(operations).GetQImage();
    // Because every source value is distinct, matching the value of each shown pixel pins
    // SourcePixel down exactly, and each result must also fall inside the source.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint s = Orientation::SourcePixel(o, QPoint(x, y), source.size());
            QVERIFY(QRect(QPoint(0, 0), source.size()).contains(s));
            QCOMPARE(source.pixel(s), shown.pixel(x, y));
        }
}

void tst_ViewOrientation::givesShapesTheirUnturnedPoints()
{
    // A shape drawn on the turned display goes back to the unturned image with the same form
    QFETCH(QString, operations);
    const ViewOrientation o = Composed(operations);
    const QSize shown = Orientation::DisplayedSize(o, QSize(5, 3));
    const QPoint displayed(1, 2);
    // The centre of displayed pixel (1, 2), so the stored point has to be the centre of the source
    // pixel that SourcePixel gives for it.
    const CDoublePoint start(displayed.x() + 0.5, displayed.y() + 0.5);
    const CDoublePoint end(start);
    const COLORREF colour = RGB(255, 0, 0);
    const int width = 1;
    CShapeLine line(&start, &end, &colour, &width);
    // This takes the size as displayed, not the 5 x 3 source size.
    line.StoreOriginalPoints(o.nAngle, o.bFlip, o.bMirror, shown.width(), shown.height(), 1.0f);
    const QPoint source = Orientation::SourcePixel(o, displayed, QSize(5, 3));
    QCOMPARE(line.GetOrigStartPoint().x, source.x() + 0.5);
    QCOMPARE(line.GetOrigStartPoint().y, source.y() + 0.5);
}

void tst_ViewOrientation::otherCommandsChangeNothing()
{
    // Fields in the order mirror, flip, angle, as at the braces below; a command that is not an
    // orientation, or 0, leaves it as it was.
    const ViewOrientation turned{true, false, 90};
    QCOMPARE(Orientation::Compose(turned, ID_IMAGE_NEGATIVE), turned);
    QCOMPARE(Orientation::Compose(turned, 0), turned);
}

void tst_ViewOrientation::undoTakesThePictureBack_data()
{
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("angle");
    // Two mirror values, two flip values and four angles give 16 rows, including flip set, which
    // Compose itself is not expected to produce.
    for (int m = 0; m < 2; ++m)
        for (int f = 0; f < 2; ++f)
            for (int angle : {0, 90, 180, 270})
                QTest::addRow("mirror %d flip %d angle %d", m, f, angle) << bool(m) << bool(f) << angle;
}

// A picture shown in an orientation comes back unturned, whatever the orientation
void tst_ViewOrientation::undoTakesThePictureBack()
{
    QFETCH(bool, mirror);
    QFETCH(bool, flip);
    QFETCH(int, angle);
    const ViewOrientation o{mirror, flip, angle};
    CxImage image = NumberedBitmap();
    Orientation::Apply(image, o);
    // Undo after Apply must restore the exact pixels, not just the size.
    Orientation::Undo(image, o);
    QCOMPARE(image.GetQImage(), NumberedBitmap().GetQImage());
}

// Points of a shape as an orientation shows a 300 x 200 image, saved and brought into the
// orientation again, are the same points: no fraction of a pixel is lost on the way
void tst_ViewOrientation::storedShapeComesBackWhereItWas()
{
    QFETCH(bool, mirror);
    QFETCH(bool, flip);
    QFETCH(int, angle);
    const ViewOrientation o{mirror, flip, angle};
    const QSize source(300, 200);
    // Fractional coordinates check that no part of a pixel is lost; every coordinate is below 200,
    // so both points lie on the display whether it shows 300 x 200 or 200 x 300.
    const CDoublePoint start(17.25, 141.5), end(183.0, 9.75);
    const COLORREF colour = RGB(255, 0, 0);
    const int width = 1;
    CShapeLine line(&start, &end, &colour, &width);
    Orientation::StoreShape(line, o, source);
    QVERIFY(QRectF(0, 0, 300, 200).contains(QPointF(line.GetOrigStartPoint().x, line.GetOrigStartPoint().y)));
    Orientation::OrientShape(line, o, source);
    // Exact equality on doubles: the round trip must come back to the same values, not to values
    // close to them.
    QCOMPARE(line.GetStartPoint().x, start.x);
    QCOMPARE(line.GetStartPoint().y, start.y);
    QCOMPARE(line.GetEndPoint().x, end.x);
    QCOMPARE(line.GetEndPoint().y, end.y);
}

QTEST_MAIN(tst_ViewOrientation)
#include "tst_ViewOrientation.moc"
