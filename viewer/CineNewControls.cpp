// CineNewControls: the cine bar's buttons, slider, layout and placement over its view.

#include "viewer/CineNewControls.h"

// Qt
#include <QEvent>
#include <QPainter>
#include <QThread>

// Orvane
#include "state/CAppState.h"
#include "platform/MessageNotifier.h"
#include "platform/ReportSystemError.h"
#include "res/resource.h"
#include "study/CImageInfo.h"
#include "study/CSeriesInfo.h"
#include "study/CStudyInfo.h"
#include "study/CxImageDCM.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/CineBarGeometry.h"
#include "viewer/RenderWindow.h"

namespace {

// Command ids the buttons report through CImageButton::Command; OnCommand maps each one to its
// handler. The play button is built with IDC_BTN_PLAYCINENEW instead of one of these.
constexpr int kIdStop = 1115;
constexpr int kIdPrevious = 1036;
constexpr int kIdNext = 1037;
constexpr int kIdPrevFrame = 1038;
constexpr int kIdNextFrame = 1039;
constexpr int kIdMore = 1042;

const char* const kCaption = "Perlisk Orvane";

// A view with no DICOM object, or one with a single frame, counts as single-image, so play checks
// and the step buttons fall back to the series' images.
bool IsMultiFrame(CVantrelView* view)
{
    return view->m_pDicomImage && view->m_pDicomImage->GetNumberOfFrames() > 1;
}

} // namespace

// The bar is a child of the view's top-level window rather than of the view, so it can lie over
// the view's bottom edge. With a null view it has no parent and is not linked back to any view.
CineNewControls::CineNewControls(CVantrelView* pView)
    : QWidget(pView ? pView->window() : nullptr)
    , m_pView(pView)
    , m_btnPrevFrame(kIdPrevFrame, this)
    , m_btnNextFrame(kIdNextFrame, this)
    , m_btnMore(kIdMore, this)
    , m_btnPrevious(kIdPrevious, this)
    , m_btnNext(kIdNext, this)
    , m_btnStop(kIdStop, this)
    , m_btnPlay(IDC_BTN_PLAYCINENEW, this)
    , m_lblSpeed(this)
    , m_sliderSpeed(this)
{
    try {
        // Qt skips erasing the background because paintEvent covers every pixel, starting with a
        // black fill.
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (pView)
            pView->m_wndCineControls = this;
        // All seven buttons feed one slot, which tells them apart by the id each was built with.
        for (CImageButton* button : {&m_btnPrevFrame, &m_btnNextFrame, &m_btnMore, &m_btnPrevious, &m_btnNext,
                                     &m_btnStop, &m_btnPlay})
            connect(button, &CImageButton::Command, this, &CineNewControls::OnCommand);
        m_btnStop.hide(); // the template makes it hidden and nothing shows it
        m_btnPlay.setToolTip(QStringLiteral("Play/Pause"));
        m_btnPrevious.setToolTip(QStringLiteral("Previous"));
        m_btnNext.setToolTip(QStringLiteral("Next"));
        m_btnPrevFrame.setToolTip(QStringLiteral("Prev Frame"));
        m_btnNextFrame.setToolTip(QStringLiteral("Next Frame"));
        m_btnMore.setToolTip(QStringLiteral("More"));
        m_sliderSpeed.setToolTip(QStringLiteral("Adjust Speed"));
        m_lblSpeed.setToolTip(QStringLiteral("Adjust Speed"));

        // Slider: the selection lies inside the range (the template's 25..75 ends at 45)
        m_sliderSpeed.SetRange(0, 45);
        m_sliderSpeed.SetSelection(25, 75);
        m_sliderSpeed.SetPos(theApp.m_nInitialCineSpeed);
        m_sliderSpeed.SetFaceColor(0x00FF00);
        m_sliderSpeed.SetSelectionColor(0x635048);
        m_sliderSpeed.SetChannelColor(0x635048);
        // actionTriggered comes after the slider position has moved but before the value is
        // propagated, so setting position 1 here keeps a jump to the left end from reaching
        // OnHScroll as 0.
        connect(&m_sliderSpeed, &QSlider::actionTriggered, this, [this](int action) {
            // The left end is 1 frame per second, never 0
            if (action == QAbstractSlider::SliderToMinimum)
                m_sliderSpeed.setSliderPosition(1);
        });
        // This is connected only after the initial SetPos, so that position does not call
        // OnHScroll; the label text just below is set by hand instead.
        connect(&m_sliderSpeed, &QSlider::valueChanged, this, &CineNewControls::OnHScroll);
        m_lblSpeed.SetLabelFont(QStringLiteral("Verdana"), 12, true, false, false, false);
        m_lblSpeed.SetTextColor(0xFFFFFF);
        m_lblSpeed.SetText(QString::asprintf("%d", m_sliderSpeed.GetPos()), false);

        // These images are not set on the buttons. paintEvent draws the two backgrounds and each
        // face over its button's rectangle.
        m_imgPlay.LoadResource(798);
        m_imgPause.LoadResource(799);
        m_imgNext.LoadResource(794);
        m_imgPrevious.LoadResource(795);
        m_imgMore.LoadResource(796);
        m_imgNextFrame.LoadResource(1050);
        m_imgPrevFrame.LoadResource(1051);
        m_imgExpanded.LoadResource(797);
        m_imgCollapsed.LoadResource(791);

        // Installed before the first Reposition, so every later move, resize, show or hide of the
        // view or its ancestors lays the bar out again.
        WatchView();
        // Laid out collapsed, then the first toggle expands it
        m_bExpandNext = 1;
        m_bExpanded = 0;
        // Reposition fills both m_rcExpanded and m_rcCollapsed, which the toggle below needs. With
        // m_bExpanded at 0 it applies the collapsed rectangle.
        Reposition();
        m_sliderSpeed.hide();
        m_lblSpeed.hide();
        // The toggle flips the flags to m_bExpandNext 0 and m_bExpanded 1, applies m_rcExpanded
        // and shows the slider and label again, so the bar ends up expanded.
        ResizeControlsOnToggle();
        // The bar is raised above its siblings in the main window, which include the ancestors of
        // the view it covers.
        raise();
    } catch (...) {
        ReportSystemError(GetLastError(), "DoubleBufferingImage");
    }
}

