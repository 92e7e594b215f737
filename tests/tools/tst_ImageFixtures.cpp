// The image fixture generator, read back with the toolkit: every kind it writes loads with
// the pixels its content functions promise, and every kind the viewer must refuse fails.

// Qt
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpls/djdecode.h>

// Orvane
#include "study/DicomCodecs.h"
#include "tools/fixtures/ImageFixtures.h"

// std
#include <cstdlib>
#include <memory>

using namespace Fixtures;

Q_DECLARE_METATYPE(Fixtures::ImagePreset)
Q_DECLARE_METATYPE(Fixtures::Syntax)

namespace {

// Only the two lossy JPEG processes count as lossy, so JpegLossless, RLE and the uncompressed
// syntaxes are held to exact values in the readback checks.
bool IsLossy(Syntax syntax)
{
    return syntax == Syntax::JpegBaseline || syntax == Syntax::JpegExtended;
}

// Only the two grey photometrics count; palette and the colour kinds fall to the colour branches
// of the checks.
bool IsMonochrome(const ImageRecipe& recipe)
{
    return recipe.photometric == "MONOCHROME1" || recipe.photometric == "MONOCHROME2";
}

// A small image of the preset, with a width that is odd where the format allows it.
ImageRecipe SmallRecipe(ImagePreset preset)
{
    // Starts from the preset and shrinks only the size and frame count, keeping its bit depth,
    // photometric and other settings.
    ImageRecipe recipe = Preset(preset);
    // YBR_FULL_422 gets the even width 34 because the generator refuses an odd width for it (the
    // "422 of odd width" refusal row); every other kind gets the odd width 33.
    recipe.columns = recipe.photometric == "YBR_FULL_422" ? 34 : 33;
    recipe.rows = 21;
    // Multi-frame presets are cut to three frames, which still leaves a frame 2 to compare against
    // frame 0; single-frame presets keep their count.
    if (recipe.frames > 1)
        recipe.frames = 3;
    return recipe;
}

// The image is built from the file object, and members are destroyed in reverse order, so the
// image goes before the file it was made from.
struct Loaded {
    std::unique_ptr<DcmFileFormat> file;
    // Both conditions start out good, so after a failed load `decompressed` still reads good and
    // means nothing; callers check `loaded` first.
    OFCondition loaded = EC_Normal;
    OFCondition decompressed = EC_Normal;
    // Null whenever loading or decompression failed, since only a good decompression builds it.
    std::unique_ptr<DicomImage> image;
};

Loaded Load(const QString& path)
{
    Loaded result;
    result.file = std::make_unique<DcmFileFormat>();
    // encodeName turns the path into the local 8-bit encoding that the toolkit's char-pointer file
    // API takes.
    result.loaded = result.file->loadFile(QFile::encodeName(path).constData());
    if (result.loaded.bad())
        return result;
    DcmDataset* data = result.file->getDataset();
    // Converts the pixel data to uncompressed explicit little endian with whatever decoders are
    // registered at the time; for a syntax without one it fails, which is how the refused kinds
    // show up.
    result.decompressed = data->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
    if (result.decompressed.good())
        result.image = std::make_unique<DicomImage>(result.file.get(), data->getCurrentXfer(), CIF_AcrNemaCompatibility);
    return result;
}

// The stored sample of the decompressed data set, as the generator's content function sees it.
int RawSample(DcmDataset* data, const ImageRecipe& recipe, int frame, int x, int y)
{
    // Frames lie one after another, each rows x columns samples in row order, one sample per
    // pixel. This holds for the monochrome and palette kinds it is used on. Example: frame 1, x 2,
    // y 3 at 33 x 21 gives (1*21+3)*33+2 = 794.
    const std::size_t index = (std::size_t(frame) * recipe.rows + y) * recipe.columns + x;
    if (recipe.bitsAllocated == 16) {
        const Uint16* words = nullptr;
        data->findAndGetUint16Array(DCM_PixelData, words);
        const Uint16 word = words[index];
        // The word is reinterpreted through Sint16 for signed images, so a stored 0xFC00 comes
        // back as -1024 rather than 64512.
        return recipe.isSigned ? int(Sint16(word)) : int(word);
    }
    const Uint8* bytes = nullptr;
    data->findAndGetUint8Array(DCM_PixelData, bytes);
    return bytes[index];
}

// Reads every component of the value joined by backslashes, so a two-valued pixel spacing comes
// back as "0.5\0.6". Since `value` starts empty, a missing tag gives an empty string.
QString Text(DcmDataset* data, const DcmTagKey& tag)
{
    OFString value;
    data->findAndGetOFStringArray(tag, value);
    return QString::fromLatin1(value.c_str());
}

// Lets recipe fields, held as std::string, be compared with read-back QStrings of the same type.
QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

class tst_ImageFixtures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writesEveryKindReadably_data();
    void writesEveryKindReadably();
    void writesAttributesOfTheRecipe();
    void refusesSyntaxesThePixelsCannotTake_data();
    void refusesSyntaxesThePixelsCannotTake();
    void refusedKindsFailToLoad_data();
    void refusedKindsFailToLoad();
    void jpegLsStreamIsGenuine();
    void secondaryCaptureClaimsPlanesItDoesNotHave();
    void contentIsDeterministicAndAsymmetric();
    void phantomLooksLikeAnatomy();
    void framesCarryTheirNumber();

private:
    // Created in initTestCase and held for the whole run of the test object.
    std::unique_ptr<DicomCodecs> m_codecs;
    // One directory for every file. Some names are reused: each refusal row writes "refused.dcm",
    // and each preset overwrites "phantom.dcm".
    QTemporaryDir m_dir;
};

