// Qt
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

// std
#include <algorithm>
#include <climits>
#include <memory>

// Orvane
#include "annotation/CQtFontMetrics.h"
#include "annotation/CShapeLine.h"
#include "app/COstrevanApp.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/platform/LowMemoryChild.h"
#include "tests/study/ShownTextRows.h"
#include "tests/viewer/ViewerTestStudy.h"
#include "state/ToolState.h"
#include "tools/fixtures/FixtureCommon.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/ViewOverlay.h"

using namespace Fixtures;

// Registers ImageRecipe as a metatype so that QTest::addColumn<ImageRecipe> and QFETCH can carry
// whole recipes as rows of data-driven cases.
Q_DECLARE_METATYPE(Fixtures::ImageRecipe)

namespace {

// Takes a preset and sets its size (64 x 48 by default). A multi-frame preset keeps exactly four
// frames, so its files stay small but still have frames 0 to 3.
ImageRecipe Small(ImagePreset preset, int columns = 64, int rows = 48)
{
    ImageRecipe recipe = Preset(preset);
    recipe.columns = columns;
    recipe.rows = rows;
    // Only multi-frame recipes are cut down. readsProbeValueOfShownFrame reads frame 3 and expects
    // loading at the last frame to give index 3, which both rely on this count of four.
    if (recipe.frames > 1)
        recipe.frames = 4;
    return recipe;
}

// Matches exact pure green only, the colour the tests look for in texts, scales and the selected
// frame. A blended edge pixel does not count.
bool IsGreen(QRgb rgb)
{
    return qRed(rgb) == 0 && qGreen(rgb) == 255 && qBlue(rgb) == 0;
}

// Both bounds are inclusive because QRect's bottom() and right() are the last row and column. The
// caller keeps the area inside the image.
int CountIf(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                ++n;
    return n;
}

// Masks off alpha, so an opaque black pixel (0xFF000000) still counts as black.
bool NotBlack(QRgb rgb)
{
    return (rgb & 0xFFFFFF) != 0;
}

// A view of its own document (owned by the view), shown at `size`
std::unique_ptr<CVantrelView> NewView(QSize size)
{
    // The document is parented to the view, so the view's object tree deletes it when the
    // unique_ptr deletes the view.
    auto* document = new CVantrelDoc;
    auto view = std::make_unique<CVantrelView>(document);
    document->setParent(view.get());
    view->resize(size);
    // The view is sized and shown before it is returned. Each case then fits, pans and grabs
    // against this known client size.
    view->show();
    return view;
}

// Sets the four record pointers the view reads, taking the series from the image. A null image
// clears series and image and opens nothing. Opening only loads the document; the view's own load
// is a separate call.
void GiveImage(CVantrelView& view, ViewerTestStudy& study, CImageInfo* image)
{
    view.m_pPatient = study.m_pPatient;
    view.m_pStudy = study.m_pStudy;
    view.m_pSeries = image ? image->m_pSeries : nullptr;
    view.m_pImage = image;
    if (image)
        view.GetDocument()->OnOpenDocument(image->m_strFilePath);
}

// Loads, fits and centres as a refit does
void ShowImage(CVantrelView& view, ViewerTestStudy& study, CImageInfo* image)
{
    // Runs the same steps a refit runs, in the same order: the view's load, its display data,
    // scroll sizes from the zoomed size, then centring.
    GiveImage(view, study, image);
    view.LoadImageIntoViewPort(FALSE);
    view.InitialiseImageData(TRUE);
    view.SetZoomScrollSizes(view.GetZoomedImageSize());
    view.CenterImageInView();
}

// Names the environment variable through which the parent passes the image path to the child
// process. It is set at the child's launch and read by PanWithLittleMemory.
constexpr char kImageVariable[] = "ORVANE_LOW_MEMORY_IMAGE";

// The child's case: a large picture shown and given back after its rest, then, with the room the
// test gave, a pan step that needs it rendered again. Checks what the pane says and draws.
int PanWithLittleMemory()
{
    // The child builds its own codecs, as initTestCase does for the other cases, and keeps them
    // for the whole run.
    const DicomCodecs codecs;
    ClearToolState();
    ViewerTestStudy study(QDir::tempPath());
    CSeriesInfo* series = study.AddSeries("CR");
    // Registers a file the parent already wrote, under a fixed UID, instead of writing a new
    // image.
    CImageInfo* image = study.AddRecord(series, qEnvironmentVariable(kImageVariable), QStringLiteral("1.2.826.0.1.78"));
    auto view = NewView(QSize(300, 200));
    ShowImage(*view, study, image);
    // Fills the corner texts before the first paint, so the later shot shows the green overlay
    // drawn over the pane.
    view->DrawImageInfoOverlay();
    // grab() paints once with the picture present. This shot proves below that the picture's greys
    // showed before it was given back.
    const QImage before = view->grab().toImage(); // a paint
    // The picture must be given back but still count as present and deferred, with no failure
    // text. Giving it back is not a failure.
    view->GiveBackFullPictures();
    LOW_MEMORY_CHECK(view->HasPicture() && view->m_pDisplayImage->IsDeferred(), QStringLiteral("the picture was not given back"));
    LOW_MEMORY_CHECK(view->NoPictureText().isEmpty(), view->NoPictureText());
    // Where the picture lay before the pan: from the pan offset, at the total device size.
    const QRect picture(view->m_ptPanOffset, view->GetTotalDeviceSize());

    // The memory limit is set only after the first render. The first picture could be made, and
    // only the render the pan step needs must find no room.
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    // A pan step: the part shown changes
    view->m_ptPanOffset += QPoint(4, 0);
    // Invalidating and grabbing again repaints the pane. That paint must render the deferred
    // picture again, which the limit now makes fail.
    view->Invalidate(TRUE);
    const QImage shot = view->grab().toImage();
    // The failure must be a lack of memory, not a read error. The text given is what the check
    // reports when it fails.
    LOW_MEMORY_CHECK(view->m_pDicomImage->LackedMemory(), QStringLiteral("the picture was rendered again"));
    LOW_MEMORY_CHECK(view->NoPictureText() == QLatin1String("Not enough memory to show this image"), view->NoPictureText());
    // The pane was painted: its frame is there. Where the picture lay, none of its greys: black,
    // and the texts and scales drawn over it in green
    LOW_MEMORY_CHECK(shot.size() == view->size() && (shot.pixel(0, shot.height() / 2) & 0xFFFFFF) != 0,
                     QStringLiteral("the pane was not painted"));
    // The picture's rectangle, shrunk by one pixel and clipped to the shot inside its one-pixel
    // frame. The frame and the picture's border lines are therefore never counted as picture.
    const QRect inside = picture.adjusted(1, 1, -1, -1) & shot.rect().adjusted(1, 1, -1, -1);
    // Counts mid greys: red, green and blue equal, neither 0 nor 255. Black background, the white
    // frame and the pure green overlay never count, so only the image's own pixels do.
    auto greys = [&inside](const QImage& image) {
        int grey = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                grey += qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) != 0 && qRed(pixel) != 255 ? 1 : 0;
            }
        return grey;
    };
    // Without greys before the limit, a zero count afterwards would prove nothing.
    LOW_MEMORY_CHECK(greys(before) > 0, QStringLiteral("the picture did not show before"));
    const int grey = greys(shot);
    LOW_MEMORY_CHECK(grey == 0, QStringLiteral("%1 pixels of the picture are shown").arg(grey));
    // The parent looks for this line in the child's output. The 0 returned becomes the exit code
    // it checks.
    std::printf("RESULT told\n");
    return 0;
}

