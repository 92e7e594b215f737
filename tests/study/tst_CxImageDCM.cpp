// CxImageDCM opening and rendering: every transfer syntax and photometric interpretation the
// generator writes, the window chosen per bit depth, frames, the colour window, the reduced
// image the view swaps in, the files it must refuse, and sound files that found no memory told
// apart from damaged ones (in a child process with little memory).

// Qt
#include <QTemporaryDir>
#include <QtTest>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmimgle/dcmimage.h>

// Orvane
#include "platform/CxImage.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tests/platform/LowMemoryChild.h"
#include "tests/study/RangedRecipe.h"
#include "tools/fixtures/DamagedFixtures.h"
#include "tools/fixtures/ImageFixtures.h"
#include "viewer/DicomImageAccess.h"

// std
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace Fixtures;

Q_DECLARE_METATYPE(Fixtures::ImagePreset)
Q_DECLARE_METATYPE(Fixtures::Syntax)
Q_DECLARE_METATYPE(Fixtures::ImageRecipe)

namespace {

bool IsLossy(Syntax syntax)
{
    return syntax == Syntax::JpegBaseline || syntax == Syntax::JpegExtended;
}

bool IsMonochrome(const ImageRecipe& recipe)
{
    return recipe.photometric == "MONOCHROME1" || recipe.photometric == "MONOCHROME2";
}

bool Writable(const ImageRecipe& recipe, Syntax syntax)
{
    if (syntax == Syntax::JpegBaseline && recipe.bitsStored > 8)
        return false;
    if (syntax == Syntax::JpegExtended && recipe.bitsStored > 12)
        return false;
    if (IsLossy(syntax) && recipe.photometric == "PALETTE COLOR")
        return false;
    if (recipe.photometric == "YBR_FULL_422" && (syntax == Syntax::JpegLossless || syntax == Syntax::Rle))
        return false;
    return true;
}

// A small image of the preset with an odd width where the format allows one.
ImageRecipe SmallRecipe(ImagePreset preset)
{
    ImageRecipe recipe = Preset(preset);
    recipe.columns = recipe.photometric == "YBR_FULL_422" ? 34 : 33;
    recipe.rows = 21;
    if (recipe.frames > 1)
        recipe.frames = 4;
    return recipe;
}

// What the bare toolkit delivers for a frame, after `window` was applied to its image: grey
// bytes or red, green, blue triples.
std::vector<Uint8> ToolkitRender(const QString& path, int frame, const std::function<void(DicomImage&)>& window)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad())
        return {};
    DcmDataset* data = file.getDataset();
    if (data->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
        return {};
    Uint16 planar = 0;
    OFString sopClass;
    data->findAndGetOFString(DCM_SOPClassUID, sopClass);
    if (sopClass == "1.2.840.10008.5.1.4.1.1.7")
        data->putAndInsertUint16(DCM_PlanarConfiguration, planar);
    DicomImage image(&file, data->getCurrentXfer(), CIF_AcrNemaCompatibility);
    if (image.getStatus() != EIS_Normal)
        return {};
    window(image);
    const auto* out = static_cast<const Uint8*>(image.getOutputData(8, static_cast<unsigned long>(frame), 0));
    if (!out)
        return {};
    return std::vector<Uint8>(out, out + image.getOutputDataSize(8));
}

// The toolkit's render of a frame at a window (none for width 0).
std::vector<Uint8> ToolkitOutput(const QString& path, int frame, double centre, double width)
{
    return ToolkitRender(path, frame, [&](DicomImage& image) {
        if (width != 0.0 && image.isMonochrome())
            image.setWindow(centre, width);
    });
}

// The toolkit's render of a monochrome frame at its own window of the values that occur, as
// `dcmj2pnm +Wm` renders it.
std::vector<Uint8> ToolkitMinMaxOutput(const QString& path, int frame)
{
    return ToolkitRender(path, frame, [](DicomImage& image) { image.setMinMaxWindow(0); });
}

// Sets every pixel of frame `frame` of an uncompressed 16-bit file to 0, in place.
bool ZeroFrame(const QString& path, int frame)
{
    const QByteArray name = QFile::encodeName(path);
    DcmFileFormat file;
    if (file.loadFile(name.constData()).bad())
        return false;
    DcmDataset* data = file.getDataset();
    Uint16 rows = 0;
    Uint16 columns = 0;
    DcmElement* element = nullptr;
    Uint16* words = nullptr;
    if (data->findAndGetUint16(DCM_Rows, rows).bad() || data->findAndGetUint16(DCM_Columns, columns).bad()
        || data->findAndGetElement(DCM_PixelData, element).bad() || element->getUint16Array(words).bad() || !words)
        return false;
    const std::size_t size = std::size_t(rows) * columns;
    if ((std::size_t(frame) + 1) * size * 2 > element->getLength())
        return false;
    std::fill_n(words + std::size_t(frame) * size, size, Uint16(0));
    return file.saveFile(name.constData(), data->getOriginalXfer()).good();
}

// The bitmap's bytes in the toolkit's order: rows top first, grey or red, green, blue.
std::vector<Uint8> BitmapBytes(const CxImage& bitmap)
{
    const QImage& picture = bitmap.GetQImage();
    const int samples = bitmap.GetBpp() == 8 ? 1 : 3;
    std::vector<Uint8> bytes;
    bytes.reserve(std::size_t(picture.width()) * picture.height() * samples);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (samples == 1) {
                bytes.push_back(Uint8(qGray(pixel)));
            } else {
                bytes.push_back(Uint8(qRed(pixel)));
                bytes.push_back(Uint8(qGreen(pixel)));
                bytes.push_back(Uint8(qBlue(pixel)));
            }
        }
    }
    return bytes;
}

// Blue, green, red of one bitmap pixel.
std::array<int, 3> Bgr(const CxImage& bitmap, int x, int y)
{
    const QRgb pixel = bitmap.GetQImage().pixel(x, y);
    return {qBlue(pixel), qGreen(pixel), qRed(pixel)};
}

// Fails unless the 24-bit bitmap shows the generator's colours of `frame` within `tolerance`.
bool ShowsColours(const CxImage& bitmap, const ImageRecipe& recipe, int frame, int tolerance, QString* why)
{
    if (int(bitmap.GetWidth()) != recipe.columns || int(bitmap.GetHeight()) != recipe.rows || bitmap.GetBpp() != 24) {
        *why = QStringLiteral("bitmap %1x%2x%3").arg(bitmap.GetWidth()).arg(bitmap.GetHeight()).arg(bitmap.GetBpp());
        return false;
    }
    for (int y = 0; y < recipe.rows; ++y)
        for (int x = 0; x < recipe.columns; ++x) {
            const std::array<int, 3> rgb = ShownColour(recipe, frame, x, y);
            const std::array<int, 3> bgr = Bgr(bitmap, x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(bgr[std::size_t(2 - c)] - rgb[std::size_t(c)]) > tolerance) {
                    *why = QStringLiteral("frame %1 (%2, %3) channel %4: %5, expected %6")
                               .arg(frame).arg(x).arg(y).arg(c).arg(bgr[std::size_t(2 - c)]).arg(rgb[std::size_t(c)]);
                    return false;
                }
        }
    return true;
}

// Copies the file at `from` to `to` with its meta header naming transfer syntax `uid`; the
// data set stays as it was encoded.
bool StampTransferSyntax(const QString& from, const char* uid, const QString& to)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(from).constData()).bad())
        return false;
    const E_TransferSyntax xfer = file.getDataset()->getOriginalXfer();
    file.getMetaInfo()->putAndInsertString(DCM_TransferSyntaxUID, uid);
    return file.saveFile(QFile::encodeName(to).constData(), xfer, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                         EWM_dontUpdateMeta)
        .good();
}

// Length of the Pixel Data value the data set holds; -1 without the element.
long PixelDataLength(DcmDataset* data)
{
    DcmElement* element = nullptr;
    if (!data || data->findAndGetElement(DCM_PixelData, element).bad() || !element)
        return -1;
    return long(element->getLength());
}

// The bare toolkit's image of a file, its data set left whole.
struct BareImage {
    DcmFileFormat file;
    std::unique_ptr<DicomImage> image;
    explicit BareImage(const QString& path)
    {
        if (file.loadFile(QFile::encodeName(path).constData()).bad()
            || file.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
            return;
        image = std::make_unique<DicomImage>(&file, file.getDataset()->getCurrentXfer(), CIF_AcrNemaCompatibility);
    }
};

struct Opened {
    std::unique_ptr<CxImageDCM> dicom = std::make_unique<CxImageDCM>();
    QList<CxImage*> images;
    int result = 0;
    ~Opened() { qDeleteAll(images); }
};

std::unique_ptr<Opened> Open(const QString& path, bool atLastFrame = false)
{
    auto opened = std::make_unique<Opened>();
    opened->result = opened->dicom->LoadDCM(QFile::encodeName(path).constData(), &opened->images, atLastFrame);
    return opened;
}

constexpr char kLoadFileVariable[] = "ORVANE_LOW_MEMORY_FILE";
constexpr char kWarmUpFileVariable[] = "ORVANE_LOW_MEMORY_WARM_UP";
constexpr char kRoomsVariable[] = "ORVANE_LOW_MEMORY_ROOMS";

// The file opened by a new object with `room` bytes of room (the room the test gave when 0), the
// object and the list made before, the limit lifted after; prints what the load returned and said
int LoadInRoom(const QByteArray& path, rlim_t room)
{
    CxImageDCM dicom;
    QList<CxImage*> images;
    images.reserve(1);
    LOW_MEMORY_CHECK(room ? LowMemoryChild::LimitTo(room) : LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    const int result = dicom.LoadDCM(path.constData(), &images, FALSE);
    LOW_MEMORY_CHECK(LowMemoryChild::Unlimit(), QStringLiteral("the limit stays"));
    std::printf("RESULT %llu %d %d %d %s\n", static_cast<unsigned long long>(room), result, int(images.size()),
                int(dicom.LackedMemory()), qPrintable(dicom.GetLoadFailure()));
    std::fflush(stdout);
    qDeleteAll(images);
    return 0;
}

// The child's case "frames": a multi-frame file opened with ample room, its second frame shown
// with the room the test gave, then, with ample room again, its third frame, which is damaged,
// and its first; prints whether each step lacked memory and made a picture, and the frames
// counted after the shortage
int StepFramesAfterAShortage()
{
    const DicomCodecs codecs;
    CxImageDCM dicom;
    QList<CxImage*> images;
    const QByteArray path = QFile::encodeName(qEnvironmentVariable(kLoadFileVariable));
    LOW_MEMORY_CHECK(dicom.LoadDCM(path.constData(), &images, FALSE) == 1, QStringLiteral("the first frame is not shown"));
    qDeleteAll(images);
    CxImage frame;
    LOW_MEMORY_CHECK(LowMemoryChild::LimitToRoom(), QStringLiteral("no limit"));
    dicom.GetCxImageByPos(&frame, 1);
    const bool second = dicom.LackedMemory();
    LOW_MEMORY_CHECK(LowMemoryChild::Unlimit(), QStringLiteral("the limit stays"));
    const int frames = dicom.GetFrameCount();
    frame.Destroy();
    dicom.GetCxImageByPos(&frame, 2);
    const bool third = dicom.LackedMemory();
    const bool thirdShown = frame.IsValid();
    dicom.GetCxImageByPos(&frame, 0);
    std::printf("RESULT second %d frames %d third %d %d first %d %d\n", int(second), frames, int(third),
                int(thirdShown), int(dicom.LackedMemory()), int(frame.IsValid()));
    return 0;
}

// The child's case "load": the toolkit made ready with a small file, then the file opened with
// the room the test gave, or with each of the rooms it lists, one after another
int LoadWithLittleMemory()
{
    if (LowMemoryChild::Case() == "frames")
        return StepFramesAfterAShortage();
    const DicomCodecs codecs;
    {
        auto warmUp = Open(qEnvironmentVariable(kWarmUpFileVariable));
        LOW_MEMORY_CHECK(warmUp->result == 1, QStringLiteral("the small file did not load"));
    }
    const QByteArray path = QFile::encodeName(qEnvironmentVariable(kLoadFileVariable));
    const QList<QByteArray> rooms = qgetenv(kRoomsVariable).split(',');
    if (rooms.size() == 1 && rooms.front().isEmpty())
        return LoadInRoom(path, 0);
    for (const QByteArray& room : rooms)
        if (LoadInRoom(path, rlim_t(room.toULongLong())) != 0)
            return 1;
    return 0;
}

// What a load in a child said
struct ChildLoad
{
    int result = -1;     // LoadDCM's
    int images = -1;     // bitmaps appended
    bool lacked = false; // LackedMemory()
    QString failure;     // GetLoadFailure()
};

// The loads of a child's output, by room (0: the room the test gave)
QMap<qulonglong, ChildLoad> ChildLoads(const QByteArray& output)
{
    QMap<qulonglong, ChildLoad> loads;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        const QList<QByteArray> fields = line.mid(7).split(' ');
        if (fields.size() < 4)
            continue;
        ChildLoad load;
        load.result = fields[1].toInt();
        load.images = fields[2].toInt();
        load.lacked = fields[3].toInt() != 0;
        load.failure = QString::fromLatin1(fields.mid(4).join(' '));
        loads.insert(fields[0].toULongLong(), load);
    }
    return loads;
}

} // namespace

