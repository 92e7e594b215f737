// Qt
#include <QtTest>

// std
#include <climits>
#include <memory>
#include <optional>

// Orvane
#include "annotation/CShapeLine.h"
#include "annotation/CShapeLineLength.h"
#include "app/COstrevanApp.h"
#include "platform/CMultiDocTemplate.h"
#include "platform/CxImage.h"
#include "platform/ParallelFor.h"
#include "res/resource.h"
#include "study/CPresentationStateImport.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/app/FrameUnderTest.h"
#include "tests/platform/RefusedThreadStarts.h"
#include "tests/viewer/GridUnderTest.h"
#include "tests/viewer/ViewerTestStudy.h"
#include "state/ToolState.h"
#include "viewer/CFrameSplitterWnd.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CineNewControls.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/GridGeometry.h"
#include "viewer/ViewGeometry.h"
#include "viewer/ViewOverlay.h"
#include "tools/fixtures/PresentationStateFixtures.h"

using namespace Fixtures;

namespace {

// FillStudy adds this many series. In series layout, a pane whose index is below it shows that
// series' first image, and any later pane stays blank.
constexpr int kSeries = 5;
// The first series holds this many images and every other series holds two. In image layout, panes
// from this index onward stay blank.
constexpr int kFirstSeriesImages = 6;

// Counts the shapes alive
int g_nShapes = 0;
// A line shape that adds one to g_nShapes when built and subtracts one when destroyed.
// deletesShapesWithTheFrame uses it to see that the frame's shape list dies with the frame. That
// test sets g_nShapes to 0 before it counts.
class CountedLine : public CShapeLine
{
public:
    // The four pointers go straight on to CShapeLine. deletesShapesWithTheFrame passes null for
    // the colour and the width.
    CountedLine(const CDoublePoint* a, const CDoublePoint* b, const COLORREF* c, const int* w)
        : CShapeLine(a, b, c, w)
    {
        ++g_nShapes;
    }
    // The base destructor must be virtual, which `override` enforces. So the shape list can
    // destroy a CountedLine through its base type and still run this decrement.
    ~CountedLine() override { --g_nShapes; }
};

// Five CT series of small images; the first has six images, the others two
void FillStudy(ViewerTestStudy& study)
{
    // Builds five CT series: six images in series 0 and two in each of series 1 to 4. Each series
    // is described as "Series s", which buildsPanesPerCommand compares with
    // m_strSeriesDescription.
    for (int s = 0; s < kSeries; ++s) {
        CSeriesInfo* series = study.AddSeries("CT");
        for (int i = 0; i < (s == 0 ? kFirstSeriesImages : 2); ++i) {
            ImageRecipe recipe = Preset(ImagePreset::Ct);
            // A 40 × 30 picture fits an 800 × 600 single view at zoom 20 (800/40 = 600/30 = 20)
            // and a 400 × 300 pane at zoom 10.
            recipe.columns = 40;
            recipe.rows = 30;
            recipe.seriesDescription = "Series " + std::to_string(s);
            // When QVERIFY fails it returns from this helper only. The failure is still recorded
            // against the test function that called FillStudy.
            QVERIFY(study.AddImage(series, recipe));
        }
    }
}

// Looks for an exact opaque pure red pixel and stops at the first one. An image with no rows, such
// as a null QImage, gives false.
bool HasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                return true;
    return false;
}

// The file at `path` rendered by itself at (width, centre)
QImage RenderedAt(const QString& path, int width, int centre)
{
    // Renders the file on its own, with no view involved, so its windowed picture can serve as the
    // reference for what a pane draws.
    CxImageDCM dicom;
    QList<CxImage*> first;
    // The char-based LoadDCM takes the path in the local 8-bit file name encoding.
    const QByteArray name = QFile::encodeName(path);
    const int loaded = dicom.LoadDCM(name.constData(), &first, FALSE);
    // The frames LoadDCM puts in `first` are deleted here. Only the windowed picture made below is
    // kept.
    qDeleteAll(first);
    // A failed load gives a null image. DrawnDiffers then reports "nothing to compare", so the
    // calling test fails instead of passing with nothing checked.
    if (!loaded)
        return QImage();
    // The unique_ptr owns the windowed copy. A null result turns into a null QImage.
    std::unique_ptr<CxImage> rendered(dicom.WindowLevelling(width, centre));
    return rendered ? rendered->GetQImage() : QImage();
}

// The middle half of the picture as the pane paints it, one sample per image pixel, against
// `expected` (grey); empty when they agree, else the first pixel that differs
QString DrawnDiffers(CVantrelView* view, const QImage& expected)
{
    // With no reference, or no picture in the pane, there is nothing to sample.
    if (expected.isNull() || !view->m_pDisplayImage)
        return QStringLiteral("nothing to compare");
    const QImage shot = view->grab().toImage();
    // `extent` is the whole picture's size in device pixels and `origin` is where the pan put its
    // top left corner. Together they map an image pixel onto the grab.
    const QSize extent = view->GetTotalDeviceSize();
    const QPoint origin = view->m_ptPanOffset;
    // Only the middle half of each axis is sampled. For 40 × 30 that is x 10 to 29 and y 7 to 21.
    for (int y = expected.height() / 4; y < expected.height() * 3 / 4; ++y)
        for (int x = expected.width() / 4; x < expected.width() * 3 / 4; ++x) {
            // Samples the centre of each image pixel. For a 40-wide image drawn 800 wide, x = 10
            // maps to int(10.5 × 800 / 40) = 210, plus origin.x().
            const QPoint at(origin.x() + int((x + 0.5) * extent.width() / expected.width()),
                            origin.y() + int((y + 0.5) * extent.height() / expected.height()));
            // Samples that land outside the grab, for instance after a pan, are skipped and never
            // count as a difference.
            if (!shot.rect().contains(at))
                continue;
            // The drawn level is read from the red channel and compared exactly with the reference
            // pixel's grey. The first mismatch is reported with its image coordinates.
            const int drawn = qRed(shot.pixel(at));
            const int want = qGray(expected.pixel(x, y));
            if (drawn != want)
                return QStringLiteral("pixel (%1, %2): drawn %3, expected %4").arg(x).arg(y).arg(drawn).arg(want);
        }
    return QString();
}

} // namespace

