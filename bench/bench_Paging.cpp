// Speed of paging and of the image commands beside the bare toolkit calls on the same files:
// one Down or Up step of a turned and mirrored single view through a series of CT images
// (load, render, bring into the view's orientation, paint), one page of a 2 x 2 image layout,
// and one clockwise turn of a 2 x 2 image layout. The floor of a step or page: the toolkit's
// read and render of each file, its picture stretched into a plain pane of the view's size
// where the view drew it, and drawn 1:1, on the viewer's one thread. Each time is the median
// of repeated runs.
//
// Usage: bench_paging [runs]

// Qt
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

// std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Orvane
#include "platform/MemoryTrim.h"
#include "app/COstrevanApp.h"
#include "bench/BenchStudy.h"
#include "bench/BenchBare.h"
#include "bench/BenchPlainPane.h"
#include "bench/BenchTiming.h"
#include "res/resource.h"
#include "study/CImageInfo.h"
#include "study/CPatientInfo.h"
#include "study/CSeriesInfo.h"
#include "study/CStudyInfo.h"
#include "study/CStudyList.h"
#include "study/DicomCodecs.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelView.h"

using namespace Bench;
using namespace Fixtures;

namespace {

constexpr UINT kKeyUp = 38;
constexpr UINT kKeyDown = 40;

// The bare toolkit: a file read, decompressed and rendered at a window to 8 bits, turned
// clockwise by the toolkit when asked; with a pane, the picture is also shown in it
double BareReadAndRender(const QString& path, bool turn, PlainPane* pane = nullptr)
{
    return Timed([&] {
        Bare bare(path);
        bare.image->setWindow(40, 400);
        if (turn)
            bare.image->rotateImage(90);
        if (pane)
            pane->Show(bare.image.get(), 40, 400);
        else
            bare.image->getOutputData(8, 0, 0);
    });
}

// A plain pane in `host` over each of `views`, the picture where the view drew it
std::vector<PlainPane*> PlainPanesOver(QWidget& host, QWidget& viewHost, const std::vector<CVantrelView*>& views)
{
    host.resize(viewHost.size());
    std::vector<PlainPane*> panes;
    for (CVantrelView* view : views)
        panes.push_back(new PlainPane(&host, QRect(view->mapTo(&viewHost, QPoint(0, 0)), view->size()),
                                      Centred(view->size(), view->GetTotalDeviceSize())));
    host.show();
    QCoreApplication::processEvents();
    return panes;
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        ImageRecipe recipe = Preset(ImagePreset::Ct);
        recipe.content = Content::Phantom;
        recipe.columns = recipe.rows = 512;
        recipe.sopInstanceUid.clear();
        const QString path = dir.filePath(QStringLiteral("ct%1.dcm").arg(i));
        if (!WriteImage(recipe, Syntax::ExplicitLittle, path).isEmpty()) {
            std::printf("CT files not written\n");
            return 1;
        }
        paths << path;
    }
    Records records(paths);

    // The viewport area of a 1280 x 1024 monitor
    QWidget host;
    CMyFrameWnd* frame = ShowImageLayoutGrid(host, paths.front());
    std::printf("median of %d runs\n", runs);

    // Down and Up in turn between the first two images: every step loads a file
    CVantrelView* view = frame->GetSingleView();
    view->TakeImageCommand(ID_IMAGE_ROTATERIGHT);
    view->TakeImageCommand(ID_IMAGE_MIRROR);
    view->repaint();
    QWidget singleFloorHost;
    const std::vector<PlainPane*> singleFloor = PlainPanesOver(singleFloorHost, host, {view});
    int step = 0;
    int bareStep = 0;
    int floorStep = 0;
    const std::vector<double> single = TimeInterleaved(runs, {
        [&] {
            return Timed([&] {
                view->OnKeyDown(step++ % 2 ? kKeyUp : kKeyDown, 1, 0);
                view->repaint();
            });
        },
        [&] { return BareReadAndRender(paths[bareStep++ % 2], true); },
        [&] { return BareReadAndRender(paths[floorStep++ % 2], true, singleFloor.front()); }});
    std::printf("%-36s key step %8.2f ms | floor: dcmtk read, render and turn, stretch, 1:1 paint %8.2f ms (x%.2f)\n",
                "turned view, CT 512x512", single[0], single[2], Ratio(single[0], single[2]));
    std::printf("%-36s          dcmtk read, render and turn alone %8.2f ms (x%.2f)\n", "", single[1],
                Ratio(single[0], single[1]));

