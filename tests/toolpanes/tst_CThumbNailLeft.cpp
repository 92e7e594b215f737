// The thumbnail column over a study of generated images: its sizes, the run (numbering,
// labels, placeholder, final selection, flags and wait cursor), a restart in the middle of a
// run, a run whose workers the system refuses, a picture that found no memory made again once
// memory is free (in a child process), the selection of a viewport's series, the
// double-click, presses over the column, and the window a thumbnail, its pane and the pane's
// corner texts share.

// Qt
#include <QApplication>
#include <QtTest>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

// std
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>

// Orvane
#include "app/CChildFrmView.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/platform/LowMemoryChild.h"
#include "tests/platform/RefusedThreadStarts.h"
#include "tests/study/RangedRecipe.h"
#include "tests/viewer/MouseInput.h"
#include "tests/viewer/ShownStudy.h"
#include "tests/viewer/ShownStudyTest.h"
#include "tools/fixtures/DicomDirFixtures.h"
#include "tools/fixtures/ImageFixtures.h"
#include "toolpanes/CLayout.h"
#include "toolpanes/CLayoutPickerDlg.h"
#include "toolpanes/CThumbNailLeft.h"
#include "toolpanes/CToolView.h"
#include "toolpanes/ThumbnailGeometry.h"
#include "toolpanes/ThumbnailMaker.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelView.h"
#include "state/ToolState.h"

using namespace Fixtures;

Q_DECLARE_METATYPE(Fixtures::ImageRecipe)

namespace {

ImageRecipe SmallCt(const std::string& description = std::string())
{
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.columns = 64;
    recipe.rows = 48;
    recipe.seriesDescription = description;
    return recipe;
}

QStringList Labels(const CDragListCtrl& list)
{
    QStringList labels;
    for (int row = 0; row < list.count(); ++row)
        labels << list.item(row)->text();
    return labels;
}

int SelectedRow(const CDragListCtrl& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.size() == 1 ? list.row(selected.front()) : selected.isEmpty() ? -1 : -2;
}

QImage Icon(const QListWidgetItem* item)
{
    return item->icon().pixmap(QSize(74, 74)).toImage().convertToFormat(QImage::Format_RGB32);
}

constexpr char kFolderVariable[] = "ORVANE_LOW_MEMORY_FOLDER";
constexpr char kPanesFirstVariable[] = "ORVANE_LOW_MEMORY_PANES_FIRST"; // set: a view waits for memory too

QString LargePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("large.dcm"));
}