// The file rendered at (width, centre) by a DICOM object of its own; null when it can't be
std::unique_ptr<CxImage> ReferenceRender(const QString& path, int width, int centre)
{
    CxImageDCM reference;
    QList<CxImage*> images;
    if (reference.LoadDCM(QFile::encodeName(path).constData(), &images, FALSE) != 1)
        return nullptr;
    // Frees the frames LoadDCM put in the list; only the object's own windowing is used. The
    // rendered image it returns is owned by the unique_ptr.
    qDeleteAll(images);
    return std::unique_ptr<CxImage>(reference.WindowLevelling(width, centre));
}

// The corner texts of the view as its font's metrics place them
std::vector<ViewOverlay::Line> CornerLines(const CVantrelView& view, const QFont& font, const IShapeFontMetrics& metrics)
{
    // Lays out the view's overlay texts for its current size and the given font and metrics. A
    // test can then find the rectangle of any text line without scanning pixels.
    const ViewOverlay::Texts t = view.OverlayTexts();
    // False when no DICOM image is loaded, so the layout never dereferences a null image.
    const bool multiFrame = view.m_pDicomImage && view.m_pDicomImage->IsMultiFrame();
    return ViewOverlay::Layout(t, multiFrame, view.width(), view.height(), font, metrics);
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies that case's rows. The codecs
// and the temporary directory are shared by every case and live as long as the object.
class tst_CVantrelView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void loadsImageIntoDocument_data();
    void loadsImageIntoDocument();
    void keyFollowsEveryLoad();
    void failedLoadShowsNothingAndKeepsDragFactor();
    void doesNothingWithoutImageRecord();
    void fitsToPane_data();
    void fitsToPane();
    void rendersWidthZeroAsOne();
    void keepsOrientationThroughRenders();
    void sharesTheDocumentPictureUntilItChangesPixels();

    void readsProbeValue_data();
    void readsProbeValue();
    void readsProbeValueThroughTurns_data();
    void readsProbeValueThroughTurns();
    void readsProbeValueOfShownFrame();

    void reducesLargeImageWhileHeld();
    void neverReducesAnEightHundredSide();
    void oneBitImageKeepsBothLevelsAfterPressAndRelease();
    void storedWidthZeroShowsTheValueRangeWindow();
    void showsFlatImageAtTheWindowItNames_data();
    void showsFlatImageAtTheWindowItNames();
    void rendersWindowPastTheIntRange();
    void showsWhyAnImageHasNoPicture_data();
    void showsWhyAnImageHasNoPicture();
    void saysMemoryIsShortWhenAPictureGivenBackCannotComeBack();

    void fillsOverlayTexts_data();
    void fillsOverlayTexts();
    void cornerTextsInTheFilesCharacterSet_data();
    void cornerTextsInTheFilesCharacterSet();
    void hidesTheCornerTextsWithTheHeaderSwitch();
    void drawsScalesFromBothSpacings();
    void drawsNoScales_data();
    void drawsNoScales();
    void paintsLoadingTextOnlyWithBothFlags_data();
    void paintsLoadingTextOnlyWithBothFlags();
    void paintsBlankPane();
    void framesSelectedPaneGreen_data();
    void framesSelectedPaneGreen();
    void paintsImageAtItsExtent();

private:
    // Created once in initTestCase and held for all cases.
    std::unique_ptr<DicomCodecs> m_codecs;
    // Every case writes its DICOM files here. The directory and its files are removed when the
    // object is destroyed.
    QTemporaryDir m_dir;
};

void tst_CVantrelView::initTestCase()
{
    // Made once before any case runs.
    m_codecs = std::make_unique<DicomCodecs>();
    // Fails the whole run early if the temporary directory could not be made, since every case
    // writes into it.
    QVERIFY(m_dir.isValid());
}

void tst_CVantrelView::init()
{
    // Runs before each case and each data row. It resets the tool state and the application flags
    // some cases change, so no case starts from another's settings.
    ClearToolState();
    theApp.m_bEmptyViewText = 0;
    theApp.m_bShowLoadingText = 0;
    theApp.m_nLayoutMode = 0;
    theApp.m_astrSeriesKeys.clear();
}

// Also into a pane that was empty, which has no picture when the load sets its scale
void tst_CVantrelView::loadsImageIntoDocument_data()
{
    // Each row runs the same load. With emptyPane set, the pane was made blank first.
    QTest::addColumn<bool>("emptyPane");
    QTest::newRow("new pane") << false;
    QTest::newRow("empty pane") << true;
}

void tst_CVantrelView::loadsImageIntoDocument()
{
    QFETCH(bool, emptyPane);
    ViewerTestStudy study(m_dir.path());
    CSeriesInfo* series = study.AddSeries("CT");
    ImageRecipe recipe = Small(ImagePreset::Ct, 160, 150);
    CImageInfo* image = study.AddImage(series, recipe);
    QVERIFY(image);
    auto view = NewView(QSize(300, 200));
    if (emptyPane)
        view->CreateBlankViewPort();
    GiveImage(*view, study, image);
    view->LoadImageIntoViewPort(FALSE);

    CVantrelDoc* doc = view->GetDocument();
    QCOMPARE(doc->m_arrImages.size(), std::size_t(1));
    QCOMPARE(view->m_strImageKey, image->m_strSOPInstanceUID);
    // The CT preset's stored window, 400 wide at 40, becomes both the document's current window
    // and its default width.
    QCOMPARE(doc->m_fWindowWidth, 400.0f);
    QCOMPARE(doc->m_fWindowCenter, 40.0f);
    QCOMPARE(doc->m_fDefaultWindowWidth, 400.0f);
    QCOMPARE(view->m_fWindowLevelFactor, 3.0f); // 160 + 150 pixels
    // 0.7 mm per pixel along both axes
    QVERIFY(qAbs(view->m_dPixelsPerCm - 1.0 / 0.07) < 1e-9);
    QVERIFY(qAbs(view->m_dPixelsPerCmY - 1.0 / 0.07) < 1e-9);
    // Nothing shown yet: the caller takes the image
    view->InitialiseImageData(TRUE);
    QVERIFY(view->m_pDisplayImage);
    // The display picture has the image's full width of 160, not a reduced one.
    QCOMPARE(view->m_pDisplayImage->GetWidth(), DWORD(160));
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 400"));
    QCOMPARE(view->m_strWindowLevelText, QStringLiteral("WL = 40"));
}

void tst_CVantrelView::keyFollowsEveryLoad()
{
    ViewerTestStudy study(m_dir.path());
    CSeriesInfo* series = study.AddSeries("CT");
    CImageInfo* large = study.AddImage(series, Small(ImagePreset::Ct, 1024, 1024));
    CImageInfo* small = study.AddImage(series, Small(ImagePreset::Ct));
    QVERIFY(large && small);
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, large);
    QCOMPARE(view->m_strImageKey, large->m_strSOPInstanceUID);
    // A 1024 x 1024 image is large enough to be reduced, so the scale grows above 1.
    view->UseReducedImage();
    QVERIFY(view->m_dReducedScale > 1.0);

    // The next image brings its own key, shown unreduced
    GiveImage(*view, study, small);
    view->LoadImageIntoViewPort(FALSE);
    QCOMPARE(view->m_strImageKey, small->m_strSOPInstanceUID);
    // The reduction belongs to the previous image. The new load must reset the scale to 1 and show
    // the image unreduced.
    QCOMPARE(view->m_dReducedScale, 1.0);
    QVERIFY(!view->IsReducedImageShown());

    // A file without its own SOP Instance UID keeps the record's
    ImageRecipe keyless = Small(ImagePreset::Ct);
    // Writes tag (0008,0018), the SOP Instance UID, with an empty value.
    keyless.extra.push_back(Attribute{0x0008, 0x0018, ""});
    CImageInfo* noKey = study.AddImage(series, keyless);
    QVERIFY(noKey);
    GiveImage(*view, study, noKey);
    view->LoadImageIntoViewPort(FALSE);
    // With an empty UID in the file, the key stays the record's UID.
    QCOMPARE(view->m_strImageKey, noKey->m_strSOPInstanceUID);
}