void tst_ImageFixtures::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    // The temporary directory is created with the test object; an invalid one would make every
    // later file path unusable.
    QVERIFY(m_dir.isValid());
}

void tst_ImageFixtures::writesEveryKindReadably_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<Syntax>("syntax");
    // The syntaxes the viewer must read. JPEG-LS, JPEG 2000 and JPEG extended 3-5 are left out
    // here and are covered as refused kinds instead.
    const Syntax readable[] = {Syntax::ExplicitLittle, Syntax::ImplicitLittle, Syntax::ExplicitBig, Syntax::JpegBaseline,
                               Syntax::JpegExtended,   Syntax::JpegLossless,   Syntax::Rle};
    for (ImagePreset preset : AllPresets()) {
        for (Syntax syntax : readable) {
            const ImageRecipe recipe = SmallRecipe(preset);
            // Lossy JPEG takes 8 or 12 bits, no palette; YBR_FULL_422 comes from lossy JPEG or raw
            const bool bitsFit = syntax == Syntax::JpegBaseline ? recipe.bitsStored <= 8
                                 : syntax == Syntax::JpegExtended ? recipe.bitsStored <= 12 : true;
            // Skips the pairings the generator refuses. A preset stored with more than 8 bits
            // never meets JpegBaseline, more than 12 never meets JpegExtended, and palette never
            // meets either lossy process.
            if (!bitsFit || (IsLossy(syntax) && recipe.photometric == "PALETTE COLOR"))
                continue;
            // A 4:2:2 image is only written raw or lossy, matching the "422 in RLE" refusal row.
            if (recipe.photometric == "YBR_FULL_422" && (syntax == Syntax::JpegLossless || syntax == Syntax::Rle))
                continue;
            // Rows are named preset/syntax so a failure names the pairing.
            QTest::addRow("%s/%s", PresetName(preset), SyntaxName(syntax)) << preset << syntax;
        }
    }
}

