// The magnifier over a viewport of the main window: the view's hooks hand press, moves and
// release to the overlay, which lies over the view as a child of the main frame, shows the
// view's own picture magnified by the factor each size and zoom of the settings sheet gives,
// and goes with the release, the other tools and the frame.

// Qt
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// std
#include <memory>

// Orvane
#include "app/COstrevanApp.h"
#include "study/CSeriesInfo.h"
#include "study/DicomCodecs.h"
#include "tests/viewer/MouseInput.h"
#include "tests/viewer/OnScreen.h"
#include "tests/viewer/ShownStudy.h"
#include "state/ToolState.h"
#include "viewer/CImageWnd.h"
#include "viewer/CMagnWnd.h"
#include "viewer/CPropMagn.h"
#include "viewer/CVantrelView.h"

using namespace Fixtures;

class tst_CVantrelViewMagnifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundLensOverACtImage();
    void squareLensFollowsTheHeldPointer();
    void otherToolsHideTheLens();
    void existingOverlayIsLaidOverANewView();
    void lensMagnifiesAsTheSheetSays_data();
    void lensMagnifiesAsTheSheetSays();

private:
    bool ShowCt(ShownStudy& shown);

    std::unique_ptr<DicomCodecs> m_codecs;
    QTemporaryDir m_dir;
};

void tst_CVantrelViewMagnifier::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    QVERIFY(m_dir.isValid());
}

void tst_CVantrelViewMagnifier::init()
{
    theApp.m_nMagnifierZoom = 20;
    theApp.m_nMagnifierSize = 400;
    theApp.m_nMagnifierOption = 1;
    ClearToolState();
    g_bMagnifierMode = 1;
}

void tst_CVantrelViewMagnifier::cleanup()
{
    ClearToolState();
    // The overlay went with the main frame
    QVERIFY(g_wndMagnifier.isNull());
}

bool tst_CVantrelViewMagnifier::ShowCt(ShownStudy& shown)
{
    CSeriesInfo* series = shown.Study().AddSeries("CT");
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.content = Content::Phantom;
    recipe.columns = 512;
    recipe.rows = 512;
    return shown.Study().AddImage(series, recipe) && shown.Show();
}

void tst_CVantrelViewMagnifier::roundLensOverACtImage()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowCt(shown));
    CVantrelView* view = shown.View();
    QWidget* frame = shown.Frame().Frame();
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The round shape chosen before the first lens holds for it
    CImageWnd::GetMagnifierWindow(view)->SetMagnifierSettings(1, 400, 25, 1);
    const QPoint press(view->width() / 2 - 60, view->height() / 2 - 20);
    view->OnMagnifierPress(MK_LBUTTON, press);
    CImageWnd* overlay = g_wndMagnifier;
    QVERIFY(overlay);
    QCOMPARE(overlay->parentWidget(), frame);
    QVERIFY(overlay->isVisible());
    const QPoint origin = view->mapTo(frame, QPoint(0, 0));
    QCOMPARE(overlay->geometry(), QRect(origin, view->size()));

    const QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The centre shows the view's pixel under the pointer; the corners show the view unmagnified
    QCOMPARE(shot.pixel(origin + press), picture.pixel(press));
    const QPoint lens = overlay->m_pLens->pos();
    for (const QPoint corner : {QPoint(3, 3), QPoint(396, 3), QPoint(3, 396), QPoint(396, 396)})
        QCOMPARE(shot.pixel(origin + lens + corner), picture.pixel(lens + corner));
    // 2.5 times: 100 lens pixels right of the centre is 40 view pixels right of the pointer
    QCOMPARE(shot.pixel(origin + press + QPoint(100, 0)), picture.pixel(press + QPoint(40, 0)));
    const QString folder = qEnvironmentVariable("ORVANE_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("magnifier-round-lens.png"))));

    // The release hides the lens and gives the view the focus
    view->OnMagnifierRelease(MK_LBUTTON, press);
    QVERIFY(overlay->isHidden());
    QVERIFY(!overlay->m_bActive);
    QVERIFY(view->hasFocus());
}

