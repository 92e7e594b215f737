// The panes whose pictures found no memory, each case in a child process of this test with
// little memory: a fill of a 4 x 4 image layout, a zoom drag repeated over it, a frame step, a
// pass that throws, and a large image shown in place of a grid of large images.

// Qt
#include <QtTest>

// std
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

// Orvane
#include "annotation/CQtFontMetrics.h"
#include "annotation/CShapeLine.h"
#include "app/COstrevanApp.h"
#include "platform/CMultiDocTemplate.h"
#include "platform/CxImage.h"
#include "platform/MemoryTrim.h"
#include "res/resource.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/platform/LowMemoryChild.h"
#include "tests/platform/RefusedThreadStarts.h"
#include "tests/viewer/GridUnderTest.h"
#include "tests/viewer/MouseInput.h"
#include "tests/viewer/ShownStudy.h"
#include "tests/viewer/ViewerTestStudy.h"
#include "state/ToolState.h"
#include "toolpanes/CDragListCtrl.h"
#include "toolpanes/CThumbNailLeft.h"
#include "toolpanes/CToolView.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/DicomImageAccess.h"
#include "viewer/ViewOverlay.h"

using namespace Fixtures;

namespace {

constexpr char kFolderVariable[] = "ORVANE_LOW_MEMORY_FOLDER";
constexpr char kDamagedVariable[] = "ORVANE_LOW_MEMORY_DAMAGED"; // index of the pane whose file is cut short
constexpr char kSeriesVariable[] = "ORVANE_LOW_MEMORY_SERIES";   // set: the series is shown from its thumbnail
constexpr char kModeVariable[] = "ORVANE_LOW_MEMORY_MODE";       // what the case does after its first steps
constexpr int kLargeSide = 1024;

// The file of pane `i`: the one cut short for the damaged pane; with a damaged pane of -2, the
// small image of the pane
QString GridImagePath(const QString& folder, int i, int damaged)
{
    if (damaged == -2)
        return QDir(folder).filePath(QStringLiteral("small%1.dcm").arg(i));
    return QDir(folder).filePath(i == damaged ? QStringLiteral("grid-cut.dcm") : QStringLiteral("grid%1.dcm").arg(i));
}

// The middle of a pane as drawn, away from its texts and scales
QImage PaneMiddle(CVantrelView* view)
{
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot.copy(shot.width() * 3 / 8, shot.height() * 3 / 8, shot.width() / 4, shot.height() / 4);
}

// Blocks of memory taken until none is left, of blocks down to `smallest` bytes
class HeldRoom
{
public:
    ~HeldRoom() { Free(); }
    // `mib` blocks of 1 MiB, as far as there is room for them
    void Take(int mib)
    {
        for (int i = 0; i < mib; ++i)
            if (void* block = std::malloc(std::size_t(1) << 20))
                m_blocks.push_back(block);
    }
    void TakeAll(std::size_t smallest)
    {
        // The list of blocks never grows while they are taken
        m_blocks.reserve(m_blocks.size() + 65536);
        for (std::size_t size = std::size_t(4) << 20; size >= smallest; size /= 2)
            while (m_blocks.size() < m_blocks.capacity())
                if (void* block = std::malloc(size))
                    m_blocks.push_back(block);
                else
                    break;
    }
    void Free()
    {
        for (void* block : m_blocks)
            std::free(block);
        m_blocks.clear();
        GiveBackFreedMemory();
    }

private:
    std::vector<void*> m_blocks;
};

// All the room taken when the grid's next pass begins, after the panes shown gave their full
// pixels back as the pass does first: it finds none. With `everything`, also the small blocks:
// the pass's first allocation throws, after which a reserve goes back for what comes next.
class HeldAtNextPass : public QObject
{
public:
    HeldAtNextPass(CMyFrameWnd* grid, bool everything) : m_grid(grid), m_bEverything(everything)
    {
        grid->installEventFilter(this);
    }
    ~HeldAtNextPass() override
    {
        m_grid->removeEventFilter(this);
        Free();
    }
    int Passes() const { return m_nPasses; }
    void Free()
    {
        std::set_new_handler(nullptr);
        std::free(s_reserve);
        s_reserve = nullptr;
        m_room.Free();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::Timer && m_nPasses++ == 0) {
            m_room.Free();
            for (CVantrelView* pane : m_grid->GetPanes())
                pane->GiveBackFullPictures();
            GiveBackFreedMemory();
            if (m_bEverything) {
                s_reserve = std::malloc(std::size_t(1) << 20);
                std::set_new_handler(&ThrowAfterReserve);
            }
            m_room.TakeAll(m_bEverything ? 16 : std::size_t(64) << 10);
        }
        return false;
    }

private:
    static void ThrowAfterReserve()
    {
        std::set_new_handler(nullptr);
        std::free(s_reserve);
        s_reserve = nullptr;
        throw std::bad_alloc();
    }
    static inline void* s_reserve = nullptr;
    CMyFrameWnd* m_grid;
    bool m_bEverything;
    HeldRoom m_room;
    int m_nPasses = 0;
};

