// The pane as the view paints it, pixel for pixel, against a reference composed in the test the
// way the pane was composed when every paint went through one client-sized buffer: the buffer
// filled black, the bitmap stretched into it pixel by pixel (nearest pixel), the shapes of the
// image, the scales, the rubber band, the pane frame and the corner texts laid out afresh. Zoom
// in and out, pans past every edge, turns and flips, the overlay on and off, shapes drawn and
// hidden, the rubber band of a drag, the reduced picture of a held button, repaints after
// each change of a window drag, and every change made to a large picture once the pane was
// still and kept only the part it shows.

// Qt
#include <QFile>
#include <QPainter>
#include <QTransform>
#include <QtTest>

// std
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

// Orvane
#include "annotation/CQtFontMetrics.h"
#include "annotation/CShapeCanvas.h"
#include "annotation/CShapeCollection.h"
#include "app/COstrevanApp.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/viewer/MouseInput.h"
#include "tests/viewer/ShownStudy.h"
#include "tests/viewer/ViewerTestStudy.h"
#include "state/ToolState.h"
#include "toolpanes/COrientationTools.h"
#include "toolpanes/CToolView.h"
#include "tools/fixtures/FixtureCommon.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/ViewOverlay.h"

using namespace Fixtures;

namespace {

using namespace MouseInput;

const IShapeFontMetrics& Metrics()
{
    static const CQtFontMetrics metrics;
    return metrics;
}

// Nearest pixel, one pixel at a time: buffer pixel x shows source column
// (x - left) * width / extent width, likewise for rows
bool ReferenceStretch(const QImage& source, QImage& target, const QRect& destination)
{
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const bool bgr = source.format() == QImage::Format_BGR888;
    if (source.isNull() || (!grey && !bgr && source.format() != QImage::Format_RGB888))
        return false;
    if (destination.width() <= 0 || destination.height() <= 0)
        return false;
    const QRect visible = destination.intersected(target.rect());
    const qint64 sw = source.width(), sh = source.height();
    const qint64 dw = destination.width(), dh = destination.height();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = int(std::min(sh - 1, (qint64(y) - destination.top()) * sh / dh));
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const int sx = int(std::min(sw - 1, (qint64(x) - destination.left()) * sw / dw));
            const uchar* p = source.constScanLine(sy) + (grey ? sx : 3 * sx);
            const QRgb rgb = grey ? qRgb(p[0], p[0], p[0]) : bgr ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
            target.setPixel(x, y, rgb);
        }
    }
    return true;
}

// The corner texts, laid out for this paint
void ReferenceOverlay(CVantrelView& view, CShapeCanvas& dc)
{
    if (!view.m_pTextFont)
        return;
    const QFont font = view.m_pTextFont->GetFont() ? *view.m_pTextFont->GetFont() : dc.GetFont();
    dc.SelectFont(font);
    dc.SetBkMode(CShapeCanvas::TRANSPARENT);
    dc.SetTextColor(view.m_crTextColor);
    const ViewOverlay::Texts t = view.OverlayTexts();
    const bool multiFrame = view.m_pDicomImage && view.m_pDicomImage->IsMultiFrame();
    for (const ViewOverlay::Line& line : ViewOverlay::Layout(t, multiFrame, view.width(), view.height(), font, Metrics()))
        dc.TextOut(line.x, line.y, line.text);
}

