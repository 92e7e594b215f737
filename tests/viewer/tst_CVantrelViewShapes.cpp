// Shapes drawn with the mouse in a real view and then turned and flipped with it: the ellipse
// dragged any way writes its area above its box, keeps its box in whole image pixels and goes
// with an eraser click on any of its edges, and the texts of the measurements and annotations
// stay inside the pane.

// Qt
#include <QPainter>
#include <QtTest>

// std
#include <algorithm>
#include <cmath>
#include <memory>

// Orvane
#include "annotation/CQtFontMetrics.h"
#include "annotation/ShapeGeometry.h"
#include "app/COstrevanApp.h"
#include "res/resource.h"
#include "state/ToolState.h"
#include "study/CSeriesInfo.h"
#include "study/DicomCodecs.h"
#include "tests/viewer/MouseInput.h"
#include "tests/annotation/ShapeTestCanvas.h"
#include "tests/viewer/ShownStudy.h"
#include "tests/viewer/ShownStudyTest.h"
#include "toolpanes/CAnotTools.h"
#include "toolpanes/CEraseTools.h"
#include "toolpanes/COrientationTools.h"
#include "toolpanes/CToolView.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelView.h"
#include "viewer/ViewOrientation.h"

using namespace Fixtures;

namespace {

using namespace MouseInput;

// A click on a button of the tool bar or a panel, and what it posted

// The orientation panel's buttons
enum Operation { TurnLeft, TurnRight, FlipHorizontal, FlipVertical };

void Orient(CToolView* bar, Operation operation)
{
    if (!bar->m_pOrientationPopup)
        Click(&bar->m_btnOrientation);
    auto* panel = qobject_cast<COrientationTools*>(bar->m_pOrientationPopup.data());
    QVERIFY(panel);
    Click(panel->m_apButtons[size_t(operation)]);
}

// The shapes' green, also where the anti-aliased outline only partly covers a black pixel
bool IsShapeGreen(QRgb c)
{
    return qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90;
}

int GreenPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += IsShapeGreen(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// A canvas that draws a shape's lines and leaves out its texts
class LinesOnlyCanvas : public CShapeCanvas
{
public:
    using CShapeCanvas::CShapeCanvas;
    void TextOut(int, int, const QString&) override {}
};

// The font the shapes write in: the one a painter on a fresh picture starts with
QFontMetrics ShapeFontMetrics()
{
    QImage probe(1, 1, QImage::Format_RGB32);
    return QFontMetrics(QPainter(&probe).font());
}

// Where the view draws the image's top left
QPoint ImageOrigin(const CVantrelView* view)
{
    return view->m_ptPanOffset - view->GetScrollPosition();
}

// The ellipse's box in the pane, from its points as the view's last paint left them
QRect EllipseBox(const CVantrelView* view, const CShapeCollection* shape)
{
    const RECT r = ShapeGeometry::TruncatedRect(shape->GetStartPoint(), shape->GetEndPoint(), view->GetShapeZoom());
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).translated(ImageOrigin(view));
}

// How far the pixel (x, y) lies from the ellipse inscribed in `box`, near its outline
double FromOutline(const QRect& box, int x, int y)
{
    const double cx = (box.left() + box.right()) / 2.0, cy = (box.top() + box.bottom()) / 2.0;
    const double a = (box.right() - box.left()) / 2.0, b = (box.bottom() - box.top()) / 2.0;
    const double u = (x - cx) / a, v = (y - cy) / b;
    const double k = std::hypot(u, v);
    const double gradient = std::hypot(u / a, v / b) / (k > 0.0 ? k : 1.0);
    return gradient > 0.0 ? std::fabs(k - 1.0) / gradient : std::max(a, b);
}

// A black CT image, 256 x 256 unless told: the shapes' green is all that is green on it
ImageRecipe BlackCt(int columns = 256, int rows = 256)
{
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.columns = columns;
    recipe.rows = rows;
    recipe.minStored = recipe.maxStored = 0;
    return recipe;
}

bool IsWhole(CDoublePoint p)
{
    return p.x == std::floor(p.x) && p.y == std::floor(p.y);
}

// The box of a shape's saved copies, points in the unturned image
QRectF SavedBox(const CShapeCollection* shape)
{
    return QRectF(QPointF(shape->GetOrigStartPoint().x, shape->GetOrigStartPoint().y),
                  QPointF(shape->GetOrigEndPoint().x, shape->GetOrigEndPoint().y))
        .normalized();
}

} // namespace