void tst_CVantrelViewMagnifier::squareLensFollowsTheHeldPointer()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowCt(shown));
    CVantrelView* view = shown.View();
    view->OnMagnifierPress(MK_LBUTTON, QPoint(300, 300));
    CImageWnd* overlay = g_wndMagnifier;
    QCOMPARE(overlay->m_nShape, 0);
    QCOMPARE(overlay->m_pLens->geometry(), QRect(100, 100, 400, 400));
    view->OnMagnifierMove(MK_LBUTTON, QPoint(350, 320));
    QCOMPARE(overlay->m_pLens->geometry(), QRect(150, 120, 400, 400));
    // Into the corner: the centre stays 400 / 15 and 400 / 11 pixels inside
    view->OnMagnifierMove(MK_LBUTTON, QPoint(0, 0));
    QCOMPARE(overlay->m_pLens->geometry().topLeft(), QPoint(26 - 200, 36 - 200));
    // A move without the button: the release was lost
    view->OnMagnifierMove(0, QPoint(10, 10));
    QVERIFY(overlay->isHidden());
    QCOMPARE(overlay->m_pLens->geometry().topLeft(), QPoint(26 - 200, 36 - 200));
}

void tst_CVantrelViewMagnifier::otherToolsHideTheLens()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowCt(shown));
    CVantrelView* view = shown.View();
    view->OnMagnifierPress(MK_LBUTTON, QPoint(300, 300));
    QVERIFY(g_wndMagnifier->m_bActive);
    view->HideMagnifierWindow();
    QVERIFY(g_wndMagnifier->isHidden());
    QVERIFY(!g_wndMagnifier->m_bActive);
    QVERIFY(g_wndMagnifier->m_bmpCapture.isNull());
}

void tst_CVantrelViewMagnifier::existingOverlayIsLaidOverANewView()
{
    ShownStudy shown(m_dir.path());
    // Made before the study is shown: the first update of the view lays it over the view
    CImageWnd* overlay = CImageWnd::GetMagnifierWindow(shown.Frame().Frame());
    QVERIFY(overlay);
    QVERIFY(ShowCt(shown));
    QCOMPARE(overlay->m_hwndView.data(), static_cast<QWidget*>(shown.View()));
    QVERIFY(overlay->isHidden());
    QCOMPARE(overlay->m_nSize, 400);
}

namespace {

using namespace MouseInput;

// Bright pixels along row `y` (or column `x` when `column`) of `picture`
int BrightRun(const QImage& picture, int at, bool column)
{
    int n = 0;
    const int length = column ? picture.height() : picture.width();
    for (int i = 0; i < length; ++i)
        if (qGray(picture.pixel(column ? at : i, column ? i : at)) >= 128)
            ++n;
    return n;
}

} // namespace

void tst_CVantrelViewMagnifier::lensMagnifiesAsTheSheetSays_data()
{
    QTest::addColumn<int>("shapeRadio");
    QTest::addColumn<int>("sizeRadio");
    QTest::addColumn<int>("zoomRadio");
    QTest::addColumn<int>("size"); // the lens's side
    QTest::addColumn<int>("side"); // the side of the view's square it shows: (size / zoom) x 10
    const char* shapes[] = {"rectangular", "round"};
    const char* sizes[] = {"100", "200", "300", "400", "500", "600"};
    const char* zooms[] = {"100", "120", "150", "180"}; // zooms of 18, 20, 25 and 30 tenths
    const int sides[6][4] = {{50, 50, 40, 30},     {110, 100, 80, 60},   {160, 150, 120, 100},
                             {220, 200, 160, 130}, {270, 250, 200, 160}, {330, 300, 240, 200}};
    for (int shape = 0; shape < 2; ++shape)
        for (int s = 0; s < 6; ++s)
            for (int z = 0; z < 4; ++z)
                QTest::addRow("%s, size %s, zoom %s", shapes[shape], sizes[s], zooms[z])
                    << shape << s << z << 100 * (s + 1) << sides[s][z];
}