CineNewControls::~CineNewControls()
{
    try {
        // m_watched holds QPointers, so an ancestor destroyed before the bar reads null here and
        // is skipped.
        for (const QPointer<QObject>& watched : m_watched)
            if (watched)
                watched->removeEventFilter(this);
    } catch (...) {
        ReportSystemError(GetLastError(), "CineNewControls::OnDestroy");
    }
}

void CineNewControls::WatchView()
{
    // The view moves with its ancestors: a rebuild, full screen or the thumbnail column moves
    // them and not the view itself
    for (QObject* o = m_pView.data(); o && o != parentWidget(); o = o->parent()) {
        o->installEventFilter(this);
        m_watched.emplace_back(o);
    }
}

bool CineNewControls::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        Reposition();
        break;
    default:
        break;
    }
    // Only repositions and never consumes the event: the base returns false, so each watched
    // object still handles it.
    return QWidget::eventFilter(watched, event);
}

QRect CineNewControls::ViewRect() const
{
    if (!m_pView || !parentWidget())
        return QRect();
    // mapTo adds up the offsets through every ancestor, giving the view's top-left in the
    // coordinates the bar's geometry uses.
    return QRect(m_pView->mapTo(parentWidget(), QPoint(0, 0)), m_pView->size());
}

void CineNewControls::Reposition()
{
    try {
        if (!m_pView)
            return;
        const QRect view = ViewRect();
        CMyFrameWnd* grid = CVantrelView::GetGridFrame();
        const int rows = grid ? grid->GetPaneRows() : 0;
        const int cols = grid ? grid->GetPaneColumns() : 0;
        const int monitor = theApp.m_rcMonitor.right - theApp.m_rcMonitor.left;
        // A monitor rectangle that is empty or inverted falls back to 1920 wide; for example, left
        // 0 and right 2560 gives 2560. Without a grid frame, rows and columns are 0.
        m_rcExpanded = CineBarGeometry::ExpandedRect(view, monitor > 0 ? monitor : 1920, rows, cols);
        m_rcCollapsed = CineBarGeometry::CollapsedRect(view);
        // Both rectangles are recomputed on every call, even though only the current one is
        // applied, so a later toggle uses up-to-date geometry.
        setGeometry(m_bExpanded ? m_rcExpanded : m_rcCollapsed);
        LayOut();
        const bool viewShown = parentWidget() && m_pView->isVisibleTo(parentWidget());
        if (!viewShown && isVisible()) {
            // m_bFollowing marks this hide as following the view, so hideEvent leaves a paused
            // loop alone.
            m_bFollowing = true;
            hide();
            m_bFollowing = false;
        } else if (viewShown && m_bFollowing == false && m_bShown && !isVisible()) {
            show();
            raise();
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "ResizeControlsOnToggle");
    }
}