// The child's case: three series, the second a large image, shown with the room the test gave;
// while the rest of the viewer holds most of it, a run (made on the UI thread, as when no
// worker can start) finds no room for the large picture; once that memory is given back, the
// column makes it again on a worker, after a view waiting to be made again (with the variable
// set) has been. Checks the thumbnails all along.
int RunWithLittleMemory()
{
    const DicomCodecs codecs;
    ClearToolState();
    const QString folder = qEnvironmentVariable(kFolderVariable);
    ShownStudy shown(folder);
    const char* names[] = {"first", "large", "third"};
    for (int i = 0; i < 3; ++i)
        shown.Study().AddRecord(shown.Study().AddSeries("CR"), QDir(folder).filePath(QStringLiteral("%1.dcm").arg(names[i])),
                                QStringLiteral("1.2.826.0.1.79.%1").arg(i));
    LOW_MEMORY_CHECK(shown.Show(), QStringLiteral("the study is not shown"));
    CThumbNailLeft* pane = shown.Frame().Child()->GetThumbnailPane();
    const QImage memoryBox = MemoryShortThumbnail(74, 74);

    std::optional<RefusedThreadStarts> noWorker(std::in_place, 0);
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    // What the panes and the rest hold meanwhile: all but 2 MiB of the room, the large image's
    // pixels alone, without their conversion
    std::unique_ptr<char[]> held(new (std::nothrow) char[22 * 1024 * 1024]);
    LOW_MEMORY_CHECK(held, QStringLiteral("no room for what the rest holds"));
    pane->StartThumbnailThread();
    LOW_MEMORY_CHECK(QTest::qWaitFor([pane] { return !pane->m_bThreadRunning; }, 20000), QStringLiteral("the run did not end"));
    const CDragListCtrl& list = pane->m_wndThumbList;
    LOW_MEMORY_CHECK(Labels(list) == QStringList({"1_FIRST", "2_LARGE", "3_THIRD"}), Labels(list).join(QLatin1Char(' ')));
    LOW_MEMORY_CHECK(Icon(list.item(1)) == memoryBox, QStringLiteral("the large key does not say memory is short"));
    LOW_MEMORY_CHECK(Icon(list.item(0)) != memoryBox && Icon(list.item(2)) != memoryBox, QStringLiteral("a small key found no room"));
    LOW_MEMORY_CHECK(pane->GetKeysWaiting() == std::vector<int>{1}, QStringLiteral("keys waiting"));

    CMyFrameWnd* grid = shown.Grid();
    CVantrelView* view = shown.View();
    const bool panesFirst = qEnvironmentVariableIsSet(kPanesFirstVariable);
    if (panesFirst) {
        // The large series shown in the view finds no room either: the view waits to be made
        // again, and waits on while a button is held over it
        const QPoint at = list.visualItemRect(list.item(1)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        LOW_MEMORY_CHECK(view->m_pSeries == shown.Study().m_pStudy->m_lstSeries[1].get(), QStringLiteral("the large series is not shown"));
        view->repaint();
        LOW_MEMORY_CHECK(grid->HasLoadsWaiting() && !view->HasPicture(), QStringLiteral("the view does not wait: %1").arg(view->NoPictureText()));
        MouseInput::Press(view, view->rect().center());
    }

    // The memory is given back, and a worker may start again
    held.reset();
    noWorker.reset();
    if (panesFirst) {
        // The thumbnails wait for the view: none is made again while it waits to be
        QTest::qWait(3 * CMyFrameWnd::kLoadAgainMs);
        LOW_MEMORY_CHECK(grid->HasLoadsWaiting(), QStringLiteral("the view stopped waiting"));
        LOW_MEMORY_CHECK(Icon(list.item(1)) == memoryBox && !pane->HasWorker() && pane->GetKeysWaiting() == std::vector<int>{1},
                         QStringLiteral("a thumbnail was made again while the view waits"));
        MouseInput::Release(view, view->rect().center());
        LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return view->HasPicture() && !grid->HasLoadsWaiting(); }, 10000),
                         QStringLiteral("the view says %1").arg(view->NoPictureText()));
    }
    LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return Icon(list.item(1)) != memoryBox && !pane->HasWorker(); }, 10000),
                     QStringLiteral("not made again"));
    LOW_MEMORY_CHECK(pane->GetKeysWaiting().empty(), QStringLiteral("keys still waiting"));
    const ThumbnailResult expected = ThumbnailMaker::Make(LargePath(folder), 1, QSize(74, 74));
    LOW_MEMORY_CHECK(!expected.bMemoryShort, QStringLiteral("no room even now"));
    LOW_MEMORY_CHECK(Icon(list.item(1)) == expected.image.convertToFormat(QImage::Format_RGB32), QStringLiteral("another picture"));
    LOW_MEMORY_CHECK(Labels(list) == QStringList({"1_FIRST", "2_LARGE", "3_THIRD"}), Labels(list).join(QLatin1Char(' ')));
    std::printf("RESULT made again\n");
    return 0;
}

// The first frame of the file as the toolkit itself renders it at the window (`centre`,
// `width`): 8-bit grey, top row first; null when it can't
QImage ToolkitPicture(const QString& path, double centre, double width)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad()
        || file.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
        return QImage();
    DicomImage image(&file, file.getDataset()->getCurrentXfer(), CIF_AcrNemaCompatibility);
    if (image.getStatus() != EIS_Normal || !image.isMonochrome() || !image.setWindow(centre, width))
        return QImage();
    const auto* out = static_cast<const Uint8*>(image.getOutputData(8, 0, 0));
    if (!out)
        return QImage();
    QImage picture(int(image.getWidth()), int(image.getHeight()), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), out + std::size_t(y) * std::size_t(picture.width()), std::size_t(picture.width()));
    return picture;
}

} // namespace