// The whole pane composed in one client-sized buffer
QImage ReferencePane(CVantrelView& view)
{
    const QSize client = view.size();
    QImage buffer(client, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    const COLORREF frameColour = view.m_bSelected ? RGB(0, 255, 0) : RGB(255, 255, 255);
    QPainter memory(&buffer);
    CShapeCanvas canvas(memory, &buffer, Metrics());
    const QPoint origin = view.m_ptPanOffset - view.GetScrollPosition();
    const QSize extent = view.GetTotalDeviceSize();
    if (view.m_pDisplayImage && !ReferenceStretch(view.m_pDisplayImage->GetQImage(), buffer, QRect(origin, extent)))
        view.m_pDisplayImage->Draw2(&memory, origin.x(), origin.y(), extent.width(), extent.height());

    CMyFrameWnd* grid = CVantrelView::GetGridFrame();
    if (grid && !view.m_bCineRunning && !g_bAnnotationsHidden && !g_bMagnifierMode && !view.m_strImageKey.isEmpty()) {
        const float zoom = view.GetShapeZoom();
        const bool sideways = (view.GetOrientation().nAngle / 90) % 2 != 0;
        for (const std::unique_ptr<CShapeCollection>& shape : grid->m_arrShapes) {
            if (!shape || shape->GetImageKey() != view.m_strImageKey)
                continue;
            view.OrientShape(*shape);
            shape->SetViewExtent(extent.width(), extent.height());
            const bool swapSpacing = sideways && shape->GetText().isEmpty();
            if (swapSpacing)
                std::swap(shape->m_dSpacingX, shape->m_dSpacingY);
            const POINT previous = canvas.SetViewportOrg(origin.x(), origin.y());
            shape->Draw(&canvas, 0, zoom);
            canvas.SetViewportOrg(previous.x, previous.y);
            if (swapSpacing)
                std::swap(shape->m_dSpacingX, shape->m_dSpacingY);
        }
    }
    view.DrawReferenceLine(&canvas);
    if (view.m_bSelected)
        view.DrawShapeOnMouseMove(&canvas);
    const RECT box{0, 0, client.width(), view.m_sizePane == QSize(0, 0) ? client.height() - 1 : client.height()};
    canvas.FillSolidRect(RECT{box.left, box.top, box.right, box.top + 1}, frameColour);
    canvas.FillSolidRect(RECT{box.left, box.bottom - 1, box.right, box.bottom}, frameColour);
    canvas.FillSolidRect(RECT{box.left, box.top, box.left + 1, box.bottom}, frameColour);
    canvas.FillSolidRect(RECT{box.right - 1, box.top, box.right, box.bottom}, frameColour);
    if (!g_bHeaderInfoHidden)
        ReferenceOverlay(view, canvas);
    return buffer;
}

// Empty when both are the same picture; else how many pixels differ and the first one. The two
// pictures go to the test output folder then.
QString Difference(const QImage& shown, const QImage& expected, const QString& name)
{
    if (shown.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(expected.width()).arg(expected.height());
    long long differing = 0;
    QString first;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if ((a[x] & 0xFFFFFF) == (b[x] & 0xFFFFFF))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1, %2): %3 instead of %4")
                            .arg(x).arg(y).arg(a[x] & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(b[x] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    }
    if (differing == 0)
        return QString();
    const QString folder = qEnvironmentVariable("ORVANE_TEST_OUTPUT");
    if (!folder.isEmpty()) {
        shown.save(QDir(folder).filePath(QStringLiteral("paint-%1-shown.png").arg(name)));
        expected.save(QDir(folder).filePath(QStringLiteral("paint-%1-expected.png").arg(name)));
    }
    return QStringLiteral("%1 pixels differ, first at %2").arg(differing).arg(first);
}

QImage Shown(CVantrelView& view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

#define COMPARE_PANE(view, name)                                                             \
    do {                                                                                     \
        const QImage shown_ = Shown(view);                                                   \
        const QString difference_ = Difference(shown_, ReferencePane(view), name);           \
        QVERIFY2(difference_.isEmpty(), qPrintable(QString(name) + QStringLiteral(": ") + difference_)); \
    } while (false)

void SelectTool(int shape)
{
    ClearToolModes();
    m_nDrawShape = shape;
    g_bToolActive = 1;
}

ImageRecipe Recipe(const QString& kind)
{
    if (kind == QLatin1String("rgb")) {
        ImageRecipe recipe = Preset(ImagePreset::Rgb);
        recipe.columns = 161;
        recipe.rows = 119;
        return recipe;
    }
    if (kind == QLatin1String("multiframe")) {
        ImageRecipe recipe = Preset(ImagePreset::MultiFrameColour);
        recipe.columns = 90;
        recipe.rows = 70;
        recipe.frames = 3;
        return recipe;
    }
    if (kind == QLatin1String("huge")) {
        // Shown at less than half its pixels: the pane keeps only the part it shows
        ImageRecipe recipe = Preset(ImagePreset::Cr);
        recipe.content = Content::Phantom;
        recipe.columns = 2401;
        recipe.rows = 1999;
        return recipe;
    }
    if (kind == QLatin1String("hugergb")) {
        ImageRecipe recipe = Preset(ImagePreset::Rgb);
        recipe.columns = 1901;
        recipe.rows = 1603;
        return recipe;
    }
    if (kind == QLatin1String("largergb")) {
        ImageRecipe recipe = Preset(ImagePreset::Rgb);
        recipe.columns = 1203;
        recipe.rows = 1001;
        return recipe;
    }
    if (kind == QLatin1String("tall")) {
        // Narrower than a pane of a 1 x 2 grid: shown between a left and a right margin
        ImageRecipe recipe = Preset(ImagePreset::Cr);
        recipe.content = Content::Phantom;
        recipe.columns = 801;
        recipe.rows = 1601;
        return recipe;
    }
    if (kind == QLatin1String("large")) {
        ImageRecipe recipe = Preset(ImagePreset::Cr);
        recipe.content = Content::Phantom;
        recipe.columns = 1203;
        recipe.rows = 1001;
        return recipe;
    }
    // CT of 16 bits: the scales are drawn
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.columns = 301;
    recipe.rows = 223;
    return recipe;
}

void Zoom(CVantrelView* view, float zoom)
{
    view->m_fZoom = zoom;
    view->SetZoomScrollSizes(view->GetZoomedImageSize());
    view->CenterImageInView();
}

// Shapes of the image made with the drawing tools, anti-aliased ones among them
void DrawShapes(CVantrelView* view)
{
    const QPoint c(view->width() / 2, view->height() / 2);
    const std::pair<int, std::vector<QPoint>> strokes[] = {
        {ELLIPSE, {c - QPoint(120, 80), c + QPoint(90, 60)}},
        {LINEARROW, {c - QPoint(200, -40), c + QPoint(170, 110)}},
        {LINELENGTH, {c - QPoint(60, 140), c + QPoint(150, -30)}},
        {CIRCLE, {c + QPoint(30, 20), c + QPoint(80, 75)}},
        {LINE, {c - QPoint(300, 200), c + QPoint(310, 190)}},
    };
    for (const auto& stroke : strokes) {
        SelectTool(stroke.first);
        Press(view, stroke.second.front());
        Move(view, (stroke.second.front() + stroke.second.back()) / 2);
        Move(view, stroke.second.back());
        Release(view, stroke.second.back());
    }
    SetDefaultToolState();
}

// A button of the orientation panel (0 anticlockwise, 1 clockwise, 2 flip horizontal, 3 flip
// vertical), clicked as the user does
void ClickOrientation(ShownStudy& shown, int index)
{
    CToolView* bar = shown.ToolBar();
    if (!bar->m_pOrientationPopup)
        Click(&bar->m_btnOrientation);
    auto* panel = qobject_cast<COrientationTools*>(bar->m_pOrientationPopup.data());
    QVERIFY(panel);
    Click(panel->m_apButtons[std::size_t(index)]);
}

} // namespace

class tst_ViewPaint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paneMatchesTheReference_data();
    void paneMatchesTheReference();
    void everyRepaintOfAWindowDragMatches_data();
    void everyRepaintOfAWindowDragMatches();
    void rubberBandMatchesWhileDrawing();
    void paneWithoutPictureMatches();
    void givenBackPictureRendersAgainAsItWas_data();
    void givenBackPictureRendersAgainAsItWas();
    void pictureThatCannotComeBackShowsNone();
    void changeMadeAtRestIsShown_data();
    void changeMadeAtRestIsShown();

private:
    // A file of `recipe` under `name`, written at its first use only: pictures of millions of
    // pixels take seconds to write. Its path and SOP Instance UID; empty when it can't be written.
    std::pair<QString, QString> WrittenOnce(const QString& name, ImageRecipe recipe);

    std::unique_ptr<DicomCodecs> m_codecs;
    QTemporaryDir m_dir;
    QHash<QString, std::pair<QString, QString>> m_written;
};

void tst_ViewPaint::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    QVERIFY(m_dir.isValid());
}