// The child's case: sixteen large CR images of one series, shown one pane each with the room
// the test gave, by the 4 x 4 layout command or, over a layout of small images, from the
// series' thumbnail. Images are decoded one after another (no thread starts), so the panes that
// find no room are the last ones. Checks that no sound file is blamed, that the panes waiting
// for memory say they are loading, and then what each pane shows once none waits any more:
// prints "RESULT <panes that waited> <panes shown> <panes short of memory>".
int FillWithLittleMemory()
{
    const DicomCodecs codecs;
    ClearToolState();
    // As a load leaves them: empty panes say nothing
    theApp.m_bEmptyViewText = 0;
    theApp.m_bShowLoadingText = 0;
    theApp.m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
        IDR_TOLVANETYPE, QStringLiteral("\nTolvanel"), [] { return new CVantrelDoc; }, nullptr);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    const int damaged = qEnvironmentVariableIsSet(kDamagedVariable) ? qEnvironmentVariableIntValue(kDamagedVariable) : -1;
    const QString loading = ViewOverlay::EmptyPaneText(true, true);
    const QString memory = QStringLiteral("Not enough memory to show this image");
    const QString pixels = QStringLiteral("The pixel data could not be read");

    const bool fromThumbnail = qEnvironmentVariableIsSet(kSeriesVariable);
    const QByteArray mode = qgetenv(kModeVariable);
    // The panes shown keep their full pixels longer than the panes wait: only the pass gives them back
    if (mode == "unrested")
        CVantrelView::SetGiveBackMs(60000);

    ViewerTestStudy study(folder);
    CSeriesInfo* small = fromThumbnail ? study.AddSeries("CR") : nullptr;
    CSeriesInfo* series = study.AddSeries("CR");
    for (int i = 0; i < 16; ++i) {
        if (small)
            study.AddRecord(small, GridImagePath(folder, i, -2), QStringLiteral("1.2.826.0.1.76.%1").arg(i));
        study.AddRecord(series, GridImagePath(folder, i, damaged), QStringLiteral("1.2.826.0.1.77.%1").arg(i));
    }
    GridUnderTest grid;
    // Panes of 200 x 150 each, with the gaps between them: every picture is drawn alike
    grid.host.resize(806, 606);
    grid.frame->setGeometry(0, 0, 806, 606);
    ShowNewStudy(grid.frame, study.SeriesKeys(), 2);
    LOW_MEMORY_CHECK(grid.frame->GetSingleView()->HasPicture(), QStringLiteral("the first image is not shown"));
    if (fromThumbnail)
        grid.frame->OnCommand(ID_FRAME_LAYOUT4X4);

    RefusedThreadStarts oneAfterAnother(0);
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    if (fromThumbnail)
        grid.frame->LoadSeriesIntoViews(series->GetImageAt(0)->m_strFilePath);
    else
        grid.frame->OnCommand(ID_FRAME_LAYOUT4X4);
    const std::vector<CVantrelView*> panes = grid.frame->GetPanes();
    LOW_MEMORY_CHECK(panes.size() == 16, QStringLiteral("%1 panes").arg(panes.size()));
    std::vector<bool> waited(16, false);
    int waiting = 0;
    for (int i = 0; i < 16; ++i) {
        CVantrelView* pane = panes[std::size_t(i)];
        if (i == damaged) {
            LOW_MEMORY_CHECK(pane->NoPictureText() == pixels, pane->NoPictureText());
            continue;
        }
        if (pane->HasPicture())
            continue;
        LOW_MEMORY_CHECK(pane->m_bLoadWaiting, QStringLiteral("pane %1: %2").arg(i).arg(pane->NoPictureText()));
        LOW_MEMORY_CHECK(pane->NoPictureText() == loading, QStringLiteral("pane %1: %2").arg(i).arg(pane->NoPictureText()));
        waited[std::size_t(i)] = true;
        ++waiting;
    }
    LOW_MEMORY_CHECK(waiting > 0 && grid.frame->HasLoadsWaiting(), QStringLiteral("no pane waits"));
    if (mode == "throw") {
        // A pass that throws for want of memory: no pane goes on saying that it is loading
        HeldAtNextPass held(grid.frame, true);
        LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return held.Passes() > 0; }, 20000), QStringLiteral("no pass"));
        held.Free();
        LOW_MEMORY_CHECK(!grid.frame->HasLoadsWaiting(), QStringLiteral("panes wait after the pass"));
        for (int i = 0; i < 16; ++i)
            if (waited[std::size_t(i)])
                LOW_MEMORY_CHECK(panes[std::size_t(i)]->NoPictureText() == memory,
                                 QStringLiteral("pane %1 says %2").arg(i).arg(panes[std::size_t(i)]->NoPictureText()));
        std::printf("RESULT thrown\n");
        return 0;
    }
    QElapsedTimer sinceFill;
    sinceFill.start();
    if (mode != "unrested") {
        // While a thumbnail run makes its pictures, the panes wait
        theApp.m_bThumbThreadRunning = 1;
        QTest::qWait(2 * CMyFrameWnd::kLoadAgainMs);
        LOW_MEMORY_CHECK(grid.frame->HasLoadsWaiting(), QStringLiteral("panes were loaded during a thumbnail run"));
        theApp.m_bThumbThreadRunning = 0;
    }
    // None is loaded again before the panes shown have rested
    qint64 firstAgain = -1;
    LOW_MEMORY_CHECK(QTest::qWaitFor([&] {
                         for (int i = 0; i < 16 && firstAgain < 0; ++i)
                             if (waited[std::size_t(i)] && panes[std::size_t(i)]->HasPicture())
                                 firstAgain = sinceFill.elapsed();
                         return !grid.frame->HasLoadsWaiting();
                     }, 20000),
                     QStringLiteral("panes still wait"));
    LOW_MEMORY_CHECK(firstAgain < 0 || firstAgain >= CVantrelView::kGiveBackMs,
                     QStringLiteral("a pane was loaded again %1 ms after the fill").arg(firstAgain));
    QCoreApplication::processEvents();

    // A pane loaded at once, whose picture those loaded again must look like
    const auto firstLoaded = [&](CVantrelView* like) -> CVantrelView* {
        for (int i = 1; i < 16; ++i)
            if (!waited[std::size_t(i)] && i != damaged && panes[std::size_t(i)]->size() == like->size())
                return panes[std::size_t(i)];
        return nullptr;
    };
    for (CVantrelView* pane : panes)
        LOW_MEMORY_CHECK(pane->size() == QSize(200, 150), QStringLiteral("a pane of %1 x %2").arg(pane->width()).arg(pane->height()));
    int shown = 0;
    int short_ = 0;
    for (int i = 0; i < 16; ++i) {
        CVantrelView* pane = panes[std::size_t(i)];
        LOW_MEMORY_CHECK(!pane->m_bLoadWaiting, QStringLiteral("pane %1 still waits").arg(i));
        if (i == damaged) {
            LOW_MEMORY_CHECK(pane->NoPictureText() == pixels, pane->NoPictureText());
            continue;
        }
        if (!pane->HasPicture()) {
            LOW_MEMORY_CHECK(pane->NoPictureText() == memory, QStringLiteral("pane %1: %2").arg(i).arg(pane->NoPictureText()));
            ++short_;
            continue;
        }
        ++shown;
        if (!waited[std::size_t(i)])
            continue;
        CVantrelView* like = firstLoaded(pane);
        LOW_MEMORY_CHECK(like, QStringLiteral("no pane of the size of pane %1 was loaded at once").arg(i));
        const QImage middle = PaneMiddle(pane);
        LOW_MEMORY_CHECK(middle == PaneMiddle(like), QStringLiteral("pane %1 does not show the picture").arg(i));
        LOW_MEMORY_CHECK(middle.pixel(0, 0) != middle.pixel(middle.width() / 2, middle.height() / 2)
                             || middle.pixel(0, 0) != middle.pixel(middle.width() - 1, middle.height() - 1),
                         QStringLiteral("pane %1 is flat").arg(i));
    }
    std::printf("RESULT %d %d %d\n", waiting, shown, short_);
    return 0;
}