// Checks the view grid frame: single view, grid commands, layout modes, shapes, documents, series
// loading, parallel decoding and presentation state windows. Most functions build a study with
// ViewerTestStudy and show it through ShowNewStudy.
class tst_CMyFrameWnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QTest runs these slots in declaration order, calling init before and cleanup after each one.
    // Each _data slot supplies the rows for the slot of the same name.
    void showsFirstSeriesOfNewStudy();
    void keepsShownImageWithoutNewStudy();
    void showsBlankPaneWithoutKeyOrRecords_data();
    void showsBlankPaneWithoutKeyOrRecords();
    void buildsPanesPerCommand_data();
    void buildsPanesPerCommand();
    void repeatedCommandDoesNothing_data();
    void repeatedCommandDoesNothing();
    void studyLayoutOnlyRecordsTheGrid();
    void singleLayoutCommand();
    void fitsPanesToTheirSize();
    void shapesSurviveRebuildsOnTheirOwnImage();
    void deletesShapesWithTheFrame();
    void documentsBelongToTheirPanes();
    void keepsTheTemplatesFirstDocument();
    void loadsSeriesIntoViews();
    void selectsOneViewOfTheGrid();
    void showsCtStudyInTwoByTwoSeriesLayout();
    void goesOnPastAnImageWithoutPicture();
    void fillsSixteenPanesPastAnUnreadableFile_data();
    void fillsSixteenPanesPastAnUnreadableFile();
    void showsThePresentationStatesWindow_data();
    void showsThePresentationStatesWindow();
    void cineBarSeriesStepShowsAWindowPastTheIntRange();

private:
    // Created once in initTestCase and held until the test object is destroyed, so it outlives
    // every view that decodes during the run.
    std::unique_ptr<DicomCodecs> m_codecs;
    // Holds every generated study and file of the run. A QTemporaryDir removes its folder when it
    // is destroyed.
    QTemporaryDir m_dir;
};

void tst_CMyFrameWnd::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    // An invalid folder stops the run before any test tries to write its files there.
    QVERIFY(m_dir.isValid());
}

// Resets the application-wide state that each test changes: tool settings, the text and new-study
// flags, the layout mode and the series keys.
void tst_CMyFrameWnd::init()
{
    ClearToolState();
    theApp.m_bEmptyViewText = 0;
    theApp.m_bShowLoadingText = 0;
    theApp.m_bNewStudyLoaded = 0;
    // In these tests layout mode 0 is study, 1 is series and 2 is image. This matches the row
    // names in repeatedCommandDoesNothing_data.
    theApp.m_nLayoutMode = 0;
    theApp.m_astrSeriesKeys.clear();
    // Each test gets a new document template that creates CVantrelDoc. GetDocuments counts
    // therefore reflect only that test's panes.
    theApp.m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
        IDR_TOLVANETYPE, QStringLiteral("\nTolvanel"), [] { return new CVantrelDoc; }, nullptr);
}

void tst_CMyFrameWnd::cleanup()
{
    // Destroying the template after each test keeps documents listed by one test out of the next.
    theApp.m_pDocTemplate.reset();
    theApp.m_astrSeriesKeys.clear();
}

void tst_CMyFrameWnd::showsFirstSeriesOfNewStudy()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    CVantrelView* first = grid.frame->GetSingleView();
    QVERIFY(first);
    // Before any study is shown, m_nRows is -1.
    QCOMPARE(grid.frame->m_nRows, -1);
    // The last argument is the layout mode; 1 is series layout.
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    CVantrelView* view = grid.frame->GetSingleView();
    QVERIFY(view);
    // Showing the study clears the new-study flag again.
    QCOMPARE(theApp.m_bNewStudyLoaded, BYTE(0));
    // Zero rows and zero columns mean a single view rather than a grid. m_nPrevRows stays at -1
    // because no grid has been built yet.
    QCOMPARE(grid.frame->m_nRows, 0);
    QCOMPARE(grid.frame->m_nCols, 0);
    QCOMPARE(grid.frame->m_nPrevRows, -1);
    QCOMPARE(view->m_pImage, study.m_pStudy->GetFirstImage());
    QCOMPARE(view->m_pPatient, study.m_pPatient);
    QCOMPARE(view->m_bSelected, BYTE(1));
    QCOMPARE(grid.frame->GetSelectedView(), view);
    QCOMPARE(grid.frame->GetActiveView(), view);
    QCOMPARE(view->GetDocument()->m_strFilePath, study.SeriesKeys().front());
    QTRY_VERIFY(view->isVisible());
    // The lone view fills the whole 800 × 600 frame that GridUnderTest provides.
    QCOMPARE(view->geometry(), QRect(0, 0, 800, 600));
    QCOMPARE(view->m_fZoom, 20.0f); // 40 x 30 in 800 x 600
}

void tst_CMyFrameWnd::keepsShownImageWithoutNewStudy()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    // The third series' key is loaded into the single view first. DisplaySingleFrame(nullptr)
    // below must leave that image in place.
    const QString third = study.SeriesKeys()[2];
    grid.frame->LoadSeriesIntoViews(third);
    CVantrelView* view = grid.frame->GetSingleView();
    QCOMPARE(view->m_pImage->m_strFilePath, third);
    grid.frame->DisplaySingleFrame(nullptr);
    view = grid.frame->GetSingleView();
    QCOMPARE(view->m_pImage->m_strFilePath, third);
    QCOMPARE(view->m_pSeries, study.m_pStudy->GetSeriesAt(2));
    QCOMPARE(view->GetDocument()->m_strFilePath, third);
    // The view's document holds just the one image it shows.
    QCOMPARE(view->GetDocument()->m_arrImages.size(), std::size_t(1));
}

void tst_CMyFrameWnd::showsBlankPaneWithoutKeyOrRecords_data()
{
    // Three ways to reach a blank pane: an empty key list, a key that matches no image, and a
    // study whose records no longer exist.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("withRecords");
    QTest::newRow("no key") << QString() << true;
    QTest::newRow("key of no image") << QStringLiteral("/nowhere/image.dcm") << true;
    QTest::newRow("no records") << QStringLiteral("/nowhere/image.dcm") << false;
}