void tst_CVantrelView::failedLoadShowsNothingAndKeepsDragFactor()
{
    ViewerTestStudy study(m_dir.path());
    CSeriesInfo* series = study.AddSeries("CT");
    CImageInfo* good = study.AddImage(series, Small(ImagePreset::Ct, 700, 600));
    const QString broken = m_dir.filePath("not-dicom.dcm");
    // An empty string means the writer succeeded.
    QCOMPARE(WriteNotDicom(broken), QString());
    CImageInfo* bad = study.AddRecord(series, broken, "1.2.3.4");
    auto view = NewView(QSize(300, 200));
    ShowImage(*view, study, good);
    // The drag factor the good 700 x 600 load set. It must survive the failed load that follows.
    QCOMPARE(view->m_fWindowLevelFactor, 10.0f);

    GiveImage(*view, study, bad);
    view->LoadImageIntoViewPort(FALSE);
    QCOMPARE(view->m_fWindowLevelFactor, 10.0f);
    // The failed load leaves the document without images, but its window values stay.
    QVERIFY(view->GetDocument()->m_arrImages.empty());
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 400.0f); // the old values stay
    // The previous picture is not shown under this image's name
    view->SetSelectImage();
    QVERIFY(!view->m_pDisplayImage || !view->m_pDisplayImage->IsValid());
    view->InitialiseImageData(TRUE);
    QVERIFY(!view->m_pDisplayImage);
    const QImage shown = view->grab().toImage();
    // Inside the pane only black or overlay green may show. Any other colour would be the previous
    // image's pixels.
    QCOMPARE(CountIf(shown, QRect(40, 40, 220, 120), [](QRgb rgb) { return NotBlack(rgb) && !IsGreen(rgb); }), 0);
}

void tst_CVantrelView::doesNothingWithoutImageRecord()
{
    // No records are given, so every call below runs with a null image and must leave the zero
    // defaults untouched.
    auto view = NewView(QSize(300, 200));
    view->LoadImageIntoViewPort(FALSE);
    QVERIFY(!view->m_pDicomImage);
    view->UseReducedImage();
    view->RestoreFullImage();
    view->UpdatePixelScale();
    QCOMPARE(view->m_dPixelsPerCm, 0.0);
    QCOMPARE(view->m_dReducedScale, 1.0);
    QVERIFY(view->GetDocument()->m_arrImages.empty());
    // The probe reads 0 when there is no image.
    QCOMPARE(view->GetPixelValue(CDoublePoint(1.0, 1.0)), 0.0);
}

void tst_CVantrelView::fitsToPane_data()
{
    // A zero pane size means the client size is used. Otherwise the pane size limits the fit,
    // unless the view was shown full screen.
    QTest::addColumn<QSize>("pane");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<float>("zoom");
    // The image is 200 x 100, the client 300 x 300
    QTest::newRow("client size") << QSize(0, 0) << false << 1.5f;
    // 100 / 200 = 0.5 across is smaller than 400 / 100 = 4 down.
    QTest::newRow("pane size") << QSize(100, 400) << false << 0.5f;
    // Full screen ignores the pane size, so the client's 1.5 applies again.
    QTest::newRow("shown full screen once") << QSize(100, 400) << true << 1.5f;
}

void tst_CVantrelView::fitsToPane()
{
    QFETCH(QSize, pane);
    QFETCH(bool, fullScreen);
    QFETCH(float, zoom);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct, 200, 100));
    auto view = NewView(QSize(300, 300));
    view->m_sizePane = pane;
    view->m_bFullScreen = fullScreen ? 1 : 0;
    ShowImage(*view, study, image);
    QCOMPARE(view->m_fZoom, zoom);
    QVERIFY(qAbs(view->m_dZoomStep - 0.1) < 1e-9); // 30 / (200 + 100)

    // An empty bitmap fits at zoom 0
    auto empty = NewView(QSize(300, 300));
    empty->FitImageToWindow();
    QCOMPARE(empty->m_fZoom, 0.0f);
}

void tst_CVantrelView::rendersWidthZeroAsOne()
{
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct));
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    // A window width of 0 must render exactly as the reference does at width 1, centre 40.
    view->RenderWithWindowLevel(0, 40);
    const std::unique_ptr<CxImage> expected = ReferenceRender(image->m_strFilePath, 1, 40);
    QVERIFY(expected);
    QCOMPARE(view->m_pDisplayImage->GetQImage(), expected->GetQImage());
}

void tst_CVantrelView::keepsOrientationThroughRenders()
{
    // Every new render is shown in the view's orientation, once
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct, 40, 30));
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    const QImage plain = view->m_pDisplayImage->GetQImage();
    // Right turn first, then mirror. The expected image is built in the same order: Qt's
    // rotate(90) turns clockwise on the y-down grid, then a left-right mirror, then inversion.
    view->ComposeOrientation(ID_IMAGE_ROTATERIGHT);
    view->ComposeOrientation(ID_IMAGE_MIRROR);
    view->m_bNegative = 1;
    view->RenderWithWindowLevel(400, 40);
    view->ApplyViewTransforms(); // a second call for the same render changes nothing
    QImage expected = plain.transformed(QTransform().rotate(90)).mirrored(true, false);
    expected.invertPixels();
    QCOMPARE(view->m_pDisplayImage->GetQImage(), expected);
    // Selecting the image must not apply the orientation a second time.
    view->SetSelectImage();
    QCOMPARE(view->m_pDisplayImage->GetQImage(), expected);
}

void tst_CVantrelView::sharesTheDocumentPictureUntilItChangesPixels()
{
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct, 41, 30));
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    const CxImage* document = view->GetDocument()->GetCurrentImage();
    QVERIFY(document);
    // copy() takes a deep copy, so later writes into shared pixels cannot change the baseline used
    // below.
    const QImage loaded = document->GetQImage().copy();
    // One picture behind the pane as loaded
    QCOMPARE(view->m_pDisplayImage->GetQImage().constBits(), document->GetQImage().constBits());

    // A window renders into a picture of the view's own; the document keeps the load's
    view->RenderWithWindowLevel(1000, 200);
    // After the render the view's pixels live at a different address than the document's, so the
    // document's picture was not written.
    QVERIFY(view->m_pDisplayImage->GetQImage().constBits() != document->GetQImage().constBits());
    QCOMPARE(view->m_pDisplayImage->GetQImage(), ReferenceRender(image->m_strFilePath, 1000, 200)->GetQImage());
    QCOMPARE(document->GetQImage(), loaded);
    // Keeps the upper 32 bits of the cache key, which the test treats as naming the picture
    // itself; the lower bits change with each write. Equal upper bits mean the next render wrote
    // into the same picture.
    const qint64 own = view->m_pDisplayImage->GetQImage().cacheKey() >> 32;
    view->RenderWithWindowLevel(400, 40); // and the next one into the same picture
    QCOMPARE(view->m_pDisplayImage->GetQImage().cacheKey() >> 32, own);
    // Rendering at 400 / 40, the file's own window, gives back what the load showed.
    QCOMPARE(view->m_pDisplayImage->GetQImage(), loaded);

    // Back to the document's picture; an inversion copies it first
    QVERIFY(view->ResetViewImage());
    QCOMPARE(view->m_pDisplayImage->GetQImage().constBits(), document->GetQImage().constBits());
    view->m_bNegative = 1;
    // The inverted picture must be a copy. The document's pixels stay as loaded, which the last
    // check proves.
    view->SetSelectImage();
    QImage inverted = loaded;
    inverted.invertPixels();
    QCOMPARE(view->m_pDisplayImage->GetQImage(), inverted);
    QCOMPARE(document->GetQImage(), loaded);
}