class tst_CThumbNailLeft : public ShownStudyTest
{
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(!QApplication::overrideCursor()); }

    void sizesByMonitor_data();
    void sizesByMonitor();
    void lastLabelShowsInTheColumn_data();
    void lastLabelShowsInTheColumn();
    void runNumbersLabelsAndSelects();
    void unreadableKeyKeepsLaterItemsOnTheirSeries_data();
    void unreadableKeyKeepsLaterItemsOnTheirSeries();
    void stopDropsQueuedThumbnailsAndJoins();
    void stopBeforeTheWorkersBeginStartsNone_data();
    void stopBeforeTheWorkersBeginStartsNone();
    void closingTheColumnMidRunJoinsAndRestoresTheCursor();
    void restartInTheMiddleStartsAgain();
    void refusedWorkersLeaveNoKeyUnmade_data();
    void refusedWorkersLeaveNoKeyUnmade();
    void makesAPictureThatFoundNoMemoryAgain_data();
    void makesAPictureThatFoundNoMemoryAgain();
    void stopEndsARunTheColumnMakes();
    void selectsByKeyIndex_data();
    void selectsByKeyIndex();
    void singleThumbnailIsNotSelected();
    void viewportPressMarksItsSeries();
    void doubleClickShowsTheSeries();
    void pressOverTheColumnClosesTextEntries();
    void backgroundIsAGreyGradient();
    void fillsWhenTheViewerStartsOnAFileSet();
    void paneThumbnailAndTextsShowOneWindow_data();
    void paneThumbnailAndTextsShowOneWindow();

private:
    // A study of `n` series of one small CT image each, shown in the single view; series i
    // is described "SERIES <i+1>" except every third
    bool ShowSeries(ShownStudy& shown, int n)
    {
        for (int i = 0; i < n; ++i) {
            CSeriesInfo* series = shown.Study().AddSeries("CT");
            const std::string description = i % 3 == 1 ? std::string() : "SERIES " + std::to_string(i + 1);
            if (!shown.Study().AddImage(series, SmallCt(description)))
                return false;
        }
        return shown.Show();
    }
    static CThumbNailLeft* Pane(ShownStudy& shown) { return shown.Frame().Child()->GetThumbnailPane(); }
    static bool RunToTheEnd(CThumbNailLeft* pane)
    {
        pane->StartThumbnailThread();
        return QTest::qWaitFor([pane] { return !pane->m_bThreadRunning; }, 20000);
    }
};

void tst_CThumbNailLeft::sizesByMonitor_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("listHeight");
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << 50 << 576;
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << 60 << 729;
    QTest::newRow("1152 x 864") << QRect(0, 0, 1152, 864) << 65 << 820;
    QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << 74 << 1013;
}

void tst_CThumbNailLeft::sizesByMonitor()
{
    QFETCH(QRect, monitor);
    QFETCH(int, side);
    QFETCH(int, listHeight);
    FrameUnderTest frame(monitor);
    CThumbNailLeft* pane = frame.Child()->GetThumbnailPane();
    QVERIFY(pane);
    QCOMPARE(pane->m_nThumbWidth, side);
    QCOMPARE(pane->m_nThumbHeight, side);
    // The monitor's height, unless the column is shorter: the list ends 2 pixels above its bottom
    QVERIFY(pane->height() > 0);
    QCOMPARE(pane->m_wndThumbList.geometry(),
             QRect(2, 2, int(theApp.m_nThumbColumnWidth * 0.99), qMin(listHeight, pane->height() - 4)));
    QCOMPARE(pane->m_wndThumbList.iconSize(), QSize(side, side));
    // So also when the window changes its height
    frame.Frame()->resize(frame.Frame()->width(), frame.Frame()->height() - 100);
    QTRY_COMPARE(pane->m_wndThumbList.geometry().height(), qMin(listHeight, pane->height() - 4));
}

// However long the list, its last label can be scrolled into the column's sight
void tst_CThumbNailLeft::lastLabelShowsInTheColumn_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024);
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768);
}

void tst_CThumbNailLeft::lastLabelShowsInTheColumn()
{
    QFETCH(QRect, monitor);
    ShownStudy shown(m_dir.path(), monitor);
    QVERIFY(ShowSeries(shown, 20));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    CDragListCtrl& list = pane->m_wndThumbList;
    QCOMPARE(list.count(), 20);
    QVERIFY(pane->rect().contains(list.geometry()));
    list.scrollToBottom();
    QCoreApplication::processEvents();
    const QRect last = list.visualItemRect(list.item(19));
    const QRect inPane(list.viewport()->mapTo(pane, last.topLeft()), last.size());
    QVERIFY2(pane->rect().contains(inPane), qPrintable(QStringLiteral("label at %1..%2, column %3 high")
                                                           .arg(inPane.top())
                                                           .arg(inPane.bottom())
                                                           .arg(pane->height())));
    QVERIFY(list.viewport()->rect().contains(last));
}