void CineNewControls::LayOut()
{
    // The label holds every rate the slider can reach, in the font it is drawn in
    const QFont font = m_lblSpeed.m_pFont ? *m_lblSpeed.m_pFont : m_lblSpeed.font();
    const int labelWidth = CineBarGeometry::LabelWidth(font, m_sliderSpeed.GetRangeMax());
    const CineBarGeometry::Controls c = CineBarGeometry::Layout(rect(), labelWidth);
    m_btnNext.setGeometry(c.next);
    m_btnNextFrame.setGeometry(c.nextFrame);
    m_btnPlay.setGeometry(c.play);
    m_btnPrevFrame.setGeometry(c.prevFrame);
    m_btnPrevious.setGeometry(c.previous);
    m_btnMore.setGeometry(c.more);
    m_lblSpeed.setGeometry(c.label);
    m_sliderSpeed.setGeometry(c.slider);
    // The label is raised last so it stays above the other controls laid out in the same pass.
    m_lblSpeed.raise();
}

void CineNewControls::ResizeControlsOnToggle()
{
    try {
        // The direction is read before both flags flip. The constructor sets them to 1 and 0, so
        // they stay opposite after every call.
        const bool expand = m_bExpandNext != 0;
        m_bExpandNext = !m_bExpandNext;
        m_bExpanded = !m_bExpanded;
        // This uses the rectangles from the last Reposition; the bar's geometry is not recomputed
        // here.
        setGeometry(expand ? m_rcExpanded : m_rcCollapsed);
        LayOut();
        m_sliderSpeed.setVisible(m_bExpanded);
        m_lblSpeed.setVisible(m_bExpanded);
        m_lblSpeed.update();
        update();
    } catch (...) {
        ReportSystemError(GetLastError(), "ResizeControlsOnToggle");
    }
}

void CineNewControls::paintEvent(QPaintEvent*)
{
    try {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const CxImage& background = m_bExpanded ? m_imgExpanded : m_imgCollapsed;
        background.Draw2(&p, 0, 0, width(), height());
        auto face = [&p](const CxImage& image, const QWidget& button) {
            if (button.isVisible() || !button.isHidden())
                image.Draw2(&p, button.x(), button.y(), button.width(), button.height());
        };
        // The play button shows the pause face while m_bPauseFace is set, which SyncPlayFace does
        // only when the view's state is 1.
        face(m_bPauseFace ? m_imgPause : m_imgPlay, m_btnPlay);
        face(m_imgNext, m_btnNext);
        face(m_imgNextFrame, m_btnNextFrame);
        face(m_imgPrevFrame, m_btnPrevFrame);
        face(m_imgPrevious, m_btnPrevious);
        face(m_imgMore, m_btnMore);
    } catch (...) {
        ReportSystemError(GetLastError(), "DoubleBufferingImage");
    }
}