void tst_CMyFrameWnd::showsBlankPaneWithoutKeyOrRecords()
{
    QFETCH(QString, key);
    QFETCH(bool, withRecords);
    auto study = std::make_unique<ViewerTestStudy>(m_dir.path());
    FillStudy(*study);
    // Destroying the ViewerTestStudy before ShowNewStudy runs leaves the key with no records to
    // look up.
    if (!withRecords)
        study.reset();
    GridUnderTest grid;
    // An empty key becomes an empty list, not a list holding one empty string.
    ShowNewStudy(grid.frame, key.isEmpty() ? QStringList() : QStringList{key}, 1);
    CVantrelView* view = grid.frame->GetSingleView();
    QVERIFY(view);
    QVERIFY(!view->m_pImage);
    QVERIFY(!view->m_pDisplayImage);
    QVERIFY(view->isVisible());
    const QImage shot = view->grab().toImage();
    // The left edge at x = 0 is the white frame. The centre (400, 300) is black once alpha is
    // masked off with 0xFFFFFF.
    QCOMPARE(shot.pixel(0, 300), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(400, 300) & 0xFFFFFF, 0u);
}

void tst_CMyFrameWnd::buildsPanesPerCommand_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mode");
    // One row per grid command for each of series (1) and image (2) layout, named from the grid,
    // for example "2x2 series".
    for (int mode : {1, 2})
        for (int command : GridGeometry::GridCommands()) {
            // The dereference relies on every command in GridCommands having a grid.
            const GridGeometry::Grid g = *GridGeometry::GridOfCommand(command);
            QTest::addRow("%dx%d %s", g.nRows, g.nCols, mode == 1 ? "series" : "image") << command << mode;
        }
}

void tst_CMyFrameWnd::buildsPanesPerCommand()
{
    QFETCH(int, command);
    QFETCH(int, mode);
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    // The view area differs from the frame's client: each layout takes its own
    theApp.m_nViewAreaWidth = 760;
    // The frame's client area is 800 × 600. Setting a smaller 760 × 560 view area shows which of
    // the two sizes each layout builds its panes from (see `area` below).
    theApp.m_nViewAreaHeight = 560;
    ShowNewStudy(grid.frame, study.SeriesKeys(), mode);
    QVERIFY(grid.frame->OnCommand(command));
    // Lets events posted by the rebuild, such as shows and resizes, run before the panes are
    // checked.
    QCoreApplication::processEvents();

    const GridGeometry::Grid g = *GridGeometry::GridOfCommand(command);
    QCOMPARE(grid.frame->m_nRows, g.nRows);
    QCOMPARE(grid.frame->m_nCols, g.nCols);
    // Zero here means the grid replaced the single view, whose row count is 0.
    QCOMPARE(grid.frame->m_nPrevRows, 0);
    QCOMPARE(grid.frame->GetPaneRows(), g.nRows);
    QCOMPARE(grid.frame->GetPaneColumns(), g.nCols);
    QCOMPARE(grid.frame->GetSingleView(), nullptr);
    QCOMPARE(grid.frame->m_bSeriesLayout, BYTE(mode == 1 ? 1 : 0));
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    QCOMPARE(int(panes.size()), g.nRows * g.nCols);
    // The template lists exactly one document per pane.
    QCOMPARE(theApp.m_pDocTemplate->GetDocuments().size(), panes.size());
    QCOMPARE(grid.frame->GetActiveView(), panes[0]);
    QCOMPARE(grid.frame->GetSelectedView(), panes[0]);

    CSeriesInfo* firstSeries = study.m_pStudy->GetFirstSeries();
    // Series layout sizes its panes from the frame. Image layout sizes them from theApp's view
    // area.
    const QSize area = mode == 1 ? grid.frame->size() : QSize(theApp.m_nViewAreaWidth, theApp.m_nViewAreaHeight);
    for (std::size_t i = 0; i < panes.size(); ++i) {
        CVantrelView* pane = panes[i];
        QCOMPARE(pane->m_bSelected, BYTE(i == 0 ? 1 : 0));
        QCOMPARE(pane->m_sizePane, GridGeometry::PaneSize(area, g));
        CImageInfo* expected = nullptr;
        // Series layout puts series i's first image in pane i. Image layout puts image i of series
        // 0 in pane i. With 4 × 4 in series layout, panes 5 to 15 therefore stay blank.
        if (mode == 1 && i < std::size_t(kSeries))
            expected = study.m_pStudy->GetSeriesAt(int(i))->GetImageAt(0);
        if (mode == 2 && i < std::size_t(kFirstSeriesImages))
            expected = firstSeries->GetImageAt(int(i));
        QCOMPARE(pane->m_pImage, expected);
        if (expected) {
            QCOMPARE(pane->GetDocument()->m_strFilePath, expected->m_strFilePath);
            QCOMPARE(pane->m_strImageKey, expected->m_strSOPInstanceUID);
            QVERIFY(pane->m_pDisplayImage && pane->m_pDisplayImage->IsValid());
            QCOMPARE(pane->m_strSeriesDescription,
                     QStringLiteral("Series %1").arg(mode == 1 ? int(i) : 0));
        } else {
            // Surplus panes are blank: black inside a white frame
            QVERIFY(!pane->m_pStudy && !pane->m_pSeries && !pane->m_pDisplayImage);
            QVERIFY(pane->isVisible());
            const QImage shot = pane->grab().toImage();
            // As with the blank single view, the left edge in the middle row is white and the
            // centre is black.
            QCOMPARE(shot.pixel(0, shot.height() / 2), qRgb(255, 255, 255));
            QCOMPARE(shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF, 0u);
        }
    }
}

void tst_CMyFrameWnd::repeatedCommandDoesNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("series") << 1;
    QTest::newRow("image") << 2;
    // Mode 0 (study layout) is included as well. It must ignore a repeated command just as the
    // other two do.
    QTest::newRow("study") << 0;
}

void tst_CMyFrameWnd::repeatedCommandDoesNothing()
{
    QFETCH(int, mode);
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), mode);
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X3);
    // 2 × 3 followed by 2 × 2 records 2 × 3 as the previous grid.
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    QCOMPARE(grid.frame->m_nPrevRows, 2);
    QCOMPARE(grid.frame->m_nPrevCols, 3);
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    CVantrelView* single = grid.frame->GetSingleView();
    // Asking for the grid already shown keeps the same pane widgets, the same single view and the
    // same previous grid.
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    QCOMPARE(grid.frame->GetPanes(), panes);
    QCOMPARE(grid.frame->GetSingleView(), single);
    QCOMPARE(grid.frame->m_nPrevRows, 2);
    QCOMPARE(grid.frame->m_nPrevCols, 3);
}