class tst_CVantrelViewShapes : public ShownStudyTest
{
    Q_OBJECT
private slots:
    void ellipseWritesItsAreaAboveItsBox_data();
    void ellipseWritesItsAreaAboveItsBox();
    void ellipseKeepsItsBoxInWholeImagePixels_data();
    void ellipseKeepsItsBoxInWholeImagePixels();
    void eraserTakesTheEllipseOnEachEdge_data();
    void eraserTakesTheEllipseOnEachEdge();
    void textStaysInsideThePane_data();
    void textStaysInsideThePane();

private:
    // The single view showing the black image, with an ellipse dragged by the mouse from
    // `from` to the point opposite the image's centre, then turned clockwise and flipped top
    // to bottom when `turned`
    CShapeCollection* DragEllipse(ShownStudy& shown, QPoint from, bool turned)
    {
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        if (!shown.Study().AddImage(series, BlackCt()) || !shown.Show())
            return nullptr;
        CVantrelView* view = shown.View();
        const QPoint centre = QRect(view->m_ptPanOffset, view->GetTotalDeviceSize()).center();
        Click(&shown.ToolBar()->m_btnEllipse);
        Drag(view, centre + from, centre - from);
        if (shown.Grid()->m_arrShapes.size() != 1)
            return nullptr;
        if (turned) {
            // Nothing painted on the way: the next picture is the ellipse's first one turned
            // and flipped
            view->setUpdatesEnabled(false);
            Orient(shown.ToolBar(), TurnRight);
            Orient(shown.ToolBar(), FlipVertical);
            view->setUpdatesEnabled(true);
        }
        return shown.Grid()->m_arrShapes.front().get();
    }
};

// Corners the drag starts from, relative to the image's centre, each as drawn and turned with
// a flip (which takes the top left corner to the bottom right)
void tst_CVantrelViewShapes::ellipseWritesItsAreaAboveItsBox_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<bool>("turned");
    const QList<std::pair<const char*, QPoint>> corners = {{"from top left", QPoint(-150, -100)},
                                                            {"from top right", QPoint(150, -100)},
                                                            {"from bottom left", QPoint(-150, 100)},
                                                            {"from bottom right", QPoint(150, 100)}};
    for (const auto& [name, from] : corners) {
        QTest::newRow(name) << from << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, turned and flipped").arg(QLatin1String(name)))) << from << true;
    }
}