void CineNewControls::hideEvent(QHideEvent* event)
{
    // Hidden by anyone but its view: a paused loop does not stay paused behind it
    if (!m_bFollowing && m_pView && m_pView->m_nCineState == 2)
        m_pView->StopCine();
    QWidget::hideEvent(event);
}

void CineNewControls::OnCommand(int nID)
{
    // Ids that match no button are ignored. Next runs OnCineLast, Previous runs OnCineFirst, and
    // More toggles the bar.
    switch (nID) {
    case IDC_BTN_PLAYCINENEW: OnBtnPlaycinenew(); break;
    case kIdStop: OnBtnStaycinenew(); break;
    case kIdNext: OnCineLast(); break;
    case kIdPrevious: OnCineFirst(); break;
    case kIdNextFrame: OnNextFrame(); break;
    case kIdPrevFrame: OnPrevFrame(); break;
    case kIdMore: ResizeControlsOnToggle(); break;
    default: break;
    }
}

void CineNewControls::SyncPlayFace()
{
    // Both flags are 1 only when the view's state is 1, and 0 otherwise, including when there is
    // no view. So a start that did not happen shows the play face.
    m_bPauseFace = m_pView && m_pView->m_nCineState == 1 ? 1 : 0;
    m_bPlaying = m_bPauseFace;
    update();
}

void CineNewControls::OnBtnPlaycinenew()
{
    try {
        CVantrelView* view = m_pView;
        if (!view)
            return;
        view->SelectCurrentView();
        // States 0 and 2 start or resume the loop; any other state pauses it.
        if (view->m_nCineState == 0 || view->m_nCineState == 2) {
            // When nothing starts the face says so, also on a bar just made (which begins with
            // the pause face)
            if (IsMultiFrame(view)) {
                if (view->IsCineRunningOnSource()) {
                    MessageBox(this, QStringLiteral("Same Image is running in another view port"),
                               QString::fromLatin1(kCaption), MB_ICONINFORMATION);
                    SyncPlayFace();
                    return;
                }
            } else {
                // A single-image view with no series, or with a one-image series, has nothing to
                // play; the face is only synced.
                if (!view->m_pSeries || view->m_pSeries->GetImageCount() == 1) {
                    SyncPlayFace();
                    return;
                }
                if (view->IsCineRunningOnSource()) {
                    MessageBox(this, QStringLiteral("Same Series is running in another view port"),
                               QString::fromLatin1(kCaption), MB_ICONINFORMATION);
                    SyncPlayFace();
                    return;
                }
            }
            // A start from stopped selects and repaints the view, then goes through StartCineLoop.
            // A resume skips SetCineFrameRate and takes the slider's rate.
            if (view->m_nCineState == 0) {
                if (!view->m_bSelected) {
                    view->m_bSelected = 1;
                    view->Invalidate(TRUE);
                }
                view->setFocus(Qt::OtherFocusReason);
                StartCineLoop();
            } else {
                // Resumed at the frame after the one shown, at the slider's rate
                m_bPlaying = 1;
                view->SetCineRate(m_sliderSpeed.GetPos());
                view->RunDCMCine();
            }
        } else {
            PauseCineloop();
        }
        // The face is synced after every branch, so it follows the state the view actually
        // reached.
        SyncPlayFace();
        view->update();
    } catch (...) {
        ReportSystemError(GetLastError(), "OnBtnPlaycinenew");
    }
}

void CineNewControls::StartCineLoop()
{
    try {
        if (!m_pView)
            return;
        m_bPlaying = 1;
        // The slider position is read after SetCineFrameRate has run and handed over as the rate
        // before RunDCMCine starts the loop.
        m_pView->SetCineFrameRate();
        m_pView->SetCineRate(m_sliderSpeed.GetPos());
        m_pView->RunDCMCine();
        SyncPlayFace();
    } catch (...) {
        ReportSystemError(GetLastError(), "StartCineLoop");
    }
}

void CineNewControls::PauseCineloop()
{
    try {
        // The caller syncs the face after this runs.
        m_bPlaying = 0;
        if (m_pView)
            m_pView->PauseCine();
    } catch (...) {
        ReportSystemError(GetLastError(), "PauseCineloop");
    }
}