class tst_CxImageDCM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rendersEveryKind_data();
    void rendersEveryKind();
    void choosesWindowByBitDepth_data();
    void choosesWindowByBitDepth();
    void showsFlatImageAsTheToolkitsRangeWindow_data();
    void showsFlatImageAsTheToolkitsRangeWindow();
    void rangeWindowIsWholeAndHoldsTheRange_data();
    void rangeWindowIsWholeAndHoldsTheRange();
    void zeroFrameAmongOthersKeepsTheRangeWindow();
    void windowLevellingRendersMonochromeAtTheWindow();
    void colourWindowTable_data();
    void colourWindowTable();
    void colourWindowCoversWholePaletteImage();
    void colourWindowStaysOffTheStoredOutput();
    void otherColourModelsComeInBitmapOrder_data();
    void otherColourModelsComeInBitmapOrder();
    void stepsFrames_data();
    void stepsFrames();
    void clampsFrameCountToPixelData_data();
    void clampsFrameCountToPixelData();
    void keepsMultiFramePixelsUndecodedUntilShown();
    void frameOfAVanishedFileIsNotShown();
    void singleFrameKeepsOneRepresentation();
    void secondaryCaptureIsShownByPixel();
    void reducedImageFollowsFrameSteps();
    void refusedFilesReturnZero_data();
    void refusedFilesReturnZero();
    void destroyedObjectAnswersAsEmpty();
    void singleFrameReadsTheImageAfterItsPixelDataIsDropped_data();
    void singleFrameReadsTheImageAfterItsPixelDataIsDropped();
    void embeddedOverlayKeepsPixelData();
    void renderReusesTheTargetItOwnsAlone();
    void windowedColourShowsTheCurrentFrame();
    void colourWindowThatChangesNothingGivesTheToolkitOutput_data();
    void colourWindowThatChangesNothingGivesTheToolkitOutput();
    void tellsLackOfMemoryFromDamage_data();
    void tellsLackOfMemoryFromDamage();
    void tellsLackOfMemoryFromDamageInEveryCodec_data();
    void tellsLackOfMemoryFromDamageInEveryCodec();
    void tellsADamagedFrameAfterAFrameThatFoundNoMemory();
    void framePictureKeepsItsFrameAfterSteps_data();
    void framePictureKeepsItsFrameAfterSteps();

private:
    QString Write(const ImageRecipe& recipe, Syntax syntax, const QString& name);

    std::unique_ptr<DicomCodecs> m_codecs;
    QTemporaryDir m_dir;
};

void tst_CxImageDCM::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    QVERIFY(m_dir.isValid());
}

QString tst_CxImageDCM::Write(const ImageRecipe& recipe, Syntax syntax, const QString& name)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".dcm"));
    const QString problem = WriteImage(recipe, syntax, path);
    if (!problem.isEmpty())
        qWarning("%s: %s", qPrintable(name), qPrintable(problem));
    return path;
}

void tst_CxImageDCM::rendersEveryKind_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<Syntax>("syntax");
    const Syntax syntaxes[] = {Syntax::ExplicitLittle, Syntax::ImplicitLittle, Syntax::ExplicitBig, Syntax::JpegBaseline,
                               Syntax::JpegExtended,   Syntax::JpegLossless,   Syntax::Rle};
    for (ImagePreset preset : AllPresets())
        for (Syntax syntax : syntaxes)
            if (Writable(SmallRecipe(preset), syntax))
                QTest::addRow("%s/%s", PresetName(preset), SyntaxName(syntax)) << preset << syntax;
}

void tst_CxImageDCM::rendersEveryKind()
{
    QFETCH(ImagePreset, preset);
    QFETCH(Syntax, syntax);
    const ImageRecipe recipe = SmallRecipe(preset);
    const QString path = Write(recipe, syntax, QStringLiteral("kind-%1-%2").arg(PresetName(preset), SyntaxName(syntax)));

    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    QCOMPARE(opened->images.size(), 1);
    CxImageDCM& dicom = *opened->dicom;
    QCOMPARE(dicom.GetFrameCount(), recipe.frames);
    QCOMPARE(bool(dicom.IsMultiFrame()), recipe.frames > 1);

    const int tolerance = IsLossy(syntax) ? 16 : (recipe.photometric.rfind("YBR", 0) == 0 ? 3 : 0);
    CxImage stepped;
    for (int frame = 0; frame < recipe.frames; ++frame) {
        const CxImage* bitmap = opened->images.first();
        if (frame > 0) {
            dicom.GetMultiFrameNextImage(&stepped);
            bitmap = &stepped;
        }
        QCOMPARE(int(bitmap->GetWidth()), recipe.columns);
        QCOMPARE(int(bitmap->GetHeight()), recipe.rows);
        if (IsMonochrome(recipe)) {
            // 8 bits, one byte per sample: what the toolkit shows at the chosen window
            QCOMPARE(int(bitmap->GetBpp()), 8);
            const std::vector<Uint8> expected = ToolkitOutput(path, frame, dicom.m_dWindowCenter, dicom.m_dWindowWidth);
            QVERIFY(!expected.empty());
            QVERIFY2(BitmapBytes(*bitmap) == expected, qPrintable(QStringLiteral("frame %1").arg(frame)));
        } else {
            QString why;
            QVERIFY2(ShowsColours(*bitmap, recipe, frame, tolerance, &why), qPrintable(why));
        }
    }
}

void tst_CxImageDCM::choosesWindowByBitDepth_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("limitLow");
    QTest::addColumn<double>("limitHigh");

    {
        // 8 bits stored: fixed window, whatever the file says
        ImageRecipe recipe = SmallRecipe(ImagePreset::Grey8);
        recipe.windowCenter = "50";
        recipe.windowWidth = "100";
        QTest::newRow("8-bit ignores its window") << recipe << 255.0 << 127.0 << -128.0 << 256.0 << 1.0 << 460.0;
        ImageRecipe colour = SmallRecipe(ImagePreset::Rgb);
        QTest::newRow("8-bit colour") << colour << 255.0 << 127.0 << -128.0 << 256.0 << 1.0 << 460.0;
    }
    {
        // 12 of 16 bits: the first of several window values; the range of the pixels
        ImageRecipe recipe = SmallRecipe(ImagePreset::Mr);
        recipe.bitsStored = 12;
        recipe.minStored = 100;
        recipe.maxStored = 3100;
        recipe.windowCenter = "40\\400";
        recipe.windowWidth = "400\\1500";
        QTest::newRow("12-bit, two windows") << recipe << 400.0 << 40.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        recipe.windowCenter.clear();
        recipe.windowWidth.clear();
        QTest::newRow("12-bit, no window") << recipe << 3000.0 << 1600.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        recipe.windowCenter = "40";
        QTest::newRow("12-bit, centre only") << recipe << 3000.0 << 1600.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        // A stored width below 1 is no window: the value range, as without one
        recipe.windowWidth = "0";
        QTest::newRow("12-bit, width 0") << recipe << 3000.0 << 1600.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        recipe.windowWidth = "0.5";
        QTest::newRow("12-bit, width 0.5") << recipe << 3000.0 << 1600.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        recipe.windowWidth = "-400";
        QTest::newRow("12-bit, negative width") << recipe << 3000.0 << 1600.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        recipe.windowWidth = "1";
        QTest::newRow("12-bit, width 1") << recipe << 1.0 << 40.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        // A fractional window of its own in the whole numbers it is shown at: halves up
        recipe.windowCenter = "40.5";
        recipe.windowWidth = "400.5";
        QTest::newRow("12-bit, fractional window") << recipe << 401.0 << 41.0 << 100.0 << 3100.0 << 0.0 << 0.0;
        recipe.windowCenter = "-600.5";
        recipe.windowWidth = "1500.4";
        QTest::newRow("12-bit, fractional centre below 0") << recipe << 1500.0 << -600.0 << 100.0 << 3100.0 << 0.0 << 0.0;
    }
    {
        // Signed with rescale: the range after the modality transform
        const ImageRecipe recipe = SmallRecipe(ImagePreset::Ct);
        QTest::newRow("CT rescaled") << recipe << 400.0 << 40.0 << -3024.0 << 1976.0 << 0.0 << 0.0;
    }
    {
        // A flat image: Smallest and Largest Image Pixel Value, else what the bits can hold
        ImageRecipe recipe = SmallRecipe(ImagePreset::Mr);
        recipe.bitsStored = 12;
        recipe.minStored = recipe.maxStored = 0;
        recipe.windowCenter = "500";
        recipe.windowWidth = "1000";
        recipe.smallestPixelValue = 5;
        recipe.largestPixelValue = 900;
        QTest::newRow("flat, pixel limits") << recipe << 1000.0 << 500.0 << 5.0 << 900.0 << 0.0 << 0.0;
        recipe.smallestPixelValue.reset();
        recipe.largestPixelValue.reset();
        QTest::newRow("flat unsigned") << recipe << 1000.0 << 500.0 << 0.0 << 4095.0 << 0.0 << 0.0;
        recipe.isSigned = true;
        QTest::newRow("flat signed") << recipe << 1000.0 << 500.0 << -2048.0 << 2047.0 << 0.0 << 0.0;
        // Without a window a flat image's range is one value: the narrowest window, with the
        // value at its bottom
        recipe.isSigned = false;
        recipe.windowCenter.clear();
        recipe.windowWidth = "0";
        QTest::newRow("flat, width 0") << recipe << 1.0 << 1.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    {
        // Any other depth: the file's window, else the value range (never a 0/0 window)
        ImageRecipe recipe = SmallRecipe(ImagePreset::Grey8);
        recipe.bitsStored = 7;
        recipe.maxStored = 120;
        QTest::newRow("7-bit, no window") << recipe << 120.0 << 60.0 << 0.0 << 120.0 << 0.0 << 0.0;
        recipe.windowCenter = "30";
        recipe.windowWidth = "50";
        QTest::newRow("7-bit with window") << recipe << 50.0 << 30.0 << 0.0 << 120.0 << 0.0 << 0.0;
        recipe.windowWidth = "0";
        QTest::newRow("7-bit, width 0") << recipe << 120.0 << 60.0 << 0.0 << 120.0 << 0.0 << 0.0;
        recipe.windowCenter = "30.5";
        recipe.windowWidth = "50.5";
        QTest::newRow("7-bit, fractional window") << recipe << 51.0 << 31.0 << 0.0 << 120.0 << 0.0 << 0.0;
    }
    {
        // A multi-frame image without a window: the range of all its frames
        ImageRecipe recipe = SmallRecipe(ImagePreset::Mr);
        recipe.frames = 5;
        recipe.minStored = 0;
        recipe.maxStored = 1000;
        recipe.windowCenter.clear();
        recipe.windowWidth.clear();
        QTest::newRow("multi-frame, no window") << recipe << 1000.0 << 500.0 << 0.0 << 1000.0 << 0.0 << 0.0;
    }
}