void tst_ImageFixtures::writesEveryKindReadably()
{
    QFETCH(ImagePreset, preset);
    QFETCH(Syntax, syntax);
    // Built again from the same preset, so the dimensions and content agree with what the data
    // function expected.
    ImageRecipe recipe = SmallRecipe(preset);
    recipe.extra.clear(); // the Secondary Capture header claim has its own test
    const QString path = m_dir.filePath(QStringLiteral("%1-%2.dcm").arg(PresetName(preset), SyntaxName(syntax)));
    // WriteImage returns an empty string on success and the reason otherwise; comparing against an
    // empty string prints that reason on failure.
    QCOMPARE(WriteImage(recipe, syntax, path), QString());

    Loaded loaded = Load(path);
    QVERIFY2(loaded.loaded.good(), loaded.loaded.text());
    QVERIFY2(loaded.decompressed.good(), loaded.decompressed.text());
    OFString xfer;
    loaded.file->getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, xfer);
    // Proves the file was written under the requested syntax, not merely that it loads.
    QCOMPARE(QString::fromLatin1(xfer.c_str()), QString::fromLatin1(SyntaxUid(syntax)));

    // Safe to dereference only because decompression was verified good, which is the one case in
    // which Load builds the image.
    DicomImage& image = *loaded.image;
    QCOMPARE(image.getStatus(), EIS_Normal);
    QCOMPARE(int(image.getWidth()), recipe.columns);
    QCOMPARE(int(image.getHeight()), recipe.rows);
    QCOMPARE(int(image.getFrameCount()), recipe.frames);

    DcmDataset* data = loaded.file->getDataset();
    const bool lossy = IsLossy(syntax);
    for (int frame = 0; frame < recipe.frames; ++frame) {
        // Palette images are checked twice: their stored indices here, and the colours those
        // indices give in the branch below.
        if (IsMonochrome(recipe) || recipe.photometric == "PALETTE COLOR") {
            // The stored values themselves: exact unless lossy
            const int tolerance = lossy ? (recipe.bitsStored > 8 ? 24 : 3) : 0;
            for (int y = 0; y < recipe.rows; ++y)
                for (int x = 0; x < recipe.columns; ++x) {
                    const int expected = StoredValue(recipe, frame, x, y);
                    const int actual = RawSample(data, recipe, frame, x, y);
                    if (std::abs(actual - expected) > tolerance)
                        QFAIL(qPrintable(QStringLiteral("frame %1 (%2, %3): %4, expected %5").arg(frame).arg(x).arg(y).arg(actual).arg(expected)));
                }
        }
        if (!IsMonochrome(recipe)) {
            // What a viewer shows: exact for RGB and palette, up to the colour conversion for YBR
            const int tolerance = lossy ? 16 : (recipe.photometric.rfind("YBR", 0) == 0 ? 3 : 0);
            // Renders the frame as 8 bits per sample, interleaved RGB, row after row. The buffer
            // belongs to the image and is reused by the next call.
            const auto* rgb = static_cast<const Uint8*>(image.getOutputData(8, static_cast<unsigned long>(frame), 0));
            QVERIFY(rgb);
            for (int y = 0; y < recipe.rows; ++y)
                for (int x = 0; x < recipe.columns; ++x) {
                    const std::array<int, 3> expected = ShownColour(recipe, frame, x, y);
                    for (int c = 0; c < 3; ++c) {
                        // Three bytes per pixel. At 33 columns, pixel (2, 1) starts at (33+2)*3 =
                        // 105: red 105, green 106, blue 107.
                        const int actual = rgb[(std::size_t(y) * recipe.columns + x) * 3 + c];
                        if (std::abs(actual - expected[c]) > tolerance)
                            QFAIL(qPrintable(QStringLiteral("frame %1 (%2, %3) channel %4: %5, expected %6")
                                                 .arg(frame).arg(x).arg(y).arg(c).arg(actual).arg(expected[c])));
                    }
                }
        }
    }
}