void tst_CVantrelView::readsProbeValue_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    // The value added to the stored value to give the probed one: -1024 for the CT presets'
    // rescale, 0 otherwise.
    QTest::addColumn<double>("intercept");
    QTest::newRow("CT signed, rescaled") << Small(ImagePreset::Ct, 31, 17) << -1024.0;
    QTest::newRow("MR unsigned") << Small(ImagePreset::Mr, 31, 17) << 0.0;
    QTest::newRow("8 bits") << Small(ImagePreset::Grey8, 31, 17) << 0.0;
    ImageRecipe ct12 = Small(ImagePreset::Ct, 31, 17);
    // 12 of 16 bits, with stored values from -2048 to 2047, so negative stored values are read
    // correctly.
    ct12.bitsStored = 12;
    ct12.minStored = -2048;
    ct12.maxStored = 2047;
    QTest::newRow("CT 12 of 16 bits") << ct12 << -1024.0;
}

void tst_CVantrelView::readsProbeValue()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(double, intercept);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries(QString::fromStdString(recipe.modality)), recipe);
    QVERIFY(image);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    // Corners and inner points of the 31 x 17 image. Fractions like 30.7 read column 30, so
    // coordinates truncate to a pixel.
    const QPoint points[] = {{0, 0}, {30, 16}, {15, 8}, {7, 12}};
    for (const QPoint& p : points)
        QCOMPARE(view->GetPixelValue(CDoublePoint(p.x() + 0.7, p.y() + 0.2)), StoredValue(recipe, 0, p.x(), p.y()) + intercept);
    // x = 31 is one past the last column and y = 17 one past the last row. Both read 0, as does x
    // = -1.
    QCOMPARE(view->GetPixelValue(CDoublePoint(31.0, 0.0)), 0.0);
    QCOMPARE(view->GetPixelValue(CDoublePoint(0.0, 17.0)), 0.0);
    QCOMPARE(view->GetPixelValue(CDoublePoint(-1.0, 3.0)), 0.0);
    QCOMPARE(view->GetPixelValue(CDoublePoint(-0.5, 3.0)), StoredValue(recipe, 0, 0, 3) + intercept); // truncated toward zero
}

void tst_CVantrelView::readsProbeValueThroughTurns_data()
{
    // Letters applied in order: R turns right, L left, M mirrors, and any other letter flips.
    QTest::addColumn<QString>("operations");
    QTest::newRow("turned right") << "R";
    QTest::newRow("mirrored") << "M";
    QTest::newRow("flipped then turned left") << "FL";
    QTest::newRow("turned then mirrored") << "RM";
}

void tst_CVantrelView::readsProbeValueThroughTurns()
{
    QFETCH(QString, operations);
    const ImageRecipe recipe = Small(ImagePreset::Ct, 31, 17);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), recipe);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    for (QChar c : operations)
        view->ComposeOrientation(c == 'R' ? ID_IMAGE_ROTATERIGHT : c == 'L' ? ID_IMAGE_ROTATELEFT
                                 : c == 'M' ? ID_IMAGE_MIRROR : ID_IMAGE_FLIP);
    view->RenderWithWindowLevel(400, 40);
    const ViewOrientation o = view->GetOrientation();
    // Quarter turns swap the sides, so the shown size must match DisplayedSize, e.g. 17 x 31 after
    // R.
    const QSize shown(int(view->m_pDisplayImage->GetWidth()), int(view->m_pDisplayImage->GetHeight()));
    QCOMPARE(shown, Orientation::DisplayedSize(o, QSize(31, 17)));
    // Samples every fourth column and third row at pixel centres. Each is mapped back to its
    // source pixel, and the probe must read that pixel's value less 1024.
    for (int y = 0; y < shown.height(); y += 3)
        for (int x = 0; x < shown.width(); x += 4) {
            const QPoint s = Orientation::SourcePixel(o, QPoint(x, y), QSize(31, 17));
            QCOMPARE(view->GetPixelValue(CDoublePoint(x + 0.5, y + 0.5)), StoredValue(recipe, 0, s.x(), s.y()) - 1024.0);
        }
}

void tst_CVantrelView::readsProbeValueOfShownFrame()
{
    const ImageRecipe recipe = Small(ImagePreset::MultiFrameGrey, 20, 10);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("XA"), recipe);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    // Just after loading, the probe reads frame 0.
    QCOMPARE(view->GetPixelValue(CDoublePoint(5.0, 5.0)), double(StoredValue(recipe, 0, 5, 5)));
    CxImage frame;
    // Fetching frame 3 makes it the frame the probe reads, as the next check shows.
    view->m_pDicomImage->GetCxImageByPos(&frame, 3);
    QCOMPARE(view->GetPixelValue(CDoublePoint(5.0, 5.0)), double(StoredValue(recipe, 3, 5, 5)));
    // The stored values differ between frames 0 and 3 at this point, so the check above could not
    // pass by reading frame 0.
    QVERIFY(StoredValue(recipe, 3, 5, 5) != StoredValue(recipe, 0, 5, 5));
    // Loading at the last frame counts it as the shown frame
    view->LoadImageIntoViewPort(TRUE);
    // Frame 3 is the last of the four frames Small keeps.
    QCOMPARE(view->m_nCurrentFrame, 3);
    QCOMPARE(view->GetPixelValue(CDoublePoint(2.0, 7.0)), double(StoredValue(recipe, 3, 2, 7)));
}