void tst_CxImageDCM::choosesWindowByBitDepth()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(double, width);
    QFETCH(double, centre);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, limitLow);
    QFETCH(double, limitHigh);
    auto opened = Open(Write(recipe, Syntax::ExplicitLittle, QStringLiteral("window")));
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    QCOMPARE(dicom.m_dWindowWidth, width);
    QCOMPARE(dicom.m_dWindowCenter, centre);
    QCOMPARE(dicom.m_dMinValue, minValue);
    QCOMPARE(dicom.m_dMaxValue, maxValue);
    QCOMPARE(dicom.m_dLimitLow, limitLow);
    QCOMPARE(dicom.m_dLimitHigh, limitHigh);
    if (IsMonochrome(recipe)) {
        // Shown from the start at that window: rendered again at it, nothing changes
        std::unique_ptr<CxImage> again(dicom.WindowLevelling(int(width), int(centre)));
        QVERIFY(again);
        QVERIFY(BitmapBytes(*again) == BitmapBytes(*opened->images.first()));
    }
}

void tst_CxImageDCM::showsFlatImageAsTheToolkitsRangeWindow_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<double>("centre"); // of a window 1 wide
    QTest::addColumn<int>("grey");      // every pixel
    // Every pixel one stored value, no window of its own
    auto flat = [](ImagePreset preset, int stored) {
        ImageRecipe recipe = SmallRecipe(preset);
        recipe.minStored = recipe.maxStored = stored;
        recipe.windowCenter.clear();
        recipe.windowWidth.clear();
        return recipe;
    };
    // Black: the toolkit's window of the range puts the one value at its bottom
    QTest::newRow("monochrome2 0") << flat(ImagePreset::Mr, 0) << 1.0 << 0;
    QTest::newRow("monochrome2 1000") << flat(ImagePreset::Mr, 1000) << 1001.0 << 0;
    QTest::newRow("monochrome2 -1000 rescaled") << flat(ImagePreset::Ct, 24) << -999.0 << 0;
    ImageRecipe half = flat(ImagePreset::Mr, 7);
    half.rescaleSlope = 0.5;
    half.rescaleIntercept = 0.0;
    QTest::newRow("monochrome2 3.5 rescaled") << half << 4.0 << 0;
    ImageRecipe frames = flat(ImagePreset::Mr, 0);
    frames.frames = 5;
    QTest::newRow("monochrome2 0, 5 frames") << frames << 1.0 << 0;
    ImageRecipe seven = flat(ImagePreset::Grey8, 100);
    seven.bitsStored = 7;
    seven.columns = 34; // the toolkit finds a 0 in the range of an odd number of such pixels
    QTest::newRow("monochrome2 100, 7 of 8 bits") << seven << 101.0 << 0;
    // Black too where the toolkit's window of the range shows white: at the top of a MONOCHROME1
    // window, whose output is inverted
    QTest::newRow("monochrome1 0") << flat(ImagePreset::Cr, 0) << -1.0 << 0;
    QTest::newRow("monochrome1 1000") << flat(ImagePreset::Cr, 1000) << 999.0 << 0;
    ImageRecipe inverse = flat(ImagePreset::Ct, 24);
    inverse.photometric = "MONOCHROME1";
    QTest::newRow("monochrome1 -1000 rescaled") << inverse << -1001.0 << 0;
}

void tst_CxImageDCM::showsFlatImageAsTheToolkitsRangeWindow()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(double, centre);
    QFETCH(int, grey);
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("flat-%1").arg(QTest::currentDataTag()));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    QCOMPARE(dicom.m_dWindowWidth, 1.0);
    QCOMPARE(dicom.m_dWindowCenter, centre);
    QCOMPARE(dicom.m_dMinValue, dicom.m_dMaxValue); // the range stays the value there is

    // MONOCHROME2 as the toolkit's own window of the range shows it; every image all black
    const int last = recipe.frames - 1;
    const bool inverse = recipe.photometric == "MONOCHROME1";
    auto reference = [&](int frame) {
        return inverse ? ToolkitOutput(path, frame, centre, 1.0) : ToolkitMinMaxOutput(path, frame);
    };
    const std::vector<Uint8> toolkit = reference(last);
    QVERIFY(!toolkit.empty());
    QVERIFY(std::all_of(toolkit.begin(), toolkit.end(), [grey](Uint8 value) { return value == grey; }));
    QVERIFY(BitmapBytes(*opened->images.first()) == reference(0));
    // Rendered again at the window in whole numbers, as the view keeps it, and at every frame
    std::unique_ptr<CxImage> again(dicom.WindowLevelling(1, int(centre)));
    QVERIFY(again);
    QVERIFY(BitmapBytes(*again) == reference(0));
    CxImage stepped;
    dicom.GetCxImageByPos(&stepped, last);
    QVERIFY(BitmapBytes(stepped) == toolkit);
}

void tst_CxImageDCM::rangeWindowIsWholeAndHoldsTheRange_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QList<int>>("greys"); // every grey of the picture
    QTest::addColumn<bool>("toolkitsOwn"); // the toolkit's own window of the range
    // No window of their own: the window of the values that occur
    auto ranged = [](ImagePreset preset, int low, int high, std::optional<double> slope = {},
                     std::optional<double> intercept = {}) {
        return RangedRecipe(SmallRecipe(preset), low, high, slope, intercept);
    };
    // Values 0 to 5: the centre 2.5 a half up and the window one wider, so that 0 stays black
    // and every value its own grey
    QTest::newRow("ramp 0 to 5000, slope 0.001")
        << ranged(ImagePreset::Mr, 0, 5000, 0.001, 0.0) << 6.0 << 3.0 << QList<int>{0, 51, 102, 153, 204, 255} << true;
    // A segmentation: 0 black, 1 white
    ImageRecipe segmentation = ranged(ImagePreset::Grey8, 0, 1);
    segmentation.bitsAllocated = 1;
    segmentation.bitsStored = 1;
    QTest::newRow("1-bit, 0 and 1") << segmentation << 2.0 << 1.0 << QList<int>{0, 255} << true;
    // Values within less than one: the toolkit holds them as one or two whole values, which it
    // windows as if they held the intercept's fraction. Two of them get a window that holds
    // both, never a threshold the fraction would show all black or all white; one is flat
    QTest::newRow("slope 0.0001, intercept -1000.3")
        << ranged(ImagePreset::Mr, 0, 5000, 0.0001, -1000.3) << 2.0 << -999.0 << QList<int>{0, 178} << true;
    QTest::newRow("slope 0.0001, intercept 0")
        << ranged(ImagePreset::Mr, 0, 5000, 0.0001, 0.0) << 1.0 << 1.0 << QList<int>{0} << false;
    QTest::newRow("slope 0.0001, intercept 0.7")
        << ranged(ImagePreset::Mr, 0, 5000, 0.0001, 0.7) << 2.0 << 1.0 << QList<int>{178, 255} << true;
    // -3 to 0: the centre -1.5 rounded up keeps -3 black
    QTest::newRow("negative half centre")
        << ranged(ImagePreset::Mr, 0, 3, 1.0, -3.0) << 4.0 << -1.0 << QList<int>{0, 85, 170, 255} << true;
    // A whole centre: width high - low, the value below the highest white as well
    QTest::newRow("whole centre") << ranged(ImagePreset::Mr, 0, 4) << 4.0 << 2.0 << QList<int>{0, 85, 170, 255} << false;
    // MONOCHROME1 the other way round
    ImageRecipe inverse = ranged(ImagePreset::Cr, 0, 5);
    QTest::newRow("monochrome1, 0 to 5") << inverse << 6.0 << 3.0 << QList<int>{0, 51, 102, 153, 204, 255} << true;
}

void tst_CxImageDCM::rangeWindowIsWholeAndHoldsTheRange()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(double, width);
    QFETCH(double, centre);
    QFETCH(QList<int>, greys);
    QFETCH(bool, toolkitsOwn);
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("range-%1").arg(QTest::currentDataTag()));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    QCOMPARE(dicom.m_dWindowWidth, width);
    QCOMPARE(dicom.m_dWindowCenter, centre);

    // Shown as the toolkit shows that whole window
    const std::vector<Uint8> shown = BitmapBytes(*opened->images.first());
    QVERIFY(shown == ToolkitOutput(path, 0, centre, width));
    if (toolkitsOwn)
        QVERIFY(shown == ToolkitMinMaxOutput(path, 0));
    QList<int> levels;
    for (Uint8 value : shown)
        if (!levels.contains(value))
            levels.append(value);
    std::sort(levels.begin(), levels.end());
    QCOMPARE(levels, greys);
    // Rendered again at the window the corner names, it stays as it was
    std::unique_ptr<CxImage> again(dicom.WindowLevelling(int(width), int(centre)));
    QVERIFY(again);
    QVERIFY(BitmapBytes(*again) == shown);
}

