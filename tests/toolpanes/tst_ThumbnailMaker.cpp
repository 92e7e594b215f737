// The thumbnail of one file: the reduced rendering gives the picture the full-size frame,
// rendered and then fitted into the box, gives, for each kind of image the column shows; with
// little memory (in a child process), a sound file's box says so and an unreadable one's is the
// placeholder.

// Qt
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

// std
#include <algorithm>
#include <cstdlib>
#include <cstring>

// Orvane
#include "platform/CxImage.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/platform/LowMemoryChild.h"
#include "tools/fixtures/ImageFixtures.h"
#include "toolpanes/ThumbnailGeometry.h"
#include "toolpanes/ThumbnailMaker.h"

using namespace Fixtures;

Q_DECLARE_METATYPE(Fixtures::ImageRecipe)

namespace {

// The thumbnail as the full-size frame gives it: rendered as the view renders it, then fitted
QImage FullSizeThumbnail(const QString& path, QSize box)
{
    CxImageDCM dicom;
    QList<CxImage*> images;
    QImage picture;
    const QByteArray name = QFile::encodeName(path);
    if (dicom.LoadDCM(name.constData(), &images, FALSE) && !images.isEmpty() && images.front())
        picture = images.front()->GetQImage();
    qDeleteAll(images);
    return ComposeThumbnail(picture, box.width(), box.height());
}

ImageRecipe Recipe(ImagePreset preset, int columns, int rows, Content content = Content::Gradient, int frames = 0)
{
    ImageRecipe recipe = Preset(preset);
    recipe.columns = columns;
    recipe.rows = rows;
    recipe.content = content;
    if (frames > 0)
        recipe.frames = frames;
    return recipe;
}

struct Difference
{
    int largest = 0; // largest difference of one sample
    int pixels = 0;  // pixels differing by more than one grey level
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int step = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, step);
            d.pixels += step > 1 ? 1 : 0;
        }
    }
    return d;
}

constexpr char kKeyVariable[] = "ORVANE_LOW_MEMORY_KEY";
constexpr char kWarmUpVariable[] = "ORVANE_LOW_MEMORY_WARM_UP";

// The child's case: the toolkit made ready with a small file, then the key's thumbnail made with
// the room the test gave; prints its kind, label and whether it is the box of either kind
int MakeWithLittleMemory()
{
    const DicomCodecs codecs;
    const QSize box(74, 74);
    const ThumbnailResult warmUp = ThumbnailMaker::Make(qEnvironmentVariable(kWarmUpVariable), 0, box);
    LOW_MEMORY_CHECK(!warmUp.bPlaceholder && !warmUp.bMemoryShort, QStringLiteral("the small file gave no picture"));
    const QImage memoryBox = MemoryShortThumbnail(box.width(), box.height());
    const QImage placeholder = ComposeThumbnail(ThumbnailMaker::PlaceholderPicture(), box.width(), box.height());
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    const ThumbnailResult made = ThumbnailMaker::Make(qEnvironmentVariable(kKeyVariable), 1, box);
    const char* look = made.image == memoryBox ? "memory-box" : made.image == placeholder ? "placeholder" : "picture";
    std::printf("RESULT %d %d %s %s\n", int(made.bMemoryShort), int(made.bPlaceholder), look, qPrintable(made.strLabel));
    return 0;
}

} // namespace