void tst_ViewPaint::init()
{
    ClearToolState();
    SetDefaultToolState();
    theApp.m_bEmptyViewText = 0;
    theApp.m_bShowLoadingText = 0;
}

void tst_ViewPaint::cleanup()
{
    ClearToolState();
    CVantrelView::SetGiveBackMs(CVantrelView::kGiveBackMs);
}

void tst_ViewPaint::paneMatchesTheReference_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    const QStringList states = {
        "fit", "zoom-1", "zoom-in-2.37", "zoom-in-7.9", "zoom-out-0.43", "zoom-out-0.999",
        "pan-left-up", "pan-right-down", "pan-outside", "zoom-in-pan-corner",
        "turn-right", "turn-left-mirror", "flip", "negative",
        "header-hidden", "not-selected", "pane-size-zero",
        "shapes", "shapes-zoomed-turned", "shapes-hidden", "shapes-magnifier", "shapes-cine", "shapes-header-hidden",
    };
    for (const char* kind : {"ct", "rgb"})
        for (const QString& state : states)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, state))) << QString::fromLatin1(kind) << state;
    for (const char* state : {"fit", "zoom-in-2.37", "shapes"})
        QTest::newRow(qPrintable(QStringLiteral("multiframe %1").arg(state))) << QStringLiteral("multiframe") << QString::fromLatin1(state);
    // Pictures the pane keeps only at the size it shows them
    for (const char* kind : {"huge", "hugergb"})
        for (const char* state : {"fit", "zoom-in-2.37", "zoom-out-0.43", "zoom-in-pan-corner", "pan-outside", "turn-right",
                                  "turn-left-mirror", "negative", "shapes-zoomed-turned"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, state))) << QString::fromLatin1(kind) << QString::fromLatin1(state);
}