void tst_ImageFixtures::writesAttributesOfTheRecipe()
{
    ImageRecipe recipe = Preset(ImagePreset::MultiFrameColour);
    recipe.frames = 2;
    // A frame time of 40 ms means 1000/40 = 25 frames per second, which is what both frame-rate
    // attributes must read back.
    recipe.frameTime = 40.0;
    recipe.pixelSpacing = "0.5\\0.6";
    recipe.smallestPixelValue = 12;
    recipe.largestPixelValue = 240;
    // Entries are group, element and value. This one is the manufacturer's model name, read back
    // at the end of this block.
    recipe.extra.push_back({0x0008, 0x1090, "Model One"});
    const QString path = m_dir.filePath(QStringLiteral("attributes.dcm"));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());

    Loaded loaded = Load(path);
    QVERIFY(loaded.loaded.good());
    DcmDataset* data = loaded.file->getDataset();
    QCOMPARE(Text(data, DCM_SOPClassUID), Text(recipe.sopClassUid));
    QCOMPARE(Text(data, DCM_SOPInstanceUID), Text(recipe.sopInstanceUid));
    QCOMPARE(Text(data, DCM_StudyInstanceUID), Text(recipe.studyInstanceUid));
    QCOMPARE(Text(data, DCM_SeriesInstanceUID), Text(recipe.seriesInstanceUid));
    QCOMPARE(Text(data, DCM_PatientName), Text(recipe.patientName));
    QCOMPARE(Text(data, DCM_PatientID), Text(recipe.patientId));
    QCOMPARE(Text(data, DCM_PatientBirthDate), Text(recipe.patientBirthDate));
    QCOMPARE(Text(data, DCM_PatientSex), Text(recipe.patientSex));
    QCOMPARE(Text(data, DCM_StudyDate), Text(recipe.studyDate));
    QCOMPARE(Text(data, DCM_StudyTime), Text(recipe.studyTime));
    QCOMPARE(Text(data, DCM_Modality), Text(recipe.modality));
    QCOMPARE(Text(data, DCM_SeriesDescription), Text(recipe.seriesDescription));
    QCOMPARE(Text(data, DCM_PixelSpacing), QStringLiteral("0.5\\0.6"));
    QCOMPARE(Text(data, DCM_NumberOfFrames), QStringLiteral("2"));
    // The double 40.0 must be written as "40", with no decimals.
    QCOMPARE(Text(data, DCM_FrameTime), QStringLiteral("40"));
    QCOMPARE(Text(data, DCM_RecommendedDisplayFrameRate), QStringLiteral("25"));
    QCOMPARE(Text(data, DCM_CineRate), QStringLiteral("25"));
    QCOMPARE(Text(data, DCM_SmallestImagePixelValue), QStringLiteral("12"));
    QCOMPARE(Text(data, DCM_LargestImagePixelValue), QStringLiteral("240"));
    QCOMPARE(Text(data, DCM_ManufacturerModelName), QStringLiteral("Model One"));

    // Empty texts and unset numbers are not written at all
    ImageRecipe bare = Preset(ImagePreset::Grey8);
    // The checks below also expect Grey8 to leave the frame count, frame time and window centre
    // unset on its own.
    bare.modality.clear();
    bare.studyDate.clear();
    const QString barePath = m_dir.filePath(QStringLiteral("bare.dcm"));
    QCOMPARE(WriteImage(bare, Syntax::ExplicitLittle, barePath), QString());
    Loaded bareLoaded = Load(barePath);
    DcmDataset* bareData = bareLoaded.file->getDataset();
    QVERIFY(!bareData->tagExists(DCM_Modality));
    QVERIFY(!bareData->tagExists(DCM_StudyDate));
    // A single-frame image gets no Number of Frames at all, not a value of 1.
    QVERIFY(!bareData->tagExists(DCM_NumberOfFrames));
    QVERIFY(!bareData->tagExists(DCM_FrameTime));
    QVERIFY(!bareData->tagExists(DCM_WindowCenter));

    // A signed image stores its limits signed
    ImageRecipe ct = Preset(ImagePreset::Ct);
    ct.smallestPixelValue = -1024;
    const QString ctPath = m_dir.filePath(QStringLiteral("ct-limits.dcm"));
    QCOMPARE(WriteImage(ct, Syntax::ExplicitLittle, ctPath), QString());
    Loaded ctLoaded = Load(ctPath);
    Sint16 smallest = 0;
    // findAndGetSint16 succeeds only on a signed-short element, so this checks the value
    // representation as well as the value.
    QVERIFY(ctLoaded.file->getDataset()->findAndGetSint16(DCM_SmallestImagePixelValue, smallest).good());
    QCOMPARE(int(smallest), -1024);
}