    // A page of a 2 x 2 image layout: four files, each pane painted
    frame->OnCommand(ID_FRAME_LAYOUT2X2);
    QCoreApplication::processEvents();
    const std::vector<CVantrelView*> views = frame->GetPanes();
    for (CVantrelView* pane : views)
        pane->repaint();
    QWidget pageFloorHost;
    const std::vector<PlainPane*> pageFloor = PlainPanesOver(pageFloorHost, host, views);
    int page = 0;
    const std::vector<double> grid = TimeInterleaved(runs, {
        [&] {
            CVantrelView* selected = frame->GetSelectedView();
            return Timed([&] {
                selected->OnKeyDown(page++ % 2 ? kKeyUp : kKeyDown, 1, 0);
                for (CVantrelView* pane : frame->GetPanes())
                    pane->repaint();
            });
        },
        [&] {
            double ms = 0;
            for (int i = 0; i < 4; ++i)
                ms += BareReadAndRender(paths[size_t(4 + i)], false);
            return ms;
        },
        [&] {
            double ms = 0;
            for (std::size_t i = 0; i < pageFloor.size(); ++i)
                ms += BareReadAndRender(paths[qsizetype(4 + i)], false, pageFloor[i]);
            return ms;
        }});
    const QSize paneSize = pageFloor.empty() ? QSize() : pageFloor.front()->size();
    const QSize pictureSize = pageFloor.empty() ? QSize() : pageFloor.front()->Target().size();
    std::printf("%-36s page     %8.2f ms | floor: dcmtk read and render of 4 files, each stretched to %dx%d in a %dx%d "
                "pane, 1:1 paint %8.2f ms (x%.2f, target <= 1.3)\n",
                "2x2 image layout, CT 512x512", grid[0], pictureSize.width(), pictureSize.height(), paneSize.width(),
                paneSize.height(), grid[2], Ratio(grid[0], grid[2]));
    std::printf("%-36s          dcmtk read and render of 4 files alone %8.2f ms (x%.2f)\n", "", grid[1],
                Ratio(grid[0], grid[1]));

    // A clockwise turn of the four panes, against the toolkit turning four rendered images
    std::vector<std::unique_ptr<DicomImage>> bare;
    std::vector<std::unique_ptr<DcmFileFormat>> files;
    for (int i = 0; i < 4; ++i) {
        auto file = std::make_unique<DcmFileFormat>();
        file->loadFile(QFile::encodeName(paths[size_t(i)]).constData());
        DcmDataset* data = file->getDataset();
        bare.push_back(std::make_unique<DicomImage>(file.get(), data->getCurrentXfer(), CIF_AcrNemaCompatibility));
        bare.back()->setWindow(40, 400);
        bare.back()->getOutputData(8, 0, 0);
        files.push_back(std::move(file));
    }
    const std::vector<double> turn = TimeInterleaved(runs, {
        [&] {
            CVantrelView* selected = frame->GetSelectedView();
            return Timed([&] {
                selected->TakeImageCommand(ID_IMAGE_ROTATERIGHT);
                selected->RotateRightImagesInOtherViewPort();
                for (CVantrelView* pane : frame->GetPanes())
                    pane->repaint();
            });
        },
        [&] {
            return Timed([&] {
                for (auto& image : bare) {
                    image->rotateImage(90);
                    image->getOutputData(8, 0, 0);
                }
            });
        }});
    std::printf("%-36s turn     %8.2f ms | dcmtk turn and output of 4 images %8.2f ms (x%.2f)\n",
                "2x2 image layout, CT 512x512", turn[0], turn[1], Ratio(turn[0], turn[1]));
    std::fflush(stdout);
    theApp.m_bImagesLoaded = 0;
    theApp.m_astrSeriesKeys.clear();
    return 0;
}