void tst_ViewPaint::paneMatchesTheReference()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries(kind == QLatin1String("ct") ? "CT" : kind == QLatin1String("huge") ? "CR" : "US");
    QVERIFY(shown.Study().AddImage(series, Recipe(kind)));
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    QVERIFY(view->m_bSelected);

    if (state.startsWith(QLatin1String("shapes")))
        DrawShapes(view);
    QVERIFY(!state.startsWith(QLatin1String("shapes")) || !shown.Grid()->m_arrShapes.empty());
    // Painted once before the change, so that a paint after it shows the change
    COMPARE_PANE(*view, kind + QLatin1Char('-') + state + QStringLiteral("-before"));

    if (state.startsWith(QLatin1String("zoom-")))
        Zoom(view, state.section('-', -1).toFloat());
    if (state == QLatin1String("zoom-in-pan-corner")) {
        Zoom(view, 3.3f);
        view->m_ptPanOffset -= QPoint(170, 95);
    }
    if (state == QLatin1String("pan-left-up"))
        view->m_ptPanOffset = QPoint(-150, -90);
    if (state == QLatin1String("pan-right-down"))
        view->m_ptPanOffset = QPoint(view->width() - 60, view->height() - 45);
    if (state == QLatin1String("pan-outside"))
        view->m_ptPanOffset = QPoint(view->width() + 10, -5000);
    if (state == QLatin1String("turn-right"))
        view->TakeImageCommand(ID_IMAGE_ROTATERIGHT);
    if (state == QLatin1String("turn-left-mirror")) {
        view->TakeImageCommand(ID_IMAGE_ROTATELEFT);
        view->TakeImageCommand(ID_IMAGE_MIRROR);
    }
    if (state == QLatin1String("flip"))
        view->TakeImageCommand(ID_IMAGE_FLIP);
    if (state == QLatin1String("negative"))
        view->TakeImageCommand(ID_IMAGE_NEGATIVE);
    if (state == QLatin1String("shapes-zoomed-turned")) {
        view->TakeImageCommand(ID_IMAGE_ROTATERIGHT);
        Zoom(view, 1.7f);
        view->m_ptPanOffset += QPoint(33, -21);
    }
    if (state.endsWith(QLatin1String("header-hidden")))
        g_bHeaderInfoHidden = 1;
    if (state == QLatin1String("not-selected"))
        view->m_bSelected = 0;
    if (state == QLatin1String("pane-size-zero"))
        view->m_sizePane = QSize(0, 0);
    if (state == QLatin1String("shapes-hidden"))
        g_bAnnotationsHidden = 1;
    if (state == QLatin1String("shapes-magnifier"))
        g_bMagnifierMode = 1;
    if (state == QLatin1String("shapes-cine"))
        view->m_bCineRunning = 1;

    COMPARE_PANE(*view, kind + QLatin1Char('-') + state);
    // A second paint of the same state too, after a large picture's full pixels were given back
    view->GiveBackFullPictures();
    COMPARE_PANE(*view, kind + QLatin1Char('-') + state + QStringLiteral("-again"));
    view->m_bCineRunning = 0;
}