void tst_CVantrelView::reducesLargeImageWhileHeld()
{
    const ImageRecipe recipe = Small(ImagePreset::Ct, 1024, 1024);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), recipe);
    CMyFrameWnd grid; // holds the shapes
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    // A window over the whole ramp, so that every part of the picture differs
    view->GetDocument()->m_fWindowWidth = 5000.0f;
    // Centre -524 and width 5000 span -3024 to 1976.
    view->GetDocument()->m_fWindowCenter = -524.0f;
    view->ComposeOrientation(ID_IMAGE_MIRROR);
    view->RenderWithWindowLevel(5000, -524);
    // Fitted: 1024 image pixels into 400 screen pixels.
    QCOMPARE(view->m_fZoom, 400.0f / 1024);
    const QSize extent = view->GetTotalDeviceSize();
    const QImage fullShown = view->m_pDisplayImage->GetQImage();

    // A vertical red line at image column 512: screen column 200
    const CDoublePoint start(512.5, 100.0), end(512.5, 900.0);
    const COLORREF red = RGB(255, 0, 0);
    const int width = 1;
    // A one-pixel red line in image coordinates, tied to this image's key. At zoom 400 / 1024,
    // column 512.5 lands on screen column 200.
    grid.m_arrShapes.push_back(std::make_unique<CShapeLine>(&start, &end, &red, &width));
    grid.m_arrShapes.back()->SetImageKey(view->m_strImageKey);
    // Drawn on the mirrored view: saved in the unturned image
    grid.m_arrShapes.back()->StoreOriginalPoints(0, FALSE, TRUE, extent.width(), extent.height(), view->m_fZoom);
    // Returns the first screen column on row 200 that is pure red, or -1 if none is.
    const auto redColumn = [&] {
        const QImage shot = view->grab().toImage();
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, 200) == qRgb(255, 0, 0))
                return x;
        return -1;
    };
    QCOMPARE(redColumn(), 200);

    view->UseReducedImage();
    QVERIFY(view->IsReducedImageShown());
    // The 1024-pixel side is reduced to 600, a scale of 1024 / 600.
    QVERIFY(qAbs(view->m_dReducedScale - 1024 / 600.0) < 1e-9);
    QCOMPARE(view->m_pDisplayImage->GetWidth(), DWORD(600));
    // The device extent stays the same: the view zoom becomes 400 / 600, while shapes keep the
    // full image's zoom of 400 / 1024. Shapes therefore keep their full-image points.
    QCOMPARE(view->GetTotalDeviceSize(), extent);
    QCOMPARE(view->m_fZoom, 400.0f / 600);
    QCOMPARE(view->GetShapeZoom(), 400.0f / 1024);
    // The working copy is 24 bits per pixel.
    QCOMPARE(view->m_pWorkImage->GetBpp(), DWORD(24));
    // The shape keeps its points and stays where it was on the screen
    QCOMPARE(grid.m_arrShapes.back()->GetStartPoint().x, 512.5);
    QCOMPARE(redColumn(), 200);
    // Still mirrored: the reduced picture follows the full one
    const QImage reducedShown = view->m_pDisplayImage->GetQImage();
    // Reduced column 60 and row 300 map to full 60 * 1024 / 600 = 102 and 300 * 1024 / 600 = 512;
    // column 540 maps to 921. A grey difference of 2 allows for resampling.
    QVERIFY(qAbs(qGray(reducedShown.pixel(60, 300)) - qGray(fullShown.pixel(102, 512))) <= 2);
    QVERIFY(qAbs(qGray(reducedShown.pixel(540, 300)) - qGray(fullShown.pixel(921, 512))) <= 2);
    // The two samples differ by more than 20 greys, so a reduced picture that was not mirrored
    // would fail the checks above.
    QVERIFY(qAbs(qGray(reducedShown.pixel(60, 300)) - qGray(reducedShown.pixel(540, 300))) > 20);
    // The probe reads the full image in its own pixels: shown column 512 of the mirrored image
    // is column 1023 - 512
    QCOMPARE(view->GetPixelValue(CDoublePoint(512.0, 300.0)), StoredValue(recipe, 0, 511, 300) - 1024.0);

    // A second press while reduced changes nothing; after a release it reuses the copy
    DicomImage* reduced = view->m_pDicomImage->m_pReducedDicomImage;
    view->UseReducedImage();
    QCOMPARE(view->m_pDicomImage->m_pReducedDicomImage, reduced);
    view->RestoreFullImage();
    QVERIFY(!view->IsReducedImageShown());
    QCOMPARE(view->m_dReducedScale, 1.0);
    QCOMPARE(view->m_fZoom, 400.0f / 1024);
    // After the release the full picture returns, pixel for pixel as before the press.
    QCOMPARE(view->m_pDisplayImage->GetQImage(), fullShown);
    // The working copy goes with the release
    QVERIFY(!view->m_pWorkImage->IsValid());
    QCOMPARE(redColumn(), 200);
    // A second press after the release reuses the stored reduced copy. The final release leaves
    // the view unreduced.
    view->UseReducedImage();
    QCOMPARE(view->m_pDicomImage->m_pReducedDicomImage, reduced);
    QVERIFY(view->IsReducedImageShown());
    view->RestoreFullImage();
}

void tst_CVantrelView::neverReducesAnEightHundredSide()
{
    ViewerTestStudy study(m_dir.path());
    // 800 x 900: the press must keep the 800 side, with scale 1 and an 800-wide working copy.
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct, 800, 900));
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    view->UseReducedImage();
    QVERIFY(!view->IsReducedImageShown());
    QCOMPARE(view->m_dReducedScale, 1.0);
    QCOMPARE(view->m_pWorkImage->GetWidth(), DWORD(800));
    view->RestoreFullImage();
    // The release shows the full width again.
    QCOMPARE(view->m_pDisplayImage->GetWidth(), DWORD(800));
}

void tst_CVantrelView::oneBitImageKeepsBothLevelsAfterPressAndRelease()
{
    // A segmentation: 1 bit, window 0.5 / 1 (one level black, the other white)
    ImageRecipe recipe = Small(ImagePreset::Grey8, 40, 30);
    recipe.bitsAllocated = 1;
    recipe.bitsStored = 1;
    recipe.minStored = 0;
    recipe.maxStored = 1;
    recipe.windowCenter = "0.5";
    recipe.windowWidth = "1";
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("SEG"), recipe);
    QVERIFY(image);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    // Its window in the whole numbers it is shown at: value 0 below the border at 0.5
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 1.0f);
    QCOMPARE(view->GetDocument()->m_fWindowCenter, 1.0f);
    // Requires each pixel to show 0 for stored 0 and 255 for stored 1, and both values to occur.
    // levels is indexed by the stored value, which the recipe keeps at 0 or 1.
    const auto showsLevels = [&](const char* when) {
        const QImage& shown = view->m_pDisplayImage->GetQImage();
        int levels[2] = {0, 0};
        for (int y = 0; y < recipe.rows; ++y)
            for (int x = 0; x < recipe.columns; ++x) {
                const int stored = StoredValue(recipe, 0, x, y);
                ++levels[stored];
                if (qGray(shown.pixel(x, y)) != stored * 255) {
                    qWarning("%s: (%d, %d) stored %d shows %d", when, x, y, stored, qGray(shown.pixel(x, y)));
                    return false;
                }
            }
        return levels[0] > 0 && levels[1] > 0;
    };
    QVERIFY(showsLevels("loaded"));
    // What a press and a release over the view run (the re-render at the document's window)
    view->UseReducedImage();
    view->RestoreFullImage();
    QVERIFY(showsLevels("after the release"));
}

void tst_CVantrelView::storedWidthZeroShowsTheValueRangeWindow()
{
    ImageRecipe recipe = Small(ImagePreset::Mr);
    recipe.bitsStored = 12;
    // With minimum 100 and maximum 3100, width is 3100 - 100 = 3000 and centre (100 + 3100) / 2 =
    // 1600.
    recipe.minStored = 100;
    recipe.maxStored = 3100;
    recipe.windowCenter = "0";
    recipe.windowWidth = "0";
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("MR"), recipe);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 3000.0f);
    QCOMPARE(view->GetDocument()->m_fWindowCenter, 1600.0f);
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 3000"));
    QCOMPARE(view->m_strWindowLevelText, QStringLiteral("WL = 1600"));
    // Not a flat grey: the ramp runs from black to white
    const QImage& shown = view->m_pDisplayImage->GetQImage();
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
            lightest = std::max(lightest, qGray(shown.pixel(x, y)));
        }
    QCOMPARE(darkest, 0);
    QCOMPARE(lightest, 255);
}

void tst_CVantrelView::showsFlatImageAtTheWindowItNames_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("grey");
    // Every pixel one value and no window of its own: shown as the toolkit's window of the
    // range shows it, the value at the bottom of a window 1 wide; MONOCHROME1 black as well
    auto flat = [](ImagePreset preset, int stored) {
        ImageRecipe recipe = Small(preset);
        recipe.minStored = recipe.maxStored = stored;
        recipe.windowCenter.clear();
        recipe.windowWidth.clear();
        return recipe;
    };
    // Without rescale, stored 0 names level 1 and stored 1000 level 1001, one above the value.
    QTest::newRow("monochrome2 0") << flat(ImagePreset::Mr, 0) << "WL = 1" << 0;
    QTest::newRow("monochrome2 1000") << flat(ImagePreset::Mr, 1000) << "WL = 1001" << 0;
    // The CT preset's intercept of -1024 turns stored 24 into -1000, so the level named is -999.
    QTest::newRow("monochrome2 -1000 rescaled") << flat(ImagePreset::Ct, 24) << "WL = -999" << 0;
    // MONOCHROME1 names a level one below the value: -1 for 0, 999 for 1000.
    QTest::newRow("monochrome1 0") << flat(ImagePreset::Cr, 0) << "WL = -1" << 0;
    QTest::newRow("monochrome1 1000") << flat(ImagePreset::Cr, 1000) << "WL = 999" << 0;
}