void tst_CVantrelViewShapes::ellipseWritesItsAreaAboveItsBox()
{
    QFETCH(QPoint, from);
    QFETCH(bool, turned);
    ShownStudy shown(m_dir.path());
    CShapeCollection* ellipse = DragEllipse(shown, from, turned);
    QVERIFY(ellipse);
    CVantrelView* view = shown.View();
    const QImage shot = view->grab().toImage();
    const QRect box = EllipseBox(view, ellipse);
    QVERIFY2(box.width() > 150 && box.height() > 150, qPrintable(QStringLiteral("box %1 x %2").arg(box.width()).arg(box.height())));

    // The outline is drawn in that box: its ends on the middle row and column
    const auto firstGreen = [&](QPoint p, QPoint step) {
        while (shot.rect().contains(p) && !IsShapeGreen(shot.pixel(p)))
            p += step;
        return p;
    };
    const QPoint middle = box.center();
    QCOMPARE(firstGreen(middle, QPoint(-1, 0)).x(), box.left());
    QCOMPARE(firstGreen(middle, QPoint(0, -1)).y(), box.top());
    QVERIFY(qAbs(firstGreen(middle, QPoint(1, 0)).x() - box.right()) <= 1);
    QVERIFY(qAbs(firstGreen(middle, QPoint(0, 1)).y() - box.bottom()) <= 1);

    // The area text, 25 pixels above the box's top left corner, is there and inside the pane
    const QFontMetrics fm = ShapeFontMetrics();
    QVERIFY(ellipse->GetText().startsWith(QLatin1String("Area=")));
    const QRect text(box.left(), box.top() - 25, fm.horizontalAdvance(ellipse->GetText()), fm.height());
    QVERIFY(text.bottom() < box.top());
    QVERIFY(view->rect().contains(text));
    QVERIFY2(GreenPixels(shot, text) > 30, "the text is written above the box");

    // Nothing else is green over the box: every green pixel there is the outline's
    const QRect around = box.adjusted(-2, -2, 2, 2);
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (IsShapeGreen(shot.pixel(x, y)))
                QVERIFY2(FromOutline(box, x, y) <= 2.0, qPrintable(QStringLiteral("green at (%1, %2)").arg(x).arg(y)));
}

// An ellipse dragged over fractions of image pixels, as drawn on the image as loaded or on
// the image turned (a zoom at which its sides are no whole number of pixels): once shown, its
// saved copies are the whole pixels of the box it shows, and they stay so through a flip and
// a turn; Reset brings back that box
void tst_CVantrelViewShapes::ellipseKeepsItsBoxInWholeImagePixels_data()
{
    QTest::addColumn<bool>("drawnTurned");
    QTest::newRow("drawn as loaded") << false;
    QTest::newRow("drawn turned") << true;
}

void tst_CVantrelViewShapes::ellipseKeepsItsBoxInWholeImagePixels()
{
    QFETCH(bool, drawnTurned);
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries("CT");
    QVERIFY(shown.Study().AddImage(series, BlackCt(300, 200)));
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    CToolView* bar = shown.ToolBar();
    if (drawnTurned)
        Orient(bar, TurnRight);
    const QPoint centre = QRect(view->m_ptPanOffset, view->GetTotalDeviceSize()).center();
    Click(&bar->m_btnEllipse);
    Drag(view, centre + QPoint(150, 100), centre - QPoint(150, 100));
    QCOMPARE(shown.Grid()->m_arrShapes.size(), std::size_t(1));
    const CShapeCollection* ellipse = shown.Grid()->m_arrShapes.front().get();
    QVERIFY(!IsWhole(ellipse->GetStartPoint()) || !IsWhole(ellipse->GetEndPoint()));

    view->grab();
    QVERIFY(IsWhole(ellipse->GetOrigStartPoint()));
    QVERIFY(IsWhole(ellipse->GetOrigEndPoint()));
    const QRectF box = SavedBox(ellipse);
    QVERIFY(QRectF(0, 0, 300, 200).contains(box));
    QVERIFY(box.width() > 40 && box.height() > 40);

    Orient(bar, FlipVertical);
    view->grab();
    Orient(bar, drawnTurned ? TurnRight : TurnLeft);
    view->grab();
    QCOMPARE(SavedBox(ellipse), box);

    Click(&bar->m_btnReset);
    view->grab();
    QCOMPARE(view->GetOrientation(), ViewOrientation());
    QCOMPARE(QRectF(QPointF(ellipse->GetStartPoint().x, ellipse->GetStartPoint().y),
                    QPointF(ellipse->GetEndPoint().x, ellipse->GetEndPoint().y)),
             box);
}