// The child's case: the first frame of a large multi-frame image shown in the single view; with
// the room the test gave, the Down key steps to the next frame, which finds no room. Checks what
// the pane says.
int StepFramesWithLittleMemory()
{
    const DicomCodecs codecs;
    ClearToolState();
    theApp.m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
        IDR_TOLVANETYPE, QStringLiteral("\nTolvanel"), [] { return new CVantrelDoc; }, nullptr);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    const QByteArray mode = qgetenv(kModeVariable);
    ViewerTestStudy study(folder);
    const QString frames = QDir(folder).filePath(QStringLiteral("frames.dcm"));
    study.AddRecord(study.AddSeries("MR"), frames, QStringLiteral("1.2.826.0.1.80"));
    study.AddRecord(study.AddSeries("MR"), QDir(folder).filePath(QStringLiteral("next.dcm")), QStringLiteral("1.2.826.0.1.82"));
    GridUnderTest grid;
    ShowNewStudy(grid.frame, study.SeriesKeys(), 1);
    theApp.m_bImagesLoaded = 1;
    CVantrelView* view = grid.frame->GetSingleView();
    LOW_MEMORY_CHECK(view && view->HasPicture() && view->m_nCurrentFrame == 0, QStringLiteral("the first frame is not shown"));
    CImageInfo* image = view->m_pImage;

    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    QTest::keyClick(view, Qt::Key_Down);
    LOW_MEMORY_CHECK(view->m_nCurrentFrame == 1, QStringLiteral("frame %1").arg(view->m_nCurrentFrame + 1));
    LOW_MEMORY_CHECK(!view->HasPicture(), QStringLiteral("the frame was shown"));
    LOW_MEMORY_CHECK(view->NoPictureText() == QLatin1String("Not enough memory to show this image"), view->NoPictureText());
    std::printf("RESULT told\n");
    std::fflush(stdout);
    if (mode == "page") {
        // The image keeps its frames: the next key goes on to its last frame, and back
        QTest::keyClick(view, Qt::Key_Down);
        LOW_MEMORY_CHECK(view->m_pImage == image && view->m_nCurrentFrame == 2,
                         QStringLiteral("frame %1 of %2").arg(view->m_nCurrentFrame + 1).arg(view->m_pImage->m_strFilePath));
        QTest::keyClick(view, Qt::Key_Up);
        LOW_MEMORY_CHECK(view->m_pImage == image && view->m_nCurrentFrame == 1,
                         QStringLiteral("frame %1 of %2").arg(view->m_nCurrentFrame + 1).arg(view->m_pImage->m_strFilePath));
        // Once memory is back, the first frame shows again
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        LOW_MEMORY_CHECK(setrlimit(RLIMIT_AS, &unlimited) == 0, QStringLiteral("the limit stays"));
        QTest::keyClick(view, Qt::Key_Up);
        LOW_MEMORY_CHECK(view->m_pImage == image && view->m_nCurrentFrame == 0 && view->HasPicture() && view->NoPictureText().isEmpty(),
                         QStringLiteral("frame %1: %2").arg(view->m_nCurrentFrame + 1).arg(view->NoPictureText()));
        std::printf("RESULT paged\n");
    } else if (mode == "again") {
        // Memory comes back before the pane's rest has passed: the frame it shows is made again
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        LOW_MEMORY_CHECK(setrlimit(RLIMIT_AS, &unlimited) == 0, QStringLiteral("the limit stays"));
        LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return view->HasPicture() && view->NoPictureText().isEmpty(); }, 10000), view->NoPictureText());
        LOW_MEMORY_CHECK(view->m_pImage == image && view->m_nCurrentFrame == 1, QStringLiteral("frame %1").arg(view->m_nCurrentFrame + 1));
        CxImageDCM reference;
        QList<CxImage*> first;
        LOW_MEMORY_CHECK(reference.LoadDCM(QFile::encodeName(frames).constData(), &first, FALSE) == 1, QStringLiteral("no reference"));
        qDeleteAll(first);
        CxImage second;
        reference.GetCxImageByPos(&second, 1);
        LOW_MEMORY_CHECK(second.IsValid() && view->m_pDisplayImage->GetQImage() == second.GetQImage(), QStringLiteral("another picture"));
        std::printf("RESULT made again\n");
    }
    return 0;
}

// --- A zoom drag over a 4 x 4 image layout of large images, with little memory

// A zoom drag up from the middle of `pane`, as a user zooms in
void ZoomDrag(CVantrelView* pane)
{
    const QPoint middle = pane->rect().center();
    MouseInput::Drag(pane, {middle, middle - QPoint(0, 12), middle - QPoint(0, 24), middle - QPoint(0, 36), middle - QPoint(0, 48)});
}