void tst_CxImageDCM::zeroFrameAmongOthersKeepsTheRangeWindow()
{
    // A blank first frame among frames with values: the window of the range of every frame, as
    // for any image with a range; the blank frame is its black bottom
    ImageRecipe recipe = SmallRecipe(ImagePreset::Mr);
    recipe.frames = 5;
    recipe.minStored = 200;
    recipe.maxStored = 1800;
    recipe.windowCenter.clear();
    recipe.windowWidth.clear();
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("zero-frame"));
    QVERIFY(ZeroFrame(path, 0));
    BareImage bare(path);
    QVERIFY(bare.image && bare.image->getStatus() == EIS_Normal);
    double low = -1.0;
    double high = -1.0;
    QVERIFY(bare.image->getMinMaxValues(low, high, 0));
    QCOMPARE(low, 0.0);
    QVERIFY(high > 1000.0);

    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    QCOMPARE(dicom.m_dWindowWidth, high - low);
    QCOMPARE(dicom.m_dWindowCenter, (high + low) * 0.5);
    const std::vector<Uint8> blank = BitmapBytes(*opened->images.first());
    QVERIFY(blank == ToolkitOutput(path, 0, dicom.m_dWindowCenter, dicom.m_dWindowWidth));
    QVERIFY(std::all_of(blank.begin(), blank.end(), [](Uint8 value) { return value == 0; }));
    CxImage last;
    dicom.GetCxImageByPos(&last, recipe.frames - 1);
    const std::vector<Uint8> shown = BitmapBytes(last);
    QVERIFY(shown == ToolkitOutput(path, recipe.frames - 1, dicom.m_dWindowCenter, dicom.m_dWindowWidth));
    QVERIFY(*std::max_element(shown.begin(), shown.end()) == 255);
}

void tst_CxImageDCM::windowLevellingRendersMonochromeAtTheWindow()
{
    // A 16-bit image gets the window from the toolkit, the DICOM linear function of the
    // modality values; the bytes come out as the toolkit renders them
    const ImageRecipe recipe = SmallRecipe(ImagePreset::Ct);
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("ct-window"));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    std::unique_ptr<CxImage> bitmap(opened->dicom->WindowLevelling(1000, -200));
    QVERIFY(bitmap);
    QCOMPARE(int(bitmap->GetBpp()), 8);
    QVERIFY(BitmapBytes(*bitmap) == ToolkitOutput(path, 0, -200, 1000));
    for (int x : {0, 7, 20, 32}) {
        const double value = StoredValue(recipe, 0, x, 10) + *recipe.rescaleIntercept;
        const double linear = ((value - (-200 - 0.5)) / (1000 - 1) + 0.5) * 255.0;
        const int expected = int(std::clamp(linear, 0.0, 255.0));
        QVERIFY2(std::abs(int(bitmap->GetQImage().constScanLine(10)[x]) - expected) <= 1, qPrintable(QString::number(x)));
    }
    // A second window replaces the first
    std::unique_ptr<CxImage> again(opened->dicom->WindowLevelling(400, 40));
    QVERIFY(BitmapBytes(*again) == ToolkitOutput(path, 0, 40, 400));
}

void tst_CxImageDCM::colourWindowTable_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("centre");
    QTest::addColumn<QList<int>>("inputs");
    QTest::addColumn<QList<int>>("outputs");
    QTest::newRow("256/128") << 256 << 128 << QList<int>{0, 1, 2, 128, 254, 255} << QList<int>{0, 1, 2, 128, 254, 255};
    QTest::newRow("100/50") << 100 << 50 << QList<int>{0, 1, 50, 98, 99, 255} << QList<int>{0, 2, 128, 252, 255, 255};
    QTest::newRow("threshold 1/100") << 1 << 100 << QList<int>{0, 99, 100, 101, 255} << QList<int>{0, 0, 255, 255, 255};
    QTest::newRow("threshold 0/100") << 0 << 100 << QList<int>{99, 100} << QList<int>{0, 255};
    QTest::newRow("negative width") << -5 << 100 << QList<int>{0, 100, 102, 103, 255} << QList<int>{0, 0, 0, 255, 255};
}

void tst_CxImageDCM::colourWindowTable()
{
    QFETCH(int, width);
    QFETCH(int, centre);
    QFETCH(QList<int>, inputs);
    QFETCH(QList<int>, outputs);
    // Red is the column: every byte value 0..255 occurs in row 0
    ImageRecipe recipe = Preset(ImagePreset::Rgb);
    recipe.columns = 256;
    recipe.rows = 3;
    auto opened = Open(Write(recipe, Syntax::ExplicitLittle, QStringLiteral("rgb-256")));
    QCOMPARE(opened->result, 1);
    std::unique_ptr<CxImage> bitmap(opened->dicom->WindowLevelling(width, centre));
    QVERIFY(bitmap);
    QCOMPARE(int(bitmap->GetBpp()), 24);
    for (int i = 0; i < inputs.size(); ++i) {
        const int x = inputs[i];
        QCOMPARE(ShownColour(recipe, 0, x, 0)[0], x);
        QVERIFY2(Bgr(*bitmap, x, 0)[2] == outputs[i],
                 qPrintable(QStringLiteral("red %1 gave %2, expected %3").arg(x).arg(Bgr(*bitmap, x, 0)[2]).arg(outputs[i])));
    }
}

void tst_CxImageDCM::colourWindowCoversWholePaletteImage()
{
    // Palettes with 8-bit entries: every row, not the first half only, gets the window
    for (ImagePreset preset : {ImagePreset::Palette8, ImagePreset::Palette16}) {
        const ImageRecipe recipe = SmallRecipe(preset);
        auto opened = Open(Write(recipe, Syntax::ExplicitLittle, QStringLiteral("palette-window")));
        QCOMPARE(opened->result, 1);
        std::unique_ptr<CxImage> bitmap(opened->dicom->WindowLevelling(1, 128));
        QVERIFY(bitmap);
        for (int y = 0; y < recipe.rows; ++y)
            for (int x = 0; x < recipe.columns; ++x) {
                const std::array<int, 3> rgb = ShownColour(recipe, 0, x, y);
                const std::array<int, 3> bgr = Bgr(*bitmap, x, y);
                for (int c = 0; c < 3; ++c)
                    QCOMPARE(bgr[std::size_t(2 - c)], rgb[std::size_t(c)] <= 127 ? 0 : 255);
            }
    }
}

void tst_CxImageDCM::colourWindowStaysOffTheStoredOutput()
{
    // Rendering twice at one window gives the same picture, and stepping shows the colours
    // as stored: neither the exchange nor the window is applied twice
    const ImageRecipe recipe = SmallRecipe(ImagePreset::MultiFrameColour);
    auto opened = Open(Write(recipe, Syntax::ExplicitLittle, QStringLiteral("colour-twice")));
    CxImageDCM& dicom = *opened->dicom;
    std::unique_ptr<CxImage> first(dicom.WindowLevelling(100, 80));
    std::unique_ptr<CxImage> second(dicom.WindowLevelling(100, 80));
    QVERIFY(first && second);
    QVERIFY(BitmapBytes(*first) == BitmapBytes(*second));
    QVERIFY(BitmapBytes(*first) != BitmapBytes(*opened->images.first()));
    CxImage frame;
    dicom.GetCxImageByPos(&frame, 0);
    QString why;
    QVERIFY2(ShowsColours(frame, recipe, 0, 0, &why), qPrintable(why));
}

void tst_CxImageDCM::otherColourModelsComeInBitmapOrder_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<QString>("photometric");
    QTest::newRow("HSV") << ImagePreset::Rgb << "HSV";
    QTest::newRow("YBR_PARTIAL_422") << ImagePreset::YbrFull422 << "YBR_PARTIAL_422";
}

void tst_CxImageDCM::otherColourModelsComeInBitmapOrder()
{
    QFETCH(ImagePreset, preset);
    QFETCH(QString, photometric);
    // The same samples read under another colour model: the toolkit delivers RGB, and the
    // bitmap holds it in that order like every other colour image
    ImageRecipe recipe = SmallRecipe(preset);
    recipe.extra.push_back({0x0028, 0x0004, photometric.toStdString()});
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("model-") + photometric);
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    const std::vector<Uint8> expected = ToolkitOutput(path, 0, 0, 0);
    QVERIFY(!expected.empty());
    QVERIFY(BitmapBytes(*opened->images.first()) == expected);
}

void tst_CxImageDCM::stepsFrames_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<int>("bitsStored"); // 0: the preset's
    QTest::addColumn<int>("columns");    // 0: 33
    QTest::addColumn<int>("blank");      // a frame set to 0 (uncompressed 16 bits); -1: none
    // The steps taken on 5 frames: F opens at the first frame, L at the last; + and - step
    // forward and back, a digit goes to that frame index, w renders the current frame at 255/127
    QTest::addColumn<QString>("walk");
    const QString edges = QStringLiteral("FL-++2w9-"); // both ends, past them, by position
    for (ImagePreset preset : {ImagePreset::MultiFrameGrey, ImagePreset::MultiFrameColour})
        for (Syntax syntax : {Syntax::ExplicitLittle, Syntax::ExplicitBig, Syntax::JpegBaseline, Syntax::JpegLossless, Syntax::Rle})
            QTest::addRow("%s/%s", PresetName(preset), SyntaxName(syntax)) << preset << syntax << 0 << 0 << -1 << edges;
    // 16-bit frames read one at a time from files of either byte order
    for (Syntax syntax : {Syntax::ExplicitLittle, Syntax::ImplicitLittle, Syntax::ExplicitBig, Syntax::JpegLossless})
        QTest::addRow("mr16/%s", SyntaxName(syntax)) << ImagePreset::Mr << syntax << 0 << 0 << -1 << edges;
    // Frames of an odd number of bytes, 7 of 8 bits stored: the toolkit's frame-by-frame read
    // of such frames leaves their last pixels unset
    for (Syntax syntax : {Syntax::ExplicitLittle, Syntax::ImplicitLittle, Syntax::ExplicitBig})
        QTest::addRow("grey8-of-7/%s", SyntaxName(syntax)) << ImagePreset::MultiFrameGrey << syntax << 7 << 0 << -1 << edges;
    // Back and forth between middle frames, where a step the wrong way still finds a frame;
    // frames of an even number of bytes, which the toolkit reads one after another
    const std::pair<ImagePreset, Syntax> images[] = {
        {ImagePreset::MultiFrameGrey, Syntax::ExplicitLittle}, {ImagePreset::MultiFrameGrey, Syntax::Rle},
        {ImagePreset::MultiFrameColour, Syntax::ExplicitLittle}, {ImagePreset::MultiFrameColour, Syntax::JpegLossless},
        {ImagePreset::Mr, Syntax::ExplicitBig}};
    for (const auto& [preset, syntax] : images)
        for (const char* walk : {"F++-+--+", "L--+-+", "F2-+-w-+"})
            QTest::addRow("%s/%s middle %s", PresetName(preset), SyntaxName(syntax), walk)
                << preset << syntax << 0 << 34 << -1 << QString::fromLatin1(walk);
    // From a blank frame to brighter ones: the toolkit keeps the blank frame's values in a
    // narrower type than the next frame needs
    for (Syntax syntax : {Syntax::ExplicitLittle, Syntax::ExplicitBig}) {
        QTest::addRow("mr16/%s blank first", SyntaxName(syntax)) << ImagePreset::Mr << syntax << 0 << 34 << 0 << "F++++";
        QTest::addRow("mr16/%s blank middle", SyntaxName(syntax)) << ImagePreset::Mr << syntax << 0 << 34 << 2 << "F2++-";
    }
}