// The eraser's click on the outline where it meets each edge of its box, as drawn from the
// bottom right to the top left and turned with a flip; a click at the centre takes nothing
void tst_CVantrelViewShapes::eraserTakesTheEllipseOnEachEdge_data()
{
    QTest::addColumn<QPoint>("direction"); // from the centre outward to the outline; none: the centre
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("erased");
    const QList<std::pair<const char*, QPoint>> edges = {{"left", QPoint(-1, 0)},
                                                          {"top", QPoint(0, -1)},
                                                          {"right", QPoint(1, 0)},
                                                          {"bottom", QPoint(0, 1)},
                                                          {"centre", QPoint(0, 0)}};
    for (const auto& [name, direction] : edges) {
        const bool erased = !direction.isNull();
        QTest::newRow(name) << direction << false << erased;
        QTest::newRow(qPrintable(QStringLiteral("%1, turned and flipped").arg(QLatin1String(name))))
            << direction << true << erased;
    }
}

void tst_CVantrelViewShapes::eraserTakesTheEllipseOnEachEdge()
{
    QFETCH(QPoint, direction);
    QFETCH(bool, turned);
    QFETCH(bool, erased);
    ShownStudy shown(m_dir.path());
    CShapeCollection* ellipse = DragEllipse(shown, QPoint(150, 100), turned);
    QVERIFY(ellipse);
    CVantrelView* view = shown.View();
    const QImage shot = view->grab().toImage();
    // Where the outline shows
    QPoint at = EllipseBox(view, ellipse).center();
    QVERIFY(!IsShapeGreen(shot.pixel(at)));
    if (!direction.isNull()) {
        while (shot.rect().contains(at) && !IsShapeGreen(shot.pixel(at)))
            at += direction;
        QVERIFY(shot.rect().contains(at));
    }

    Click(&shown.ToolBar()->m_btnEraseTools);
    auto* panel = qobject_cast<CEraseTools*>(shown.ToolBar()->m_pErasePopup.data());
    QVERIFY(panel);
    Click(&panel->m_btnErase);
    QCOMPARE(g_bEraseMode, BYTE(1));
    ClickAt(view, at);
    QCOMPARE(shown.Grid()->m_arrShapes.empty(), erased);
}

// A shape drawn with the mouse in the top left pane of a 2 x 2 layout from the image's bottom
// right quarter to beyond the pane's bottom right corner, then turned or flipped: its text lies
// inside the pane, as drawn and after the operation
void tst_CVantrelViewShapes::textStaysInsideThePane_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("operation");
    QTest::newRow("length, flipped horizontally") << int(LINELENGTH) << int(FlipHorizontal);
    QTest::newRow("length, flipped vertically") << int(LINELENGTH) << int(FlipVertical);
    QTest::newRow("length, turned left") << int(LINELENGTH) << int(TurnLeft);
    QTest::newRow("length, turned right") << int(LINELENGTH) << int(TurnRight);
    QTest::newRow("ellipse, flipped vertically") << int(ELLIPSE) << int(FlipVertical);
    QTest::newRow("angle, turned right") << int(LINEANGLE) << int(TurnRight);
    QTest::newRow("Cobb angle, turned left") << int(COBBANGLE) << int(TurnLeft);
    QTest::newRow("text, flipped horizontally") << int(TEXTOUT) << int(FlipHorizontal);
}