class tst_ThumbnailMaker : public QObject
{
    Q_OBJECT
    DicomCodecs m_codecs;
    QTemporaryDir m_dir;

private slots:
    void sameAsTheFullSizeFrame_data()
    {
        QTest::addColumn<ImageRecipe>("recipe");
        QTest::addColumn<QSize>("box");
        QTest::newRow("ct phantom 512") << Recipe(ImagePreset::Ct, 512, 512, Content::Phantom) << QSize(74, 74);
        QTest::newRow("ct phantom 512 in 50") << Recipe(ImagePreset::Ct, 512, 512, Content::Phantom) << QSize(50, 50);
        QTest::newRow("mr 400 x 200") << Recipe(ImagePreset::Mr, 400, 200) << QSize(74, 74);
        QTest::newRow("cr monochrome1 200 x 400") << Recipe(ImagePreset::Cr, 200, 400) << QSize(74, 74);
        QTest::newRow("grey8 300 x 251") << Recipe(ImagePreset::Grey8, 300, 251) << QSize(65, 65);
        QTest::newRow("rgb 640 x 480") << Recipe(ImagePreset::Rgb, 640, 480) << QSize(74, 74);
        QTest::newRow("rgb planar 333 x 222") << Recipe(ImagePreset::RgbPlanar, 333, 222) << QSize(60, 60);
        QTest::newRow("palette8") << Recipe(ImagePreset::Palette8, 256, 200) << QSize(74, 74);
        QTest::newRow("palette16") << Recipe(ImagePreset::Palette16, 256, 200) << QSize(74, 74);
        QTest::newRow("ybr full 422") << Recipe(ImagePreset::YbrFull422, 320, 240) << QSize(74, 74);
        QTest::newRow("xa multi-frame grey") << Recipe(ImagePreset::MultiFrameGrey, 256, 256, Content::Gradient, 8) << QSize(74, 74);
        QTest::newRow("us multi-frame colour") << Recipe(ImagePreset::MultiFrameColour, 320, 240, Content::Gradient, 6) << QSize(74, 74);
        QTest::newRow("small ct, enlarged") << Recipe(ImagePreset::Ct, 64, 48, Content::Phantom) << QSize(74, 74);
        QTest::newRow("secondary capture") << Recipe(ImagePreset::SecondaryCapture, 200, 150) << QSize(74, 74);
    }
    void sameAsTheFullSizeFrame()
    {
        QFETCH(ImageRecipe, recipe);
        QFETCH(QSize, box);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".dcm");
        QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
        const QImage expected = FullSizeThumbnail(path, box);
        const ThumbnailResult made = ThumbnailMaker::Make(path, 4, box);
        QVERIFY(!made.bPlaceholder);
        QCOMPARE(made.image.size(), box);
        const Difference d = Compare(made.image.convertToFormat(QImage::Format_RGB32), expected);
        QVERIFY2(d.pixels == 0, qPrintable(QStringLiteral("%1 pixels differ by more than one grey level (up to %2)")
                                               .arg(d.pixels)
                                               .arg(d.largest)));
    }
    void showsFlatImageAsTheToolkitDoes_data()
    {
        QTest::addColumn<ImageRecipe>("recipe");
        QTest::addColumn<int>("grey");
        // Every pixel one value and no window of its own: as the toolkit's window of the
        // range shows it, the value at the bottom
        auto flat = [](ImagePreset preset, int stored, int frames = 0) {
            ImageRecipe recipe = Recipe(preset, 200, 160, Content::Gradient, frames);
            recipe.minStored = recipe.maxStored = stored;
            recipe.windowCenter.clear();
            recipe.windowWidth.clear();
            return recipe;
        };
        QTest::newRow("monochrome2 0") << flat(ImagePreset::Mr, 0) << 0;
        QTest::newRow("monochrome2 1000") << flat(ImagePreset::Mr, 1000) << 0;
        QTest::newRow("monochrome2 -1000 rescaled") << flat(ImagePreset::Ct, 24) << 0;
        QTest::newRow("monochrome2 0, 6 frames") << flat(ImagePreset::Mr, 0, 6) << 0;
        // Black as well where the toolkit's window of the range shows white
        QTest::newRow("monochrome1 0") << flat(ImagePreset::Cr, 0) << 0;
        QTest::newRow("monochrome1 1000") << flat(ImagePreset::Cr, 1000) << 0;
    }
    void showsFlatImageAsTheToolkitDoes()
    {
        QFETCH(ImageRecipe, recipe);
        QFETCH(int, grey);
        const QSize box(74, 74);
        const QString path = m_dir.filePath("flat_" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".dcm");
        QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
        const ThumbnailResult made = ThumbnailMaker::Make(path, 0, box);
        QVERIFY(!made.bPlaceholder);
        QCOMPARE(made.image.size(), box);
        // The first frame as the toolkit renders it at its own window of the range, fitted
        DcmFileFormat file;
        QVERIFY(file.loadFile(QFile::encodeName(path).constData()).good());
        DicomImage toolkit(&file, file.getDataset()->getOriginalXfer(), CIF_AcrNemaCompatibility, 0, 1);
        QVERIFY(toolkit.getStatus() == EIS_Normal);
        if (recipe.photometric == "MONOCHROME1")
            QVERIFY(toolkit.setWindow(recipe.minStored * recipe.rescaleSlope.value_or(1.0) + recipe.rescaleIntercept.value_or(0.0) - 1.0, 1.0));
        else
            QVERIFY(toolkit.setMinMaxWindow(0));
        QImage picture(int(toolkit.getWidth()), int(toolkit.getHeight()), QImage::Format_Grayscale8);
        const auto* out = static_cast<const Uint8*>(toolkit.getOutputData(8, 0, 0));
        QVERIFY(out);
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), out + std::size_t(y) * picture.width(), std::size_t(picture.width()));
        QCOMPARE(made.image.convertToFormat(QImage::Format_RGB32), ComposeThumbnail(picture, box.width(), box.height()));
        // Inside the frame, where the picture lies: its one grey
        const QRect fit = FitThumbnail(recipe.columns, recipe.rows, box.width(), box.height()) & QRect(1, 1, 72, 72);
        for (int y = fit.top(); y <= fit.bottom(); ++y)
            for (int x = fit.left(); x <= fit.right(); ++x)
                QCOMPARE(made.image.pixel(x, y), qRgb(grey, grey, grey));
    }

    void toldApartWithLittleMemory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qulonglong>("room");
        QTest::addColumn<QByteArray>("expected"); // memory-short, placeholder, look, label
        const qulonglong kMiB = 1024 * 1024;
        QTest::newRow("sound, room for it") << "sound" << 64 * kMiB << QByteArray("0 0 picture 2_LARGE");
        QTest::newRow("sound, no room for its pixels") << "sound" << kMiB << QByteArray("1 0 memory-box 2_LARGE");
        QTest::newRow("pixel data cut short") << "truncated" << kMiB << QByteArray("0 1 placeholder 2");
    }
    // A sound file whose picture finds no room gets the box that says memory is short, labelled
    // with its series; a damaged one with as little room gets the placeholder and its number
    void toldApartWithLittleMemory()
    {
        QFETCH(QString, kind);
        QFETCH(qulonglong, room);
        QFETCH(QByteArray, expected);
        ImageRecipe large = Recipe(ImagePreset::Cr, 1024, 1024);
        large.seriesDescription = "LARGE";
        const QString path = m_dir.filePath(QStringLiteral("little-memory-%1.dcm").arg(kind));
        QCOMPARE(kind == QLatin1String("sound") ? WriteImage(large, Syntax::ExplicitLittle, path) : WriteTruncated(large, path),
                 QString());
        const QString warmUp = m_dir.filePath(QStringLiteral("little-memory-warm-up.dcm"));
        QCOMPARE(WriteImage(Recipe(ImagePreset::Cr, 64, 48), Syntax::ExplicitLittle, warmUp), QString());
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(kKeyVariable), path);
        environment.insert(QString::fromLatin1(kWarmUpVariable), warmUp);
        QByteArray output;
        const int code = LowMemoryChild::Run("thumbnail", room, environment, 30000, &output);
        QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
        const int at = output.indexOf("RESULT ");
        QVERIFY2(at >= 0, output.constData());
        QCOMPARE(output.mid(at + 7, output.indexOf('\n', at) - at - 7), expected);
    }
};

ORVANE_LOW_MEMORY_TEST_MAIN(tst_ThumbnailMaker, QApplication, MakeWithLittleMemory)

#include "tst_ThumbnailMaker.moc"