void CineNewControls::OnBtnStaycinenew()
{
    try {
        m_bPlaying = 0;
        if (m_pView) {
            m_pView->SelectCurrentView();
            m_pView->setFocus(Qt::OtherFocusReason);
            // The view becomes the grid's active view before its loop is stopped.
            if (CMyFrameWnd* grid = CVantrelView::GetGridFrame())
                grid->SetActiveView(m_pView);
            m_pView->StopCine();
        }
        SyncPlayFace();
    } catch (...) {
        ReportSystemError(GetLastError(), "OnBtnStaycinenew");
    }
}

void CineNewControls::CloseBar()
{
    // The loop is stopped if either the state is non-zero or m_bCineRunning is set.
    if (m_pView && (m_pView->m_nCineState != 0 || m_pView->m_bCineRunning))
        m_pView->StopCine();
    // With m_bShown cleared, no later Reposition shows this bar again.
    m_bShown = 0;
    // The view forgets the bar at once: a Cine press before it is deleted makes a new one
    if (m_pView && m_pView->m_wndCineControls == this)
        m_pView->m_wndCineControls = nullptr;
    hide();
    // deleteLater defers deletion to the event loop, so CloseBar can run from within the bar's own
    // handlers.
    deleteLater();
}

void CineNewControls::OnHScroll(int nPos)
{
    try {
        // For example, nPos 0 gives rate 1, so SetPos(1) is called and the second pass, with 1,
        // goes on to the view and the label.
        const int rate = std::max(1, nPos);
        if (rate != nPos) {
            m_sliderSpeed.SetPos(rate); // comes back here with the rate
            return;
        }
        if (m_pView)
            m_pView->SetCineRate(rate);
        m_lblSpeed.SetText(QString::asprintf("%d", rate), false);
        m_lblSpeed.update();
    } catch (...) {
        ReportSystemError(GetLastError(), "OnHScroll");
    }
}

void CineNewControls::SetSliderRange(int nMin, int nMax)
{
    m_sliderSpeed.SetRange(nMin, nMax);
    // The label's width depends on the range maximum, so the controls are laid out again.
    LayOut();
}

void CineNewControls::ShowFileRate(int nRate)
{
    // With signals blocked, the file's rate does not reach OnHScroll and is not sent back to the
    // view; the label is therefore set by hand below.
    const QSignalBlocker block(&m_sliderSpeed);
    // The maximum is at least 45. A rate of 60 gives a range of 1..60, and a rate of 30 gives
    // 1..45.
    SetSliderRange(1, std::max(45, nRate));
    m_sliderSpeed.SetPos(nRate);
    m_sliderSpeed.update();
    m_lblSpeed.SetText(QString::asprintf("%d", nRate), false);
    m_lblSpeed.update();
}

void CineNewControls::OnCineLast()
{
    StepSeries(true);
}

void CineNewControls::OnCineFirst()
{
    StepSeries(false);
}