void tst_CxImageDCM::stepsFrames()
{
    QFETCH(ImagePreset, preset);
    QFETCH(Syntax, syntax);
    QFETCH(int, bitsStored);
    QFETCH(int, columns);
    QFETCH(int, blank);
    QFETCH(QString, walk);
    ImageRecipe recipe = SmallRecipe(preset);
    recipe.frames = 5;
    if (bitsStored)
        recipe.bitsStored = bitsStored;
    if (columns)
        recipe.columns = columns;
    const QString path = Write(recipe, syntax, QStringLiteral("steps-%1-%2-%3-%4-%5")
                                                   .arg(PresetName(preset), SyntaxName(syntax))
                                                   .arg(bitsStored)
                                                   .arg(recipe.columns)
                                                   .arg(blank));
    if (blank >= 0)
        QVERIFY(ZeroFrame(path, blank));
    // Each frame as the toolkit renders it: grey at the window last set, colour as delivered;
    // `slack` allows for the colour window at 255/127, which moves some bytes by one
    double windowCentre = 0.0;
    double windowWidth = 0.0;
    auto shows = [&](const CxImage& bitmap, int frame, int slack) {
        const bool monochrome = IsMonochrome(recipe);
        const std::vector<Uint8> expected = ToolkitOutput(path, frame, monochrome ? windowCentre : 0.0, monochrome ? windowWidth : 0.0);
        const std::vector<Uint8> shown = BitmapBytes(bitmap);
        if (expected.empty() || shown.size() != expected.size())
            return false;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (std::abs(int(shown[i]) - int(expected[i])) > slack)
                return false;
        return true;
    };

    std::unique_ptr<Opened> opened;
    CxImage stepped;
    const CxImage* bitmap = nullptr;
    std::unique_ptr<CxImage> windowed;
    int frame = 0;
    for (int i = 0; i < walk.size(); ++i) {
        const char step = walk.at(i).toLatin1();
        int slack = 0;
        if (step == 'F' || step == 'L') {
            opened = Open(path, step == 'L');
            QCOMPARE(opened->result, 1);
            windowCentre = opened->dicom->m_dWindowCenter;
            windowWidth = opened->dicom->m_dWindowWidth;
            frame = step == 'L' ? 4 : 0;
            bitmap = opened->images.first();
        } else {
            QVERIFY(opened);
            CxImageDCM& dicom = *opened->dicom;
            if (step == '+') {
                dicom.GetMultiFrameNextImage(&stepped);
                frame = std::min(frame + 1, 4);
            } else if (step == '-') {
                dicom.GetMultiframePrevImage(&stepped);
                frame = std::max(frame - 1, 0);
            } else if (step == 'w') {
                windowed.reset(dicom.WindowLevelling(255, 127));
                QVERIFY(windowed);
                windowCentre = 127;
                windowWidth = 255;
                slack = IsMonochrome(recipe) ? 0 : 1;
            } else {
                const int position = step - '0';
                dicom.GetCxImageByPos(&stepped, position);
                frame = position > 4 ? 0 : position;
            }
            bitmap = step == 'w' ? windowed.get() : &stepped;
        }
        const QString where = QStringLiteral("after %1: frame %2").arg(walk.left(i + 1)).arg(frame + 1);
        short current = -1;
        short count = -1;
        opened->dicom->GetFramePosition(&current, &count);
        QVERIFY2(current == frame + 1, qPrintable(where + QStringLiteral(", current %1").arg(current)));
        QCOMPARE(int(count), 5);
        QVERIFY2(shows(*bitmap, frame, slack), qPrintable(where));
    }
}

void tst_CxImageDCM::clampsFrameCountToPixelData_data()
{
    QTest::addColumn<Syntax>("syntax");
    QTest::newRow("uncompressed") << Syntax::ExplicitLittle;
    QTest::newRow("rle") << Syntax::Rle;
    QTest::newRow("jpeg") << Syntax::JpegBaseline;
}

void tst_CxImageDCM::clampsFrameCountToPixelData()
{
    QFETCH(Syntax, syntax);
    // The header claims 7 frames; the pixel data holds 3
    ImageRecipe recipe = SmallRecipe(ImagePreset::MultiFrameColour);
    recipe.frames = 3;
    recipe.extra.push_back({0x0028, 0x0008, "7"});
    auto opened = Open(Write(recipe, syntax, QStringLiteral("claims-seven")), true);
    QCOMPARE(opened->result, 1);
    QCOMPARE(opened->dicom->GetFrameCount(), 3);
    QCOMPARE(opened->dicom->m_nCurrentFrame, 3);
    QString why;
    QVERIFY2(ShowsColours(*opened->images.first(), recipe, 2, IsLossy(syntax) ? 16 : 0, &why), qPrintable(why));
}

void tst_CxImageDCM::keepsMultiFramePixelsUndecodedUntilShown()
{
    // A multi-frame JPEG shows its first frame without decoding the others: the data set
    // keeps its compressed pixels, and each frame is decoded when it is shown
    ImageRecipe recipe = SmallRecipe(ImagePreset::MultiFrameColour);
    recipe.frames = 6;
    auto opened = Open(Write(recipe, Syntax::JpegBaseline, QStringLiteral("undecoded")));
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    QCOMPARE(dicom.m_pDataset->getCurrentXfer(), EXS_JPEGProcess1);
    QCOMPARE(int(dicom.m_pDicomImage->getFrameCount()), 1);
    CxImage bitmap;
    dicom.GetCxImageByPos(&bitmap, 4);
    QString why;
    QVERIFY2(ShowsColours(bitmap, recipe, 4, 16, &why), qPrintable(why));
    QCOMPARE(int(dicom.m_pDicomImage->getFirstFrame()), 4);
}

void tst_CxImageDCM::frameOfAVanishedFileIsNotShown()
{
    // Frames of a multi-frame file are read when shown: once the file is gone, a step renders
    // nothing and leaves the caller's bitmap as it was
    ImageRecipe recipe = SmallRecipe(ImagePreset::MultiFrameGrey);
    recipe.columns = 101; // larger than what the toolkit reads at once
    recipe.rows = 80;
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("vanishing"));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    QVERIFY(QFile::remove(path));
    CxImage bitmap;
    opened->dicom->GetCxImageByPos(&bitmap, 2);
    QCOMPARE(int(bitmap.GetWidth()), 0);
    // The step made frame 3 current; it cannot be read, so a re-render gives nothing either
    QCOMPARE(opened->dicom->m_nCurrentFrame, 3);
    std::unique_ptr<CxImage> again(opened->dicom->WindowLevelling(255, 127));
    QVERIFY(!again);
}

void tst_CxImageDCM::singleFrameKeepsOneRepresentation()
{
    for (Syntax syntax : {Syntax::Rle, Syntax::JpegLossless}) {
        auto opened = Open(Write(SmallRecipe(ImagePreset::Ct), syntax, QStringLiteral("one-copy")));
        QCOMPARE(opened->result, 1);
        DcmDataset* data = opened->dicom->m_pDataset;
        QCOMPARE(data->getCurrentXfer(), EXS_LittleEndianExplicit);
        DcmElement* element = nullptr;
        QVERIFY(data->findAndGetElement(DCM_PixelData, element).good());
        auto* pixels = static_cast<DcmPixelData*>(element);
        QVERIFY(!pixels->hasRepresentation(syntax == Syntax::Rle ? EXS_RLELossless : EXS_JPEGProcess14SV1, nullptr));
    }
}

void tst_CxImageDCM::secondaryCaptureIsShownByPixel()
{
    // The header claims colour planes, the samples are by pixel: shown by pixel, and the data
    // set in memory says so
    const ImageRecipe capture = SmallRecipe(ImagePreset::SecondaryCapture);
    auto opened = Open(Write(capture, Syntax::ExplicitLittle, QStringLiteral("capture")));
    QCOMPARE(opened->result, 1);
    Uint16 planar = 9;
    QVERIFY(opened->dicom->m_pDataset->findAndGetUint16(DCM_PlanarConfiguration, planar).good());
    QCOMPARE(int(planar), 0);
    QString why;
    QVERIFY2(ShowsColours(*opened->images.first(), capture, 0, 0, &why), qPrintable(why));

    // Another class keeps its planes
    const ImageRecipe planes = SmallRecipe(ImagePreset::RgbPlanar);
    auto other = Open(Write(planes, Syntax::ExplicitLittle, QStringLiteral("planes")));
    QVERIFY(other->dicom->m_pDataset->findAndGetUint16(DCM_PlanarConfiguration, planar).good());
    QCOMPARE(int(planar), 1);
    QVERIFY2(ShowsColours(*other->images.first(), planes, 0, 0, &why), qPrintable(why));
}

void tst_CxImageDCM::reducedImageFollowsFrameSteps()
{
    // The view keeps the full image, swaps in a reduced copy while a button is held, and
    // swaps back; stepping frames meanwhile shows the new frame at the reduced size
    for (ImagePreset preset : {ImagePreset::MultiFrameGrey, ImagePreset::Ct}) {
        ImageRecipe recipe = SmallRecipe(preset);
        auto opened = Open(Write(recipe, Syntax::Rle, QStringLiteral("reduced")));
        QCOMPARE(opened->result, 1);
        CxImageDCM& dicom = *opened->dicom;
        dicom.m_pFullDicomImage = dicom.m_pDicomImage;
        dicom.m_pReducedDicomImage = dicom.m_pDicomImage->createScaledImage(16UL, 10UL, 4, 0);
        dicom.m_pDicomImage = dicom.m_pReducedDicomImage;
        std::unique_ptr<CxImage> small(dicom.WindowLevelling(255, 127));
        QVERIFY(small);
        QCOMPARE(int(small->GetWidth()), 16);
        QCOMPARE(int(small->GetHeight()), 10);
        if (recipe.frames > 1) {
            CxImage stepped;
            dicom.GetMultiFrameNextImage(&stepped);
            QCOMPARE(int(stepped.GetWidth()), 16);
            QVERIFY(dicom.m_pFullDicomImage != dicom.m_pDicomImage);
            QCOMPARE(dicom.m_pDicomImage, dicom.m_pReducedDicomImage);
        }
        // Back to full size, at the frame now current
        dicom.m_pDicomImage = dicom.m_pFullDicomImage;
        std::unique_ptr<CxImage> full(dicom.WindowLevelling(255, 127));
        QCOMPARE(int(full->GetWidth()), recipe.columns);
        if (recipe.frames > 1) {
            const QString path = m_dir.filePath(QStringLiteral("reduced.dcm"));
            QVERIFY(BitmapBytes(*full) == ToolkitOutput(path, 1, 127, 255));
        }
        // The destructor deletes each of the three images once (the sanitizer run checks)
    }
}