void tst_CThumbNailLeft::runNumbersLabelsAndSelects()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 4));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(pane);
    CVantrelView* view = shown.View();

    pane->StartThumbnailThread();
    // While it runs: the views see it loading, the cursor waits
    QVERIFY(theApp.m_bThumbThreadRunning);
    QVERIFY(pane->m_bThreadRunning);
    QVERIFY(view->CheckLoading());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    QVERIFY(QTest::qWaitFor([pane] { return !pane->m_bThreadRunning; }, 20000));
    QVERIFY(!theApp.m_bThumbThreadRunning);
    QVERIFY(!view->CheckLoading());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!pane->HasWorker());

    const CDragListCtrl& list = pane->m_wndThumbList;
    QCOMPARE(Labels(list), QStringList({"1_SERIES 1", "2", "3_SERIES 3", "4_SERIES 4"}));
    for (int row = 0; row < list.count(); ++row) {
        QCOMPARE(CDragListCtrl::KeyIndexOf(list.item(row)), row);
        QCOMPARE(list.item(row)->toolTip(), list.item(row)->text());
    }
    // The end of the run selects the first thumbnail
    QCOMPARE(SelectedRow(list), 0);
    // Each thumbnail is its file's first frame, fitted as the box asks
    CxImageDCM dicom;
    QList<CxImage*> images;
    QVERIFY(dicom.LoadDCM(QFile::encodeName(theApp.m_astrSeriesKeys[2]).constData(), &images, FALSE));
    const QImage expected = ComposeThumbnail(images.front()->GetQImage(), 74, 74);
    qDeleteAll(images);
    const QImage shownIcon = list.item(2)->icon().pixmap(QSize(74, 74)).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shownIcon, expected);
}

// An unreadable file between two readable ones: a placeholder with its number, and the items
// after it stay on their own series for the selection and the double-click
void tst_CThumbNailLeft::unreadableKeyKeepsLaterItemsOnTheirSeries_data()
{
    QTest::addColumn<bool>("readable"); // the file is read but gives no picture
    QTest::newRow("not a DICOM file") << false;
    QTest::newRow("a compression without decoder") << true;
}

void tst_CThumbNailLeft::unreadableKeyKeepsLaterItemsOnTheirSeries()
{
    QFETCH(bool, readable);
    ShownStudy shown(m_dir.path());
    CSeriesInfo* first = shown.Study().AddSeries("CT");
    QVERIFY(shown.Study().AddImage(first, SmallCt("FIRST")));
    CSeriesInfo* broken = shown.Study().AddSeries("CT");
    if (readable) {
        QVERIFY(shown.Study().AddImage(broken, SmallCt("REFUSED"), Syntax::Jpeg2000));
    } else {
        const QString brokenPath = QDir(m_dir.path()).filePath(QStringLiteral("broken.dcm"));
        QFile file(brokenPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, 'x'));
        file.close();
        shown.Study().AddRecord(broken, brokenPath, QStringLiteral("1.2.3.4"));
    }
    CSeriesInfo* third = shown.Study().AddSeries("CT");
    QVERIFY(shown.Study().AddImage(third, SmallCt("THIRD")));
    QVERIFY(shown.Show());
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));

    const CDragListCtrl& list = pane->m_wndThumbList;
    QCOMPARE(Labels(list), QStringList({"1_FIRST", "2", "3_THIRD"}));
    const QImage placeholder = ComposeThumbnail(ThumbnailMaker::PlaceholderPicture(), 74, 74);
    QCOMPARE(list.item(1)->icon().pixmap(QSize(74, 74)).toImage().convertToFormat(QImage::Format_RGB32), placeholder);
    // The view showing the third series marks the third thumbnail
    pane->OnSelectThumbnail(2);
    QCOMPARE(SelectedRow(list), 2);
    QCOMPARE(CDragListCtrl::KeyIndexOf(list.item(2)), 2);
}

// Results the worker queued before a stop never show; the worker is joined by the stop
void tst_CThumbNailLeft::stopDropsQueuedThumbnailsAndJoins()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 12));
    CThumbNailLeft* pane = Pane(shown);
    pane->StartThumbnailThread();
    // The workers begin from the event queue; then the UI thread is busy while they queue
    // their first thumbnails
    QCoreApplication::sendPostedEvents(pane);
    QVERIFY(pane->HasWorker());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pane->StopThumbnailThread();
    QVERIFY(!pane->HasWorker());
    QVERIFY(!pane->m_bThreadRunning);
    QVERIFY(!theApp.m_bThumbThreadRunning);
    QVERIFY(!QApplication::overrideCursor());
    QTest::qWait(50);
    QCOMPARE(pane->m_wndThumbList.count(), 0);
}