// What each pane said in its last paint instead of a picture (empty: its picture)
class PaintedTexts : public QObject
{
public:
    explicit PaintedTexts(const std::vector<CVantrelView*>& panes) : m_panes(panes)
    {
        for (CVantrelView* pane : m_panes)
            pane->installEventFilter(this);
    }
    ~PaintedTexts() override
    {
        for (CVantrelView* pane : m_panes)
            pane->removeEventFilter(this);
    }
    // The first pane whose screen, once the updates asked for were painted, says something else
    // than the pane does now; empty when none
    QString Stale()
    {
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < m_panes.size(); ++i) {
            const auto painted = m_texts.find(m_panes[i]);
            if (painted != m_texts.end() && painted->second != m_panes[i]->NoPictureText())
                return QStringLiteral("pane %1 shows \"%2\" and says \"%3\"").arg(i).arg(painted->second, m_panes[i]->NoPictureText());
        }
        return QString();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* pane = qobject_cast<CVantrelView*>(watched))
                m_texts[pane] = pane->NoPictureText();
        return false;
    }

private:
    std::vector<CVantrelView*> m_panes;
    std::map<const CVantrelView*, QString> m_texts;
};

int ShortPanes(const std::vector<CVantrelView*>& panes)
{
    int count = 0;
    for (const CVantrelView* pane : panes)
        count += pane->IsShortOfMemory() ? 1 : 0;
    return count;
}

// Every pane shows its picture
bool AllShown(const std::vector<CVantrelView*>& panes)
{
    for (const CVantrelView* pane : panes)
        if (!pane->HasPicture() || !pane->NoPictureText().isEmpty() || !pane->m_pDisplayImage || !pane->m_pDisplayImage->IsValid())
            return false;
    return true;
}

// Every pane gave its full pixels back after its rest
bool AllRested(const std::vector<CVantrelView*>& panes)
{
    for (const CVantrelView* pane : panes)
        if (!pane->m_pDisplayImage || !pane->m_pDisplayImage->IsDeferred())
            return false;
    return true;
}

// The first point of `pane` as drawn that is not black, outside the texts its overlay lays out
// (their lines as the font's metrics measure them) and the frame; empty when there is none
QString DrawnBesidesTexts(CVantrelView* pane)
{
    const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QFont font = *pane->m_pTextFont->GetFont();
    const QFontMetrics metrics(font);
    const CQtFontMetrics known;
    const bool multiFrame = pane->m_pDicomImage && pane->m_pDicomImage->IsMultiFrame();
    QRegion texts;
    for (const ViewOverlay::Line& line : ViewOverlay::Layout(pane->OverlayTexts(), multiFrame, pane->width(), pane->height(), font, known))
        if (!line.text.isEmpty())
            texts += QRect(line.x - 2, line.y - 2, metrics.horizontalAdvance(line.text) + 4, metrics.height() + 4);
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) != 0 && !texts.contains(QPoint(x, y)))
                return QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(shot.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QString();
}