void tst_CVantrelView::showsFlatImageAtTheWindowItNames()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(QString, level);
    QFETCH(int, grey);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries(QString::fromStdString(recipe.modality)), recipe);
    QVERIFY(image);
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();
    view->m_bSelected = 0;
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 1"));
    QCOMPARE(view->m_strWindowLevelText, level);
    // Fitted into the middle band
    QCOMPARE(view->m_ptPanOffset, QPoint(0, 50));
    const QRect picture = QRect(0, 50, 400, 300) & QRect(1, 1, 398, 398); // inside the pane's frame
    // Almost all of the 398 x 300 = 119400 pixels inside must have equal red and green: the
    // picture's black, not green text.
    QVERIFY(CountIf(view->grab().toImage(), picture, [](QRgb pixel) { return qRed(pixel) == qGreen(pixel); }) > 100000);

    // The corner texts where the font's metrics place them: the two window lines at the bottom
    // right, below the picture
    QVERIFY(view->m_pTextFont && view->m_pTextFont->GetFont());
    const QFont font = *view->m_pTextFont->GetFont();
    const CQtFontMetrics metrics;
    const QFontMetrics ink(font);
    // The ascent comes from the metrics class the layout uses, the glyph box from Qt.
    // QFontMetrics::boundingRect is relative to the base line, so the line's top plus the ascent
    // places the box.
    const int ascent = metrics.GetTextMetrics(font).nAscent;
    QRect width; // what the glyphs cover, the base line an ascent below the line's top
    QRect centre;
    for (const ViewOverlay::Line& line : CornerLines(*view, font, metrics)) {
        if (line.text == view->m_strWindowWidthText)
            width = ink.boundingRect(line.text).translated(line.x, line.y + ascent);
        if (line.text == level)
            centre = ink.boundingRect(line.text).translated(line.x, line.y + ascent);
    }
    QVERIFY(!width.isEmpty() && !centre.isEmpty());
    // Both window lines lie in the bottom-right quarter, below the picture, which ends at row 349.
    // The width line lies above the level line.
    QVERIFY(QRect(200, 350, 200, 50).contains(width) && QRect(200, 350, 200, 50).contains(centre));
    QVERIFY(width.bottom() < centre.top());

    // Returns an empty string when the shot passes, else a message naming the case and the first
    // pixel that failed.
    auto showsGrey = [&](const char* when) {
        const QImage shot = view->grab().toImage();
        // The window texts are drawn where they are placed
        if (CountIf(shot, width, IsGreen) == 0 || CountIf(shot, centre, IsGreen) == 0)
            return QStringLiteral("%1: no window text").arg(when);
        // Every pixel of the picture is its grey, or the text and scale green over it
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                // With grey 0, a pixel passes when red and blue are both 0. Black passes, as does
                // green of any strength, anti-aliased text included.
                const bool over = qRed(pixel) == qBlue(pixel) && (grey == 0 ? qRed(pixel) == 0 : qGreen(pixel) == 255);
                if (!over)
                    return QStringLiteral("%1: (%2, %3) is %4").arg(when).arg(x).arg(y).arg(pixel, 0, 16);
            }
        return QString();
    };
    QString problem = showsGrey("loaded");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // What a press and a release render again: the document's window in whole numbers
    view->UseReducedImage();
    view->RestoreFullImage();
    problem = showsGrey("rendered again");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_CVantrelView::rendersWindowPastTheIntRange()
{
    // Values in the hundreds of billions after the rescale; a window wider than an int holds
    ImageRecipe recipe = Small(ImagePreset::Mr);
    recipe.rescaleSlope = 250000000.5;
    recipe.windowCenter = "5e11";
    recipe.windowWidth = "1e12";
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("MR"), recipe);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    // The widest window whole numbers hold, from the start
    QCOMPARE(view->GetDocument()->m_fWindowWidth, float(INT_MAX));
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 2147483647"));
    view->UseReducedImage();
    view->RestoreFullImage();
    // Rendered at the nearest window whole numbers hold, not at a wrapped one
    QVERIFY(view->m_pDisplayImage && view->m_pDisplayImage->IsValid());
    const std::unique_ptr<CxImage> expected = ReferenceRender(image->m_strFilePath, INT_MAX, INT_MAX);
    QVERIFY(expected);
    QCOMPARE(view->m_pDisplayImage->GetQImage(), expected->GetQImage());
    QCOMPARE(qGray(expected->GetQImage().pixel(0, 0)), 0); // the lowest values stay black
}

void tst_CVantrelView::showsWhyAnImageHasNoPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("failure");
    // Each row gives a transfer syntax the view does not decode, or a damaged file. The second
    // column is the text the pane must give.
    QTest::newRow("JPEG 2000") << "jpeg-2000" << "JPEG 2000 images are not shown";
    QTest::newRow("JPEG-LS") << "jpeg-ls" << "JPEG-LS images are not shown";
    QTest::newRow("JPEG processes 3 and 5") << "jpeg-3-5" << "JPEG Extended (processes 3 and 5) images are not shown";
    QTest::newRow("damaged pixel data") << "truncated" << "The pixel data could not be read";
}

void tst_CVantrelView::showsWhyAnImageHasNoPicture()
{
    QFETCH(QString, kind);
    QFETCH(QString, failure);
    const ImageRecipe recipe = Small(ImagePreset::Ct, 100, 50);
    ViewerTestStudy study(m_dir.path());
    CSeriesInfo* series = study.AddSeries("CT");
    CImageInfo* image = nullptr;
    // The damaged file is written directly and registered by path. The other kinds are written in
    // their transfer syntax.
    if (kind == "truncated") {
        const QString path = m_dir.filePath(QStringLiteral("truncated-view.dcm"));
        QCOMPARE(WriteTruncated(recipe, path), QString());
        image = study.AddRecord(series, path, "1.2.3.4.5");
    } else {
        image = study.AddImage(series, recipe, kind == "jpeg-2000" ? Syntax::Jpeg2000 : kind == "jpeg-ls" ? Syntax::JpegLs
                                                                                                           : Syntax::JpegExtended35);
    }
    QVERIFY(image);
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();

    QVERIFY(!view->HasPicture());
    QCOMPARE(view->NoPictureText(), failure);
    // The patient and study texts stay; no window is named
    QCOMPARE(view->m_strPatientName, QStringLiteral("Phantom, Anna Maria"));
    QCOMPARE(view->m_strSeriesText, QStringLiteral("Series  1/1"));
    QCOMPARE(view->m_strImageText, QStringLiteral("Image  1/1"));
    QCOMPARE(view->m_strModality, QStringLiteral("CT"));
    QVERIFY(view->m_strWindowWidthText.isEmpty());
    QVERIFY(view->m_strWindowLevelText.isEmpty());
    // No pixel tools
    g_bProbeMode = 1;
    QVERIFY(!view->IsProbeAvailable());
    QCOMPARE(view->GetPixelValue(CDoublePoint(10.0, 10.0)), 0.0);
    // None of the pixel tools may make a picture out of the failed load.
    view->UseReducedImage();
    view->RestoreFullImage();
    view->RenderWithWindowLevel(400, 40);
    QVERIFY(!view->HasPicture());

    // The line is drawn in the middle; no scales (a CT image of 16 bits would have them)
    const QImage shot = view->grab().toImage();
    // A band around row 200 holds the failure line. The left and top bands where scales would lie
    // must stay free of green.
    QVERIFY(CountIf(shot, QRect(2, 180, 396, 40), IsGreen) > 0);
    QCOMPARE(CountIf(shot, QRect(20, 110, 30, 60), IsGreen), 0);
    QCOMPARE(CountIf(shot, QRect(110, 20, 180, 30), IsGreen), 0);
    QVERIFY(CountIf(shot, QRect(2, 2, 190, 40), IsGreen) > 0); // "Pat Name : ..."
}