// The workers of a run begin only once the events queued before them are handled; a stop or
// a new start before then leaves the stopped run without a worker or a thumbnail
void tst_CThumbNailLeft::stopBeforeTheWorkersBeginStartsNone_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("labels"); // once the events are handled
    QTest::newRow("stop") << false << QStringList();
    QTest::newRow("new start") << true << QStringList({"1_SERIES 3"});
}

void tst_CThumbNailLeft::stopBeforeTheWorkersBeginStartsNone()
{
    QFETCH(bool, restart);
    QFETCH(QStringList, labels);
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 3));
    CThumbNailLeft* pane = Pane(shown);
    pane->StartThumbnailThread();
    QVERIFY(pane->HasWorker());
    QVERIFY(pane->m_bThreadRunning);
    if (restart) {
        theApp.m_astrSeriesKeys = theApp.m_astrSeriesKeys.mid(2, 1);
        pane->StartThumbnailThread();
        QVERIFY(QTest::qWaitFor([pane] { return !pane->m_bThreadRunning; }, 20000));
    } else {
        pane->StopThumbnailThread();
        QVERIFY(!pane->HasWorker());
        QVERIFY(!pane->m_bThreadRunning);
        QVERIFY(!theApp.m_bThumbThreadRunning);
    }
    QTest::qWait(50);
    QVERIFY(!pane->HasWorker());
    QCOMPARE(Labels(pane->m_wndThumbList), labels);
    QVERIFY(!QApplication::overrideCursor());
}

void tst_CThumbNailLeft::closingTheColumnMidRunJoinsAndRestoresTheCursor()
{
    {
        ShownStudy shown(m_dir.path());
        QVERIFY(ShowSeries(shown, 12));
        Pane(shown)->StartThumbnailThread();
        QCoreApplication::sendPostedEvents(Pane(shown));
        QVERIFY(QApplication::overrideCursor());
    }
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!theApp.m_bThumbThreadRunning);
    QTest::qWait(20);
}

// A new study while the first run still builds: the list is emptied, numbering restarts and
// only the new study's thumbnails show
void tst_CThumbNailLeft::restartInTheMiddleStartsAgain()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 12));
    CThumbNailLeft* pane = Pane(shown);
    pane->StartThumbnailThread();
    QVERIFY(QTest::qWaitFor([pane] { return pane->m_wndThumbList.count() >= 1; }, 20000));
    const int firstRun = pane->GetRunNumber();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // The loader rewrites the keys only after the stop; the restart stops by itself too
    theApp.m_astrSeriesKeys = theApp.m_astrSeriesKeys.mid(10, 2);
    pane->StartThumbnailThread();
    QVERIFY(pane->GetRunNumber() > firstRun);
    QCOMPARE(pane->m_wndThumbList.count(), 0);
    QVERIFY(QTest::qWaitFor([pane] { return !pane->m_bThreadRunning; }, 20000));
    QTest::qWait(20);
    QCOMPARE(Labels(pane->m_wndThumbList), QStringList({"1", "2_SERIES 12"}));
    QVERIFY(!QApplication::overrideCursor());
}

// Workers the system refuses: the ones that started make every thumbnail, and with none the
// column makes them itself; the run ends as always, and nothing stays looking busy
void tst_CThumbNailLeft::refusedWorkersLeaveNoKeyUnmade_data()
{
    QTest::addColumn<int>("allowed"); // worker starts the system grants
    QTest::newRow("none starts") << 0;
    QTest::newRow("one of three starts") << 1;
}

void tst_CThumbNailLeft::refusedWorkersLeaveNoKeyUnmade()
{
    QFETCH(int, allowed);
    if (allowed > 0 && QThread::idealThreadCount() < 3)
        QSKIP("one worker a run here: none is refused");
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 5));
    CThumbNailLeft* pane = Pane(shown);
    CVantrelView* view = shown.View();
    pane->m_nMaxWorkers = 3;
    {
        RefusedThreadStarts refused(allowed);
        pane->StartThumbnailThread();
        QVERIFY(QTest::qWaitFor([pane] { return !pane->m_bThreadRunning; }, 20000));
        QVERIFY(RefusedThreadStarts::Refused() > 0);
    }
    QVERIFY(!theApp.m_bThumbThreadRunning);
    QVERIFY(!view->CheckLoading());
    QVERIFY(!pane->HasWorker());
    QVERIFY(!QApplication::overrideCursor());
    const CDragListCtrl& list = pane->m_wndThumbList;
    QCOMPARE(Labels(list), QStringList({"1_SERIES 1", "2", "3_SERIES 3", "4_SERIES 4", "5"}));
    QCOMPARE(SelectedRow(list), 0);
    // The same pictures as the workers make
    for (int row = 0; row < list.count(); ++row) {
        const QImage expected = ThumbnailMaker::Make(theApp.m_astrSeriesKeys[row], row, QSize(74, 74)).image;
        QCOMPARE(list.item(row)->icon().pixmap(QSize(74, 74)).toImage().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }
}