void tst_CMyFrameWnd::studyLayoutOnlyRecordsTheGrid()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    // Selects pane 3, which is row 1, column 1 of the 2 × 2 grid.
    panes[3]->SelectCurrentView();

    // A grid recorded in study layout that the panes do not follow
    theApp.m_nLayoutMode = 0;
    // In study layout the command records 4 × 4 in m_nRows and m_nCols, but the 2 × 2 panes and
    // their selection stay as they were.
    grid.frame->OnCommand(ID_FRAME_LAYOUT4X4);
    QCOMPARE(grid.frame->m_nRows, 4);
    QCOMPARE(grid.frame->m_nCols, 4);
    QCOMPARE(grid.frame->GetPanes(), panes);
    QCOMPARE(grid.frame->GetSelectedView(), panes[3]);
    int row = -1, col = -1;
    QVERIFY(grid.frame->FindPane(panes[3], &row, &col));
    // FindPane reports row 1 and column 1 for pane 3, compared here as the point (col, row).
    QCOMPARE(QPoint(col, row), QPoint(1, 1));
    // The host widget is not a pane, so FindPane returns false.
    QVERIFY(!grid.frame->FindPane(&grid.host, &row, &col));
    // These three calls run on the unchanged panes. The check below shows that
    // DestroyViewsPointers drops pane 3's display image.
    grid.frame->InvalidateViewsOfImage(QString());
    grid.frame->CloseTextEditsInAllViews();
    grid.frame->DestroyViewsPointers();
    QVERIFY(!panes[3]->m_pDisplayImage);
}

void tst_CMyFrameWnd::singleLayoutCommand()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 2);
    CVantrelView* single = grid.frame->GetSingleView();
    // The single layout command is handled even when one view is already shown, and it keeps that
    // view.
    QVERIFY(grid.frame->OnCommand(ID_FRAME_SINGLELAYOUT));
    QCOMPARE(grid.frame->GetSingleView(), single); // one view shown already
    grid.frame->OnCommand(ID_FRAME_LAYOUT3X3);
    // Pane 4 is selected, yet the single view below takes pane 0's image, so the choice follows
    // the active view and not the selection.
    grid.frame->GetPanes()[4]->SelectCurrentView();
    CImageInfo* shown = grid.frame->GetPanes()[0]->m_pImage;
    grid.frame->OnCommand(ID_FRAME_SINGLELAYOUT);
    QVERIFY(grid.frame->GetSingleView());
    QCOMPARE(grid.frame->GetPaneRows(), 0);
    QCOMPARE(grid.frame->m_nRows, 0);
    // The 3 × 3 grid is kept as the previous grid.
    QCOMPARE(grid.frame->m_nPrevRows, 3);
    // The active view's image: pane (0, 0), active since the rebuild
    QCOMPARE(grid.frame->GetSingleView()->m_pImage, shown);
    // A command id one past the last layout command is not handled.
    QVERIFY(!grid.frame->OnCommand(ID_FRAME_LAYOUT4X4 + 1));
}

void tst_CMyFrameWnd::fitsPanesToTheirSize()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    QTRY_VERIFY(grid.frame->GetPanes()[3]->isVisible());
    for (CVantrelView* pane : grid.frame->GetPanes()) {
        // A 2 × 2 grid splits 800 × 600 into 400 × 300 panes. A 40 × 30 image fills each pane at
        // zoom 10.
        QCOMPARE(pane->m_sizePane, QSize(400, 300));
        QCOMPARE(pane->m_fZoom, 10.0f);
        QCOMPARE(pane->GetTotalDeviceSize(), QSize(400, 300));
    }
    CVantrelView* last = grid.frame->GetPanes()[3];
    // The last pane widget starts two pixels past the 400/300 split and ends at the frame's edge,
    // giving 398 × 298. This differs from m_sizePane.
    QCOMPARE(last->geometry(), QRect(402, 302, 398, 298));
}

void tst_CMyFrameWnd::shapesSurviveRebuildsOnTheirOwnImage()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    // Image layout: the 2 × 2 grid shows images 0 to 3 of series 0.
    ShowNewStudy(grid.frame, study.SeriesKeys(), 2);
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    QTRY_VERIFY(grid.frame->GetPanes()[3]->isVisible());
    CImageInfo* second = study.m_pStudy->GetFirstSeries()->GetImageAt(1);
    const CDoublePoint a(5, 10), b(35, 10);
    const COLORREF colour = RGB(0, 0, 255);
    const int width = 1;
    grid.frame->m_arrShapes.push_back(std::make_unique<CShapeLine>(&a, &b, &colour, &width));
    // The shape belongs to the image whose SOP instance UID matches this key. Only the pane
    // showing that image may draw it.
    grid.frame->m_arrShapes.back()->SetImageKey(second->m_strSOPInstanceUID);
    for (CVantrelView* pane : grid.frame->GetPanes())
        QCOMPARE(HasRed(pane->grab().toImage()), pane->m_pImage == second);

    // After 1 × 2, pane 1 shows image 1 again. The shape list survived the rebuild unchanged.
    grid.frame->OnCommand(ID_FRAME_LAYOUT1X2);
    QTRY_VERIFY(grid.frame->GetPanes()[1]->isVisible());
    QCOMPARE(grid.frame->m_arrShapes.size(), std::size_t(1));
    QCOMPARE(grid.frame->GetPanes()[1]->m_pImage, second);
    QVERIFY(HasRed(grid.frame->GetPanes()[1]->grab().toImage()));
    QVERIFY(!HasRed(grid.frame->GetPanes()[0]->grab().toImage()));

    // In series layout the image is not shown: nothing is drawn
    theApp.m_nLayoutMode = 1;
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    QCOMPARE(grid.frame->m_arrShapes.size(), std::size_t(1));
    for (CVantrelView* pane : grid.frame->GetPanes())
        QVERIFY(!HasRed(pane->grab().toImage()));
    // Hidden annotations draw nothing
    theApp.m_nLayoutMode = 2;
    grid.frame->OnCommand(ID_FRAME_LAYOUT1X2);
    // The flag is set after the 1 × 2 rebuild and before the grab. Pane 1 shows the shape's image
    // again but draws no red.
    g_bAnnotationsHidden = 1;
    QVERIFY(!HasRed(grid.frame->GetPanes()[1]->grab().toImage()));
}

void tst_CMyFrameWnd::deletesShapesWithTheFrame()
{
    // Starts the count from zero, since the counter is shared by the whole test run.
    g_nShapes = 0;
    {
        GridUnderTest grid;
        const CDoublePoint a(1, 1), b(2, 2);
        for (int i = 0; i < 3; ++i)
            grid.frame->m_arrShapes.push_back(std::make_unique<CountedLine>(&a, &b, nullptr, nullptr));
        QCOMPARE(g_nShapes, 3);
        // While the frame exists, theApp points at it as the grid frame.
        QCOMPARE(theApp.m_pViewGridFrame, grid.frame);
    }
    // Leaving the scope destroys the frame, which destroys all three CountedLines and clears
    // theApp's pointer to it.
    QCOMPARE(g_nShapes, 0);
    QCOMPARE(theApp.m_pViewGridFrame, nullptr);
}