// Every shape, size and zoom the sheet offers, chosen on its tabs, then the magnifier pressed
// on a bright rectangle inside the lens's source square: its width and height in the lens are
// those in the view times size / side (so 3.33 at size 200 and zoom "180", dividing first)
void tst_CVantrelViewMagnifier::lensMagnifiesAsTheSheetSays()
{
    QFETCH(int, shapeRadio);
    QFETCH(int, sizeRadio);
    QFETCH(int, zoomRadio);
    QFETCH(int, size);
    QFETCH(int, side);
    ClearToolState();
    ShownStudy shown(m_dir.path());
    ImageRecipe recipe = Preset(ImagePreset::Grey8);
    recipe.columns = 100;
    recipe.rows = 80;
    recipe.minStored = recipe.maxStored = 250;
    recipe.windowCenter = "100";
    recipe.windowWidth = "50";
    QVERIFY(shown.Study().AddImage(shown.Study().AddSeries("OT"), recipe) && shown.Show());
    CVantrelView* view = shown.View();

    QPointer<CPropMagn> sheet = CPropMagn::OpenMagnifierSettings(view);
    QTabBar* tabs = sheet->m_tabs->tabBar();
    const std::pair<CMagnPage*, int> choices[] = {
        {&sheet->m_pageSize, sizeRadio}, {&sheet->m_pageZoom, zoomRadio}, {&sheet->m_pageShape, shapeRadio}};
    for (const auto& [page, radio] : choices) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(sheet->m_tabs->indexOf(page)).center());
        QVERIFY(page->isVisible());
        QRadioButton* button = page->m_radios[std::size_t(radio)];
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        QVERIFY(button->isChecked());
    }
    QTest::mouseClick(sheet->m_btnOK, Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull());
    QTest::mouseClick(&shown.ToolBar()->m_btnMagnify, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(g_bMagnifierMode, BYTE(1));

    // The image as a bright rectangle half as wide as the source square, in the view's middle
    view->m_fZoom = float(side) / 2.0f / 100.0f;
    view->SetZoomScrollSizes(view->GetZoomedImageSize());
    view->CenterImageInView();
    const QSize extent = view->GetTotalDeviceSize();
    const QPoint centre = view->m_ptPanOffset + QPoint(extent.width() / 2, extent.height() / 2);
    Send(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    CImageWnd* overlay = g_wndMagnifier;
    QVERIFY(overlay && overlay->m_bActive);
    QCOMPARE(overlay->m_nShape, shapeRadio);
    QCOMPARE(overlay->m_pLens->size(), QSize(size, size));
    const QImage& capture = overlay->m_bmpCapture;
    const QSize bright(BrightRun(capture, centre.y(), false), BrightRun(capture, centre.x(), true));
    QCOMPARE(bright, extent);
    // The lens as shown, once its paint reached the window
    CMagnWnd* lensWindow = overlay->m_pLens;
    const auto shownLens = [lensWindow] { return OnScreen(lensWindow).convertToFormat(QImage::Format_RGB32); };
    QTRY_COMPARE_WITH_TIMEOUT(shownLens(), lensWindow->grab().toImage().convertToFormat(QImage::Format_RGB32), 5000);
    const QImage lens = shownLens();
    const QSize magnified(BrightRun(lens, size / 2, false), BrightRun(lens, size / 2, true));
    // Within a pixel at either edge
    const double factor = double(size) / side;
    const QString measured = QStringLiteral("%1 x %2 from %3 x %4: %5 times, not %6")
                                 .arg(magnified.width()).arg(magnified.height()).arg(bright.width())
                                 .arg(bright.height()).arg(double(magnified.width()) / bright.width())
                                 .arg(factor);
    QVERIFY2(qAbs(magnified.width() - bright.width() * factor) <= 1.5, qPrintable(measured));
    QVERIFY2(qAbs(magnified.height() - bright.height() * factor) <= 1.5, qPrintable(measured));
    Send(view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    QVERIFY(overlay->isHidden());
}

QTEST_MAIN(tst_CVantrelViewMagnifier)
#include "tst_CVantrelViewMagnifier.moc"