// The child's case: 32 large CR images of one series, shown from the first in a 4 x 4 image
// layout of the main window, a line over each, every picture given back after its rest. With
// the room the test gave, a zoom drag in the first pane, repeated in the others: some pictures
// find no room. Then, by mode, "rest": they are made again once the others rested; "drawn":
// what those panes show, also after Reset; "reset", "pan", "window" and "page": a pass that
// finds the room held by something else, then, once that is free, Reset, a pan, a window drag
// or a page down and up; "crowded": the same pass makes pictures again from what the panes
// without a picture held. Throughout, what each pane last drew is what it says now. Prints
// "RESULT <panes short after the zoom>".
int ZoomWithLittleMemory()
{
    const DicomCodecs codecs;
    ClearToolState();
    const QString folder = qEnvironmentVariable(kFolderVariable);
    const QByteArray mode = qgetenv(kModeVariable);
    ShownStudy shown(folder);
    CSeriesInfo* series = shown.Study().AddSeries("CR");
    for (int i = 0; i < 32; ++i)
        shown.Study().AddRecord(series, GridImagePath(folder, i % 16, -1), QStringLiteral("1.2.826.0.1.81.%1").arg(i));
    LOW_MEMORY_CHECK(shown.Show(2), QStringLiteral("the study is not shown"));
    CMyFrameWnd* grid = shown.Grid();
    grid->OnCommand(ID_FRAME_LAYOUT4X4);
    const std::vector<CVantrelView*> panes = grid->GetPanes();
    LOW_MEMORY_CHECK(panes.size() == 16, QStringLiteral("%1 panes").arg(panes.size()));
    for (CVantrelView* pane : panes) {
        const CDoublePoint a(100, 100), b(900, 900);
        const COLORREF colour = RGB(255, 0, 0);
        const int width = 1;
        auto line = std::make_unique<CShapeLine>(&a, &b, &colour, &width);
        line->SetImageKey(pane->GetImageKey());
        grid->m_arrShapes.push_back(std::move(line));
    }
    LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes) && AllRested(panes); }, 20000), QStringLiteral("not every picture shown and rested"));

    // The zoom tool
    MouseInput::Click(&shown.ToolBar()->m_btnZoom);
    LOW_MEMORY_CHECK(g_bZoomMode, QStringLiteral("the zoom tool is not on"));
    const float fitted = panes.front()->m_fZoom;

    RefusedThreadStarts oneAfterAnother(0);
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    ZoomDrag(panes.front());
    LOW_MEMORY_CHECK(panes.front()->m_fZoom > fitted, QStringLiteral("not zoomed in"));
    // Each pane painted once: a picture given back that finds no room there says so. Where the
    // pane says why it shows no picture, nothing but the corner texts and that line: no scale,
    // no line, no window
    const auto paintEachPane = [&](bool checkDrawn) -> int {
        int count = 0;
        for (std::size_t i = 0; i < panes.size(); ++i) {
            CVantrelView* pane = panes[i];
            const QString drawn = DrawnBesidesTexts(pane);
            if (!pane->IsShortOfMemory())
                continue;
            ++count;
            if (checkDrawn && !drawn.isEmpty())
                return -int(i) - 1;
        }
        return count;
    };
    PaintedTexts painted(panes);
    const int shortAfterZoom = paintEachPane(mode == "drawn");
    std::printf("RESULT %d\n", shortAfterZoom);
    std::fflush(stdout);
    LOW_MEMORY_CHECK(shortAfterZoom > 0, QStringLiteral("every picture found room, or pane %1 drew besides its texts").arg(-shortAfterZoom - 1));
    if (mode == "drawn") {
        // So also once Reset rendered every picture again at once
        MouseInput::Click(&shown.ToolBar()->m_btnReset);
        const int shortAfterReset = paintEachPane(true);
        LOW_MEMORY_CHECK(shortAfterReset > 0, QStringLiteral("every picture found room at Reset, or pane %1 drew besides its texts").arg(-shortAfterReset - 1));
        return 0;
    }
    if (mode == "rest") {
        // Meanwhile each says that it is loading: none gives up while others are made again
        int gaveUp = -1;
        LOW_MEMORY_CHECK(QTest::qWaitFor([&] {
                             for (std::size_t i = 0; i < panes.size() && gaveUp < 0; ++i)
                                 if (panes[i]->IsShortOfMemory() && !panes[i]->m_bLoadWaiting)
                                     gaveUp = int(i);
                             return AllShown(panes) || gaveUp >= 0;
                         }, 20000) && gaveUp < 0,
                         QStringLiteral("%1 panes still short, pane %2 says %3").arg(ShortPanes(panes)).arg(gaveUp)
                             .arg(gaveUp >= 0 ? panes[std::size_t(gaveUp)]->NoPictureText() : QString()));
    } else {
        // A pass that finds all the room held by something else: the panes say that memory is short
        HeldAtNextPass held(grid, false);
        if (mode == "crowded") {
            // From the next pass on, only what the panes without a picture hold is room: the
            // pass gives it back and makes pictures again with it
            const int shortBefore = ShortPanes(panes);
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return held.Passes() > 0; }, 20000), QStringLiteral("no pass"));
            LOW_MEMORY_CHECK(ShortPanes(panes) < shortBefore, QStringLiteral("the pass made none of %1 again").arg(shortBefore));
        }
        LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return held.Passes() > 0 && !grid->HasLoadsWaiting(); }, 20000), QStringLiteral("no pass"));
        // The passes tried every pane: none goes on saying that it is loading
        const QString stale = painted.Stale();
        LOW_MEMORY_CHECK(stale.isEmpty(), stale);
        held.Free();
        QCoreApplication::processEvents();
        LOW_MEMORY_CHECK(ShortPanes(panes) > 0, QStringLiteral("the pass found room"));
        for (const CVantrelView* pane : panes)
            LOW_MEMORY_CHECK(!pane->IsShortOfMemory() || pane->NoPictureText() == QLatin1String("Not enough memory to show this image"),
                             pane->NoPictureText());
        if (mode == "reset") {
            // From a pane without a picture, selected by a click
            const auto without = std::find_if(panes.begin(), panes.end(), [](const CVantrelView* pane) { return pane->IsShortOfMemory(); });
            MouseInput::Click(&shown.ToolBar()->m_btnWindowLevel);
            MouseInput::ClickAt(*without, (*without)->rect().center());
            LOW_MEMORY_CHECK(grid->GetSelectedView() == *without, QStringLiteral("the pane without a picture is not selected"));
            MouseInput::Click(&shown.ToolBar()->m_btnReset);
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes); }, 20000), QStringLiteral("%1 panes short after Reset").arg(ShortPanes(panes)));
        } else if (mode == "pan") {
            // The panes shown render their pictures again for the part a pan shows, and give
            // them back once they have rested: the others find that room
            MouseInput::Click(&shown.ToolBar()->m_btnPan);
            LOW_MEMORY_CHECK(g_bPanMode, QStringLiteral("the pan tool is not on"));
            const QPoint middle = panes.front()->rect().center();
            // The pictures the passes made have rested
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] {
                                 return !grid->HasLoadsWaiting()
                                        && std::all_of(panes.begin(), panes.end(), [](const CVantrelView* pane) {
                                               return pane->IsShortOfMemory() || (pane->m_pDisplayImage && pane->m_pDisplayImage->IsDeferred());
                                           });
                             }, 20000),
                             QStringLiteral("the pictures made again did not rest"));
            const int shortBefore = ShortPanes(panes);
            MouseInput::Drag(panes.front(), {middle, middle + QPoint(20, 15)});
            // Those that found no room for the part the pan shows wait with the others
            paintEachPane(false);
            LOW_MEMORY_CHECK(ShortPanes(panes) >= shortBefore, QStringLiteral("a picture came back without a rest"));
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes); }, 20000), QStringLiteral("%1 panes short after a pan").arg(ShortPanes(panes)));
        } else if (mode == "window") {
            MouseInput::Click(&shown.ToolBar()->m_btnWindowLevel);
            LOW_MEMORY_CHECK(g_bWindowLevelMode, QStringLiteral("the window tool is not on"));
            const QPoint middle = panes.front()->rect().center();
            MouseInput::Drag(panes.front(), {middle, middle + QPoint(30, 10)});
            LOW_MEMORY_CHECK(panes.back()->GetDocument()->m_fWindowWidth != panes.back()->GetDocument()->m_fDefaultWindowWidth,
                             QStringLiteral("the window did not change"));
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes); }, 20000), QStringLiteral("%1 panes short after a window drag").arg(ShortPanes(panes)));
        } else if (mode == "crowded") {
            // Those made again show their pictures at the grid's zoom, as the others do
            const QSize zoomed = panes.front()->GetTotalDeviceSize();
            for (std::size_t i = 0; i < panes.size(); ++i) {
                const QSize extent = panes[i]->GetTotalDeviceSize();
                LOW_MEMORY_CHECK(!panes[i]->NoPictureText().isEmpty()
                                     || (qAbs(extent.width() - zoomed.width()) <= 1 && qAbs(extent.height() - zoomed.height()) <= 1),
                                 QStringLiteral("pane %1 at another zoom: %2 x %3").arg(i).arg(extent.width()).arg(extent.height()));
            }
            return 0;
        } else {
            // A page down while something else holds part of the room: panes that waited for
            // memory find none for their new images either
            HeldRoom part;
            part.Take(6);
            QTest::keyClick(grid->GetSelectedView(), Qt::Key_Down);
            LOW_MEMORY_CHECK(panes.front()->m_pImage == series->GetImageAt(16), QStringLiteral("not paged down"));
            paintEachPane(false);
            part.Free();
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes); }, 20000), QStringLiteral("%1 panes short after a page down").arg(ShortPanes(panes)));
            QTest::keyClick(grid->GetSelectedView(), Qt::Key_Up);
            LOW_MEMORY_CHECK(panes.front()->m_pImage == series->GetImageAt(0), QStringLiteral("not paged up"));
            LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes); }, 20000), QStringLiteral("%1 panes short after a page up").arg(ShortPanes(panes)));
        }
    }
    const QString stale = painted.Stale();
    LOW_MEMORY_CHECK(stale.isEmpty(), stale);
    // Each shows its picture at the grid's zoom (to the pixel a reduced rendering may round
    // away) as the others of its size do: all images are alike
    for (std::size_t i = 0; i < panes.size(); ++i) {
        const QSize extent = panes[i]->GetTotalDeviceSize();
        const QSize firstExtent = panes.front()->GetTotalDeviceSize();
        LOW_MEMORY_CHECK(qAbs(extent.width() - firstExtent.width()) <= 1 && qAbs(extent.height() - firstExtent.height()) <= 1,
                         QStringLiteral("pane %1 at another zoom: %2 x %3").arg(i).arg(extent.width()).arg(extent.height()));
        const QImage middle = PaneMiddle(panes[i]);
        LOW_MEMORY_CHECK(middle.pixel(0, 0) != middle.pixel(middle.width() - 1, middle.height() - 1), QStringLiteral("pane %1 is flat").arg(i));
        for (std::size_t j = 0; j < i; ++j)
            if (panes[j]->size() == panes[i]->size())
                LOW_MEMORY_CHECK(PaneMiddle(panes[j]) == middle, QStringLiteral("pane %1 shows another picture than pane %2").arg(i).arg(j));
    }
    return 0;
}