// A run the column makes itself, stopped in the middle: no further thumbnail comes
void tst_CThumbNailLeft::stopEndsARunTheColumnMakes()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 8));
    CThumbNailLeft* pane = Pane(shown);
    RefusedThreadStarts refused;
    pane->StartThumbnailThread();
    QVERIFY(QTest::qWaitFor([pane] { return pane->m_wndThumbList.count() >= 2; }, 20000));
    QVERIFY(pane->m_bThreadRunning);
    pane->StopThumbnailThread();
    QVERIFY(!pane->HasWorker());
    QVERIFY(!pane->m_bThreadRunning);
    QVERIFY(!theApp.m_bThumbThreadRunning);
    const int shownAtStop = pane->m_wndThumbList.count();
    QTest::qWait(200);
    QCOMPARE(pane->m_wndThumbList.count(), shownAtStop);
    QVERIFY(!QApplication::overrideCursor());
}

void tst_CThumbNailLeft::selectsByKeyIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected"); // row selected afterwards; the run left row 0
    QTest::newRow("-1 changes nothing") << -1 << 0;
    QTest::newRow("count changes nothing") << 3 << 0;
    QTest::newRow("count - 1") << 2 << 2;
    QTest::newRow("1") << 1 << 1;
}

void tst_CThumbNailLeft::selectsByKeyIndex()
{
    QFETCH(int, index);
    QFETCH(int, selected);
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 3));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    QCOMPARE(SelectedRow(pane->m_wndThumbList), 0);
    // As a view asks it
    shown.View()->SelectThumbnail(index);
    QCOMPARE(SelectedRow(pane->m_wndThumbList), selected);
}

void tst_CThumbNailLeft::singleThumbnailIsNotSelected()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 1));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    QCOMPARE(pane->m_wndThumbList.count(), 1);
    QCOMPARE(SelectedRow(pane->m_wndThumbList), -1);
    pane->OnSelectThumbnail(0);
    QCOMPARE(SelectedRow(pane->m_wndThumbList), -1);
}

// A click in a pane of a series grid marks that pane's series
void tst_CThumbNailLeft::viewportPressMarksItsSeries()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 3));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    QVERIFY(shown.Grid()->OnCommand(ID_FRAME_LAYOUT1X3));
    CVantrelView* third = shown.Grid()->GetPane(0, 2);
    QVERIFY(third);
    QVERIFY(QTest::qWaitFor([third] { return third->isVisible(); }));
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    QCOMPARE(SelectedRow(pane->m_wndThumbList), 2);
}

void tst_CThumbNailLeft::doubleClickShowsTheSeries()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 3));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    CDragListCtrl& list = pane->m_wndThumbList;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QPoint at = list.visualItemRect(list.item(2)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    CSeriesInfo* third = shown.Study().m_pStudy->m_lstSeries[2].get();
    QCOMPARE(shown.View()->m_pSeries, third);
    QCOMPARE(shown.View()->m_pImage, third->GetImageAt(0));
    QVERIFY(shown.View()->HasPicture());
}

// A press over the column ends the viewports' text entries and closes the layout panel; other
// input over it leaves them
void tst_CThumbNailLeft::pressOverTheColumnClosesTextEntries()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowSeries(shown, 2));
    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    CVantrelView* view = shown.View();
    view->OpenTextEdit(QRect(10, 10, 80, 30));
    // The layout panel with its picker open
    shown.ToolBar()->OnChangeayout();
    auto* layoutPanel = qobject_cast<CLayout*>(shown.ToolBar()->m_pLayoutPopup.data());
    QVERIFY(layoutPanel && layoutPanel->isVisible());
    QCOMPARE(g_bLayoutPopupShown, 1);
    layoutPanel->ShowCustomLayout(TRUE);
    QPointer<CLayoutPickerDlg> picker = layoutPanel->m_pLayoutPicker;
    QVERIFY(picker && picker->isVisible());

    CDragListCtrl& list = pane->m_wndThumbList;
    const QPoint below(list.width() / 2, list.height() - 3);
    QTest::mouseMove(list.viewport(), below);
    QTest::keyClick(&list, Qt::Key_A);
    QVERIFY(view->IsTextEditOpen());
    QVERIFY(layoutPanel->isVisible());

    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, below);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, below);
    QVERIFY(!view->IsTextEditOpen());
    QVERIFY(!layoutPanel->isVisible());
    QVERIFY(!picker || !picker->isVisible());
    QCOMPARE(g_bLayoutPopupShown, 0);

    // Over the column outside the list too
    view->OpenTextEdit(QRect(10, 10, 80, 30));
    QVERIFY(view->IsTextEditOpen());
    QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(1, pane->height() - 2));
    QVERIFY(!view->IsTextEditOpen());
}