void tst_ViewPaint::everyRepaintOfAWindowDragMatches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withShapes");
    // A large image is shown reduced while the button is held
    QTest::newRow("large") << QStringLiteral("large") << false;
    QTest::newRow("large with shapes") << QStringLiteral("large") << true;
    QTest::newRow("ct") << QStringLiteral("ct") << false;
    QTest::newRow("rgb with shapes") << QStringLiteral("rgb") << true;
}

void tst_ViewPaint::everyRepaintOfAWindowDragMatches()
{
    QFETCH(QString, kind);
    QFETCH(bool, withShapes);
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries(kind == QLatin1String("rgb") ? "US" : "CR");
    QVERIFY(shown.Study().AddImage(series, Recipe(kind)));
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    if (withShapes)
        DrawShapes(view);
    COMPARE_PANE(*view, kind + QStringLiteral("-before"));

    const QPoint start(view->width() / 2, view->height() / 2);
    Press(view, start);
    if (kind == QLatin1String("large"))
        QVERIFY(view->IsReducedImageShown());
    COMPARE_PANE(*view, kind + QStringLiteral("-pressed"));
    const QString widthBefore = view->m_strWindowWidthText;
    for (int step = 1; step <= 4; ++step) {
        Move(view, start + QPoint(17 * step, -11 * step));
        COMPARE_PANE(*view, kind + QStringLiteral("-step%1").arg(step));
    }
    // The window texts changed on the way
    QVERIFY(view->m_strWindowWidthText != widthBefore);
    Release(view, start + QPoint(68, -44));
    COMPARE_PANE(*view, kind + QStringLiteral("-released"));
    // Zoomed after the drag: the picture is laid out anew
    Zoom(view, 1.61f);
    COMPARE_PANE(*view, kind + QStringLiteral("-zoomed"));
}

void tst_ViewPaint::rubberBandMatchesWhileDrawing()
{
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries("CT");
    QVERIFY(shown.Study().AddImage(series, Recipe("ct")));
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    DrawShapes(view);
    for (int tool : {ELLIPSE, LINE, LINEARROW, CIRCLE}) {
        SelectTool(tool);
        const QPoint from(200, 150);
        Press(view, from);
        Move(view, from + QPoint(60, 40));
        Move(view, from + QPoint(240, 170));
        // The band of the tool is drawn over the picture and the shapes while the button is held
        COMPARE_PANE(*view, QStringLiteral("band-%1").arg(tool));
        Release(view, from + QPoint(240, 170));
        COMPARE_PANE(*view, QStringLiteral("band-%1-released").arg(tool));
    }
}