void tst_CMyFrameWnd::documentsBelongToTheirPanes()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    // QPointer becomes null when its document is deleted. That lets the check after the rebuild
    // see that each old document is gone.
    std::vector<QPointer<CVantrelDoc>> old;
    for (CVantrelView* pane : grid.frame->GetPanes()) {
        QCOMPARE(pane->GetDocument()->parent(), pane);
        old.emplace_back(pane->GetDocument());
    }
    grid.frame->OnCommand(ID_FRAME_LAYOUT1X2);
    for (const QPointer<CVantrelDoc>& document : old)
        QVERIFY(!document);
    // The 1 × 2 grid has two fresh documents, one per pane.
    QCOMPARE(theApp.m_pDocTemplate->GetDocuments().size(), std::size_t(2));
    // Back to one view: the active view's document serves again when it shows the first key
    QPointer<CVantrelDoc> active = grid.frame->GetActiveView()->GetDocument();
    grid.frame->OnCommand(ID_FRAME_SINGLELAYOUT);
    // The single view reuses the active view's document, now parented to the single view. The
    // template lists only that document.
    QCOMPARE(grid.frame->GetSingleView()->GetDocument(), active.data());
    QCOMPARE(active->parent(), grid.frame->GetSingleView());
    QCOMPARE(theApp.m_pDocTemplate->GetDocuments().size(), std::size_t(1));
}

void tst_CMyFrameWnd::keepsTheTemplatesFirstDocument()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    // Stands in for the child frame that owns the template's first document, so the document has a
    // parent other than any pane.
    QWidget childFrame;
    childFrame.resize(800, 600);
    QPointer<CVantrelDoc> first = qobject_cast<CVantrelDoc*>(theApp.m_pDocTemplate->CreateNewDocument());
    first->setParent(&childFrame);
    // The frame is a child of childFrame as well. It is deleted explicitly below, before
    // childFrame leaves scope.
    auto* frame = new CMyFrameWnd(&childFrame);
    frame->setGeometry(0, 0, 800, 600);
    // Building the client with an existing document makes the single view use that document
    // instead of creating a new one.
    frame->OnCreateClient(first);
    childFrame.show();
    QCOMPARE(frame->GetSingleView()->GetDocument(), first.data());
    ShowNewStudy(frame, study.SeriesKeys(), 1);
    frame->OnCommand(ID_FRAME_LAYOUT2X2);
    // It belongs to the child frame: emptied and forgotten by the template, not deleted
    QVERIFY(first);
    QVERIFY(first->m_arrImages.empty());
    const std::vector<CDocument*>& listed = theApp.m_pDocTemplate->GetDocuments();
    QVERIFY(std::find(listed.begin(), listed.end(), first.data()) == listed.end());
    delete frame;
    // The document is still alive after the frame is deleted, because its parent is childFrame.
    QVERIFY(first);
}

void tst_CMyFrameWnd::loadsSeriesIntoViews()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 2);
    const QStringList keys = study.SeriesKeys();

    // One view: the series' first image, once
    grid.frame->LoadSeriesIntoViews(keys[3]);
    CVantrelView* single = grid.frame->GetSingleView();
    QCOMPARE(single->m_pImage->m_strFilePath, keys[3]);
    QCOMPARE(single->m_strImageKey, single->m_pImage->m_strSOPInstanceUID);
    // Loading the same key a second time keeps the same decoded DICOM object.
    CxImageDCM* opened = single->m_pDicomImage.get();
    grid.frame->LoadSeriesIntoViews(keys[3]);
    QCOMPARE(single->m_pDicomImage.get(), opened);
    // A mirrored view shows the new series mirrored
    single->ComposeOrientation(ID_IMAGE_MIRROR);
    grid.frame->LoadSeriesIntoViews(keys[4]);
    CxImage plain;
    plain.Copy(*single->GetDocument()->GetCurrentImage());
    plain.Mirror();
    QCOMPARE(single->m_pDisplayImage->GetQImage(), plain.GetQImage());

    // A grid: the images from the first, surplus panes blank
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    grid.frame->LoadSeriesIntoViews(keys[1]);
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    CSeriesInfo* series = study.m_pStudy->GetSeriesAt(1);
    QCOMPARE(panes[0]->m_pImage, series->GetImageAt(0));
    QCOMPARE(panes[1]->m_pImage, series->GetImageAt(1));
    QCOMPARE(panes[1]->GetDocument()->m_strFilePath, series->GetImageAt(1)->m_strFilePath);
    QCOMPARE(panes[2]->m_pImage, nullptr);
    QCOMPARE(panes[3]->m_pImage, nullptr);
    QVERIFY(!panes[3]->m_pDisplayImage);
    // A key of no image changes nothing
    grid.frame->LoadSeriesIntoViews(QStringLiteral("/nowhere.dcm"));
    QCOMPARE(panes[0]->m_pImage, series->GetImageAt(0));
}

void tst_CMyFrameWnd::selectsOneViewOfTheGrid()
{
    ViewerTestStudy study(m_dir.path());
    FillStudy(study);
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    grid.frame->GetSingleView()->SelectCurrentView();
    QCOMPARE(grid.frame->GetSingleView()->m_bSelected, BYTE(1));
    grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    panes[2]->SelectCurrentView();
    for (std::size_t i = 0; i < panes.size(); ++i)
        QCOMPARE(panes[i]->m_bSelected, BYTE(i == 2 ? 1 : 0));
    QCOMPARE(grid.frame->GetSelectedView(), panes[2]);
    panes[2]->m_bSelected = 0;
    // GetSelectedView follows the panes' m_bSelected flags: clearing pane 2's flag leaves no
    // selected view.
    QCOMPARE(grid.frame->GetSelectedView(), nullptr);
}