void tst_CxImageDCM::singleFrameReadsTheImageAfterItsPixelDataIsDropped_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Syntax>("syntax");
    const ImagePreset presets[] = {ImagePreset::Ct, ImagePreset::Cr, ImagePreset::Mr, ImagePreset::Grey8,
                                   ImagePreset::Rgb, ImagePreset::Palette8, ImagePreset::Palette16, ImagePreset::YbrFull};
    for (ImagePreset preset : presets)
        for (int columns : {33, 36}) // scan lines padded and not
            QTest::addRow("%s/%d", PresetName(preset), columns) << preset << columns << Syntax::ExplicitLittle;
    QTest::addRow("ct/33/rle") << ImagePreset::Ct << 33 << Syntax::Rle;
    QTest::addRow("cr/36/jpeg-lossless") << ImagePreset::Cr << 36 << Syntax::JpegLossless;
}

void tst_CxImageDCM::singleFrameReadsTheImageAfterItsPixelDataIsDropped()
{
    QFETCH(ImagePreset, preset);
    QFETCH(int, columns);
    QFETCH(Syntax, syntax);
    ImageRecipe recipe = Preset(preset);
    recipe.columns = columns;
    recipe.rows = 23;
    recipe.windowCenter.clear(); // the window comes from the value range
    recipe.windowWidth.clear();
    const QString path = Write(recipe, syntax, QStringLiteral("dropped-%1-%2-%3").arg(PresetName(preset)).arg(columns).arg(SyntaxName(syntax)));
    BareImage bare(path);
    QVERIFY(bare.image && bare.image->getStatus() == EIS_Normal);

    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    // The data set no longer holds the pixels
    QCOMPARE(PixelDataLength(dicom.m_pDataset), 0L);

    const bool monochrome = bare.image->isMonochrome();
    if (monochrome) {
        // The min-max window, from the image's own pixels
        double low = 0.0;
        double high = 0.0;
        QVERIFY(bare.image->getMinMaxValues(low, high, 0));
        if (recipe.bitsAllocated > 8) { // 8 bits take a fixed window
            QCOMPARE(dicom.m_dMinValue, low);
            QCOMPARE(dicom.m_dMaxValue, high);
            // From black to white
            const std::vector<Uint8> shown = BitmapBytes(*opened->images.first());
            QCOMPARE(int(*std::min_element(shown.begin(), shown.end())), 0);
            QCOMPARE(int(*std::max_element(shown.begin(), shown.end())), 255);
        }
        QVERIFY(BitmapBytes(*opened->images.first()) == ToolkitOutput(path, 0, dicom.m_dWindowCenter, dicom.m_dWindowWidth));
        // Every later window, presets among them, and the one the reduced image is made for
        const int windows[][2] = {{400, 40}, {3000, 1000}, {1, 200}, {100000, -5000}};
        for (const auto& window : windows) {
            std::unique_ptr<CxImage> bitmap(dicom.WindowLevelling(window[0], window[1]));
            QVERIFY(bitmap);
            QVERIFY2(BitmapBytes(*bitmap) == ToolkitOutput(path, 0, window[1], window[0]),
                     qPrintable(QStringLiteral("window %1/%2").arg(window[0]).arg(window[1])));
        }
    } else {
        QVERIFY(BitmapBytes(*opened->images.first()) == ToolkitOutput(path, 0, 0, 0));
        std::unique_ptr<CxImage> identity(dicom.WindowLevelling(256, 128)); // the colour window that changes nothing
        QVERIFY(identity);
        QVERIFY(BitmapBytes(*identity) == ToolkitOutput(path, 0, 0, 0));
    }
    // The probe
    for (const QPoint point : {QPoint(0, 0), QPoint(columns - 1, 22), QPoint(columns / 2, 11)}) {
        const std::optional<double> expected = DicomImageAccess::PixelValue(bare.image.get(), 0, point.x(), point.y());
        QVERIFY(expected);
        QCOMPARE(DicomImageAccess::PixelValue(dicom.m_pDicomImage, 0, point.x(), point.y()), expected);
    }
    // The reduced copy the view renders while a button is held
    std::unique_ptr<DicomImage> reducedBare(bare.image->createScaledImage(16UL, 10UL, 4, 0));
    const int reducedWidth = monochrome ? 400 : 256; // colour: the window that changes nothing
    const int reducedCentre = monochrome ? 40 : 128;
    if (monochrome)
        reducedBare->setWindow(reducedCentre, reducedWidth);
    dicom.m_pFullDicomImage = dicom.m_pDicomImage;
    dicom.m_pReducedDicomImage = DicomImageAccess::CreateReducedImage(dicom.m_pDicomImage, 16, 10);
    QVERIFY(dicom.m_pReducedDicomImage);
    dicom.m_pDicomImage = dicom.m_pReducedDicomImage;
    std::unique_ptr<CxImage> small(dicom.WindowLevelling(reducedWidth, reducedCentre));
    QVERIFY(small);
    const auto* out = static_cast<const Uint8*>(reducedBare->getOutputData(8, 0, 0));
    QVERIFY(out);
    QVERIFY(BitmapBytes(*small) == std::vector<Uint8>(out, out + reducedBare->getOutputDataSize(8)));
}

void tst_CxImageDCM::embeddedOverlayKeepsPixelData()
{
    // An overlay plane in the unused high bits of the pixel data reads its bits from there
    ImageRecipe recipe = Preset(ImagePreset::Mr);
    recipe.columns = 32;
    recipe.rows = 20;
    recipe.bitsStored = 12;
    recipe.maxStored = 4095;
    recipe.extra = {{0x6000, 0x0010, "20"}, {0x6000, 0x0011, "32"}, {0x6000, 0x0040, "G"}, {0x6000, 0x0050, "1\\1"},
                    {0x6000, 0x0100, "16"}, {0x6000, 0x0102, "15"}};
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("overlay-embedded"));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    QVERIFY(opened->dicom->m_pDicomImage->getOverlayCount() > 0);
    QCOMPARE(PixelDataLength(opened->dicom->m_pDataset), long(32 * 20 * 2));
    std::unique_ptr<CxImage> bitmap(opened->dicom->WindowLevelling(400, 40));
    QVERIFY(bitmap);
    QVERIFY(BitmapBytes(*bitmap) == ToolkitOutput(path, 0, 40, 400));
}

void tst_CxImageDCM::renderReusesTheTargetItOwnsAlone()
{
    ImageRecipe recipe = SmallRecipe(ImagePreset::Ct);
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("reuse"));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    CxImage target;
    QVERIFY(dicom.WindowLevellingInto(&target, 400, 40));
    // The picture's serial number (the upper half of its cache key) names the allocation
    const qint64 picture = target.GetQImage().cacheKey() >> 32;
    QVERIFY(dicom.WindowLevellingInto(&target, 1000, 200));
    QCOMPARE(target.GetQImage().cacheKey() >> 32, picture); // rendered in place
    QVERIFY(BitmapBytes(target) == ToolkitOutput(path, 0, 200, 1000));
    // A picture shared with another bitmap is left to it
    CxImage shared;
    shared.Copy(target);
    const std::vector<Uint8> before = BitmapBytes(shared);
    QVERIFY(dicom.WindowLevellingInto(&target, 400, 40));
    QVERIFY(target.GetQImage().cacheKey() >> 32 != picture);
    QVERIFY(BitmapBytes(shared) == before);
    QVERIFY(BitmapBytes(target) == ToolkitOutput(path, 0, 40, 400));
}

void tst_CxImageDCM::windowedColourShowsTheCurrentFrame()
{
    const ImageRecipe recipe = SmallRecipe(ImagePreset::MultiFrameColour);
    const QString path = Write(recipe, Syntax::ExplicitLittle, QStringLiteral("colour-frames"));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    CxImage stepped;
    opened->dicom->GetCxImageByPos(&stepped, 2);
    CxImage windowed;
    QVERIFY(opened->dicom->WindowLevellingInto(&windowed, 256, 128)); // a colour window that changes nothing
    QVERIFY(BitmapBytes(windowed) == ToolkitOutput(path, 2, 0, 0));
    QVERIFY(BitmapBytes(windowed) != ToolkitOutput(path, 0, 0, 0));
}

void tst_CxImageDCM::colourWindowThatChangesNothingGivesTheToolkitOutput_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("centre");
    QTest::addColumn<bool>("identity");
    const std::pair<ImagePreset, Syntax> images[] = {
        {ImagePreset::Rgb, Syntax::ExplicitLittle},
        {ImagePreset::RgbPlanar, Syntax::ExplicitLittle},
        {ImagePreset::MultiFrameColour, Syntax::JpegLossless},
        {ImagePreset::YbrFull, Syntax::ExplicitLittle},
        {ImagePreset::Palette8, Syntax::ExplicitLittle},
    };
    for (const auto& [preset, syntax] : images) {
        const QString name = QStringLiteral("%1 %2").arg(PresetName(preset), SyntaxName(syntax));
        QTest::newRow(qPrintable(name + " 256/128")) << preset << syntax << 256 << 128 << true;
        // The window an 8-bit image opens with moves some samples up by one
        QTest::newRow(qPrintable(name + " 255/127")) << preset << syntax << 255 << 127 << false;
        QTest::newRow(qPrintable(name + " 100/80")) << preset << syntax << 100 << 80 << false;
    }
}

void tst_CxImageDCM::colourWindowThatChangesNothingGivesTheToolkitOutput()
{
    QFETCH(ImagePreset, preset);
    QFETCH(Syntax, syntax);
    QFETCH(int, width);
    QFETCH(int, centre);
    QFETCH(bool, identity);
    ImageRecipe recipe = SmallRecipe(preset);
    // Every sample value occurs
    recipe.columns = 256;
    recipe.rows = 6;
    const QString path = Write(recipe, syntax, QStringLiteral("colour-window-%1-%2").arg(width).arg(int(preset)));
    auto opened = Open(path);
    QCOMPARE(opened->result, 1);
    const int frame = recipe.frames > 1 ? 2 : 0;
    opened->dicom->m_nCurrentFrame = frame + 1;
    CxImage windowed;
    QVERIFY(opened->dicom->WindowLevellingInto(&windowed, width, centre));
    const std::vector<Uint8> toolkit = ToolkitOutput(path, frame, 0, 0);
    // The linear window of 0..255 on each sample of the toolkit's output
    std::vector<Uint8> expected = toolkit;
    const int half = (width - 1) / 2;
    for (Uint8& sample : expected) {
        const double x = sample;
        if (x <= (centre - 0.5) - half)
            sample = 0;
        else if (x > (centre - 0.5) + half)
            sample = 255;
        else
            sample = Uint8(std::trunc(((x - (centre - 0.5)) / (width - 1) + 0.5) * 255.0 + 1e-9));
    }
    QVERIFY(BitmapBytes(windowed) == expected);
    QCOMPARE(expected == toolkit, identity);
}