void tst_ViewPaint::paneWithoutPictureMatches()
{
    ViewerTestStudy study(m_dir.path());
    CSeriesInfo* series = study.AddSeries("CT");
    CImageInfo* image = study.AddImage(series, Recipe("ct"), Syntax::JpegLs);
    QVERIFY(image);
    auto* document = new CVantrelDoc;
    auto view = std::make_unique<CVantrelView>(document);
    document->setParent(view.get());
    view->resize(420, 380);
    view->show();
    view->m_pPatient = study.m_pPatient;
    view->m_pStudy = study.m_pStudy;
    view->m_pSeries = series;
    view->m_pImage = image;
    document->OnOpenDocument(image->m_strFilePath);
    view->LoadImageIntoViewPort(FALSE);
    view->InitialiseImageData(TRUE);
    view->DrawImageInfoOverlay();
    QVERIFY(!view->HasPicture());
    QVERIFY(!view->NoPictureText().isEmpty());
    COMPARE_PANE(*view, QStringLiteral("no-picture"));
}

void tst_ViewPaint::givenBackPictureRendersAgainAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("grey") << QStringLiteral("huge");
    QTest::newRow("colour") << QStringLiteral("hugergb");
}

void tst_ViewPaint::givenBackPictureRendersAgainAsItWas()
{
    QFETCH(QString, kind);
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries(kind == QLatin1String("huge") ? "CR" : "US");
    QVERIFY(shown.Study().AddImage(series, Recipe(kind)));
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    CVantrelDoc* document = view->GetDocument();
    QVERIFY(document && !document->m_arrImages.empty());

    // What the file shows, rendered by an object of its own
    CxImageDCM own;
    QList<CxImage*> rendered;
    QCOMPARE(own.LoadDCM(QFile::encodeName(series->m_lstImages.front()->m_strFilePath).constData(), &rendered, FALSE), 1);
    QCOMPARE(rendered.size(), 1);
    const QImage truth = rendered.front()->GetQImage().copy();
    qDeleteAll(rendered);

    // Once shown and still for a while, the full-size pictures hold no pixels
    COMPARE_PANE(*view, kind + QStringLiteral("-shown"));
    Shown(*view);
    QVERIFY(!view->m_pDisplayImage->IsDeferred());
    QTRY_VERIFY_WITH_TIMEOUT(view->m_pDisplayImage->IsDeferred(), 10 * CVantrelView::kGiveBackMs);
    QVERIFY(document->m_arrImages.front()->IsDeferred());
    QCOMPARE(int(view->m_pDisplayImage->GetWidth()), truth.width());
    QVERIFY(view->HasPicture());

    // The image's window changed behind the pictures' back: they still come back as they were
    delete view->m_pDicomImage->WindowLevelling(1, 5);
    QCOMPARE(document->m_arrImages.front()->GetQImage(), truth);
    QCOMPARE(view->m_pDisplayImage->GetQImage(), truth);

    // Turned and inverted while given back: rendered again, then turned and inverted
    Shown(*view);
    view->GiveBackFullPictures();
    QVERIFY(view->m_pDisplayImage->IsDeferred());
    view->TakeImageCommand(ID_IMAGE_ROTATERIGHT);
    view->TakeImageCommand(ID_IMAGE_NEGATIVE);
    COMPARE_PANE(*view, kind + QStringLiteral("-turned"));
    Shown(*view);
    view->GiveBackFullPictures();
    QVERIFY(view->m_pDisplayImage->IsDeferred());
    QImage turned = truth.transformed(QTransform().rotate(90));
    turned.invertPixels(QImage::InvertRgb);
    QCOMPARE(view->m_pDisplayImage->GetQImage(), turned);

    // A window chosen by the user is rendered anew, and given back once shown
    view->RenderWithWindowLevel(300, 100);
    const QImage windowed = view->m_pDisplayImage->GetQImage().copy();
    COMPARE_PANE(*view, kind + QStringLiteral("-windowed"));
    Shown(*view);
    view->GiveBackFullPictures();
    QVERIFY(view->m_pDisplayImage->IsDeferred());
    delete view->m_pDicomImage->WindowLevelling(1, 5);
    QCOMPARE(view->m_pDisplayImage->GetQImage(), windowed);
}

