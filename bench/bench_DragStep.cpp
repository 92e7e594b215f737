// One step of a window drag with the button held, in a real view of 1100 x 890 on the
// offscreen platform: the pointer move (its handler renders the reduced picture at the new
// window) and the paint of the pane (repaint, no grab). Beside it the floor: the bare toolkit
// render of a reduced copy of the same size at the same windows (of the image itself where it
// is not reduced, as for the colour picture of an ultrasound loop), stretched into a plain pane
// of the view's size and drawn 1:1. Also the two halves of the step alone, each beside its
// part of the floor: the render at a new window, and the paint of the pane that follows it.
//
// Usage: bench_dragstep [runs (60)]

// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimgle/dcmimage.h>

// Orvane
#include "platform/MemoryTrim.h"
#include "bench/BenchBare.h"
#include "bench/BenchPlainPane.h"
#include "bench/BenchStudy.h"
#include "bench/BenchTiming.h"
#include "app/COstrevanApp.h"
#include "platform/CxImage.h"
#include "study/CImageInfo.h"
#include "study/CSeriesInfo.h"
#include "study/DicomCodecs.h"
#include "state/ToolState.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/RenderWindow.h"

// std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Fixtures;
using namespace Bench;

namespace {

// The least a paint of the pane costs: a widget of its size that only fills itself
class FilledPane : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
    }
};

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void DragStep(const QTemporaryDir& dir, const char* label, const ImageRecipe& recipe, int runs)
{
    const QString path = dir.filePath(QStringLiteral("%1.dcm").arg(QString::fromLatin1(label).section(' ', 0, 0)));
    if (!WriteImage(recipe, Syntax::ExplicitLittle, path).isEmpty()) {
        std::printf("%s not written\n", label);
        return;
    }
    Records records(QStringList{path}, QString::fromStdString(recipe.modality));

    QWidget host;
    host.resize(1100, 890);
    auto* document = new CVantrelDoc;
    auto* view = new CVantrelView(document, &host);
    document->setParent(view);
    view->setGeometry(host.rect());
    host.show();
    view->m_pPatient = records.list.m_patientList.m_lstPatients.front().get();
    view->m_pStudy = records.series->m_pStudy;
    view->m_pSeries = records.series;
    view->m_pImage = records.series->GetImageAt(0);
    document->OnOpenDocument(path);
    view->LoadImageIntoViewPort(FALSE);
    view->InitialiseImageData(TRUE);
    view->SetZoomScrollSizes(view->GetZoomedImageSize());
    view->CenterImageInView();
    view->DrawImageInfoOverlay();
    QCoreApplication::processEvents();

    // The button goes down in the middle of the picture: the reduced picture is shown
    theApp.m_bImagesLoaded = 1;
    SetDefaultToolState();
    const QPoint start(view->width() / 2, view->height() / 2);
    Send(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    view->repaint();
    if (!view->m_pDisplayImage) {
        std::printf("%s: no picture\n", label);
        return;
    }
    // Images up to 800 pixels a side are shown as they are
    const bool reducedShown = view->IsReducedImageShown();
    const QSize reducedSize(int(view->m_pDisplayImage->GetWidth()), int(view->m_pDisplayImage->GetHeight()));
    const QSize extent = view->GetTotalDeviceSize();

    Bare bare(path);
    std::unique_ptr<DicomImage> copy(reducedShown ? bare.image->createScaledImage(static_cast<unsigned long>(reducedSize.width()),
                                                                                  static_cast<unsigned long>(reducedSize.height()), 4, 0)
                                                  : nullptr);
    DicomImage* reduced = copy ? copy.get() : bare.image.get();

    // The pointer goes back and forth by 7 pixels: every step renders at a new window
    int turn = 0;
    const auto step = [&] {
        const QPoint to = start + QPoint((turn++ % 2) ? 0 : 7, 0);
        return Timed([&] {
            Send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            view->repaint();
        });
    };
    // The windows the view renders at, alternating between two, each work counting its own turns
    const auto nextWindow = [&](int& turn) {
        return ToRenderWindow(document->m_fWindowWidth + ((turn++ % 2) ? 7.0f : 0.0f), document->m_fWindowCenter);
    };
    int bareTurn = 0;
    const auto bareStep = [&] {
        const RenderWindow window = nextWindow(bareTurn);
        return Timed([&] { Bare::Render(reduced, window.nCentre, window.nWidth); });
    };
    int renderTurn = 0;
    const auto renderOnly = [&] {
        const RenderWindow window = nextWindow(renderTurn);
        return Timed([&] { view->RenderWithWindowLevel(window.nWidth, window.nCentre); });
    };
    const auto paintOnly = [&] { return Timed([&] { view->repaint(); }); };

    QWidget floorHost;
    floorHost.resize(host.size());
    auto* filled = new FilledPane(&floorHost);
    filled->setAttribute(Qt::WA_OpaquePaintEvent);
    filled->setGeometry(view->geometry());
    floorHost.show();
    QCoreApplication::processEvents();
    const auto fillOnly = [&] { return Timed([&] { filled->repaint(); }); };

    // The floor of the step: the bare toolkit render, stretched into a plain pane of the view's
    // size and drawn 1:1; and its stretch and paint alone, after an untimed render
    QWidget plainHost;
    plainHost.resize(host.size());
    auto* plain = new PlainPane(&plainHost, view->geometry(), Centred(view->size(), extent));
    plainHost.show();
    QCoreApplication::processEvents();
    const bool colour = !reduced->isMonochrome();
    const int bareWidth = int(reduced->getWidth());
    const int bareHeight = int(reduced->getHeight());
    int plainTurn = 0;
    const auto plainStep = [&] {
        const RenderWindow window = nextWindow(plainTurn);
        return Timed([&] { plain->Show(reduced, window.nCentre, window.nWidth); });
    };
    int stretchTurn = 0;
    const auto plainPaint = [&] {
        const RenderWindow window = nextWindow(stretchTurn);
        const void* output = Bare::Render(reduced, window.nCentre, window.nWidth);
        return Timed([&] {
            plain->Stretch(output, bareWidth, bareHeight, colour);
            plain->repaint();
        });
    };

    const double load = LoadAverage();
    const std::vector<double> t =
        TimeInterleaved(runs, {step, bareStep, renderOnly, paintOnly, fillOnly, plainStep, plainPaint});
    std::printf("%-22s held drag step (move, render, paint) %6.2f ms | floor: dcmtk render, stretch into the %dx%d pane, "
                "1:1 paint %6.2f ms (x%.2f, target <= 1.5) load %.1f\n",
                label, t[0], view->width(), view->height(), t[5], Ratio(t[0], t[5]), load);
    std::printf("%-22s   of which render %6.2f ms | dcmtk render of the %dx%d %s %6.2f ms (x%.2f)\n", label, t[2],
                reducedSize.width(), reducedSize.height(), reducedShown ? "copy" : "image", t[1], Ratio(t[2], t[1]));
    std::printf("%-22s   and paint %6.2f ms | floor's stretch to %dx%d and 1:1 paint %6.2f ms (x%.2f)\n", label, t[3],
                extent.width(), extent.height(), t[6], Ratio(t[3], t[6]));
    std::printf("%-22s   the whole step against the dcmtk render alone: x%.2f; a paint that only fills the pane %6.2f ms\n",
                label, Ratio(t[0], t[1]), t[4]);
    // Every step rendered at a new window
    const float before = document->m_fWindowWidth;
    step();
    if (document->m_fWindowWidth == before)
        std::printf("%-22s   (the moves changed no window)\n", label);
    Send(view, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    // The full image again, as the release does in a grid
    view->RestoreFullImage();
    view->repaint();

    // Zoom and pan steps without a button held (keypad + and -, the picture moved by 7 pixels),
    // within one gesture (the full picture is there) and after the pane was still long enough
    // to give a large picture's full pixels back (rendered again at the step). Beside them the
    // toolkit's render of the image at the view's window, and the floor of a step that shows the
    // full image: that render, stretched into the plain pane and drawn 1:1.
    const QRect shownAt(view->m_ptPanOffset, view->GetTotalDeviceSize());
    auto* full = new PlainPane(&plainHost, view->geometry(), shownAt);
    full->show();
    QCoreApplication::processEvents();
    const RenderWindow shownWindow = ToRenderWindow(document->m_fWindowWidth, document->m_fWindowCenter);
    bool rested = false; // each step after the pane gave its pictures back
    int zoomTurn = 0;
    const auto zoomStep = [&] {
        const bool in = zoomTurn++ % 2 == 0;
        if (rested)
            view->GiveBackFullPictures();
        return Timed([&] {
            if (in)
                view->ZoomInStep();
            else
                view->ZoomOutStep();
            view->repaint();
        });
    };
    int panTurn = 0;
    const auto panStep = [&] {
        const QPoint by((panTurn++ % 2) ? -7 : 7, 0);
        if (rested)
            view->GiveBackFullPictures();
        return Timed([&] {
            view->m_ptPanOffset += by;
            view->repaint();
        });
    };
    const auto fullRender = [&] { return Timed([&] { Bare::Render(bare.image.get(), shownWindow.nCentre, shownWindow.nWidth); }); };
    const auto fullFloor = [&] { return Timed([&] { full->Show(bare.image.get(), shownWindow.nCentre, shownWindow.nWidth); }); };
    const int zoomRuns = std::max(3, runs / 4);
    const std::vector<double> z = TimeInterleaved(zoomRuns, {zoomStep, panStep, fullRender, fullFloor});
    rested = true;
    const std::vector<double> r = TimeInterleaved(zoomRuns, {zoomStep, panStep});
    view->GiveBackFullPictures();
    const char* kept = view->m_pDisplayImage->IsDeferred() ? "gives its full picture back" : "keeps its full picture";
    std::printf("%-22s zoom step %6.2f ms, pan step %6.2f ms in a gesture | dcmtk render of the image %6.2f ms | floor: "
                "render, stretch, 1:1 paint %6.2f ms (x%.2f, x%.2f)\n",
                label, z[0], z[1], z[2], z[3], Ratio(z[0], z[3]), Ratio(z[1], z[3]));
    std::printf("%-22s zoom step %6.2f ms, pan step %6.2f ms after the pane was still (it %s) | x%.2f, x%.2f of the render; "
                "x%.2f, x%.2f of the floor\n",
                label, r[0], r[1], kept, Ratio(r[0], z[2]), Ratio(r[1], z[2]), Ratio(r[0], z[3]), Ratio(r[1], z[3]));
    theApp.m_bImagesLoaded = 0;
    std::fflush(stdout);
}

ImageRecipe Phantom(ImagePreset preset, int columns, int rows)
{
    ImageRecipe recipe = Preset(preset);
    recipe.content = Content::Phantom;
    recipe.columns = columns;
    recipe.rows = rows;
    return recipe;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator as the viewer's main() sets it
    ReturnLargeBlocksAtOnce();
    QApplication app(argc, argv);
    DicomCodecs codecs;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("median of %d runs, one thread each\n", runs);
    DragStep(dir, "CR 2048x2500 12-bit", Phantom(ImagePreset::Cr, 2048, 2500), runs);
    ImageRecipe mg = Phantom(ImagePreset::Cr, 3328, 4084);
    mg.modality = "MG";
    mg.sopClassUid = "1.2.840.10008.5.1.4.1.1.1.2";
    mg.photometric = "MONOCHROME2";
    mg.imagerPixelSpacing = "0.07\\0.07";
    DragStep(dir, "MG 3328x4084 12-bit", mg, runs);
    // A colour picture as a cine frame shows it, whole, stretched over most of the pane
    ImageRecipe us = Phantom(ImagePreset::Rgb, 640, 480);
    DragStep(dir, "US 640x480 RGB", us, runs);
    return 0;
}