void tst_CxImageDCM::refusedFilesReturnZero_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("failure"); // the line the pane shows
    const QString jpegLs = QStringLiteral("JPEG-LS images are not shown");
    const QString jpeg2000 = QStringLiteral("JPEG 2000 images are not shown");
    const QString unreadable = QStringLiteral("The file could not be read");
    QTest::newRow("jpeg-ls") << "jpeg-ls" << jpegLs;
    QTest::newRow("jpeg-ls multi-frame") << "jpeg-ls-multi" << jpegLs;
    QTest::newRow("jpeg-2000") << "jpeg-2000" << jpeg2000;
    QTest::newRow("jpeg-2000 multi-frame") << "jpeg-2000-multi" << jpeg2000;
    QTest::newRow("jpeg processes 3 and 5") << "jpeg-3-5" << "JPEG Extended (processes 3 and 5) images are not shown";
    QTest::newRow("another compression") << "mpeg2" << "MPEG2 Main Profile @ Main Level images are not shown";
    QTest::newRow("no pixel data") << "no-pixels" << "The file holds no pixel data";
    QTest::newRow("truncated") << "truncated" << "The pixel data could not be read";
    QTest::newRow("not dicom") << "not-dicom" << unreadable;
    QTest::newRow("missing file") << "missing" << unreadable;
    QTest::newRow("empty path") << "" << unreadable;
}

void tst_CxImageDCM::refusedFilesReturnZero()
{
    QFETCH(QString, kind);
    QFETCH(QString, failure);
    const QString path = kind.isEmpty() ? QString() : m_dir.filePath(QStringLiteral("refused-") + kind + QStringLiteral(".dcm"));
    const ImageRecipe single = SmallRecipe(ImagePreset::Ct);
    const ImageRecipe multi = SmallRecipe(ImagePreset::MultiFrameColour);
    if (kind == "jpeg-ls")
        QCOMPARE(WriteImage(single, Syntax::JpegLs, path), QString());
    else if (kind == "jpeg-ls-multi")
        QCOMPARE(WriteImage(multi, Syntax::JpegLs, path), QString());
    else if (kind == "jpeg-2000")
        QCOMPARE(WriteImage(single, Syntax::Jpeg2000, path), QString());
    else if (kind == "jpeg-2000-multi")
        QCOMPARE(WriteImage(multi, Syntax::Jpeg2000, path), QString());
    else if (kind == "jpeg-3-5")
        QCOMPARE(WriteImage(single, Syntax::JpegExtended35, path), QString());
    else if (kind == "no-pixels")
        QCOMPARE(WriteWithoutPixelData(single, path), QString());
    else if (kind == "truncated")
        QCOMPARE(WriteTruncated(single, path), QString());
    else if (kind == "not-dicom")
        QCOMPARE(WriteNotDicom(path), QString());
    else if (kind == "mpeg2")
        QVERIFY(StampTransferSyntax(Write(single, Syntax::JpegLossless, QStringLiteral("to-stamp")), "1.2.840.10008.1.2.4.100", path));

    CxImageDCM dicom;
    QList<CxImage*> images;
    QCOMPARE(dicom.LoadDCM(kind.isEmpty() ? nullptr : QFile::encodeName(path).constData(), &images, FALSE), 0);
    QCOMPARE(dicom.GetLoadFailure(), failure);
    QVERIFY(images.isEmpty());
    QVERIFY(dicom.GetFrameCount() <= 0);
    QVERIFY(!dicom.WindowLevelling(400, 40));
    CxImage untouched;
    dicom.GetCxImageByPos(&untouched, 0);
    dicom.GetMultiFrameNextImage(&untouched);
    QCOMPARE(int(untouched.GetWidth()), 0);
    short current = -1;
    short count = -1;
    dicom.GetFramePosition(&current, &count);
    QCOMPARE(int(count), 0);
    // A second load on the same object still works
    const QString good = Write(single, Syntax::ExplicitLittle, QStringLiteral("after-refusal"));
    QCOMPARE(dicom.LoadDCM(QFile::encodeName(good).constData(), &images, FALSE), 1);
    QCOMPARE(images.size(), 1);
    QCOMPARE(dicom.GetLoadFailure(), QString());
    qDeleteAll(images);
}

void tst_CxImageDCM::destroyedObjectAnswersAsEmpty()
{
    auto opened = Open(Write(SmallRecipe(ImagePreset::MultiFrameGrey), Syntax::ExplicitLittle, QStringLiteral("destroyed")));
    CxImageDCM& dicom = *opened->dicom;
    QVERIFY(dicom.GetFrameInterval() > 0);
    dicom.DestroyImageObject();
    QVERIFY(!dicom.m_pDataset && !dicom.m_pFileFormat && !dicom.m_pDicomImage);
    QCOMPARE(dicom.GetFrameCount(), -1);
    QVERIFY(!dicom.WindowLevelling(255, 127));
    QCOMPARE(dicom.GetFrameInterval(), 0);
    QString text = QStringLiteral("kept");
    dicom.GetSOPInstanceUID(&text);
    QCOMPARE(text, QStringLiteral("kept"));
    dicom.DestroyImageObject(); // twice is harmless
}

void tst_CxImageDCM::tellsLackOfMemoryFromDamage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qulonglong>("room");      // bytes the child may map besides what it holds
    QTest::addColumn<bool>("perAllocation");   // holds also where the room bounds each allocation
    QTest::addColumn<QString>("failure");      // empty: the picture is made
    const qulonglong kMiB = 1024 * 1024;
    const QString memory = QStringLiteral("Not enough memory to show this image");
    const QString pixels = QStringLiteral("The pixel data could not be read");
    // A 1024 x 1024 image of 16-bit values holds 2 MiB of pixels, as does each of its frames
    QTest::newRow("sound, room for all of it") << "sound" << 64 * kMiB << false << QString();
    QTest::newRow("sound, no room for its pixels") << "sound" << kMiB << true << memory;
    QTest::newRow("sound, room for its pixels but not their conversion") << "sound" << 3 * kMiB << false << memory;
    QTest::newRow("sound JPEG, no room to decode it") << "jpeg" << kMiB << true << memory;
    // Its values no longer fit in 16 bits: the toolkit's new 32-bit copy throws when it finds no room
    QTest::newRow("sound CT whose rescale widens its values, no room for them") << "wide" << 5 * kMiB << false << memory;
    QTest::newRow("sound multi-frame, no room for a frame") << "multi" << kMiB << true << memory;
    QTest::newRow("sound multi-frame, room for a frame but not its conversion") << "multi" << 3 * kMiB << false << memory;
    QTest::newRow("pixel data cut short") << "truncated" << kMiB << true << pixels;
    QTest::newRow("pixel data shorter than a frame") << "short" << kMiB << true << pixels;
    QTest::newRow("a high bit past the bits allocated") << "high-bit" << 3 * kMiB << true << pixels;
    QTest::newRow("multi-frame whose first frame does not decode") << "bad-frame" << 64 * kMiB << true << pixels;
}

// A sound file whose picture found no room says so, at whatever step that was; a damaged one
// says it is damaged with as little room. Each row opens the file in a child process.
void tst_CxImageDCM::tellsLackOfMemoryFromDamage()
{
    QFETCH(QString, kind);
    QFETCH(qulonglong, room);
    QFETCH(bool, perAllocation);
    QFETCH(QString, failure);
    if (LowMemoryChild::kSanitized && !perAllocation)
        QSKIP("the address sanitizer bounds each allocation, not the room");

    ImageRecipe large = Preset(ImagePreset::Cr);
    large.columns = 1024;
    large.rows = 1024;
    ImageRecipe frames = Preset(ImagePreset::Mr);
    frames.columns = 1024;
    frames.rows = 1024;
    frames.frames = 3;
    const QString path = m_dir.filePath(QStringLiteral("little-memory-%1.dcm").arg(kind));
    if (kind == QLatin1String("sound"))
        QCOMPARE(WriteImage(large, Syntax::ExplicitLittle, path), QString());
    else if (kind == QLatin1String("jpeg"))
        QCOMPARE(WriteImage(large, Syntax::JpegLossless, path), QString());
    else if (kind == QLatin1String("wide")) {
        ImageRecipe wide = Preset(ImagePreset::Ct);
        wide.columns = 1024;
        wide.rows = 1024;
        wide.rescaleSlope = 100.0;
        QCOMPARE(WriteImage(wide, Syntax::ExplicitLittle, path), QString());
    }
    else if (kind == QLatin1String("multi"))
        QCOMPARE(WriteImage(frames, Syntax::ExplicitLittle, path), QString());
    else if (kind == QLatin1String("truncated"))
        QCOMPARE(WriteTruncated(large, path), QString());
    else if (kind == QLatin1String("short"))
        QCOMPARE(WriteDamaged(Damage::ShortPixelData, path), QString());
    else if (kind == QLatin1String("bad-frame"))
        QCOMPARE(WriteFrameSizeMismatch(path, 3, 0), QString());
    else {
        ImageRecipe highBit = large;
        highBit.extra.push_back({0x0028, 0x0102, "20"});
        QCOMPARE(WriteImage(highBit, Syntax::ExplicitLittle, path), QString());
    }
    const QString warmUp = Write(SmallRecipe(ImagePreset::Cr), Syntax::JpegLossless, QStringLiteral("little-memory-warm-up"));

    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kLoadFileVariable), path);
    environment.insert(QString::fromLatin1(kWarmUpFileVariable), warmUp);
    QByteArray output;
    const int code = LowMemoryChild::Run("load", room, environment, 30000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    const QMap<qulonglong, ChildLoad> loads = ChildLoads(output);
    QVERIFY2(loads.contains(0), output.constData());
    const ChildLoad load = loads.value(0);
    const bool made = failure.isEmpty();
    QCOMPARE(load.result, made ? 1 : 0);
    QCOMPARE(load.images, made ? 1 : 0);
    QCOMPARE(load.lacked, failure == QLatin1String("Not enough memory to show this image"));
    QCOMPARE(load.failure, failure);
}