void tst_ViewPaint::pictureThatCannotComeBackShowsNone()
{
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries("CR");
    QVERIFY(shown.Study().AddImage(series, Recipe(QStringLiteral("huge"))));
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    const QPoint centre(view->width() / 2, view->height() / 2);
    // A paint while the button is held draws the full picture through the rows panes share
    view->m_bLButtonDown = 1;
    QVERIFY(Shown(*view).pixel(centre) != qRgb(0, 0, 0));
    view->m_bLButtonDown = 0;
    Shown(*view);
    view->GiveBackFullPictures();
    QVERIFY(view->m_pDisplayImage->IsDeferred());

    // The image is gone: a zoom asks for pixels that can't be rendered again
    view->m_pDicomImage->DestroyImageObject();
    Zoom(view, 0.3f);
    QCOMPARE(Shown(*view).pixel(centre), qRgb(0, 0, 0));
}

void tst_ViewPaint::changeMadeAtRestIsShown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    // Shown in a pane of a 1 x 2 grid at less than half their pixels, also zoomed to cover it
    for (const char* kind : {"large", "largergb"})
        for (const char* change : {"reset", "flip", "turn", "invert", "window", "zoom", "page"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, change))) << QString::fromLatin1(kind)
                                                                                << QString::fromLatin1(change);
    // Narrower than its pane: the part kept lies right of a margin, under the shapes drawn on it
    QTest::newRow("tall shapes") << QStringLiteral("tall") << QStringLiteral("shapes");
}