void tst_ImageFixtures::refusesSyntaxesThePixelsCannotTake_data()
{
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<int>("columns");
    // Each row is a pairing the generator must reject. The column count lets the last row give
    // YBR_FULL_422 an odd width, while the RLE row keeps 34 so that only the syntax is at issue.
    QTest::newRow("16-bit in baseline") << ImagePreset::Ct << Syntax::JpegBaseline << 33;
    QTest::newRow("16-bit in extended") << ImagePreset::Mr << Syntax::JpegExtended << 33;
    QTest::newRow("palette in lossy") << ImagePreset::Palette8 << Syntax::JpegBaseline << 33;
    QTest::newRow("422 in RLE") << ImagePreset::YbrFull422 << Syntax::Rle << 34;
    QTest::newRow("422 of odd width") << ImagePreset::YbrFull422 << Syntax::ExplicitLittle << 33;
}

void tst_ImageFixtures::refusesSyntaxesThePixelsCannotTake()
{
    QFETCH(ImagePreset, preset);
    QFETCH(Syntax, syntax);
    QFETCH(int, columns);
    ImageRecipe recipe = SmallRecipe(preset);
    // Overrides SmallRecipe's width with the row's.
    recipe.columns = columns;
    const QString path = m_dir.filePath(QStringLiteral("refused.dcm"));
    QVERIFY(!WriteImage(recipe, syntax, path).isEmpty());
    // A refusal must leave no file behind. Every row uses the same name, so a leftover would also
    // be seen by the next row.
    QVERIFY(!QFile::exists(path));
}

void tst_ImageFixtures::refusedKindsFailToLoad_data()
{
    // `kind` picks the writer; `fileLoads` and `pixelsDecode` are what Load must report for it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ImagePreset>("preset");
    QTest::addColumn<bool>("fileLoads");
    QTest::addColumn<bool>("pixelsDecode");
    QTest::newRow("jpeg-ls grey") << "jpeg-ls" << ImagePreset::Mr << true << false;
    QTest::newRow("jpeg-ls colour") << "jpeg-ls" << ImagePreset::MultiFrameColour << true << false;
    QTest::newRow("jpeg-2000 grey") << "jpeg-2000" << ImagePreset::Ct << true << false;
    QTest::newRow("jpeg-2000 colour") << "jpeg-2000" << ImagePreset::Rgb << true << false;
    QTest::newRow("jpeg-extended-3-5") << "jpeg-extended-3-5" << ImagePreset::Cr << true << false;
    // With no pixel data there is nothing to convert, so decompression reports good, yet the image
    // has nothing to show.
    QTest::newRow("no pixel data") << "no-pixels" << ImagePreset::Ct << true << true;
    QTest::newRow("truncated") << "truncated" << ImagePreset::Cr << false << false;
    QTest::newRow("not dicom") << "not-dicom" << ImagePreset::Ct << false << false;
}

void tst_ImageFixtures::refusedKindsFailToLoad()
{
    QFETCH(QString, kind);
    QFETCH(ImagePreset, preset);
    QFETCH(bool, fileLoads);
    QFETCH(bool, pixelsDecode);
    const ImageRecipe recipe = SmallRecipe(preset);
    const QString path = m_dir.filePath(kind + QStringLiteral(".dcm"));
    QString written;
    // Any kind not matched by the branches above, here "not-dicom", falls to WriteNotDicom.
    if (kind == "jpeg-ls")
        written = WriteImage(recipe, Syntax::JpegLs, path);
    else if (kind == "jpeg-2000")
        written = WriteImage(recipe, Syntax::Jpeg2000, path);
    else if (kind == "jpeg-extended-3-5")
        written = WriteImage(recipe, Syntax::JpegExtended35, path);
    else if (kind == "no-pixels")
        written = WriteWithoutPixelData(recipe, path);
    else if (kind == "truncated")
        written = WriteTruncated(recipe, path);
    else
        written = WriteNotDicom(path);
    // Even the broken kinds must be written without error, since the breakage is intended.
    QCOMPARE(written, QString());

    Loaded loaded = Load(path);
    QCOMPARE(loaded.loaded.good(), fileLoads);
    // After a failed load, `decompressed` keeps its default and would wrongly read good, so it is
    // not compared.
    if (!fileLoads)
        return;
    QCOMPARE(loaded.decompressed.good(), pixelsDecode);
    // Only the no-pixel row gets here with an image; every other row fails decompression and
    // leaves the pointer null.
    if (loaded.image) // decodes, yet holds no image
        QCOMPARE(loaded.image->getStatus(), EIS_MissingAttribute);
}