void tst_CThumbNailLeft::backgroundIsAGreyGradient()
{
    CThumbNailLeft pane;
    pane.m_wndThumbList.hide();
    pane.resize(40, 240);
    const QImage picture = pane.grab().toImage();
    QCOMPARE(picture.pixelColor(5, 0), QColor(120, 120, 120));
    QCOMPARE(picture.pixelColor(5, 120), QColor(60, 60, 60));
    QCOMPARE(picture.pixelColor(5, 239), QColor(0, 0, 0));
    // Shaded again for a new size
    pane.resize(80, 120);
    const QImage resized = pane.grab().toImage();
    QCOMPARE(resized.pixelColor(70, 0), QColor(120, 120, 120));
    QCOMPARE(resized.pixelColor(70, 60), QColor(60, 60, 60));
    QCOMPARE(resized.pixelColor(5, 119), QColor(1, 1, 1));
}

// The viewer started as main() starts it, on a file set whose only study opens by itself: the
// column fills while the first image is shown
void tst_CThumbNailLeft::fillsWhenTheViewerStartsOnAFileSet()
{
    QTemporaryDir root;
    FsStudy study;
    for (int s = 0; s < 3; ++s) {
        FsSeries series;
        series.seriesNumber = std::to_string(s + 1);
        series.seriesDescription = s == 1 ? std::string() : "PART " + std::to_string(s + 1);
        for (int i = 0; i < 2; ++i) {
            FsImage image;
            image.fileId = "IMG\\S" + std::to_string(s + 1) + "\\I" + std::to_string(i + 1);
            image.instanceNumber = std::to_string(i + 1);
            image.recipe = std::make_shared<ImageRecipe>(SmallCt());
            series.images.push_back(image);
        }
        study.series.push_back(series);
    }
    FsPatient patient;
    patient.studies = {study};
    FileSet set;
    set.patients = {patient};
    const QString folder = root.filePath(QStringLiteral("cd"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/PROG")));
    QCOMPARE(WriteDicomDir(set, folder), QString());

    QVERIFY(theApp.InitInstance(folder + QStringLiteral("/PROG/orvane")));
    const auto pane = [] {
        CChildFrmView* child = theApp.m_pMainWnd ? theApp.m_pMainWnd->MDIGetActive() : nullptr;
        return child ? child->GetThumbnailPane() : nullptr;
    };
    QVERIFY(QTest::qWaitFor([&pane] { return theApp.m_bImagesLoaded && pane() && pane()->m_wndThumbList.count() == 3
                                             && !pane()->m_bThreadRunning; }, 20000));
    QCOMPARE(Labels(pane()->m_wndThumbList), QStringList({"1_PART 1", "2", "3_PART 3"}));
    QVERIFY(!QApplication::overrideCursor());
    theApp.ExitInstance();
}

// A thumbnail whose picture found no room says memory is short, labelled with its series; once
// the run has ended and memory is free again, the column makes it again and shows the picture
// in its place; a view waiting to be made again for want of memory is made first. The study is
// shown in a child process.
void tst_CThumbNailLeft::makesAPictureThatFoundNoMemoryAgain_data()
{
    QTest::addColumn<bool>("panesFirst");
    QTest::newRow("once memory is free") << false;
    QTest::newRow("after a view that waits for memory too") << true;
}

void tst_CThumbNailLeft::makesAPictureThatFoundNoMemoryAgain()
{
    QFETCH(bool, panesFirst);
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    const QString folder = m_dir.filePath(QStringLiteral("little-memory"));
    QVERIFY(QDir().mkpath(folder));
    ImageRecipe large = Preset(ImagePreset::Cr);
    large.columns = 1024;
    large.rows = 1024;
    large.seriesDescription = "LARGE";
    QCOMPARE(WriteImage(large, Syntax::ExplicitLittle, LargePath(folder)), QString());
    QCOMPARE(WriteImage(SmallCt("FIRST"), Syntax::ExplicitLittle, QDir(folder).filePath(QStringLiteral("first.dcm"))), QString());
    QCOMPARE(WriteImage(SmallCt("THIRD"), Syntax::ExplicitLittle, QDir(folder).filePath(QStringLiteral("third.dcm"))), QString());
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    if (panesFirst)
        environment.insert(QString::fromLatin1(kPanesFirstVariable), QStringLiteral("1"));
    QByteArray output;
    const int code = LowMemoryChild::Run("column", 24 * 1024 * 1024, environment, 60000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    QVERIFY2(output.contains("RESULT made again"), output.constData());
}

void tst_CThumbNailLeft::paneThumbnailAndTextsShowOneWindow_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("centre");
    // Without a window of their own, the window of the values that occur
    auto ranged = [](ImagePreset preset, int high, std::optional<double> slope, std::optional<double> intercept) {
        ImageRecipe recipe = Preset(preset);
        recipe.columns = 64;
        recipe.rows = 48;
        return RangedRecipe(recipe, 0, high, slope, intercept);
    };
    QTest::newRow("ramp 0 to 5000, slope 0.001") << ranged(ImagePreset::Mr, 5000, 0.001, 0.0) << 6 << 3;
    ImageRecipe segmentation = ranged(ImagePreset::Grey8, 1, {}, {});
    segmentation.bitsAllocated = 1;
    segmentation.bitsStored = 1;
    segmentation.modality = "SEG";
    QTest::newRow("1-bit segmentation") << segmentation << 2 << 1;
    QTest::newRow("slope 0.0001, intercept -1000.3") << ranged(ImagePreset::Mr, 5000, 0.0001, -1000.3) << 2 << -999;
    QTest::newRow("slope 0.0001, intercept 0") << ranged(ImagePreset::Mr, 5000, 0.0001, 0.0) << 1 << 1;
    QTest::newRow("slope 0.0001, intercept 0.7") << ranged(ImagePreset::Mr, 5000, 0.0001, 0.7) << 2 << 1;
    // A fractional window of its own, in the whole numbers every rendering takes
    ImageRecipe own = Preset(ImagePreset::Ct);
    own.columns = 64;
    own.rows = 48;
    own.windowCenter = "40.5";
    own.windowWidth = "400.5";
    QTest::newRow("own window 400.5 / 40.5") << own << 401 << 41;
}

// The corner texts name one whole window, the pane shows the toolkit's rendering at it, Reset
// changes nothing on screen, and the thumbnail is made at it too
void tst_CThumbNailLeft::paneThumbnailAndTextsShowOneWindow()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(int, width);
    QFETCH(int, centre);
    ShownStudy shown(m_dir.path());
    CImageInfo* image = shown.Study().AddImage(shown.Study().AddSeries(QString::fromStdString(recipe.modality)), recipe);
    QVERIFY(image);
    QVERIFY(shown.Show());
    CVantrelView* view = shown.View();
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = %1").arg(width));
    QCOMPARE(view->m_strWindowLevelText, QStringLiteral("WL = %1").arg(centre));

    const QImage toolkit = ToolkitPicture(image->m_strFilePath, centre, width);
    QVERIFY(!toolkit.isNull());
    const QImage painted = view->grab().toImage();
    // Reset renders the default window again: the same picture
    QTest::mouseClick(&shown.ToolBar()->m_btnReset, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = %1").arg(width));
    QCOMPARE(view->m_strWindowLevelText, QStringLiteral("WL = %1").arg(centre));
    QCOMPARE(view->grab().toImage(), painted);
    // The same pane with the toolkit's rendering in place of the view's: the same picture
    CxImage reference;
    QVERIFY(reference.Share(toolkit));
    view->SetDisplayedBitmap(reference);
    QCOMPARE(view->grab().toImage(), painted);

    CThumbNailLeft* pane = Pane(shown);
    QVERIFY(RunToTheEnd(pane));
    QCOMPARE(pane->m_wndThumbList.count(), 1);
    QCOMPARE(Icon(pane->m_wndThumbList.item(0)), ComposeThumbnail(toolkit, 74, 74).convertToFormat(QImage::Format_RGB32));
}

ORVANE_LOW_MEMORY_TEST_MAIN(tst_CThumbNailLeft, QApplication, RunWithLittleMemory)
#include "tst_CThumbNailLeft.moc"