void tst_CVantrelView::fillsOverlayTexts_data()
{
    QTest::addColumn<QString>("contentDate");
    QTest::addColumn<QString>("contentTime");
    QTest::addColumn<QString>("dateTime");
    // With no content date, the study's 20240305 at 143000.25 shows as 05-03-2024 14:30:00, with
    // the fraction dropped.
    QTest::newRow("no content date: the study's") << "" << "" << "05-03-2024 14:30:00";
    QTest::newRow("own content date") << "20240306" << "091500" << "06-03-2024 09:15:00";
    // The dotted date and colon time read as the same moment as the plain forms.
    QTest::newRow("own content date, older forms") << "2024.03.06" << "09:15" << "06-03-2024 09:15:00";
}

void tst_CVantrelView::fillsOverlayTexts()
{
    QFETCH(QString, contentDate);
    QFETCH(QString, contentTime);
    QFETCH(QString, dateTime);
    ViewerTestStudy study(m_dir.path());
    CSeriesInfo* first = study.AddSeries("CT");
    CSeriesInfo* second = study.AddSeries("CT");
    // The first series has one image and the second two. The shown image is the second of the
    // second series: Series 2/2 and Image 2/2.
    study.AddImage(first, Small(ImagePreset::Ct));
    ImageRecipe recipe = Small(ImagePreset::Ct);
    // Empty patient name and sex show as Data Unavailable.
    recipe.patientName = "";
    recipe.patientSex = "";
    recipe.contentDate = contentDate.toStdString();
    recipe.contentTime = contentTime.toStdString();
    recipe.studyDate = "20240305";
    recipe.studyTime = "143000.25";
    recipe.accessionNumber = "ACC9";
    study.AddImage(second, Small(ImagePreset::Ct));
    CImageInfo* image = study.AddImage(second, recipe);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();
    QCOMPARE(view->m_strPatientName, QStringLiteral("Data Unavailable"));
    QCOMPARE(view->m_strSex, QStringLiteral("Data Unavailable"));
    QCOMPARE(view->m_strDateTime, dateTime);
    QCOMPARE(view->m_strStudyText, QStringLiteral("Study : 1"));
    QCOMPARE(view->m_strSeriesText, QStringLiteral("Series  2/2"));
    QCOMPARE(view->m_strImageText, QStringLiteral("Image  2/2"));
    QCOMPARE(view->m_strFrameText, QStringLiteral("Frame: 1/1"));
    QCOMPARE(view->m_strAccessionNo, QStringLiteral("ACC9"));
    QCOMPARE(view->m_strModality, QStringLiteral("CT"));
    QCOMPARE(view->m_bPixelSpacingKnown, BYTE(1));
}

// The corner texts read the file's texts in the character set it names: Latin-9 (ISO 8859-15)
// in each character in which it differs from Latin-1, and a Japanese name in code extensions
void tst_CVantrelView::cornerTextsInTheFilesCharacterSet_data()
{
    // Adds the character-set rows and the columns fetched below.
    AddShownTextRows();
}

void tst_CVantrelView::cornerTextsInTheFilesCharacterSet()
{
    QFETCH(QByteArray, characterSet);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, description);
    QFETCH(QString, shownName);
    QFETCH(QString, shownDescription);
    ImageRecipe recipe = Small(ImagePreset::Ct);
    recipe.patientName = name.toStdString();
    recipe.studyDescription = description.toStdString();
    // Tag (0008,0005), Specific Character Set, naming the set the name and description are written
    // in.
    recipe.extra.push_back({0x0008, 0x0005, characterSet.toStdString()});
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), recipe);
    QVERIFY(image);
    auto view = NewView(QSize(300, 300));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();
    QCOMPARE(view->m_strPatientName, shownName);
    QCOMPARE(view->m_strStudyDescription, shownDescription);
}

void tst_CVantrelView::hidesTheCornerTextsWithTheHeaderSwitch()
{
    // An 8-bit image draws no scales; fitted into the middle band, it leaves the corners black
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("OT"), Small(ImagePreset::Grey8, 100, 50));
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();
    view->m_bSelected = 0;
    // 100 x 50 fitted into 400 x 400 gives zoom 4 and a height of 200, with 100 above. The corner
    // rectangles, 95 rows tall from rows 2 and 303, stay off the picture.
    QCOMPARE(view->m_ptPanOffset, QPoint(0, 100));
    const QRect corners[] = {QRect(2, 2, 190, 95), QRect(208, 2, 190, 95), QRect(2, 303, 190, 95), QRect(208, 303, 190, 95)};
    // The header switch is read at each paint, so the same view is grabbed once with texts and
    // once without.
    g_bHeaderInfoHidden = 0;
    const QImage shown = view->grab().toImage();
    g_bHeaderInfoHidden = 1;
    const QImage hidden = view->grab().toImage();
    for (const QRect& corner : corners) {
        QVERIFY(CountIf(shown, corner, IsGreen) > 0);
        QCOMPARE(CountIf(hidden, corner, NotBlack), 0);
    }
    // The picture stays
    QCOMPARE(hidden.copy(QRect(0, 100, 400, 200)), shown.copy(QRect(0, 100, 400, 200)));
}

void tst_CVantrelView::drawsScalesFromBothSpacings()
{
    // Rows 0.5 mm apart, columns 0.25 mm: 20 pixels per centimetre down, 40 across
    ImageRecipe recipe = Small(ImagePreset::Ct, 200, 150);
    recipe.pixelSpacing = "0.5\\0.25";
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), recipe);
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();
    // Zoom 1 and offset (100, 100) put the picture's top-left at a known screen point, where the
    // ticks are counted from.
    view->m_fZoom = 1.0f;
    view->SetZoomScrollSizes(QSize(200, 150));
    view->m_ptPanOffset = QPoint(100, 100);
    // Headers are hidden, so the only green left is the scales.
    g_bHeaderInfoHidden = 1;
    const QImage shot = view->grab().toImage();
    // Vertical ticks every 20 pixels from y = 100, horizontal every 40 from x = 100
    QVERIFY(IsGreen(shot.pixel(30, 120)));
    QVERIFY(IsGreen(shot.pixel(30, 140)));
    // Row 130 lies between the ticks at 120 and 140.
    QVERIFY(!IsGreen(shot.pixel(30, 130)));
    QVERIFY(IsGreen(shot.pixel(140, 30)));
    // Column 120 lies between 100 and the tick at 140.
    QVERIFY(!IsGreen(shot.pixel(120, 30)));
    QVERIFY(IsGreen(shot.pixel(25, 200)));
    QVERIFY(IsGreen(shot.pixel(200, 25)));

    // Turned a quarter, the axes exchange their spacings
    view->ComposeOrientation(ID_IMAGE_ROTATERIGHT);
    const QImage turned = view->grab().toImage();
    // After the turn the vertical scale steps 40, so 140 has a tick and 120 none. The horizontal
    // scale steps 20, with ticks at both 120 and 140.
    QVERIFY(IsGreen(turned.pixel(30, 140)));
    QVERIFY(!IsGreen(turned.pixel(30, 120)));
    QVERIFY(IsGreen(turned.pixel(120, 30)));
    QVERIFY(IsGreen(turned.pixel(140, 30)));
}