// --- A large image shown in place of a 4 x 4 image layout of large images, with little memory

constexpr int kReplacingSide = 2048;

QString ReplacingPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("replacing.dcm"));
}

// The child's case: sixteen large CR images of one series in a 4 x 4 image layout, every picture
// shown and given back after its rest, and a second series of one larger image. With the room the
// test gave (less than that image needs, more than it needs once the grid's images are gone), its
// thumbnail is dropped on the grid (mode "drop") or double-clicked (mode "double-click"): the
// image shows at once, in the first pane.
int ReplaceWithLittleMemory()
{
    const DicomCodecs codecs;
    ClearToolState();
    const QString folder = qEnvironmentVariable(kFolderVariable);
    const QByteArray mode = qgetenv(kModeVariable);
    ShownStudy shown(folder);
    CSeriesInfo* grid = shown.Study().AddSeries("CR");
    for (int i = 0; i < 16; ++i)
        shown.Study().AddRecord(grid, GridImagePath(folder, i, -1), QStringLiteral("1.2.826.0.1.83.%1").arg(i));
    CSeriesInfo* replacing = shown.Study().AddSeries("CR");
    shown.Study().AddRecord(replacing, ReplacingPath(folder), QStringLiteral("1.2.826.0.1.84"));
    LOW_MEMORY_CHECK(shown.Show(2), QStringLiteral("the study is not shown"));
    CThumbNailLeft* column = shown.Frame().Child()->GetThumbnailPane();
    column->StartThumbnailThread();
    LOW_MEMORY_CHECK(QTest::qWaitFor([column] { return !column->m_bThreadRunning && !column->HasWorker(); }, 20000), QStringLiteral("no thumbnails"));
    CDragListCtrl& list = column->m_wndThumbList;
    LOW_MEMORY_CHECK(list.count() == 2 && QTest::qWaitForWindowExposed(&list), QStringLiteral("%1 thumbnails").arg(list.count()));
    CMyFrameWnd* frame = shown.Grid();
    frame->OnCommand(ID_FRAME_LAYOUT4X4);
    const std::vector<CVantrelView*> panes = frame->GetPanes();
    LOW_MEMORY_CHECK(panes.size() == 16, QStringLiteral("%1 panes").arg(panes.size()));
    LOW_MEMORY_CHECK(QTest::qWaitFor([&] { return AllShown(panes) && AllRested(panes); }, 20000), QStringLiteral("not every picture shown and rested"));

    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    QWidget* viewport = list.viewport();
    const QPoint item = list.visualItemRect(list.item(1)).center();
    if (mode == "drop") {
        // Dragged past the drag distance, then over the third pane of the first row, and dropped
        const QPoint over = viewport->mapFromGlobal(panes[2]->mapToGlobal(panes[2]->rect().center()));
        QTest::mousePress(viewport, Qt::LeftButton, {}, item);
        QTest::mouseMove(viewport, item + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseMove(viewport, over);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, over);
    } else {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, item);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, item);
    }
    CVantrelView* first = panes.front();
    LOW_MEMORY_CHECK(first->m_pImage == replacing->GetImageAt(0), QStringLiteral("the image is not loaded"));
    // At once: not after a rest of the others, nor loaded again
    LOW_MEMORY_CHECK(first->HasPicture() && first->NoPictureText().isEmpty() && !frame->HasLoadsWaiting(),
                     QStringLiteral("the image says: %1").arg(first->NoPictureText()));
    LOW_MEMORY_CHECK(DicomImageAccess::ImageSize(first->m_pDicomImage->m_pDicomImage).width() == kReplacingSide, QStringLiteral("another picture"));
    const QImage middle = PaneMiddle(first);
    LOW_MEMORY_CHECK(middle.pixel(0, 0) != middle.pixel(middle.width() - 1, middle.height() - 1), QStringLiteral("the picture is flat"));
    std::printf("RESULT shown\n");
    return 0;
}
} // namespace

class tst_CMyFrameWndMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsPanesAgainOnceOthersGaveTheirPixelsBack_data();
    void loadsPanesAgainOnceOthersGaveTheirPixelsBack();
    void stopsSayingPanesAreLoadingWhenAPassThrows();
    void saysMemoryIsShortWhenAFrameStepFindsNoRoom();
    void pagesTheFramesOfAnImageWhoseFrameFoundNoRoom();
    void makesAFrameThatFoundNoRoomAgain();
    void makesPicturesAgainThatAZoomFoundNoRoomFor_data();
    void makesPicturesAgainThatAZoomFoundNoRoomFor();
    void drawsNothingOverTheLineThatSaysWhy();
    void showsALargeImageInPlaceOfTheGrid_data();
    void showsALargeImageInPlaceOfTheGrid();