void tst_CVantrelViewShapes::textStaysInsideThePane()
{
    QFETCH(int, tool);
    QFETCH(int, operation);
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries("CT");
    for (int i = 0; i < 4; ++i)
        QVERIFY(shown.Study().AddImage(series, BlackCt()));
    QVERIFY(shown.Show(2));
    shown.Grid()->OnCommand(ID_FRAME_LAYOUT2X2);
    QCoreApplication::processEvents();
    CVantrelView* view = shown.Grid()->GetPane(0, 0);
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());
    ClickAt(view, view->rect().center());
    QCOMPARE(shown.Grid()->GetSelectedView(), view);

    const QRect image(view->m_ptPanOffset, view->GetTotalDeviceSize());
    const QPoint from = image.topLeft() + QPoint(image.width() * 3 / 4, image.height() * 3 / 4);
    const QPoint beyond(view->width() + 100, view->height() + 100);
    CToolView* bar = shown.ToolBar();
    switch (tool) {
    case LINELENGTH:
        Click(&bar->m_btnLinear);
        Drag(view, from, beyond);
        break;
    case ELLIPSE:
        Click(&bar->m_btnEllipse);
        Drag(view, from, beyond);
        break;
    case LINEANGLE:
        Click(&bar->m_btnLineAngle);
        Drag(view, from, beyond);
        Send(view, QEvent::MouseMove, from - QPoint(0, 80), Qt::NoButton, Qt::NoButton);
        ClickAt(view, from - QPoint(0, 80));
        break;
    case COBBANGLE:
        // No control selects it
        ClearToolModes();
        m_nDrawShape = COBBANGLE;
        g_bToolActive = 1;
        Drag(view, from, beyond);
        Drag(view, from - QPoint(0, 60), beyond - QPoint(0, 20));
        break;
    case TEXTOUT: {
        Click(&bar->m_btnAnnotation);
        auto* panel = qobject_cast<CAnotTools*>(bar->m_pAnnotPopup.data());
        QVERIFY(panel);
        Click(&panel->m_btnText);
        Drag(view, from, beyond);
        QVERIFY(view->m_pTextEdit);
        QTest::keyClicks(view->m_pTextEdit, QStringLiteral("Note"));
        // A press while the edit is open completes the text
        ClickAt(view, view->rect().center());
        break;
    }
    default:
        QFAIL("no such tool");
    }
    QCOMPARE(shown.Grid()->m_arrShapes.size(), std::size_t(1));
    CShapeCollection* shape = shown.Grid()->m_arrShapes.front().get();

    // The texts the shape writes in the pane, as its last paint placed them, in the font's
    // measures; the pane shows green in each besides the shape's lines and the pane's own
    // frame, scales and corner texts
    const auto textsInside = [&](const char* when) {
        g_bAnnotationsHidden = 1;
        const QImage bare = view->grab().toImage();
        g_bAnnotationsHidden = 0;
        const QImage shot = view->grab().toImage();
        const CQtFontMetrics metrics;
        QImage scratch(view->size(), QImage::Format_RGB32);
        QImage lines(view->size(), QImage::Format_RGB32);
        lines.fill(Qt::black);
        QPainter scratchPainter(&scratch), linesPainter(&lines);
        RecordingCanvas canvas(scratchPainter, &scratch, metrics);
        LinesOnlyCanvas linesCanvas(linesPainter, &lines, metrics);
        linesCanvas.SetViewportOrg(ImageOrigin(view).x(), ImageOrigin(view).y());
        shape->Draw(&canvas, 0, view->GetShapeZoom());
        shape->Draw(&linesCanvas, 0, view->GetShapeZoom());
        linesPainter.end();
        QVERIFY2(!canvas.texts.isEmpty(), when);
        const QFontMetrics fm(canvas.GetFont());
        for (const RecordedText& t : canvas.texts) {
            const QRect r = QRect(t.x, t.y, fm.horizontalAdvance(t.text), fm.height()).translated(ImageOrigin(view));
            QVERIFY2(view->rect().contains(r), qPrintable(QStringLiteral("%1: \"%2\" at (%3, %4) %5 x %6 in a pane %7 x %8")
                                                              .arg(QLatin1String(when), t.text)
                                                              .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                                              .arg(view->width()).arg(view->height())));
            int written = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    written += IsShapeGreen(shot.pixel(x, y)) && !IsShapeGreen(lines.pixel(x, y))
                                       && !IsShapeGreen(bare.pixel(x, y))
                                   ? 1
                                   : 0;
            QVERIFY2(written > 20, qPrintable(QStringLiteral("%1: %2 pixels of \"%3\"").arg(QLatin1String(when)).arg(written).arg(t.text)));
        }
    };
    textsInside("as drawn");
    if (QTest::currentTestFailed())
        return;
    Orient(bar, Operation(operation));
    textsInside("turned or flipped");
}

QTEST_MAIN(tst_CVantrelViewShapes)
#include "tst_CVantrelViewShapes.moc"