void tst_CVantrelView::drawsNoScales_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<bool>("scales");
    // Only the 16-bit CT row draws scales. XA by preset or by name, an empty modality and 8 bits
    // draw none.
    QTest::newRow("CT") << Small(ImagePreset::Ct, 50, 40) << true;
    QTest::newRow("XA") << Small(ImagePreset::MultiFrameGrey, 50, 40) << false;
    ImageRecipe xa16 = Small(ImagePreset::Ct, 50, 40);
    xa16.modality = "XA";
    QTest::newRow("XA 16 bits") << xa16 << false;
    ImageRecipe none = Small(ImagePreset::Ct, 50, 40);
    none.modality = "";
    QTest::newRow("no modality") << none << false;
    QTest::newRow("8 bits") << Small(ImagePreset::Grey8, 50, 40) << false;
}

void tst_CVantrelView::drawsNoScales()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(bool, scales);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries(QString::fromStdString(recipe.modality)), recipe);
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    view->DrawImageInfoOverlay();
    const QImage shot = view->grab().toImage();
    // The left band and the top band, where the scales would lie.
    QCOMPARE(CountIf(shot, QRect(20, 110, 30, 180), IsGreen) > 0, scales);
    QCOMPARE(CountIf(shot, QRect(110, 20, 180, 30), IsGreen) > 0, scales);
}

void tst_CVantrelView::paintsLoadingTextOnlyWithBothFlags_data()
{
    QTest::addColumn<bool>("emptyViewText");
    QTest::addColumn<bool>("showLoadingText");
    QTest::newRow("both") << true << true;
    QTest::newRow("empty view text only") << true << false;
    QTest::newRow("loading text only") << false << true;
    QTest::newRow("neither") << false << false;
}

void tst_CVantrelView::paintsLoadingTextOnlyWithBothFlags()
{
    QFETCH(bool, emptyViewText);
    QFETCH(bool, showLoadingText);
    theApp.m_bEmptyViewText = emptyViewText;
    theApp.m_bShowLoadingText = showLoadingText;
    auto view = NewView(QSize(500, 200));
    // No image is given. Whatever is drawn is the empty pane's own text.
    const QImage shot = view->grab().toImage();
    // Something is drawn in the middle line, and only there
    const int drawn = CountIf(shot, QRect(0, 0, 500, 200), NotBlack);
    const int middle = CountIf(shot, QRect(0, 80, 500, 40), NotBlack);
    QCOMPARE(drawn > 0, emptyViewText && showLoadingText);
    // Every non-black pixel lies in rows 80 to 119. With both flags off nothing is drawn, so both
    // counts are 0.
    QCOMPARE(middle, drawn);
}

void tst_CVantrelView::paintsBlankPane()
{
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct));
    auto view = NewView(QSize(120, 80));
    ShowImage(*view, study, image);
    // Blanking after an image was shown must clear the record pointers and the display picture.
    view->CreateBlankViewPort();
    QVERIFY(!view->m_pImage && !view->m_pSeries && !view->m_pStudy && !view->m_pDisplayImage);
    const QImage shot = view->grab().toImage();
    // The frame is white at the corners and at the bottom middle, and the inside is all black.
    QCOMPARE(shot.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(119, 79), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(60, 79), qRgb(255, 255, 255));
    QCOMPARE(CountIf(shot, QRect(1, 1, 118, 78), NotBlack), 0);
}

void tst_CVantrelView::framesSelectedPaneGreen_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QSize>("pane");
    // The row where the bottom frame line is checked: 198 with a zero pane size, 199 with a 300 x
    // 200 pane.
    QTest::addColumn<int>("bottomLine");
    QTest::newRow("selected") << true << QSize(0, 0) << 198;
    QTest::newRow("not selected") << false << QSize(0, 0) << 198;
    QTest::newRow("grid pane") << true << QSize(300, 200) << 199;
}

void tst_CVantrelView::framesSelectedPaneGreen()
{
    QFETCH(bool, selected);
    QFETCH(QSize, pane);
    QFETCH(int, bottomLine);
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct));
    auto view = NewView(QSize(300, 200));
    view->m_sizePane = pane;
    ShowImage(*view, study, image);
    view->m_bSelected = selected ? 1 : 0;
    g_bHeaderInfoHidden = 1;
    const QImage shot = view->grab().toImage();
    // Selected panes are framed in pure green, others in white.
    const QRgb frame = selected ? qRgb(0, 255, 0) : qRgb(255, 255, 255);
    QCOMPARE(shot.pixel(0, 100), frame);
    QCOMPARE(shot.pixel(299, 100), frame);
    QCOMPARE(shot.pixel(150, 0), frame);
    QCOMPARE(shot.pixel(150, bottomLine), frame);
}

void tst_CVantrelView::paintsImageAtItsExtent()
{
    ViewerTestStudy study(m_dir.path());
    CImageInfo* image = study.AddImage(study.AddSeries("CT"), Small(ImagePreset::Ct, 100, 50));
    auto view = NewView(QSize(400, 400));
    ShowImage(*view, study, image);
    // Fitted: 4 screen pixels per image pixel, centred vertically
    QCOMPARE(view->m_fZoom, 4.0f);
    QCOMPARE(view->m_ptPanOffset, QPoint(0, 100));
    g_bHeaderInfoHidden = 1;
    const QImage shot = view->grab().toImage();
    const QImage& bitmap = view->m_pDisplayImage->GetQImage();
    for (const QPoint image : {QPoint(10, 10), QPoint(60, 30), QPoint(95, 45)}) {
        // Each image pixel covers a 4 x 4 block. Adding 2 samples its middle, below the 100 rows
        // above the picture.
        const QPoint screen(image.x() * 4 + 2, 100 + image.y() * 4 + 2);
        QCOMPARE(qGray(shot.pixel(screen)), qGray(bitmap.pixel(image)));
    }
    // Row 50 lies above the picture, which starts at row 100, so it stays black.
    QCOMPARE(shot.pixel(200, 50) & 0xFFFFFF, 0u); // above the image
}

// A large picture given back after its rest, which a pan step must render again when there is no
// room for it: the pane says memory is short and shows black where the picture lay, never that the
// file is damaged nor a black picture as if it were the image. In a child process.
void tst_CVantrelView::saysMemoryIsShortWhenAPictureGivenBackCannotComeBack()
{
    // Skipped under the address sanitizer, where the room limit cannot bound the address space.
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    ImageRecipe recipe = Preset(ImagePreset::Cr);
    // 2048 x 2048 pixels, a picture far larger than the room the child gets.
    recipe.columns = 2048;
    recipe.rows = 2048;
    const QString path = m_dir.filePath(QStringLiteral("given-back.dcm"));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kImageVariable), path);
    QByteArray output;
    // Its picture takes 4 MiB: the room holds what a paint needs besides, not the picture
    const int code = LowMemoryChild::Run("pan", 2 * 1024 * 1024, environment, 30000, &output);
    // The child must exit with 0. On failure its output is shown with the exit code.
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    QVERIFY2(output.contains("RESULT told"), output.constData());
}

// Builds main for this test on a QApplication, with PanWithLittleMemory as the case a child run
// executes.
ORVANE_LOW_MEMORY_TEST_MAIN(tst_CVantrelView, QApplication, PanWithLittleMemory)

#include "tst_CVantrelView.moc"