private:
    // Runs the frame-step case in `mode`; its output holds `result`
    void RunStepCase(const QString& mode, const char* result);
    // Runs the zoom case in `mode`
    void RunZoomCase(const QString& mode);
    // The sixteen large images of the grid, written once
    void WriteGridImages(const QString& folder);

    std::unique_ptr<DicomCodecs> m_codecs;
    QTemporaryDir m_dir;
};

void tst_CMyFrameWndMemory::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    QVERIFY(m_dir.isValid());
}

void tst_CMyFrameWndMemory::loadsPanesAgainOnceOthersGaveTheirPixelsBack_data()
{
    QTest::addColumn<qulonglong>("room"); // bytes the child may map besides what it holds
    QTest::addColumn<int>("damaged");     // the pane whose file is cut short; -1 none
    QTest::addColumn<bool>("all");        // every sound picture is shown in the end
    QTest::addColumn<bool>("fromThumbnail"); // the series is shown over small images from its thumbnail
    QTest::addColumn<QString>("mode");    // "unrested": the panes shown keep their full pixels until a pass
    // Each pane holds 3 MiB with its full pixels, 2 MiB once it gave them back; a load needs
    // 6 at its height. With 36 MiB the panes loaded again in a pass hold too much for the last
    // ones, which wait for the next rest
    const qulonglong kMiB = 1024 * 1024;
    QTest::newRow("room for all once the panes rested") << 36 * kMiB << -1 << true << false << QString();
    QTest::newRow("room for some, a damaged file among them") << 24 * kMiB << 13 << false << false << QString();
    QTest::newRow("from the thumbnail, room for all once the panes rested") << 36 * kMiB << -1 << true << true << QString();
    QTest::newRow("room for all, the panes shown resting longer than the others wait")
        << 36 * kMiB << -1 << true << false << QStringLiteral("unrested");
}

// A 4 x 4 image layout of large sound images with less memory than all their full pixels take:
// the panes that found no room say they are loading, and are loaded again, none before the
// panes shown have rested, once the others have given their full pixels back (the pass gives
// them back first where they have not rested yet), looking as those loaded at once; those that
// still find none say that memory is short. A damaged file says so as before. The layout is
// filled in a child process.
void tst_CMyFrameWndMemory::loadsPanesAgainOnceOthersGaveTheirPixelsBack()
{
    QFETCH(qulonglong, room);
    QFETCH(int, damaged);
    QFETCH(bool, all);
    QFETCH(bool, fromThumbnail);
    QFETCH(QString, mode);
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    const QString folder = m_dir.filePath(QStringLiteral("little-memory"));
    WriteGridImages(folder);
    ImageRecipe recipe = Preset(ImagePreset::Cr);
    recipe.columns = kLargeSide;
    recipe.rows = kLargeSide;
    if (damaged >= 0 && !QFile::exists(GridImagePath(folder, damaged, damaged)))
        QCOMPARE(WriteTruncated(recipe, GridImagePath(folder, damaged, damaged)), QString());
    ImageRecipe small = recipe;
    small.columns = 64;
    small.rows = 48;
    for (int i = 0; fromThumbnail && i < 16; ++i)
        if (!QFile::exists(GridImagePath(folder, i, -2)))
            QCOMPARE(WriteImage(small, Syntax::ExplicitLittle, GridImagePath(folder, i, -2)), QString());

    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    if (damaged >= 0)
        environment.insert(QString::fromLatin1(kDamagedVariable), QString::number(damaged));
    if (fromThumbnail)
        environment.insert(QString::fromLatin1(kSeriesVariable), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(kModeVariable), mode);
    QByteArray output;
    const int code = LowMemoryChild::Run("fill", room, environment, 60000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output.right(900)).constData());
    const int at = output.indexOf("RESULT ");
    QVERIFY2(at >= 0, output.constData());
    const QList<QByteArray> result = output.mid(at + 7, output.indexOf('\n', at) - at - 7).split(' ');
    QVERIFY2(result.size() == 3, output.constData());
    const int waited = result[0].toInt();
    const int shown = result[1].toInt();
    const int short_ = result[2].toInt();
    qInfo("%d panes waited for memory, %d shown, %d short of memory", waited, shown, short_);
    // Some found no room at first, and those loaded again were more than none
    QVERIFY(waited > 0);
    QVERIFY(shown > 16 - (damaged >= 0 ? 1 : 0) - waited);
    QCOMPARE(shown + short_, damaged >= 0 ? 15 : 16);
    QCOMPARE(short_ == 0, all);
}

// A pass over the panes waiting for memory that throws for want of memory leaves none saying
// that it is loading: each says that memory is short. The layout is filled in a child process.
void tst_CMyFrameWndMemory::stopsSayingPanesAreLoadingWhenAPassThrows()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    const QString folder = m_dir.filePath(QStringLiteral("little-memory"));
    WriteGridImages(folder);
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    environment.insert(QString::fromLatin1(kModeVariable), QStringLiteral("throw"));
    QByteArray output;
    const int code = LowMemoryChild::Run("fill", 36 * 1024 * 1024, environment, 60000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output.right(900)).constData());
    QVERIFY2(output.contains("RESULT thrown"), output.constData());
}

// A step to the next frame of a large multi-frame image with no room for it: the pane says memory
// is short, not that the frame could not be read. In a child process.
void tst_CMyFrameWndMemory::saysMemoryIsShortWhenAFrameStepFindsNoRoom()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    RunStepCase(QString(), "RESULT told");
}

// The frames of a large multi-frame image whose step to the next frame found no room page on as
// before: Down goes to its last frame, not to the next series, and Up back, to the first frame,
// which shows once memory is back. In a child process.
void tst_CMyFrameWndMemory::pagesTheFramesOfAnImageWhoseFrameFoundNoRoom()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    RunStepCase(QStringLiteral("page"), "RESULT paged");
}