// Two panes of consecutive images, each left still until it keeps only the part it shows; then
// a change made in the selected pane and repeated in the other: both show the changed picture,
// and still again, keep it where it lay
void tst_ViewPaint::changeMadeAtRestIsShown()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    CVantrelView::SetGiveBackMs(20);
    ShownStudy shown(m_dir.path());
    const bool colour = kind == QLatin1String("largergb");
    CSeriesInfo* series = shown.Study().AddSeries(colour ? "US" : "CR");
    // Two pictures of one size that differ; the second page shows them the other way round
    ImageRecipe other = Recipe(kind);
    other.content = Content::Phantom;
    other.slicePosition = 0.6;
    const std::pair<QString, QString> files[] = {WrittenOnce(kind, Recipe(kind)),
                                                 WrittenOnce(kind + QStringLiteral("-other"), other)};
    for (int i : {0, 1, 1, 0}) {
        QVERIFY(!files[i].first.isEmpty());
        QVERIFY(shown.Study().AddRecord(series, files[i].first, files[i].second));
    }
    QVERIFY(shown.Show(2));
    shown.Grid()->OnCommand(ID_FRAME_LAYOUT1X2);
    CVantrelView* left = shown.Grid()->GetPane(0, 0);
    CVantrelView* right = shown.Grid()->GetPane(0, 1);
    QVERIFY(left && right);
    QTRY_VERIFY_WITH_TIMEOUT(left->isVisible() && right->isVisible(), 5000);
    QVERIFY(left->m_bSelected);
    const std::array<CVantrelView*, 2> panes = {left, right};
    const auto destination = [](CVantrelView* pane) {
        return QRect(pane->m_ptPanOffset - pane->GetScrollPosition(), pane->GetTotalDeviceSize());
    };
    const auto name = [&](int pane, const char* step) {
        return QStringLiteral("%1-%2-%3-%4").arg(kind, change).arg(pane).arg(QLatin1String(step));
    };
    const auto rest = [&] {
        for (CVantrelView* pane : panes)
            Shown(*pane);
        return QTest::qWaitFor(
            [&] {
                return std::all_of(panes.begin(), panes.end(), [](CVantrelView* pane) {
                    return pane->m_pDisplayImage && pane->m_pDisplayImage->IsDeferred();
                });
            },
            100 * CVantrelView::GiveBackMs());
    };

    const std::array<QImage, 2> first = {Shown(*left), Shown(*right)};
    QVERIFY(left->m_pDisplayImage->GetQImage() != right->m_pDisplayImage->GetQImage()); // two pictures
    QVERIFY(kind != QLatin1String("tall") || destination(left).left() > 0);
    if (change == QLatin1String("reset"))
        ClickOrientation(shown, 3); // something to reset
    // Zoomed in until the picture covers the pane: the next step changes where it lies, not
    // the part of the pane it covers
    const auto covers = [&] { return destination(left).contains(left->rect()); };
    for (int step = 0; change == QLatin1String("zoom") && !covers() && step < 50; ++step)
        QTest::keyClick(left, Qt::Key_Plus, Qt::KeypadModifier);
    QVERIFY(change != QLatin1String("zoom") || covers());
    std::array<QImage, 2> before = {Shown(*left), Shown(*right)};
    QVERIFY(rest());
    // Still, each pane shows the part it keeps as it showed the full picture
    for (int i = 0; i < 2; ++i) {
        const QString difference = Difference(Shown(*panes[i]), before[i], name(i, "still"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    CImageInfo* shownImages[] = {left->m_pImage, right->m_pImage};
    if (change == QLatin1String("reset"))
        Click(&shown.ToolBar()->m_btnReset);
    if (change == QLatin1String("flip"))
        ClickOrientation(shown, 3);
    if (change == QLatin1String("turn"))
        ClickOrientation(shown, 1);
    if (change == QLatin1String("invert"))
        Click(&shown.ToolBar()->m_btnInvert);
    if (change == QLatin1String("window")) {
        const QPoint start(left->width() / 2, left->height() / 2);
        Press(left, start);
        Move(left, start + QPoint(40, -30));
        Release(left, start + QPoint(80, -60));
        QVERIFY(left->GetDocument()->m_fWindowWidth != left->GetDocument()->m_fDefaultWindowWidth);
    }
    if (change == QLatin1String("zoom"))
        QTest::keyClick(left, Qt::Key_Plus, Qt::KeypadModifier);
    if (change == QLatin1String("page")) {
        QTest::keyClick(left, Qt::Key_Down);
        QVERIFY(left->m_pImage != shownImages[0] && right->m_pImage != shownImages[1]);
    }
    if (change == QLatin1String("shapes")) {
        DrawShapes(left);
        QVERIFY(!shown.Grid()->m_arrShapes.empty());
    }

    for (int i = 0; i < 2; ++i) {
        CVantrelView& pane = *panes[i];
        COMPARE_PANE(pane, name(i, "changed"));
        // Reset brings back the picture first shown (8-bit colour comes back through the
        // default window's table, a level off the toolkit's output in places)
        if (change == QLatin1String("reset") && !colour) {
            const QString difference = Difference(Shown(pane), first[i], name(i, "first"));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        before[i] = Shown(pane);
    }
    QVERIFY(rest());
    for (int i = 0; i < 2; ++i) {
        CVantrelView& pane = *panes[i];
        const QString difference = Difference(Shown(pane), before[i], name(i, "still-again"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        COMPARE_PANE(pane, name(i, "still-again"));
    }
}

std::pair<QString, QString> tst_ViewPaint::WrittenOnce(const QString& name, ImageRecipe recipe)
{
    if (!m_written.contains(name)) {
        recipe.sopInstanceUid = NewUid();
        const QString path = m_dir.filePath(QStringLiteral("once-%1.dcm").arg(name));
        if (!WriteImage(recipe, Syntax::ExplicitLittle, path).isEmpty())
            return {};
        m_written.insert(name, {path, QString::fromStdString(recipe.sopInstanceUid)});
    }
    return m_written.value(name);
}

QTEST_MAIN(tst_ViewPaint)
#include "tst_ViewPaint.moc"