void tst_CMyFrameWnd::showsCtStudyInTwoByTwoSeriesLayout()
{
    // The main window as the start-up builds it, with a CT study of four series
    FrameUnderTest app(QRect(0, 0, 1280, 1024));
    QVERIFY(app.Loaded());
    ViewerTestStudy study(m_dir.path());
    const struct
    {
        const char* description;
        const char* centre;
        const char* width;
    } kinds[] = {{"Chest soft tissue", "40", "400"}, {"Lung window", "-600", "1500"},
                 {"Bone window", "480", "2500"}, {"Mediastinum", "50", "350"}};
    for (const auto& kind : kinds) {
        CSeriesInfo* series = study.AddSeries("CT");
        ImageRecipe recipe = Preset(ImagePreset::Ct);
        recipe.columns = recipe.rows = 512;
        recipe.content = Content::Phantom;
        recipe.seriesDescription = kind.description;
        recipe.windowCenter = kind.centre;
        recipe.windowWidth = kind.width;
        QVERIFY(study.AddImage(series, recipe));
    }
    CMyFrameWnd* grid = app.Child()->GetViewGridFrame();
    QVERIFY(grid);
    QVERIFY(grid->GetSingleView());
    // The start-up single view uses the document that FrameUnderTest created.
    QCOMPARE(grid->GetSingleView()->GetDocument(), app.Document());

    theApp.m_bShowLoadingText = 0;
    ShowNewStudy(grid, study.SeriesKeys(), 1);
    QVERIFY(grid->OnCommand(ID_FRAME_LAYOUT2X2));
    // A measurement on the lung image
    CImageInfo* lung = study.m_pStudy->GetSeriesAt(1)->GetImageAt(0);
    const CDoublePoint a(150, 330), b(360, 330);
    const COLORREF green = RGB(0, 255, 0);
    const int width = 1;
    auto length = std::make_unique<CShapeLineLength>(&a, &b, &green, &width);
    length->SetImageKey(lung->m_strSOPInstanceUID);
    // The line runs 210 pixels along a row (360 − 150). At 0.7 per pixel that comes to 147 in the
    // units of the spacing.
    length->SetPixelSpacing(TRUE, 0.7, 0.7);
    grid->m_arrShapes.push_back(std::move(length));

    const std::vector<CVantrelView*> panes = grid->GetPanes();
    QCOMPARE(panes.size(), std::size_t(4));
    QTRY_VERIFY(std::all_of(panes.begin(), panes.end(), [](CVantrelView* v) { return v->isVisible(); }));
    for (std::size_t i = 0; i < panes.size(); ++i) {
        QCOMPARE(panes[i]->m_pImage, study.m_pStudy->GetSeriesAt(int(i))->GetImageAt(0));
        const QImage shot = panes[i]->grab().toImage();
        // A non-black centre shows that each pane drew its phantom's body at its own window.
        QVERIFY(qGray(shot.pixel(shot.width() / 2, shot.height() / 2)) > 0); // the body, not the background
    }
    const QImage window = app.Frame()->grab().toImage();
    // The screenshot goes to the folder named by ORVANE_TEST_OUTPUT, or to the system temporary
    // folder when that variable is unset.
    const QString folder = qEnvironmentVariable("ORVANE_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window.save(QDir(folder).filePath(QStringLiteral("CMyFrameWnd-ct-2x2-series.png"))));
}

// A refused image in the middle of a series: its pane says why, the others show their pictures
void tst_CMyFrameWnd::goesOnPastAnImageWithoutPicture()
{
    ViewerTestStudy study(m_dir.path());
    // Three 40 × 30 images from the CT preset go into one series. The middle one is written with
    // the JPEG 2000 syntax, so its pane draws no picture.
    CSeriesInfo* series = study.AddSeries("US");
    for (int i = 0; i < 3; ++i) {
        ImageRecipe recipe = Preset(ImagePreset::Ct);
        recipe.columns = 40;
        recipe.rows = 30;
        QVERIFY(study.AddImage(series, recipe, i == 1 ? Syntax::Jpeg2000 : Syntax::ExplicitLittle));
    }
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 2);
    // The first image, shown alone, has a picture.
    QVERIFY(grid.frame->GetSingleView()->HasPicture());
    QVERIFY(grid.frame->OnCommand(ID_FRAME_LAYOUT1X3));
    QCoreApplication::processEvents();
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    QCOMPARE(panes.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(panes[std::size_t(i)]->m_pImage, series->GetImageAt(i));
        QCOMPARE(panes[std::size_t(i)]->HasPicture(), i != 1);
        QCOMPARE(panes[std::size_t(i)]->NoPictureText(), i == 1 ? QStringLiteral("JPEG 2000 images are not shown") : QString());
        // The image counter text is checked exactly as the overlay builds it, with two spaces
        // before the number.
        QCOMPARE(panes[std::size_t(i)]->m_strImageText, QStringLiteral("Image  %1/3").arg(i + 1));
    }
    QVERIFY(panes[2]->m_pDisplayImage && panes[2]->m_pDisplayImage->IsValid());
    // The pane without a picture names no window width. A shown pane names the CT preset's width
    // of 400.
    QVERIFY(panes[1]->m_strWindowWidthText.isEmpty());
    QCOMPARE(panes[2]->m_strWindowWidthText, QStringLiteral("WW = 400"));
}

void tst_CMyFrameWnd::fillsSixteenPanesPastAnUnreadableFile_data()
{
    QTest::addColumn<int>("mode");
    // -1 leaves thread starts alone. 0 refuses every start and 1 grants one start; the UI thread
    // still decodes either way.
    QTest::addColumn<int>("allowed"); // decoding threads the system grants; -1: all
    QTest::newRow("image layout") << 2 << -1;
    QTest::newRow("series layout") << 1 << -1;
    QTest::newRow("image layout, no thread starts") << 2 << 0;
    QTest::newRow("series layout, one thread starts") << 1 << 1;
}