void tst_ImageFixtures::jpegLsStreamIsGenuine()
{
    // The refused JPEG-LS file holds a real code stream: with the JPEG-LS decoder it decodes
    // to the exact pixels, so the viewer's refusal is about the syntax, not a broken file.
    const ImageRecipe recipe = SmallRecipe(ImagePreset::Mr);
    const QString path = m_dir.filePath(QStringLiteral("genuine-jpeg-ls.dcm"));
    QCOMPARE(WriteImage(recipe, Syntax::JpegLs, path), QString());
    // The decoder is registered only around this one load, so the other tests still find JPEG-LS
    // undecodable.
    DJLSDecoderRegistration::registerCodecs();
    Loaded loaded = Load(path);
    // Unregistering after Load is harmless because the decoded samples are already in the data
    // set.
    DJLSDecoderRegistration::cleanup();
    QVERIFY2(loaded.decompressed.good(), loaded.decompressed.text());
    DcmDataset* data = loaded.file->getDataset();
    for (int y = 0; y < recipe.rows; ++y)
        for (int x = 0; x < recipe.columns; ++x)
            QCOMPARE(RawSample(data, recipe, 0, x, y), StoredValue(recipe, 0, x, y));
}

void tst_ImageFixtures::secondaryCaptureClaimsPlanesItDoesNotHave()
{
    // The preset's extra attributes are kept here, unlike in the readback test, because they carry
    // the header claim under test.
    const ImageRecipe recipe = SmallRecipe(ImagePreset::SecondaryCapture);
    const QString path = m_dir.filePath(QStringLiteral("secondary-capture.dcm"));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
    Loaded loaded = Load(path);
    DcmDataset* data = loaded.file->getDataset();
    Uint16 planar = 0;
    QVERIFY(data->findAndGetUint16(DCM_PlanarConfiguration, planar).good());
    // The header claims planar configuration 1, colour by plane.
    QCOMPARE(int(planar), 1);
    // This is the Secondary Capture Image Storage SOP class.
    QCOMPARE(Text(data, DCM_SOPClassUID), QStringLiteral("1.2.840.10008.5.1.4.1.1.7"));

    // Read as the header says, the colours are wrong; read by pixel, they are right
    auto matches = [&](DicomImage& image) {
        const auto* rgb = static_cast<const Uint8*>(image.getOutputData(8, 0, 0));
        for (int y = 0; y < recipe.rows; ++y)
            for (int x = 0; x < recipe.columns; ++x)
                for (int c = 0; c < 3; ++c)
                    if (rgb[(std::size_t(y) * recipe.columns + x) * 3 + c] != ShownColour(recipe, 0, x, y)[c])
                        return false;
        return true;
    };
    QVERIFY(!matches(*loaded.image));
    // Only the data set is changed; the image already made keeps its reading, so a second image is
    // built from the edited data.
    data->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    DicomImage byPixel(loaded.file.get(), data->getCurrentXfer(), CIF_AcrNemaCompatibility);
    QVERIFY(matches(byPixel));
}