// A frame that found no room is made again once memory is back: the pane shows that frame, as a
// DICOM object of its own renders it. In a child process.
void tst_CMyFrameWndMemory::makesAFrameThatFoundNoRoomAgain()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    RunStepCase(QStringLiteral("again"), "RESULT made again");
}

void tst_CMyFrameWndMemory::RunStepCase(const QString& mode, const char* result)
{
    const QString folder = m_dir.filePath(QStringLiteral("frames"));
    QVERIFY(QDir().mkpath(folder));
    ImageRecipe recipe = Preset(ImagePreset::Mr);
    recipe.columns = kLargeSide;
    recipe.rows = kLargeSide;
    recipe.frames = 3;
    const QString frames = QDir(folder).filePath(QStringLiteral("frames.dcm"));
    if (!QFile::exists(frames))
        QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, frames), QString());
    ImageRecipe next = Preset(ImagePreset::Mr);
    const QString nextPath = QDir(folder).filePath(QStringLiteral("next.dcm"));
    if (!QFile::exists(nextPath))
        QCOMPARE(WriteImage(next, Syntax::ExplicitLittle, nextPath), QString());
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    environment.insert(QString::fromLatin1(kModeVariable), mode);
    QByteArray output;
    // A frame takes 2 MiB: none finds room
    const int code = LowMemoryChild::Run("step", 1024 * 1024, environment, 30000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output.right(900)).constData());
    QVERIFY2(output.contains(result), output.constData());
}

void tst_CMyFrameWndMemory::makesPicturesAgainThatAZoomFoundNoRoomFor_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("once the other panes rested") << QStringLiteral("rest");
    QTest::newRow("at Reset from a pane without a picture, after a pass found no room") << QStringLiteral("reset");
    QTest::newRow("once the pictures a pan showed anew rested, after a pass found no room") << QStringLiteral("pan");
    QTest::newRow("at a window drag, after a pass found no room") << QStringLiteral("window");
    QTest::newRow("at a page down and up, after a pass found no room") << QStringLiteral("page");
    QTest::newRow("from what the panes without a picture held, the rest of the room held by others")
        << QStringLiteral("crowded");
}

// A zoom drag over a 4 x 4 image layout of large images renders every picture again, with less
// memory than all of them take at once: the pictures that found no room are made again one
// pane after another once the others have rested, each at the zoom the drag gave the grid.
// Where a pass found no room, Reset, a window drag and a page down and up, which render or
// load every pane at once, bring every picture back. In a child process.
void tst_CMyFrameWndMemory::makesPicturesAgainThatAZoomFoundNoRoomFor()
{
    QFETCH(QString, mode);
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    RunZoomCase(mode);
}

// The panes whose pictures a zoom drag or Reset found no room for show their corner texts and
// the line that says why, nothing else: no scales, no shapes of their images, no window. In a
// child process.
void tst_CMyFrameWndMemory::drawsNothingOverTheLineThatSaysWhy()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    RunZoomCase(QStringLiteral("drawn"));
}

void tst_CMyFrameWndMemory::showsALargeImageInPlaceOfTheGrid_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("its thumbnail dropped on the grid") << QStringLiteral("drop");
    QTest::newRow("its thumbnail double-clicked") << QStringLiteral("double-click");
}

// A large image shown in place of a 4 x 4 image layout of large images, with room for it only
// once what the grid's panes held is given back: it shows at once. In a child process.
void tst_CMyFrameWndMemory::showsALargeImageInPlaceOfTheGrid()
{
    QFETCH(QString, mode);
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer maps the address space the room would bound");
    const QString folder = m_dir.filePath(QStringLiteral("little-memory"));
    WriteGridImages(folder);
    if (!QFile::exists(ReplacingPath(folder))) {
        ImageRecipe recipe = Preset(ImagePreset::Cr);
        recipe.columns = kReplacingSide;
        recipe.rows = kReplacingSide;
        QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, ReplacingPath(folder)), QString());
    }
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    environment.insert(QString::fromLatin1(kModeVariable), mode);
    QByteArray output;
    // The image needs more than 16 MiB to be shown; the grid's panes hold more than that
    const int code = LowMemoryChild::Run("replace", 12 * 1024 * 1024, environment, 60000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output.right(900)).constData());
    QVERIFY2(output.contains("RESULT shown"), output.constData());
}

void tst_CMyFrameWndMemory::RunZoomCase(const QString& mode)
{
    const QString folder = m_dir.filePath(QStringLiteral("little-memory"));
    WriteGridImages(folder);
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    environment.insert(QString::fromLatin1(kModeVariable), mode);
    QByteArray output;
    // Each full picture takes 1 MiB, a load about 6 at its height: the room holds a few pictures
    // at once, and a load
    const int code = LowMemoryChild::Run("zoom", 12 * 1024 * 1024, environment, 90000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output.right(900)).constData());
    const int at = output.indexOf("RESULT ");
    QVERIFY2(at >= 0, output.constData());
    qInfo("%d panes found no room after the zoom", output.mid(at + 7, output.indexOf('\n', at) - at - 7).toInt());
}

void tst_CMyFrameWndMemory::WriteGridImages(const QString& folder)
{
    ImageRecipe recipe = Preset(ImagePreset::Cr);
    recipe.columns = kLargeSide;
    recipe.rows = kLargeSide;
    for (int i = 0; i < 16; ++i)
        if (!QFile::exists(GridImagePath(folder, i, -1)))
            QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, GridImagePath(folder, i, -1)), QString());
}

// The child's case, by its name
int RunWithLittleMemory()
{
    const QByteArray name = LowMemoryChild::Case();
    if (name == "fill")
        return FillWithLittleMemory();
    if (name == "zoom")
        return ZoomWithLittleMemory();
    if (name == "replace")
        return ReplaceWithLittleMemory();
    return StepFramesWithLittleMemory();
}

ORVANE_LOW_MEMORY_TEST_MAIN(tst_CMyFrameWndMemory, QApplication, RunWithLittleMemory)

#include "tst_CMyFrameWndMemory.moc"