// The panes' images are decoded side by side: each still lands in its own pane, in order, and
// the one that can't be read says so in its pane only. Threads the system refuses leave their
// panes to the ones that started, the UI thread at least.
void tst_CMyFrameWnd::fillsSixteenPanesPastAnUnreadableFile()
{
    QFETCH(int, mode);
    QFETCH(int, allowed);
    // The seventh image, index 6, is written as a file that is not DICOM.
    constexpr int kBroken = 6;
    ViewerTestStudy study(m_dir.path());
    std::vector<CImageInfo*> images;
    CSeriesInfo* series = study.AddSeries("CT");
    for (int i = 0; i < 16; ++i) {
        // Image layout puts all sixteen images in one series. Series layout keeps image 0 in the
        // first series and gives each later image a new series, for sixteen series in all.
        CSeriesInfo* into = mode == 2 || i == 0 ? series : study.AddSeries("CT");
        if (i == kBroken) {
            // The file name and UID carry the mode, so image and series rows write and register
            // different records.
            const QString broken = m_dir.filePath(QStringLiteral("broken-%1.dcm").arg(mode));
            QCOMPARE(WriteNotDicom(broken), QString());
            images.push_back(study.AddRecord(into, broken, QStringLiteral("1.2.826.0.1.%1").arg(mode)));
            continue;
        }
        ImageRecipe recipe = Preset(ImagePreset::Ct);
        // Widths 20 to 35 are all different, so the width check below shows which picture landed
        // in which pane.
        recipe.columns = 20 + i; // each pane's picture has its own size
        recipe.rows = 30;
        images.push_back(study.AddImage(into, recipe));
        QVERIFY(images.back());
    }
    GridUnderTest grid;
    QStringList keys;
    // Image layout is shown through the series key list. Series layout gets one key per image
    // file, sixteen in all.
    if (mode == 2) {
        keys = study.SeriesKeys();
    } else {
        for (CImageInfo* image : images)
            keys << image->m_strFilePath;
    }
    ShowNewStudy(grid.frame, keys, mode);
    {
        // Refusal is active only inside this block, around the 4 × 4 command, and ends when
        // `refused` is destroyed.
        std::optional<RefusedThreadStarts> refused;
        if (allowed >= 0)
            refused.emplace(allowed);
        QVERIFY(grid.frame->OnCommand(ID_FRAME_LAYOUT4X4));
        // The fill asked for more threads than were granted (one core asks for none)
        if (allowed >= 0 && CoreCount() > std::size_t(allowed) + 1)
            QVERIFY(RefusedThreadStarts::Refused() > 0);
    }
    QCoreApplication::processEvents();
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    QCOMPARE(panes.size(), std::size_t(16));
    int shown = 0;
    int told = 0;
    for (int i = 0; i < 16; ++i) {
        CVantrelView* pane = panes[std::size_t(i)];
        QCOMPARE(pane->m_pImage, images[std::size_t(i)]);
        // Each pane holds its own image and key in grid order, wherever its decode ran.
        QCOMPARE(pane->m_strImageKey, images[std::size_t(i)]->m_strSOPInstanceUID);
        shown += pane->HasPicture() ? 1 : 0;
        told += pane->NoPictureText().isEmpty() ? 0 : 1;
        if (i == kBroken) {
            QVERIFY(!pane->HasPicture());
            QCOMPARE(pane->NoPictureText(), QStringLiteral("The file could not be read"));
        } else {
            QVERIFY(pane->m_pDisplayImage);
            QCOMPARE(int(pane->m_pDisplayImage->GetWidth()), 20 + i);
            QCOMPARE(pane->m_strWindowWidthText, QStringLiteral("WW = 400"));
        }
    }
    // Fifteen panes show a picture and exactly one pane, the unreadable file's, carries a
    // no-picture text.
    QCOMPARE(shown, 15);
    QCOMPARE(told, 1);
}

void tst_CMyFrameWnd::showsThePresentationStatesWindow_data()
{
    // `step` chooses the path that brings series 0 onto the screen, from those listed in the rows
    // below.
    QTest::addColumn<QString>("step");
    QTest::addColumn<float>("stateWidth");  // the presentation state's window
    QTest::addColumn<float>("stateCentre");
    QTest::addColumn<int>("width");         // as it is drawn and named
    QTest::addColumn<int>("centre");
    QTest::newRow("study shown") << "shown" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("paged with a key") << "paged" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("image layout") << "image" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("series layout") << "series" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("image layout, then single layout") << "single" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("another series, then this one again") << "thumbnail" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("cine bar's next series, then its previous") << "cinebar" << 400.0f << 40.0f << 400 << 40;
    QTest::newRow("the same while a loop runs, then stopped") << "cineloop" << 400.0f << 40.0f << 400 << 40;
    // A fractional window in the whole numbers it is drawn at, halves up, and named so
    QTest::newRow("study shown, fractional window") << "shown" << 400.5f << 40.5f << 401 << 41;
    // Halves round up toward positive infinity: -600.5 is drawn and named as -600, not -601.
    QTest::newRow("study shown, fractional window below 0") << "shown" << 400.5f << -600.5f << 401 << -600;
    QTest::newRow("paged with a key, fractional window") << "paged" << 400.5f << -600.5f << 401 << -600;
}