void tst_ImageFixtures::contentIsDeterministicAndAsymmetric()
{
    for (ImagePreset preset : AllPresets()) {
        const ImageRecipe recipe = SmallRecipe(preset);
        // The far corners: last frame, right column, bottom row.
        const int last = recipe.frames - 1;
        const int right = recipe.columns - 1;
        const int bottom = recipe.rows - 1;
        if (IsMonochrome(recipe) || recipe.photometric == "PALETTE COLOR") {
            // The content starts at the smallest stored value at the first pixel and reaches the
            // largest at the last pixel of the last frame, so the whole range is used.
            QCOMPARE(StoredValue(recipe, 0, 0, 0), recipe.minStored);
            QCOMPARE(StoredValue(recipe, last, right, bottom), recipe.maxStored);
            // No mirror image or transposition of a frame equals the frame
            QVERIFY(StoredValue(recipe, 0, right, 0) != StoredValue(recipe, 0, 0, bottom));
            // Needs at least 6 rows and columns, which the 33 x 21 size provides. Swapping the
            // coordinates catches a transposed read.
            QVERIFY(StoredValue(recipe, 0, 5, 2) != StoredValue(recipe, 0, 2, 5));
        } else {
            const std::array<int, 3> corner = ShownColour(recipe, 0, right, 0);
            QVERIFY(corner[0] != corner[2]); // red and blue differ, so an exchange shows
            // Top-right and bottom-left differ, so a flipped image shows.
            QVERIFY(ShownColour(recipe, 0, right, 0) != ShownColour(recipe, 0, 0, bottom));
        }
        if (recipe.frames > 1)
            QVERIFY(ShownColour(recipe, 0, 3, 3) != ShownColour(recipe, last, 3, 3));
        // A separately built recipe yields the same sample, so the content depends on nothing but
        // the recipe and the position.
        QCOMPARE(StoredValue(recipe, last, 7, 9), StoredValue(SmallRecipe(preset), last, 7, 9));
    }
}