void CineNewControls::StepSeries(bool bNext)
{
    try {
        CVantrelView* view = m_pView;
        if (!view || !view->m_pStudy || !view->m_pSeries || !view->m_pImage)
            return;
        view->SelectCurrentView();
        CStudyInfo* study = view->m_pStudy;
        const bool multiFrame = IsMultiFrame(view);
        // At the study's last or first image or series the press does nothing, and a running loop
        // is left running.
        if (multiFrame && view->m_pImage == (bNext ? study->GetLastImage() : study->GetFirstImage()))
            return;
        if (!multiFrame && view->m_pSeries == (bNext ? study->GetLastSeries() : study->GetFirstSeries()))
            return;

        // Read before StopCine, which changes the view's state.
        const bool wasRunning = view->m_nCineState == 1;
        view->StopCine();

        CSeriesInfo* series = view->m_pSeries;
        CImageInfo* image = nullptr;
        const int step = bNext ? 1 : -1;
        if (multiFrame) {
            image = series->GetImageAt(series->GetImageIndex(view->m_pImage) + step);
            if (!image) {
                // When no image exists at the stepped index, the adjacent series is tried. Going
                // back lands on that series' last image, going forward on its first.
                series = study->GetSeriesAt(study->GetSeriesIndex(series) + step);
                if (series)
                    image = series->GetImageAt(bNext ? 0 : series->GetImageCount() - 1);
            }
        } else {
            series = study->GetSeriesAt(study->GetSeriesIndex(series) + step);
            image = series ? series->GetImageAt(0) : nullptr;
        }
        // If nothing is found, the view stays stopped on its old source.
        if (!series || !image)
            return;
        view->m_pSeries = series;
        view->m_pImage = image;
        if (view->GetDocument())
            view->GetDocument()->m_strFilePath = image->m_strFilePath;
        view->LoadImageIntoViewPort(FALSE);
        view->InitialiseImageData(FALSE);

        // A running loop goes on with the new source, unless another view plays it, at the
        // window the series was given, if any
        if (wasRunning && !view->IsCineRunningOnSource()) {
            CMyFrameWnd::ShowSeriesWindow(view);
            StartCineLoop();
        } else {
            view->m_nCurrentFrame = 0;
            if (CVantrelDoc* doc = view->GetDocument()) {
                // The document's width and centre are doubles; ToRenderWindow rounds them to the
                // integers RenderWithWindowLevel takes.
                const RenderWindow window = ToRenderWindow(doc->m_fDefaultWindowWidth, doc->m_fDefaultWindowCenter);
                view->RenderWithWindowLevel(window.nWidth, window.nCentre);
            }
            // A window the series was given (a presentation state) holds for its every image
            CMyFrameWnd::ShowSeriesWindow(view);
        }
        SyncPlayFace();
        view->DrawImageInfoOverlay();
        view->Invalidate(TRUE);
        view->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        ReportSystemError(GetLastError(), bNext ? "OnCineLast" : "OnCineFirst");
    }
}

void CineNewControls::OnNextFrame()
{
    try {
        StepFrame(true);
    } catch (...) {
        ReportSystemError(GetLastError(), "CineNewControls::OnNextFrame");
    }
}

void CineNewControls::OnPrevFrame()
{
    try {
        StepFrame(false);
    } catch (...) {
    }
}

void CineNewControls::StepFrame(bool bNext)
{
    CVantrelView* view = m_pView;
    // Stepping does nothing while the loop runs (state 1).
    if (!view || view->m_nCineState == 1)
        return;
    view->SelectCurrentView();
    if (IsMultiFrame(view)) {
        const int last = view->m_pDicomImage->GetFrameCount() - 1;
        // There is no wrap. For example, with 10 frames the last is 9, and Next at frame 9 returns
        // at once.
        if (bNext ? view->m_nCurrentFrame >= last : view->m_nCurrentFrame <= 0)
            return;
        // The view's object is at the frame shown (a loop leaves it there). The frame goes into
        // the document's picture, as paging puts it there; one that cannot be read leaves no
        // picture, and the pane says why
        view->m_pDicomImage->m_nCurrentFrame = view->m_nCurrentFrame + 1;
        CVantrelDoc* doc = view->GetDocument();
        CxImage scratch;
        // Without a document image, the frame is read into a local image that lives only for this
        // call.
        CxImage* target = doc && doc->GetCurrentImage() ? doc->GetCurrentImage() : &scratch;
        target->Destroy();
        if (bNext)
            view->m_pDicomImage->GetMultiFrameNextImage(target);
        else
            view->m_pDicomImage->GetMultiframePrevImage(target);
        view->m_nCurrentFrame += bNext ? 1 : -1;
        view->SetDisplayedBitmap(*target);
    } else {
        // Single images page as the arrow keys page them
        view->Series_MultiView_Up_Down(view, bNext ? TRUE : FALSE);
    }
    // Both branches redraw the overlay and invalidate the view, so the frame or image number shown
    // follows the step.
    view->DrawImageInfoOverlay();
    view->Invalidate(TRUE);
}