// A presentation state gives series 0 its window (its files say 2000/300): every image of that
// series is drawn at it and the overlay names it, wherever it is shown; series 1 keeps its
// files' window
void tst_CMyFrameWnd::showsThePresentationStatesWindow()
{
    QFETCH(QString, step);
    QFETCH(float, stateWidth);
    QFETCH(float, stateCentre);
    QFETCH(int, width);
    QFETCH(int, centre);
    ViewerTestStudy study(m_dir.path());
    std::vector<PsImageRef> refs;
    // Two series of 40 × 30 images, all at the files' window of 2000/300. Series 0 has three
    // images and series 1 has two.
    for (int s = 0; s < 2; ++s) {
        CSeriesInfo* series = study.AddSeries("CT");
        for (int i = 0; i < (s == 0 ? 3 : 2); ++i) {
            ImageRecipe recipe = Preset(ImagePreset::Ct);
            recipe.columns = 40;
            recipe.rows = 30;
            recipe.windowCenter = "300";
            recipe.windowWidth = "2000";
            // With the recipe's UID cleared, the reference takes the UID the added record holds.
            recipe.sopInstanceUid.clear();
            CImageInfo* image = study.AddImage(series, recipe);
            QVERIFY(image);
            if (s == 0)
                refs.push_back(PsImageRef{recipe.sopClassUid, image->m_strSOPInstanceUID.toStdString(), NewUid(), 30, 40});
        }
    }
    PresentationStateData state;
    state.images = refs;
    // One annotation carries the row's window, which the presentation state applies to every
    // referenced image.
    state.annotations = {PsAnnotation{"WINDOWCENTER", {}, {PsWindowCenter(stateWidth, stateCentre)}, {}}};
    const QString statePath = m_dir.filePath(QStringLiteral("window-ps.dcm"));
    QCOMPARE(WritePresentationState(state, statePath), QString());

    GridUnderTest grid;
    CPresentationStateImport import;
    import.LoadPresentationState(QFile::encodeName(statePath).constData(), study.m_pStudy->GetFirstImage(),
                                 QStringLiteral("1"));
    CSeriesInfo* chosen = study.m_pStudy->GetSeriesAt(0);
    // Importing the state marks series 0 as having a changed window.
    QCOMPARE(chosen->IsWindowChanged(), BYTE(1));

    // Only the "series" step shows the study in series layout. Every other step uses image layout.
    const int mode = step == QLatin1String("series") ? 1 : 2;
    ShowNewStudy(grid.frame, study.SeriesKeys(), mode);
    QTRY_VERIFY_WITH_TIMEOUT(grid.frame->GetSingleView() && grid.frame->GetSingleView()->isVisible(), 5000);
    if (step == QLatin1String("paged")) {
        // The Down key pages the single view to image 1 of the chosen series.
        QTest::keyClick(grid.frame->GetSingleView(), Qt::Key_Down);
        QCOMPARE(grid.frame->GetSingleView()->m_pImage, chosen->GetImageAt(1));
    } else if (step == QLatin1String("image") || step == QLatin1String("single")) {
        // The 2 × 2 image grid shows the three images of series 0 and one blank pane. "single"
        // then returns to one view of that series.
        grid.frame->OnCommand(ID_FRAME_LAYOUT2X2);
        if (step == QLatin1String("single")) {
            grid.frame->OnCommand(ID_FRAME_SINGLELAYOUT);
            QCOMPARE(grid.frame->GetSingleView()->m_pSeries, chosen);
        }
    } else if (step == QLatin1String("series")) {
        grid.frame->OnCommand(ID_FRAME_LAYOUT1X2);
    } else if (step == QLatin1String("thumbnail")) {
        // Shows series 1, then series 0 again, through the same call a series thumbnail uses.
        grid.frame->LoadSeriesIntoViews(study.SeriesKeys()[1]);
        QCOMPARE(grid.frame->GetSingleView()->m_pSeries, study.m_pStudy->GetSeriesAt(1));
        grid.frame->LoadSeriesIntoViews(study.SeriesKeys()[0]);
    } else if (step == QLatin1String("cinebar") || step == QLatin1String("cineloop")) {
        CVantrelView* view = grid.frame->GetSingleView();
        auto* bar = new CineNewControls(view);
        const bool loop = step == QLatin1String("cineloop");
        if (loop) {
            // Starts the cine loop before the series steps, so the steps happen while it runs.
            bar->OnBtnPlaycinenew();
            QCOMPARE(view->m_nCineState, 1);
        }
        // OnCineLast moves the view to series 1 and OnCineFirst brings it back to series 0.
        bar->OnCineLast();
        QCOMPARE(view->m_pSeries, study.m_pStudy->GetSeriesAt(1));
        bar->OnCineFirst();
        QCOMPARE(view->m_pSeries, chosen);
        if (loop) {
            // The loop goes on in the chosen series; stopped, it shows its frame at the loop's window
            QCOMPARE(view->m_nCineState, 1);
            const CImageInfo* first = view->m_pImage;
            // Waits until the loop has advanced to another frame, then stops it.
            QTRY_VERIFY_WITH_TIMEOUT(view->m_pImage != first, 5000);
            bar->OnBtnStaycinenew();
            QCOMPARE(view->m_nCineState, 0);
        }
    }
    QCoreApplication::processEvents();

    std::vector<CVantrelView*> views = grid.frame->GetPanes();
    // With no grid, the single view is the only one to check.
    if (views.empty())
        views.push_back(grid.frame->GetSingleView());
    int shown = 0;
    for (CVantrelView* view : views) {
        // Blank panes have nothing to compare and are skipped.
        if (!view->m_pImage)
            continue;
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 5000);
        const bool ofState = view->m_pSeries == chosen;
        // Series 0 is expected at the row's rounded window, and series 1 at its files' 2000/300.
        const int drawnWidth = ofState ? width : 2000;
        const int drawnCentre = ofState ? centre : 300;
        // The reference is the same file rendered alone at the expected window. The failure
        // message names the file together with the first pixel that differs.
        const QString differs = DrawnDiffers(view, RenderedAt(view->m_pImage->m_strFilePath, drawnWidth, drawnCentre));
        QVERIFY2(differs.isEmpty(), qPrintable(view->m_pImage->m_strFilePath + ": " + differs));
        QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = %1").arg(drawnWidth));
        QCOMPARE(view->m_strWindowLevelText, QStringLiteral("WL = %1").arg(drawnCentre));
        shown += ofState;
    }
    // Only the image grid shows series 0 three times. Every other step leaves exactly one view on
    // series 0, including series 1 × 2, whose second pane shows series 1.
    QCOMPARE(shown, step == QLatin1String("image") ? 3 : 1);
}

// The cine bar's step to the next series shows it at its files' window as every other road
// does, also where that window is wider than an int holds (values in the hundreds of billions
// after the rescale): at the widest window whole numbers hold, not at a wrapped one
void tst_CMyFrameWnd::cineBarSeriesStepShowsAWindowPastTheIntRange()
{
    ViewerTestStudy study(m_dir.path());
    for (int s = 0; s < 2; ++s) {
        ImageRecipe recipe = Preset(ImagePreset::Mr);
        recipe.columns = 40;
        recipe.rows = 30;
        // With this slope, the 1e12 width and 5e11 centre lie far outside the int range.
        recipe.rescaleSlope = 250000000.5;
        recipe.windowCenter = "5e11";
        recipe.windowWidth = "1e12";
        QVERIFY(study.AddImage(study.AddSeries("MR"), recipe));
    }
    GridUnderTest grid;
    // Image layout, so the cine bar's series step is what changes the shown series.
    ShowNewStudy(grid.frame, study.SeriesKeys(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(grid.frame->GetSingleView() && grid.frame->GetSingleView()->isVisible(), 5000);
    CVantrelView* view = grid.frame->GetSingleView();
    auto* bar = new CineNewControls(view);
    // OnCineLast takes the view to series 1.
    bar->OnCineLast();
    QCOMPARE(view->m_pSeries, study.m_pStudy->GetSeriesAt(1));
    QCoreApplication::processEvents();
    // The width text is clamped to INT_MAX rather than wrapped.
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 2147483647"));
    // Both width and centre are expected at INT_MAX, since the 5e11 centre is past the int range
    // as well.
    const QString differs = DrawnDiffers(view, RenderedAt(view->m_pImage->m_strFilePath, INT_MAX, INT_MAX));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every slot. The .moc include
// that follows provides the meta-object code for this Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(tst_CMyFrameWnd)

#include "tst_CMyFrameWnd.moc"