void tst_ImageFixtures::phantomLooksLikeAnatomy()
{
    ImageRecipe ct = Preset(ImagePreset::Ct);
    ct.content = Content::Phantom;
    ct.columns = 256;
    ct.rows = 256;
    // Maps u and v from [-1, 1) to pixels and adds the rescale intercept. Example: u 0.42 on 256
    // columns gives int(1.42/2*256) = 181; v 0 gives 128. A u of 1 would give 256, outside the
    // image. The intercept is dereferenced, so the Ct preset must set one.
    auto hu = [&](double u, double v) {
        const int x = int((u + 1.0) / 2.0 * ct.columns);
        const int y = int((v + 1.0) / 2.0 * ct.rows);
        return StoredValue(ct, 0, x, y) + *ct.rescaleIntercept;
    };
    // -0.98 maps to int(0.02/2*256) = 2, near the top-left corner.
    QVERIFY(hu(-0.98, -0.98) <= -900);             // air outside the body
    QVERIFY(hu(0.42, 0.0) < -600);                 // lung
    QVERIFY(std::abs(hu(0.0, 0.25) - 45) < 30);    // soft tissue
    QVERIFY(hu(0.0, 0.40) > 700);                  // vertebral body's cortex
    QVERIFY(hu(0.10, -0.02) > 100);                // blood in the heart

    // The beating heart changes between frames of a multi-frame image
    ImageRecipe loop = Preset(ImagePreset::MultiFrameGrey);
    loop.content = Content::Phantom;
    loop.columns = 128;
    loop.rows = 128;
    int changed = 0;
    for (int y = 0; y < loop.rows; ++y)
        for (int x = 0; x < loop.columns; ++x)
            changed += StoredValue(loop, 0, x, y) != StoredValue(loop, 2, x, y);
    // Counts the pixels that differ between frames 0 and 2 of a 128 x 128 loop; more than 50 must
    // change.
    QVERIFY(changed > 50);

    // Pictures for a person to look at
    const QByteArray output = qgetenv("ORVANE_TEST_OUTPUT");
    // With the variable unset, no pictures are written and the test ends here.
    if (output.isEmpty())
        return;
    for (ImagePreset preset : AllPresets()) {
        ImageRecipe recipe = Preset(preset);
        recipe.content = Content::Phantom;
        recipe.columns = recipe.rows = 200;
        recipe.extra.clear();
        const QString path = m_dir.filePath(QStringLiteral("phantom.dcm"));
        QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
        Loaded loaded = Load(path);
        DicomImage& image = *loaded.image;
        if (image.isMonochrome())
            image.setMinMaxWindow();
        const auto* pixels = static_cast<const uchar*>(image.getOutputData(8, 0, 0));
        QVERIFY(pixels);
        const bool grey = image.isMonochrome();
        // The QImage wraps the toolkit's buffer without copying it, so it is saved before the
        // image or its buffer changes. A row is 200 bytes for grey or 600 for RGB.
        QImage picture(pixels, recipe.columns, recipe.rows, recipe.columns * (grey ? 1 : 3),
                       grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        // Creates the output directory if it does not exist yet.
        QDir().mkpath(QString::fromLocal8Bit(output));
        picture.save(QDir(QString::fromLocal8Bit(output)).filePath(QStringLiteral("phantom-%1.png").arg(PresetName(preset))));
    }
}

void tst_ImageFixtures::framesCarryTheirNumber()
{
    // Read back through the toolkit, each frame's mark tells its number; anything else is no mark
    ImageRecipe recipe = Preset(ImagePreset::MultiFrameColour);
    recipe.content = Content::Phantom;
    recipe.columns = 160;
    recipe.rows = 40;
    recipe.frames = 6;
    recipe.frameNumberMark = true;
    const QString path = m_dir.filePath(QStringLiteral("marked.dcm"));
    // A lossless syntax, so the mark's levels reach the decoder unchanged.
    QCOMPARE(WriteImage(recipe, Syntax::JpegLossless, path), QString());
    Loaded loaded = Load(path);
    QVERIFY(loaded.image);
    // The levels at the middles of the cells, `down` rows lower
    const auto levels = [&](int frame, int down) {
        std::vector<int> read;
        const auto* pixels = static_cast<const uchar*>(loaded.image->getOutputData(8, unsigned(frame), 0));
        // A null buffer leaves the vector empty.
        for (int cell = 0; pixels && cell < kFrameMarkCells; ++cell) {
            const std::array<int, 2> p = FrameMarkCellCentre(recipe.columns, recipe.rows, cell);
            // Three bytes per pixel, row p[1]+down, column p[0]; the cell's level is the mean of
            // its red, green and blue.
            const uchar* rgb = pixels + 3 * ((p[1] + down) * recipe.columns + p[0]);
            read.push_back((rgb[0] + rgb[1] + rgb[2]) / 3);
        }
        return read;
    };
    for (int frame = 0; frame < recipe.frames; ++frame)
        QCOMPARE(FrameFromMark(levels(frame, 0)), frame);
    // One cell height lower reads the picture below the mark, which must not decode as a frame
    // number.
    QCOMPARE(FrameFromMark(levels(0, kFrameMarkCellHeight)), -1); // the picture below the mark

    // Every bit of the number counts; a grey cell or a wrong end cell is no mark
    std::vector<int> cells(kFrameMarkCells, 255);
    cells.back() = 0;
    // Two of the cells carry no bit of the number. With n cells, all number bits set therefore
    // gives 2^(n-2) - 1.
    QCOMPARE(FrameFromMark(cells), (1 << (kFrameMarkCells - 2)) - 1);
    // A mid level of 128 is neither on nor off, so the whole mark is rejected.
    cells[3] = 128;
    QCOMPARE(FrameFromMark(cells), -1);
    cells[3] = 255;
    // With the last cell no longer 0, the end cell is wrong and there is no mark.
    cells.back() = 255;
    QCOMPARE(FrameFromMark(cells), -1);
}

// Runs every slot under a QCoreApplication, needing no window system.
QTEST_GUILESS_MAIN(tst_ImageFixtures)
#include "tst_ImageFixtures.moc"