void tst_CxImageDCM::tellsLackOfMemoryFromDamageInEveryCodec_data()
{
    QTest::addColumn<ImageRecipe>("recipe");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<QString>("damage"); // empty: a sound file
    const auto large = [](ImagePreset preset, int frames = 1) {
        ImageRecipe recipe = Preset(preset);
        recipe.columns = 512;
        recipe.rows = 512;
        recipe.frames = frames;
        return recipe;
    };
    // Single frames are read and decoded whole, frames of a multi-frame file one at a time
    const struct {
        const char* name;
        ImagePreset preset;
        Syntax syntax;
        int frames;
    } kinds[] = {
        {"MONOCHROME2 8-bit, JPEG baseline", ImagePreset::Grey8, Syntax::JpegBaseline, 1},
        {"MONOCHROME1 12-bit, JPEG extended", ImagePreset::Cr, Syntax::JpegExtended, 1},
        {"MONOCHROME2 16-bit, JPEG lossless", ImagePreset::Ct, Syntax::JpegLossless, 1},
        {"MONOCHROME2 16-bit, RLE", ImagePreset::Ct, Syntax::Rle, 1},
        {"MONOCHROME2 16-bit", ImagePreset::Mr, Syntax::ExplicitLittle, 1},
        {"RGB, JPEG baseline", ImagePreset::Rgb, Syntax::JpegBaseline, 1},
        {"RGB, JPEG lossless", ImagePreset::Rgb, Syntax::JpegLossless, 1},
        {"RGB, RLE", ImagePreset::Rgb, Syntax::Rle, 1},
        {"RGB", ImagePreset::Rgb, Syntax::ExplicitLittle, 1},
        {"RGB by plane", ImagePreset::RgbPlanar, Syntax::ExplicitLittle, 1},
        {"YBR_FULL", ImagePreset::YbrFull, Syntax::ExplicitLittle, 1},
        {"YBR_FULL, RLE", ImagePreset::YbrFull, Syntax::Rle, 1},
        {"YBR_FULL_422, JPEG baseline", ImagePreset::YbrFull422, Syntax::JpegBaseline, 1},
        {"PALETTE COLOR", ImagePreset::Palette16, Syntax::ExplicitLittle, 1},
        {"PALETTE COLOR, RLE", ImagePreset::Palette16, Syntax::Rle, 1},
        {"PALETTE COLOR, JPEG lossless", ImagePreset::Palette8, Syntax::JpegLossless, 1},
        {"multi-frame MONOCHROME2 8-bit, JPEG baseline", ImagePreset::MultiFrameGrey, Syntax::JpegBaseline, 3},
        {"multi-frame MONOCHROME1 12-bit, JPEG extended", ImagePreset::Cr, Syntax::JpegExtended, 3},
        {"multi-frame MONOCHROME2 16-bit, JPEG lossless", ImagePreset::Ct, Syntax::JpegLossless, 3},
        {"multi-frame MONOCHROME2 16-bit, RLE", ImagePreset::Ct, Syntax::Rle, 3},
        {"multi-frame MONOCHROME2 16-bit", ImagePreset::Mr, Syntax::ExplicitLittle, 3},
        {"multi-frame RGB, JPEG baseline", ImagePreset::MultiFrameColour, Syntax::JpegBaseline, 3},
        {"multi-frame RGB, JPEG lossless", ImagePreset::MultiFrameColour, Syntax::JpegLossless, 3},
        {"multi-frame RGB, RLE", ImagePreset::MultiFrameColour, Syntax::Rle, 3},
        {"multi-frame RGB", ImagePreset::MultiFrameColour, Syntax::ExplicitLittle, 3},
        {"multi-frame YBR_FULL, RLE", ImagePreset::YbrFull, Syntax::Rle, 3},
        {"multi-frame PALETTE COLOR, RLE", ImagePreset::Palette16, Syntax::Rle, 3},
    };
    for (const auto& kind : kinds)
        QTest::newRow(kind.name) << large(kind.preset, kind.frames) << kind.syntax << QString();
    // The header alone larger than the smaller rooms: the read finds no room before any pixel
    ImageRecipe header = large(ImagePreset::Mr);
    header.privateTextBytes = 4 * 1024 * 1024;
    QTest::newRow("MONOCHROME2 16-bit, a header of 4 MiB") << header << Syntax::ExplicitLittle << QString();
    // Damaged files of the same size
    for (const char* damage : {"pixel data cut short", "pixel data cut short, multi-frame", "JPEG, a marker no decoder reads",
                               "JPEG, a frame header of twice its rows", "RLE, 16 segments claimed",
                               "RLE, a segment past its fragment"})
        QTest::newRow(damage) << large(ImagePreset::Mr, QByteArray(damage).contains("multi") ? 3 : 1)
                              << Syntax::ExplicitLittle << QString::fromLatin1(damage);
}

// A sound image in any codec and colour model, opened with more and more room, shows a picture
// or says memory is short: never that its pixels could not be read. A damaged one, from a room
// of a few MiB on, says they could not be read, and never shows a picture. Each row opens its
// file at every room in one child process.
void tst_CxImageDCM::tellsLackOfMemoryFromDamageInEveryCodec()
{
    QFETCH(ImageRecipe, recipe);
    QFETCH(Syntax, syntax);
    QFETCH(QString, damage);
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer bounds each allocation, not the room");
    const QString path = m_dir.filePath(QStringLiteral("codec-%1.dcm").arg(QString::fromLatin1(QTest::currentDataTag())));
    const int side = recipe.columns;
    QString problem;
    if (damage.isEmpty())
        problem = WriteImage(recipe, syntax, path);
    else if (damage.startsWith(QLatin1String("pixel data cut short")))
        problem = WriteTruncated(recipe, path);
    else if (damage == QLatin1String("JPEG, a marker no decoder reads"))
        problem = WriteDamaged(Damage::JpegTemAfterSoi, path, side, side);
    else if (damage == QLatin1String("JPEG, a frame header of twice its rows"))
        problem = WriteFrameSizeMismatch(path, 3, 0, side, side);
    else if (damage == QLatin1String("RLE, 16 segments claimed"))
        problem = WriteDamaged(Damage::RleSegmentCount, path, side, side);
    else
        problem = WriteDamaged(Damage::RleOffsetPastFragment, path, side, side);
    QCOMPARE(problem, QString());
    const QString warmUp = Write(SmallRecipe(ImagePreset::Cr), Syntax::JpegLossless, QStringLiteral("little-memory-warm-up"));

    // From 64 KiB to 16 MiB, a fifth more each time, and ample room
    const qulonglong kKiB = 1024;
    QList<qulonglong> rooms;
    for (qulonglong room = 64 * kKiB; room < 16384 * kKiB; room = room * 6 / 5)
        rooms << room;
    rooms << 65536 * kKiB;
    QStringList list;
    for (qulonglong room : rooms)
        list << QString::number(room);
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kLoadFileVariable), path);
    environment.insert(QString::fromLatin1(kWarmUpFileVariable), warmUp);
    environment.insert(QString::fromLatin1(kRoomsVariable), list.join(QLatin1Char(',')));
    QByteArray output;
    const int code = LowMemoryChild::Run("load", 1, environment, 60000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    const QMap<qulonglong, ChildLoad> loads = ChildLoads(output);
    QVERIFY2(loads.size() == rooms.size(), output.constData());

    const QString memory = QStringLiteral("Not enough memory to show this image");
    const QString pixels = QStringLiteral("The pixel data could not be read");
    // What each room gave, for the failure messages
    QString seen;
    for (qulonglong room : rooms) {
        const ChildLoad load = loads.value(room);
        seen += QStringLiteral(" %1 KiB: %2;").arg(room / kKiB).arg(load.result == 1 ? QStringLiteral("picture") : load.failure);
    }
    for (qulonglong room : rooms) {
        const ChildLoad load = loads.value(room);
        const bool picture = load.result == 1 && load.images == 1 && !load.lacked && load.failure.isEmpty();
        const bool noRoom = load.result == 0 && load.images == 0 && load.lacked && load.failure == memory;
        const bool damaged = load.result == 0 && load.images == 0 && !load.lacked && load.failure == pixels;
        if (damage.isEmpty())
            QVERIFY2(picture || noRoom, qPrintable(QStringLiteral("at %1 KiB:%2").arg(room / kKiB).arg(seen)));
        else
            QVERIFY2(room >= 1024 * kKiB ? damaged : damaged || noRoom, qPrintable(QStringLiteral("at %1 KiB:%2").arg(room / kKiB).arg(seen)));
    }
    // A sound file meets the shortage, and shows its picture with ample room
    if (damage.isEmpty())
        QVERIFY2(loads.first().lacked && loads.last().result == 1, qPrintable(seen));
}

// A frame step that found no memory says so, and the image keeps its frames; the next step, with
// memory back, to a frame that does not decode, says that frame is damaged, not that memory is
// short, and the first frame shows again. In a child process.
void tst_CxImageDCM::tellsADamagedFrameAfterAFrameThatFoundNoMemory()
{
    if (LowMemoryChild::kSanitized)
        QSKIP("the address sanitizer bounds each allocation, not the room");
    const QString path = m_dir.filePath(QStringLiteral("frames-after-a-shortage.dcm"));
    QCOMPARE(WriteFrameSizeMismatch(path, 3, 2, 1024, 1024), QString());
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kLoadFileVariable), path);
    QByteArray output;
    const int code = LowMemoryChild::Run("frames", 256 * 1024, environment, 30000, &output);
    QVERIFY2(code == 0, (QByteArray("child ended with ") + QByteArray::number(code) + ": " + output).constData());
    const int at = output.indexOf("RESULT ");
    QVERIFY2(at >= 0, output.constData());
    QCOMPARE(output.mid(at + 7, output.indexOf('\n', at) - at - 7), QByteArray("second 1 frames 3 third 0 0 first 0 1"));
}

void tst_CxImageDCM::framePictureKeepsItsFrameAfterSteps_data()
{
    QTest::addColumn<int>("shown"); // the frame shown after the first: -1 the next one by a step
    QTest::newRow("a step to the next frame") << -1;
    QTest::newRow("a jump past the next frame") << 2;
}

// The image of a frame read on its own moves on with the frame shown: a picture of an earlier
// frame can't be rendered again from it, so it keeps its pixels where a pane gives back what it
// can, and never shows another frame
void tst_CxImageDCM::framePictureKeepsItsFrameAfterSteps()
{
    QFETCH(int, shown);
    ImageRecipe recipe = Preset(ImagePreset::MultiFrameGrey);
    recipe.columns = 64;
    recipe.rows = 48;
    recipe.frames = 3;
    auto opened = Open(Write(recipe, Syntax::ExplicitLittle, QStringLiteral("frame-picture")));
    QCOMPARE(opened->result, 1);
    CxImageDCM& dicom = *opened->dicom;
    CxImage& first = *opened->images.front();
    const std::vector<Uint8> pixels = BitmapBytes(first);
    CxImage other;
    if (shown < 0)
        dicom.GetMultiFrameNextImage(&other);
    else
        dicom.GetCxImageByPos(&other, shown);
    QVERIFY(other.IsValid() && BitmapBytes(other) != pixels);
    // As a pane gives back the pictures it can render again
    first.Defer();
    QVERIFY(BitmapBytes(first) == pixels);
}

ORVANE_LOW_MEMORY_TEST_MAIN(tst_CxImageDCM, QCoreApplication, LoadWithLittleMemory)

#include "tst_CxImageDCM.moc"
