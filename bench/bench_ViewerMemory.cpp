// Resident memory of the whole viewer showing one large image, as a user gets there: the viewer
// started as its main() starts it, Load pressed in the Study List, the image painted and its
// thumbnail made. Each run is a fresh copy of this program; the figure is its resident memory
// once the column is filled and the viewer is idle, less that of the same viewer showing a
// small image, beside the large image's pixel bytes.
//
// Usage: bench_viewer_memory [runs]

// Qt
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

// POSIX
#include <malloc.h>

// std
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Orvane
#include "app/COstrevanApp.h"
#include "bench/BenchStudy.h"
#include "bench/BenchTiming.h"
#include "platform/MemoryTrim.h"
#include "platform/ToolkitThreads.h"
#include "study/CStudyList.h"
#include "study/DicomCodecs.h"
#include "tools/fixtures/DicomDirFixtures.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/CVantrelView.h"

using namespace Fixtures;

namespace {

constexpr int kWaitMs = 60000;
constexpr int kColumns = 3328;
constexpr int kRows = 4084;
const char* const kSmall = "Small";
const char* const kLarge = "Large";

FileSet TwoStudies()
{
    FsPatient patient;
    patient.patientName = "BENCH^MEMORY";
    patient.patientId = "BENCH3";

    auto ct = std::make_shared<ImageRecipe>(Preset(ImagePreset::Ct));
    ct->content = Content::Phantom;
    ct->columns = ct->rows = 256;
    FsStudy small;
    small.studyDescription = kSmall;
    FsSeries one;
    FsImage image;
    image.fileId = "SMALL\\IM1";
    image.recipe = ct;
    one.images.push_back(image);
    small.series.push_back(one);

    auto mg = std::make_shared<ImageRecipe>(Preset(ImagePreset::Cr));
    mg->content = Content::Phantom;
    mg->columns = kColumns;
    mg->rows = kRows;
    mg->modality = "MG";
    mg->sopClassUid = "1.2.840.10008.5.1.4.1.1.1.2";
    mg->photometric = "MONOCHROME2";
    mg->imagerPixelSpacing = "0.07\\0.07";
    FsStudy large;
    large.studyDescription = kLarge;
    FsSeries two;
    two.modality = "MG";
    FsImage big;
    big.fileId = "LARGE\\IM1";
    big.recipe = mg;
    two.images.push_back(big);
    large.series.push_back(two);

    patient.studies = {small, large};
    FileSet set;
    set.patients = {patient};
    return set;
}

// Loads the study named `description` from the Study List once it shows, waits for its first
// paint and the end of the thumbnail run, lets the viewer idle, then quits
class Driver : public QObject
{
public:
    explicit Driver(const char* description) : m_description(description) {}
    double residentMiB = -1.0;

    void Poll()
    {
        CStudyList* list = theApp.m_pStudyListDlg;
        if (m_stage == 0) {
            if (!list || !list->isVisible() || list->m_listStudies->topLevelItemCount() != 2)
                return;
            m_stage = 1;
            Bench::PressStudy(list, m_description);
        } else if (m_stage == 2 && !theApp.m_bThumbThreadRunning) {
            // The column is filled, the pane still: what stays is what showing the image holds
            m_stage = 3;
            QTimer::singleShot(CVantrelView::kGiveBackMs + 500, qApp, [this] {
                residentMiB = Bench::ResidentBytes() / 1048576.0;
                if (std::getenv("BENCH_TRACE"))
                    malloc_stats();
                QCoreApplication::quit();
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_stage == 1 && event->type() == QEvent::Paint && watched->inherits("CVantrelView")) {
            const auto* view = static_cast<CVantrelView*>(watched);
            if (view->HasPicture())
                m_stage = 2;
        }
        return false;
    }

private:
    const char* m_description;
    int m_stage = 0;
};

int RunOnce(const char* programPath, const char* description, int argc, char** argv)
{
    // The start-up of the viewer's main()
    FitMallocArenasToAddressLimit();
    if (!std::getenv("BENCH_DYNAMIC_THRESHOLD"))
        ReturnLargeBlocksAtOnce();
    QApplication application(argc, argv);
    ReserveToolkitThreads();
    std::setlocale(LC_NUMERIC, "C");
    const DicomCodecs codecs;
    ReportToolkitErrorsOnly();
    Driver driver(description);
    application.installEventFilter(&driver);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &driver, [&driver] { driver.Poll(); });
    poll.start(5);
    QTimer::singleShot(kWaitMs, &application, &QCoreApplication::quit);
    if (theApp.InitInstance(QString::fromLocal8Bit(programPath)))
        QApplication::exec();
    poll.stop();
    application.removeEventFilter(&driver);
    theApp.ExitInstance();
    if (driver.residentMiB < 0.0)
        return 3;
    std::printf("%.2f\n", driver.residentMiB);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        return RunOnce(argv[2], argv[3], 1, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString set = dir.filePath(QStringLiteral("cd"));
    QDir().mkpath(set);
    const QString problem = WriteDicomDir(TwoStudies(), set);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "file set not written: %s\n", qPrintable(problem));
        return 1;
    }
    // The viewer finds its file set one folder above its own
    const QString programPath = set + QStringLiteral("/ORVANE/orvane");
    // Each copy keeps its lock and profile in a folder of its own
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path());

    const auto resident = [&](const char* description) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--run"), programPath, QString::fromLatin1(description)});
        double mib = -1.0;
        if (child.waitForFinished(kWaitMs + 20000) && child.exitCode() == 0
            && std::sscanf(child.readAllStandardOutput().constData(), "%lf", &mib) == 1)
            return mib;
        return -1.0;
    };
    std::vector<double> small, large;
    for (int i = 0; i < runs; ++i) {
        const double s = resident(kSmall);
        const double l = resident(kLarge);
        if (s < 0.0 || l < 0.0) {
            std::printf("viewer memory: not measured (no study shown within %d ms)\n", kWaitMs);
            return 0;
        }
        small.push_back(s);
        large.push_back(l);
    }
    const double pixels = double(kColumns) * kRows * 2.0 / 1048576.0;
    const double s = Bench::Median(small);
    const double l = Bench::Median(large);
    std::printf("median of %d fresh starts each\n", runs);
    std::printf("whole viewer showing one MG %dx%d 16-bit, its thumbnail made: resident %7.1f MiB; showing a 256x256 CT "
                "%7.1f MiB\n",
                kColumns, kRows, l, s);
    std::printf("whole viewer, the large image's share %7.1f MiB over its pixels %7.1f MiB (x%.2f, target <= 1.6)\n",
                l - s, pixels, (l - s) / pixels);
    return 0;
}
