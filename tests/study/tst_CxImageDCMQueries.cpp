// CxImageDCM attribute queries: formats, precedence, spacing variants and the rule that a
// query writes the caller's value only when the attribute has one.

// Qt
#include <QTemporaryDir>
#include <QtTest>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcspchrs.h>

// Orvane
#include "platform/CxImage.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tools/fixtures/ImageFixtures.h"

// std
#include <limits>
#include <memory>
#include <optional>

using namespace Fixtures;

// Checks CxImageDCM's attribute queries against DICOM files that the fixtures write, one small
// file per case. Each test builds an ImageRecipe, usually from BareRecipe so that only the
// attribute under test carries a value. Open writes the recipe to a fresh file in m_dir and loads
// it into a new CxImageDCM held in m_dicom, then the test calls queries through the returned
// pointer. Queries take the caller's variable by pointer, and the rows check both the converted
// value and whether the caller's prior value survives an absent, empty or rejected attribute. Each
// Open destroys the previous CxImageDCM and its images, so a pointer from an earlier Open must not
// be used after the next one.
Q_DECLARE_METATYPE(Fixtures::Syntax)

namespace {

using TextQuery = void (CxImageDCM::*)(QString*);

// A small image with no descriptive attribute at all but its UIDs.
ImageRecipe BareRecipe()
{
    // Starts from the MR preset so that the UIDs and pixel format come from it; 9 by 7 pixels
    // keeps each written file small.
    ImageRecipe recipe = Preset(ImagePreset::Mr);
    recipe.columns = 9;
    recipe.rows = 7;
    // Every text the preset fills is emptied, so a test adds back only the attribute it checks,
    // and the absent rows below depend on none of these carrying a value.
    for (std::string* text : {&recipe.patientName, &recipe.patientId, &recipe.patientBirthDate, &recipe.patientSex, &recipe.studyId,
                              &recipe.seriesNumber, &recipe.instanceNumber, &recipe.accessionNumber, &recipe.institutionName,
                              &recipe.referringPhysicianName, &recipe.studyDate, &recipe.studyTime, &recipe.contentDate,
                              &recipe.contentTime, &recipe.studyDescription, &recipe.seriesDescription, &recipe.modality,
                              &recipe.pixelSpacing, &recipe.imagerPixelSpacing, &recipe.windowCenter, &recipe.windowWidth})
        text->clear();
    return recipe;
}

// A small enhanced MR image, its spacings in its functional groups.
ImageRecipe SmallEnhancedMr()
{
    // The preset's functional groups are kept; only the image size shrinks, as in BareRecipe.
    ImageRecipe recipe = Preset(ImagePreset::EnhancedMr);
    recipe.columns = 9;
    recipe.rows = 7;
    return recipe;
}

// The query of each name, so that test rows can name them.
TextQuery QueryNamed(const QString& name)
{
    // Built once on first use; the keys are the names exactly as the data rows spell them, odd
    // spellings included.
    static const QHash<QString, TextQuery> queries = {
        {"GetImageModality", &CxImageDCM::GetImageModality},
        {"GetPatientID", &CxImageDCM::GetPatientID},
        {"GetPatienrSex", &CxImageDCM::GetPatienrSex},
        {"GetStudyDescr", &CxImageDCM::GetStudyDescr},
        {"GetSeriesDescription", &CxImageDCM::GetSeriesDescription},
        {"GetAccessionNo", &CxImageDCM::GetAccessionNo},
        {"GetStudyInstitutionName", &CxImageDCM::GetStudyInstitutionName},
        {"GetStudyDate", &CxImageDCM::GetStudyDate},
        {"GetPatientBirthDate", &CxImageDCM::GetPatientBirthDate},
        {"GetContentDate", &CxImageDCM::GetContentDate},
        {"GetStudyTime", &CxImageDCM::GetStudyTime},
        {"GetContentTime", &CxImageDCM::GetContentTime},
        {"GetReferringPhysiciansName", &CxImageDCM::GetReferringPhysiciansName},
    };
    // QHash::value returns a null member pointer for an unknown name, and calling through that is
    // undefined, so every query name in a row must match a key here.
    return queries.value(name);
}

} // namespace

// QtTest runs the private slots in declaration order, calling each *_data slot first to build the
// rows of its test; Q_OBJECT lets moc list those slots.
class tst_CxImageDCMQueries : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test; a failed check here stops the whole run.
    void initTestCase();
    void cleanupTestCase();

    // Each pair below is a data slot and the test that QFETCHes its columns by name, so the column
    // names and types in the two must agree.
    void textQueries_data();
    void textQueries();
    void textQueriesKeepTheCallersTextWithoutValue_data();
    void textQueriesKeepTheCallersTextWithoutValue();
    void patientNameComponents_data();
    void patientNameComponents();
    void textsInTheirCharacterSet_data();
    void textsInTheirCharacterSet();
    void referringPhysicianComposesOntoTheCallersText_data();
    void referringPhysicianComposesOntoTheCallersText();
    void imageNumbers();
    void pixelValueLimits_data();
    void pixelValueLimits();
    void windowFromDataset_data();
    void windowFromDataset();
    void numberOfFrames_data();
    void numberOfFrames();
    void frameIntervalPrecedence_data();
    void frameIntervalPrecedence();
    void frameIntervalIsCached();
    void pixelSpacingForMeasurements_data();
    void pixelSpacingForMeasurements();
    void imagerPixelSpacingForScale_data();
    void imagerPixelSpacingForScale();
    void measurementSpacing_data();
    void measurementSpacing();
    void measurementSpacingOfEnhancedImages_data();
    void measurementSpacingOfEnhancedImages();
    void spacingQueriesTakeTheFrameRendered_data();
    void spacingQueriesTakeTheFrameRendered();
    // Uses a CxImageDCM that never loaded a file, so it needs no Open.
    void queriesWithoutFileChangeNothing();

private:
    // Returns a pointer owned by m_dicom; it stays valid only until the next Open or
    // cleanupTestCase.
    CxImageDCM* Open(const ImageRecipe& recipe, Syntax syntax = Syntax::ExplicitLittle);

    // Created in initTestCase before any file is loaded and kept until the test object goes.
    std::unique_ptr<DicomCodecs> m_codecs;
    // QTemporaryDir deletes the directory and every written file when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<CxImageDCM> m_dicom;
    // Filled by LoadDCM and owned here; every pointer is deleted with qDeleteAll before the list
    // is reused.
    QList<CxImage*> m_images;
    // Counts the files written, so each Open gets a new file name.
    int m_files = 0;
};

void tst_CxImageDCMQueries::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    // Without a directory Open could write nothing, so the run stops here instead of failing every
    // test later.
    QVERIFY(m_dir.isValid());
}

void tst_CxImageDCMQueries::cleanupTestCase()
{
    // The images go before the CxImageDCM; clearing the list leaves no dangling pointers in it.
    qDeleteAll(m_images);
    m_images.clear();
    m_dicom.reset();
}

CxImageDCM* tst_CxImageDCMQueries::Open(const ImageRecipe& recipe, Syntax syntax)
{
    // Frees the previous file's images so that the list holds only those of the file loaded below.
    qDeleteAll(m_images);
    m_images.clear();
    // The pre-increment names the first file query-1.dcm, the next query-2.dcm, and so on, so a
    // load never reads a file written for an earlier case.
    const QString path = m_dir.filePath(QStringLiteral("query-%1.dcm").arg(++m_files));
    // WriteImage returns an empty string on success; a problem is only warned about, so a failed
    // write shows up as a failing comparison in the test.
    const QString problem = WriteImage(recipe, syntax, path);
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    // A fresh object per file, so nothing cached from the previous file, such as m_nFrameInterval,
    // carries over; assigning to m_dicom destroys the old object.
    m_dicom = std::make_unique<CxImageDCM>();
    // A result other than 1 counts as a failed load and is only warned about; QFile::encodeName
    // gives the path in the local 8-bit encoding the call takes.
    if (m_dicom->LoadDCM(QFile::encodeName(path).constData(), &m_images, FALSE) != 1)
        qWarning("%s did not load", qPrintable(path));
    return m_dicom.get();
}

void tst_CxImageDCMQueries::textQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("element"); // (group << 16) | element
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("modality") << "GetImageModality" << 0x00080060 << "CT" << "CT";
    // The trailing padding space is dropped from the returned text.
    QTest::newRow("patient id") << "GetPatientID" << 0x00100020 << "ORV-17 " << "ORV-17";
    QTest::newRow("sex") << "GetPatienrSex" << 0x00100040 << "O" << "O";
    QTest::newRow("study description") << "GetStudyDescr" << 0x00081030 << "Chest CT" << "Chest CT";
    QTest::newRow("series description") << "GetSeriesDescription" << 0x0008103E << "Axial 5mm" << "Axial 5mm";
    QTest::newRow("accession") << "GetAccessionNo" << 0x00080050 << "A77" << "A77";
    QTest::newRow("institution") << "GetStudyInstitutionName" << 0x00080080 << "North Clinic" << "North Clinic";
    // An eight-digit date comes back day first: 20110803 gives 03-08-2011.
    QTest::newRow("study date") << "GetStudyDate" << 0x00080020 << "20110803" << "03-08-2011";
    QTest::newRow("study date, dotted") << "GetStudyDate" << 0x00080020 << "1999.05.24" << "24-05-1999";
    // Unlike an absent attribute, a value that is not a date replaces the caller's text with an
    // empty string.
    QTest::newRow("study date, year only") << "GetStudyDate" << 0x00080020 << "2011" << "";
    QTest::newRow("study date, no date") << "GetStudyDate" << 0x00080020 << "5.-.0-19" << "";
    QTest::newRow("birth date") << "GetPatientBirthDate" << 0x00100030 << "19650314" << "14-03-1965";
    QTest::newRow("birth date, dotted") << "GetPatientBirthDate" << 0x00100030 << "1965.03.14" << "14-03-1965";
    QTest::newRow("content date") << "GetContentDate" << 0x00080023 << "19991231" << "31-12-1999";
    QTest::newRow("content date, dotted") << "GetContentDate" << 0x00080023 << "1999.12.31" << "31-12-1999";
    // A time of HHMMSS comes back as HH:MM:SS: 123045 gives 12:30:45, and the next row shows a
    // fraction being dropped.
    QTest::newRow("study time") << "GetStudyTime" << 0x00080030 << "123045" << "12:30:45";
    QTest::newRow("study time, fraction") << "GetStudyTime" << 0x00080030 << "123045.5" << "12:30:45";
    // Missing parts are filled with zeros: 1230 gives 12:30:00, and 07 gives 07:00:00.
    QTest::newRow("study time, hours and minutes") << "GetStudyTime" << 0x00080030 << "1230" << "12:30:00";
    QTest::newRow("study time, hours") << "GetStudyTime" << 0x00080030 << "07" << "07:00:00";
    QTest::newRow("study time, colons") << "GetStudyTime" << 0x00080030 << "11:42:21" << "11:42:21";
    // A value that is not a time empties the caller's text, as an unreadable date does.
    QTest::newRow("study time, no time") << "GetStudyTime" << 0x00080030 << "11::4:2:" << "";
    QTest::newRow("content time") << "GetContentTime" << 0x00080033 << "235959.999" << "23:59:59";
    QTest::newRow("content time, colons") << "GetContentTime" << 0x00080033 << "23:59:59.5" << "23:59:59";
}

void tst_CxImageDCMQueries::textQueries()
{
    QFETCH(QString, query);
    QFETCH(int, element);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    ImageRecipe recipe = BareRecipe();
    // The int packs group and element: 0x00080060 splits into group 0x0008 and element 0x0060.
    recipe.extra.push_back({std::uint16_t(element >> 16), std::uint16_t(element & 0xFFFF), value.toStdString()});
    CxImageDCM* dicom = Open(recipe);
    // Seeding "prior" makes a query that writes nothing fail the comparison, and makes a query
    // that should empty the text prove that it does.
    QString text = QStringLiteral("prior");
    (dicom->*QueryNamed(query))(&text);
    QCOMPARE(text, expected);
}

void tst_CxImageDCMQueries::textQueriesKeepTheCallersTextWithoutValue_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("element");
    const QStringList names = {"GetImageModality", "GetPatientID",     "GetPatienrSex",        "GetStudyDescr",
                               "GetSeriesDescription", "GetAccessionNo", "GetStudyInstitutionName", "GetStudyDate",
                               "GetPatientBirthDate", "GetContentDate", "GetStudyTime",         "GetContentTime",
                               "GetReferringPhysiciansName"};
    // The element at index i belongs to names[i], so the two lists must keep the same length and
    // order.
    const int elements[] = {0x00080060, 0x00100020, 0x00100040, 0x00081030, 0x0008103E, 0x00080050, 0x00080080,
                            0x00080020, 0x00100030, 0x00080023, 0x00080030, 0x00080033, 0x00080090};
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << names[i] << elements[i];
}

void tst_CxImageDCMQueries::textQueriesKeepTheCallersTextWithoutValue()
{
    QFETCH(QString, query);
    QFETCH(int, element);
    // Absent, then present but empty: the caller's text stays
    for (bool present : {false, true}) {
        ImageRecipe recipe = BareRecipe();
        if (present)
            recipe.extra.push_back({std::uint16_t(element >> 16), std::uint16_t(element & 0xFFFF), ""});
        CxImageDCM* dicom = Open(recipe);
        QString text = QStringLiteral("prior");
        (dicom->*QueryNamed(query))(&text);
        QCOMPARE(text, QStringLiteral("prior"));
    }
}

void tst_CxImageDCMQueries::patientNameComponents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts"); // first, last, middle, prefix, suffix
    // The name components are family^given^middle^prefix^suffix, returned as first, last, middle,
    // prefix, suffix: "Phantom^Anna" gives first Anna and last Phantom.
    QTest::newRow("all five") << "Phantom^Anna^Maria^Dr^PhD" << QStringList{"Anna", "Phantom", "Maria", "Dr", "PhD"};
    QTest::newRow("last and first") << "Phantom^Anna" << QStringList{"Anna", "Phantom", "", "", ""};
    QTest::newRow("first only") << "^Anna" << QStringList{"Anna", "", "", "", ""};
    // The '=' starts another component group; only the first group, before it, is read.
    QTest::newRow("first group of several") << "Yamada^Tarou=Ya^Ta" << QStringList{"Tarou", "Yamada", "", "", ""};
    // A sixth component stays joined onto the suffix together with its caret.
    QTest::newRow("more than five") << "Phantom^Anna^Maria^Dr^PhD^MD" << QStringList{"Anna", "Phantom", "Maria", "Dr", "PhD^MD"};
    // An empty name writes nothing, so all five outputs keep the caller's values.
    QTest::newRow("absent") << "" << QStringList{"p1", "p2", "p3", "p4", "p5"};
}

void tst_CxImageDCMQueries::patientNameComponents()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    ImageRecipe recipe = BareRecipe();
    recipe.patientName = name.toStdString();
    CxImageDCM* dicom = Open(recipe);
    QString first = "p1", last = "p2", middle = "p3", prefix = "p4", suffix = "p5";
    dicom->GetPatientName(&first, &last, &middle, &prefix, &suffix);
    QCOMPARE((QStringList{first, last, middle, prefix, suffix}), parts);
}

// Texts are read in the character set the file names; without one, UTF-8 stays UTF-8 and
// other bytes are Latin-1
void tst_CxImageDCMQueries::textsInTheirCharacterSet_data()
{
    QTest::addColumn<QByteArray>("characterSet");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expectedDescription");
    QTest::addColumn<QString>("expectedLast");
    // ISO_IR 192 names UTF-8 and ISO_IR 100 names Latin-1; both rows must decode to the same text.
    QTest::newRow("UTF-8") << QByteArray("ISO_IR 192") << QByteArray("Th\xC3\xB6rax") << QByteArray("M\xC3\xBCller^J\xC3\xBCrgen")
                           << QString("Thörax") << QString("Müller");
    QTest::newRow("Latin-1") << QByteArray("ISO_IR 100") << QByteArray("Th\xF6rax") << QByteArray("M\xFCller^J\xFCrgen")
                             << QString("Thörax") << QString("Müller");
    QTest::newRow("no set, UTF-8 bytes") << QByteArray() << QByteArray("Th\xC3\xB6rax") << QByteArray("M\xC3\xBCller^J")
                                         << QString("Thörax") << QString("Müller");
    QTest::newRow("no set, Latin-1 bytes") << QByteArray() << QByteArray("Th\xF6rax") << QByteArray("M\xFCller^J")
                                           << QString("Thörax") << QString("Müller");
    // ISO_IR 144 is a Cyrillic set, which needs the toolkit's character set conversion; the test
    // skips this row where that is missing.
    QTest::newRow("Cyrillic, converted") << QByteArray("ISO_IR 144") << QByteArray("\xBC\xD0\xE0\xD8\xEF") << QByteArray("\xBC\xD0\xE0\xD8\xEF^A")
                                         << QString("Мария") << QString("Мария");
    // Padding spaces go: around a text, after a name, in the first of two values
    QTest::newRow("padded") << QByteArray("ISO_IR 100") << QByteArray("  Th\xF6rax   \\Abdomen") << QByteArray("M\xFCller   \\Other")
                            << QString("Thörax") << QString("Müller");
    // The set value begins with an empty first value, so the default repertoire applies until
    // escape sequences in the text switch to ISO 2022 IR 87.
    QTest::newRow("padded, code extensions") << QByteArray("\\ISO 2022 IR 87") << QByteArray(" \x1b$B6;It\x1b(B   \\CT")
                                             << QByteArray("\x1b$B;3ED\x1b(B   \\Yamada") << QString("胸部") << QString("山田");
}

void tst_CxImageDCMQueries::textsInTheirCharacterSet()
{
    QFETCH(QByteArray, characterSet);
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, name);
    QFETCH(QString, expectedDescription);
    QFETCH(QString, expectedLast);
    // Only the ISO_IR 144 row is skipped when DCMTK reports no conversion support; the other rows
    // are expected to pass either way.
    if (characterSet == "ISO_IR 144" && !DcmSpecificCharacterSet::isConversionAvailable())
        QSKIP("this toolkit converts no character sets");
    ImageRecipe recipe = BareRecipe();
    // The no-set rows write no Specific Character Set, so the class must choose a decoding from
    // the bytes themselves.
    if (!characterSet.isEmpty())
        recipe.extra.push_back({0x0008, 0x0005, characterSet.toStdString()});
    recipe.extra.push_back({0x0008, 0x1030, description.toStdString()});
    recipe.patientName = name.toStdString();
    CxImageDCM* dicom = Open(recipe);
    QString text;
    // The description is the first of two values, so both decoding and cutting at the backslash
    // are checked.
    dicom->GetStudyDescr(&text);
    QCOMPARE(text, expectedDescription);
    QString first, last, middle, prefix, suffix;
    dicom->GetPatientName(&first, &last, &middle, &prefix, &suffix);
    QCOMPARE(last, expectedLast);
}

void tst_CxImageDCMQueries::referringPhysicianComposesOntoTheCallersText_data()
{
    QTest::addColumn<QString>("prior");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The result is "Last, First Middle"; the prefix and suffix are left out.
    QTest::newRow("last, first, middle") << "" << "Referrer^Rolf^R^Dr^MD" << "Referrer, Rolf R";
    QTest::newRow("first only") << "" << "^Rolf" << "Rolf";
    QTest::newRow("last only") << "" << "Referrer" << "Referrer";
    // With no family name, the given name is appended to the caller's text after ", ".
    QTest::newRow("first onto prior") << "Dr X" << "^Rolf" << "Dr X, Rolf";
    // A family name replaces the caller's text; the empty given name leaves only "Referrer"
    // followed by the middle name.
    QTest::newRow("last replaces prior") << "Dr X" << "Referrer^^M" << "Referrer M";
    QTest::newRow("absent") << "Dr X" << "" << "Dr X";
}

void tst_CxImageDCMQueries::referringPhysicianComposesOntoTheCallersText()
{
    QFETCH(QString, prior);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ImageRecipe recipe = BareRecipe();
    recipe.referringPhysicianName = name.toStdString();
    CxImageDCM* dicom = Open(recipe);
    QString text = prior;
    // Unlike the other text queries, this one builds on the text passed in rather than only
    // overwriting it.
    dicom->GetReferringPhysiciansName(&text);
    QCOMPARE(text, expected);
}

void tst_CxImageDCMQueries::imageNumbers()
{
    ImageRecipe recipe = BareRecipe();
    recipe.columns = 31;
    recipe.rows = 17;
    // The recipe leaves bitsAllocated at the preset's value, which the test expects to be 16.
    recipe.bitsStored = 12;
    // isSigned and the negative minStored give signed pixel data, so Pixel Representation must
    // read 1.
    recipe.isSigned = true;
    recipe.minStored = -100;
    CxImageDCM* dicom = Open(recipe);
    unsigned short rows = 0;
    unsigned short columns = 0;
    dicom->GetImageRow(&rows);
    dicom->GetImageColummn(&columns);
    QCOMPARE(int(rows), 17);
    QCOMPARE(int(columns), 31);
    QCOMPARE(dicom->GetBitsAllocated(), 16);
    QCOMPARE(dicom->GetBitsStored(), 12);
    // High Bit is one below Bits Stored: 12 bits stored gives 11.
    QCOMPARE(dicom->GetHighBit(), 11);
    QCOMPARE(dicom->GetPixelRepresentation(), 1);
    QString uid;
    dicom->GetSOPInstanceUID(&uid);
    QCOMPARE(uid, QString::fromStdString(recipe.sopInstanceUid));
}

void tst_CxImageDCMQueries::pixelValueLimits_data()
{
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<int>("smallest");
    QTest::addColumn<int>("largest");
    // The rows vary signedness and transfer syntax so that both the value representation and the
    // byte order of the two limits are read correctly.
    QTest::newRow("signed") << true << Syntax::ExplicitLittle << -1024 << 3071;
    QTest::newRow("signed, implicit VR") << true << Syntax::ImplicitLittle << -1024 << 3071;
    QTest::newRow("unsigned") << false << Syntax::ExplicitLittle << 12 << 4000;
    // 60000 exceeds the signed 16-bit range, so it only compares equal if the value is read as
    // unsigned.
    QTest::newRow("unsigned, big endian") << false << Syntax::ExplicitBig << 12 << 60000;
}

void tst_CxImageDCMQueries::pixelValueLimits()
{
    QFETCH(bool, isSigned);
    QFETCH(Syntax, syntax);
    QFETCH(int, smallest);
    QFETCH(int, largest);
    ImageRecipe recipe = BareRecipe();
    recipe.isSigned = isSigned;
    recipe.smallestPixelValue = smallest;
    recipe.largestPixelValue = largest;
    CxImageDCM* dicom = Open(recipe, syntax);
    // The limits come back as doubles, so the integer columns are converted before comparing.
    QCOMPARE(dicom->GetSmallestPixelValue(), double(smallest));
    QCOMPARE(dicom->GetLargestPixelValue(), double(largest));

    // Absent: 0
    CxImageDCM* bare = Open(BareRecipe());
    // This second Open destroys the object that dicom points to; dicom is not used again.
    QCOMPARE(bare->GetSmallestPixelValue(), 0.0);
    QCOMPARE(bare->GetLargestPixelValue(), 0.0);
}

void tst_CxImageDCMQueries::windowFromDataset_data()
{
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("width");
    QTest::addColumn<bool>("result");
    QTest::addColumn<double>("expectedWidth");
    QTest::addColumn<double>("expectedCentre");
    QTest::newRow("both") << "40" << "400" << true << 400.0 << 40.0;
    // With several values, the first of each is taken: 40\300 and 400\1500 give centre 40 and
    // width 400.
    QTest::newRow("several values") << "40\\300" << "400\\1500" << true << 400.0 << 40.0;
    // A false result does not mean untouched outputs: the width is still written while the centre
    // keeps its -1.
    QTest::newRow("width only") << "" << "400" << false << 400.0 << -1.0;
    QTest::newRow("centre only") << "40" << "" << false << -1.0 << -1.0;
    QTest::newRow("neither") << "" << "" << false << -1.0 << -1.0;
}

void tst_CxImageDCMQueries::windowFromDataset()
{
    QFETCH(QString, centre);
    QFETCH(QString, width);
    QFETCH(bool, result);
    QFETCH(double, expectedWidth);
    QFETCH(double, expectedCentre);
    ImageRecipe recipe = BareRecipe();
    recipe.windowCenter = centre.toStdString();
    recipe.windowWidth = width.toStdString();
    CxImageDCM* dicom = Open(recipe);
    // The -1 sentinels show which outputs the query wrote.
    double gotWidth = -1.0;
    double gotCentre = -1.0;
    QCOMPARE(bool(dicom->GetWindowFromDataset(&gotWidth, &gotCentre)), result);
    QCOMPARE(gotWidth, expectedWidth);
    QCOMPARE(gotCentre, expectedCentre);
}

void tst_CxImageDCMQueries::numberOfFrames_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("expected");
    // Written stays empty here, so no Number of Frames is added on top of what the fixture writes
    // for a single frame.
    QTest::newRow("absent") << 1 << "" << 1;
    QTest::newRow("25") << 25 << "" << 25;
    QTest::newRow("written 1") << 1 << "1" << 1;
    // A written count of 0 or a negative count is answered as 1 frame.
    QTest::newRow("written 0") << 1 << "0" << 1;
    QTest::newRow("negative") << 1 << "-3" << 1;
}

void tst_CxImageDCMQueries::numberOfFrames()
{
    QFETCH(int, frames);
    QFETCH(QString, written);
    QFETCH(int, expected);
    ImageRecipe recipe = BareRecipe();
    recipe.frames = frames;
    // Eight-bit pixels keep the 25-frame file small; maxStored 255 is the largest value eight bits
    // hold.
    recipe.bitsAllocated = 8;
    recipe.bitsStored = 8;
    recipe.maxStored = 255;
    if (!written.isEmpty())
        recipe.extra.push_back({0x0028, 0x0008, written.toStdString()});
    CxImageDCM* dicom = Open(recipe);
    QCOMPARE(dicom->GetNumberOfFrames(), expected);
}

void tst_CxImageDCMQueries::frameIntervalPrecedence_data()
{
    QTest::addColumn<int>("rate");      // Recommended Display Frame Rate, 0 = absent
    QTest::addColumn<double>("frameTime"); // 0 = absent
    QTest::addColumn<int>("cineRate");  // 0 = absent
    QTest::addColumn<QString>("rawFrameTime"); // written as is when not empty
    QTest::addColumn<int>("expected");
    // The interval is in milliseconds: 1000 / 30 = 33.3, answered as 33.
    QTest::newRow("recommended rate 30") << 30 << 0.0 << 0 << "" << 33;
    // The recommended rate wins over the frame time and the cine rate: 1000 / 25 = 40.
    QTest::newRow("rate before frame time") << 25 << 100.0 << 10 << "" << 40;
    QTest::newRow("frame time 40") << 0 << 40.0 << 0 << "" << 40;
    QTest::newRow("frame time 33.3") << 0 << 33.3 << 0 << "" << 33;
    QTest::newRow("frame time before cine rate") << 0 << 50.0 << 10 << "" << 50;
    // A cine rate of 25 alone gives 1000 / 25 = 40.
    QTest::newRow("cine rate 25") << 0 << 0.0 << 25 << "" << 40;
    // With no timing attribute at all, the interval is 33.
    QTest::newRow("none") << 0 << 0.0 << 0 << "" << 33;
    // A negative rate counts as absent, so the next source, the 20 ms frame time, decides.
    QTest::newRow("negative rate ignored") << -5 << 20.0 << 0 << "" << 20;
    QTest::newRow("negative frame time ignored") << 0 << -40.0 << 25 << "" << 40;
    // 1000 / 5000 = 0.2 ms is raised to the lower limit of 1.
    QTest::newRow("huge rate clamped") << 5000 << 0.0 << 0 << "" << 1;
    QTest::newRow("sub-millisecond frame time clamped") << 0 << 0.4 << 0 << "" << 1;
    // A frame time of 1e300 is lowered to the upper limit of 10000.
    QTest::newRow("huge frame time clamped") << 0 << 0.0 << 0 << "1e300" << 10000;
    // An infinite frame time counts as absent, so the cine rate of 20 gives 1000 / 20 = 50.
    QTest::newRow("infinite frame time ignored") << 0 << 0.0 << 20 << "inf" << 50;
}

void tst_CxImageDCMQueries::frameIntervalPrecedence()
{
    QFETCH(int, rate);
    QFETCH(double, frameTime);
    QFETCH(int, cineRate);
    QFETCH(QString, rawFrameTime);
    QFETCH(int, expected);
    ImageRecipe recipe = BareRecipe();
    // A zero column means absent, so a written value of 0 is never tested here; rawFrameTime
    // carries values the double field cannot express.
    if (rate != 0)
        recipe.recommendedDisplayFrameRate = rate;
    if (frameTime != 0.0)
        recipe.frameTime = frameTime;
    if (cineRate != 0)
        recipe.cineRate = cineRate;
    if (!rawFrameTime.isEmpty())
        recipe.extra.push_back({0x0018, 0x1063, rawFrameTime.toStdString()});
    CxImageDCM* dicom = Open(recipe);
    QCOMPARE(dicom->GetFrameInterval(), expected);
    // The computed interval is also stored in the public cache member.
    QCOMPARE(dicom->m_nFrameInterval, expected);
}

void tst_CxImageDCMQueries::frameIntervalIsCached()
{
    ImageRecipe recipe = BareRecipe();
    recipe.frameTime = 33.3;
    CxImageDCM* dicom = Open(recipe);
    QCOMPARE(dicom->GetFrameInterval(), 33);
    // The cached value is answered as is, without reading the file again.
    dicom->m_nFrameInterval = 70; // whatever is cached is answered
    QCOMPARE(dicom->GetFrameInterval(), 70);
    CxImageDCM empty;
    // With no file loaded, the answer is 0 rather than the 33 given for a loaded file without
    // timing, and the cache stays 0.
    QCOMPARE(empty.GetFrameInterval(), 0);
    QCOMPARE(empty.m_nFrameInterval, 0);
}

void tst_CxImageDCMQueries::pixelSpacingForMeasurements_data()
{
    QTest::addColumn<QString>("modality");
    QTest::addColumn<QString>("pixelSpacing");
    QTest::addColumn<QString>("imagerSpacing");
    QTest::addColumn<double>("prior0");
    QTest::addColumn<double>("prior1");
    QTest::addColumn<double>("expected0");
    QTest::addColumn<double>("expected1");
    // GetPixelSpacing reads only Pixel Spacing; the other rows show it needs a modality and
    // ignores Imager Pixel Spacing.
    QTest::newRow("both values") << "CT" << "0.5\\0.6" << "" << 7.0 << 8.0 << 0.5 << 0.6;
    QTest::newRow("imager spacing not read") << "CR" << "" << "0.1\\0.1" << 7.0 << 8.0 << 7.0 << 8.0;
    QTest::newRow("no modality") << "" << "0.5\\0.6" << "" << 7.0 << 8.0 << 7.0 << 8.0;
    // With no spacing, the caller's non-positive values are still replaced: 0 and -2 become 1 and
    // 1.
    QTest::newRow("prior values checked") << "CT" << "" << "" << 0.0 << -2.0 << 1.0 << 1.0;
    // A zero or negative component becomes 1, while the other component is still read.
    QTest::newRow("zero value") << "CT" << "0\\0.6" << "" << 7.0 << 8.0 << 1.0 << 0.6;
    QTest::newRow("negative value") << "CT" << "-0.5\\0.6" << "" << 7.0 << 8.0 << 1.0 << 0.6;
    // A single value writes only the first element; the second keeps the caller's 8.
    QTest::newRow("one value") << "CT" << "0.5" << "" << 7.0 << 8.0 << 0.5 << 8.0;
}

void tst_CxImageDCMQueries::pixelSpacingForMeasurements()
{
    QFETCH(QString, modality);
    QFETCH(QString, pixelSpacing);
    QFETCH(QString, imagerSpacing);
    QFETCH(double, prior0);
    QFETCH(double, prior1);
    QFETCH(double, expected0);
    QFETCH(double, expected1);
    ImageRecipe recipe = BareRecipe();
    recipe.modality = modality.toStdString();
    recipe.pixelSpacing = pixelSpacing.toStdString();
    recipe.imagerPixelSpacing = imagerSpacing.toStdString();
    CxImageDCM* dicom = Open(recipe);
    double spacing[2] = {prior0, prior1};
    dicom->GetPixelSpacing(spacing);
    QCOMPARE(spacing[0], expected0);
    QCOMPARE(spacing[1], expected1);
    // Existence counts either attribute, whatever the modality, and whether or not GetPixelSpacing
    // used it.
    QCOMPARE(bool(dicom->IsImagePixelSpacingExists()), !pixelSpacing.isEmpty() || !imagerSpacing.isEmpty());
}

void tst_CxImageDCMQueries::imagerPixelSpacingForScale_data()
{
    QTest::addColumn<QString>("pixelSpacing");
    QTest::addColumn<QString>("imagerSpacing");
    QTest::addColumn<double>("expected0");
    QTest::addColumn<double>("expected1");
    // Imager Pixel Spacing comes first here, the reverse of GetMeasurementSpacing, and no modality
    // is needed.
    QTest::newRow("imager before pixel spacing") << "0.5\\0.6" << "0.15\\0.16" << 0.15 << 0.16;
    QTest::newRow("pixel spacing alone") << "0.5\\0.6" << "" << 0.5 << 0.6;
    // Each zero component becomes 1 while the other is read: 0\0.2 gives 1 and 0.2.
    QTest::newRow("zero becomes 1") << "" << "0\\0.2" << 1.0 << 0.2;
    // One negative component rejects the whole imager value, so the query falls back to Pixel
    // Spacing.
    QTest::newRow("negative imager spacing is unknown") << "0.5\\0.6" << "-0.1\\0.1" << 0.5 << 0.6;
    QTest::newRow("negative and nothing else") << "" << "-0.1\\0.1" << 3.0 << 4.0;
    QTest::newRow("neither") << "" << "" << 3.0 << 4.0;
}

void tst_CxImageDCMQueries::imagerPixelSpacingForScale()
{
    QFETCH(QString, pixelSpacing);
    QFETCH(QString, imagerSpacing);
    QFETCH(double, expected0);
    QFETCH(double, expected1);
    ImageRecipe recipe = BareRecipe();
    recipe.pixelSpacing = pixelSpacing.toStdString();
    recipe.imagerPixelSpacing = imagerSpacing.toStdString();
    CxImageDCM* dicom = Open(recipe);
    double spacing[2] = {3.0, 4.0};
    dicom->GetImagerPixelSpacing(spacing);
    QCOMPARE(spacing[0], expected0);
    QCOMPARE(spacing[1], expected1);
}

// The spacing of lengths, areas and the scales: Pixel Spacing, else Imager Pixel Spacing, only
// as a calibration, two values each above 0; otherwise the caller's values stay and it is none
void tst_CxImageDCMQueries::measurementSpacing_data()
{
    QTest::addColumn<QString>("pixelSpacing");
    QTest::addColumn<QString>("imagerSpacing");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("expected0");
    QTest::addColumn<double>("expected1");
    QTest::newRow("pixel spacing") << "0.5\\0.6" << "" << true << 0.5 << 0.6;
    QTest::newRow("pixel before imager spacing") << "0.5\\0.6" << "0.15\\0.16" << true << 0.5 << 0.6;
    QTest::newRow("imager spacing alone") << "" << "0.15\\0.16" << true << 0.15 << 0.16;
    QTest::newRow("neither") << "" << "" << false << 3.0 << 4.0;
    QTest::newRow("zero") << "0\\0" << "" << false << 3.0 << 4.0;
    QTest::newRow("negative") << "-0.5\\-0.6" << "" << false << 3.0 << 4.0;
    // Unlike GetPixelSpacing, a single bad component rejects the pair: false is returned and
    // neither value is written.
    QTest::newRow("one zero of two") << "0.5\\0" << "" << false << 3.0 << 4.0;
    QTest::newRow("the other zero of two") << "0\\0.6" << "" << false << 3.0 << 4.0;
    QTest::newRow("one negative of two") << "0.5\\-0.6" << "" << false << 3.0 << 4.0;
    QTest::newRow("one value") << "0.5" << "" << false << 3.0 << 4.0;
    QTest::newRow("not a number") << "abc\\def" << "" << false << 3.0 << 4.0;
    QTest::newRow("zero imager spacing, no pixel spacing") << "" << "0\\0" << false << 3.0 << 4.0;
    QTest::newRow("negative imager spacing, no pixel spacing") << "" << "-0.15\\0.16" << false << 3.0 << 4.0;
    QTest::newRow("one zero of two imager spacings, no pixel spacing") << "" << "0.15\\0" << false << 3.0 << 4.0;
    // A rejected Pixel Spacing falls through to Imager Pixel Spacing rather than ending the
    // search.
    QTest::newRow("zero pixel spacing, imager spacing") << "0\\0" << "0.15\\0.16" << true << 0.15 << 0.16;
    QTest::newRow("both bad") << "0\\0.6" << "0.15\\-1" << false << 3.0 << 4.0;
}

void tst_CxImageDCMQueries::measurementSpacing()
{
    QFETCH(QString, pixelSpacing);
    QFETCH(QString, imagerSpacing);
    QFETCH(bool, known);
    QFETCH(double, expected0);
    QFETCH(double, expected1);
    ImageRecipe recipe = BareRecipe();
    recipe.pixelSpacing = pixelSpacing.toStdString();
    recipe.imagerPixelSpacing = imagerSpacing.toStdString();
    CxImageDCM* dicom = Open(recipe);
    double spacing[2] = {3.0, 4.0};
    // The bool result says whether a spacing was written.
    QCOMPARE(bool(dicom->GetMeasurementSpacing(spacing)), known);
    QCOMPARE(spacing[0], expected0);
    QCOMPARE(spacing[1], expected1);
}

// An enhanced image's spacing in its functional groups: Pixel Spacing of the data set first,
// then the Pixel Measures of the shared groups, then the frame's, then Imager Pixel Spacing;
// each only as a calibration
void tst_CxImageDCMQueries::measurementSpacingOfEnhancedImages_data()
{
    QTest::addColumn<QString>("pixelSpacing");
    QTest::addColumn<QString>("imagerSpacing");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("expected0");
    QTest::addColumn<double>("expected1");
    // Per-frame spacings by index: frame 2 has no Pixel Measures and frame 3 has zeros.
    const QStringList differing = {"0.5\\0.8", "1.0\\0.25", "", "0\\0"};
    QTest::newRow("shared") << "" << "" << "3.28\\3.28" << QStringList() << 0 << true << 3.28 << 3.28;
    // The first value goes to element 0 and the second to element 1; a frame index with no
    // per-frame groups still gets the shared spacing.
    QTest::newRow("shared, rows first") << "" << "" << "0.5\\0.8" << QStringList() << 2 << true << 0.5 << 0.8;
    QTest::newRow("first frame's") << "" << "" << "" << differing << 0 << true << 0.5 << 0.8;
    QTest::newRow("second frame's") << "" << "" << "" << differing << 1 << true << 1.0 << 0.25;
    // A frame without measures and no Imager Pixel Spacing gives false, with the caller's 3 and 4
    // kept.
    QTest::newRow("frame without measures") << "" << "" << "" << differing << 2 << false << 3.0 << 4.0;
    QTest::newRow("frame of zeros") << "" << "" << "" << differing << 3 << false << 3.0 << 4.0;
    QTest::newRow("frame without measures, imager spacing") << "" << "0.2\\0.3" << "" << differing << 2 << true << 0.2 << 0.3;
    QTest::newRow("shared before the frame's") << "" << "" << "0.6\\0.6" << differing << 1 << true << 0.6 << 0.6;
    // Zero shared measures are passed over, so the frame's own 1.0\0.25 is used.
    QTest::newRow("zero shared, the frame's") << "" << "" << "0\\0" << differing << 1 << true << 1.0 << 0.25;
    QTest::newRow("pixel spacing before the groups") << "0.4\\0.45" << "" << "3.28\\3.28" << differing << 0 << true << 0.4 << 0.45;
    QTest::newRow("groups before imager spacing") << "" << "0.2\\0.3" << "0.5\\0.8" << QStringList() << 0 << true << 0.5 << 0.8;
    QTest::newRow("groups without measures") << "" << "" << "" << QStringList() << 0 << false << 3.0 << 4.0;
}

void tst_CxImageDCMQueries::measurementSpacingOfEnhancedImages()
{
    QFETCH(QString, pixelSpacing);
    QFETCH(QString, imagerSpacing);
    QFETCH(QString, shared);
    QFETCH(QStringList, frames);
    QFETCH(int, frame);
    QFETCH(bool, known);
    QFETCH(double, expected0);
    QFETCH(double, expected1);
    ImageRecipe recipe = SmallEnhancedMr();
    recipe.pixelSpacing = pixelSpacing.toStdString();
    recipe.imagerPixelSpacing = imagerSpacing.toStdString();
    recipe.sharedPixelSpacing = shared.toStdString();
    for (const QString& spacing : frames)
        recipe.framePixelSpacings.push_back(spacing.toStdString());
    CxImageDCM* dicom = Open(recipe);
    double spacing[2] = {3.0, 4.0};
    // The frame index chooses whose per-frame groups are read.
    QCOMPARE(bool(dicom->GetMeasurementSpacing(spacing, frame)), known);
    QCOMPARE(spacing[0], expected0);
    QCOMPARE(spacing[1], expected1);
}

// The queries without a frame read the functional groups of the frame rendered last
void tst_CxImageDCMQueries::spacingQueriesTakeTheFrameRendered_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("measurement"); // row\column, or "" for none
    QTest::addColumn<QString>("pixel");
    QTest::addColumn<QString>("imager");
    QTest::addColumn<bool>("exists");
    QTest::newRow("first frame") << 0 << "0.5\\0.8" << "0.5\\0.8" << "0.5\\0.8" << true;
    QTest::newRow("second frame") << 1 << "1\\0.25" << "1\\0.25" << "1\\0.25" << true;
    // No measures: the two direct queries keep the caller's 3\4, and no spacing exists.
    QTest::newRow("frame without measures") << 2 << "" << "3\\4" << "3\\4" << false;
    // Zeros count as present for existence and for the direct queries, which turn them into 1\1,
    // yet give no measurement spacing.
    QTest::newRow("frame of zeros") << 3 << "" << "1\\1" << "1\\1" << true;
}

void tst_CxImageDCMQueries::spacingQueriesTakeTheFrameRendered()
{
    QFETCH(int, frame);
    QFETCH(QString, measurement);
    QFETCH(QString, pixel);
    QFETCH(QString, imager);
    QFETCH(bool, exists);
    ImageRecipe recipe = SmallEnhancedMr();
    // Clearing the shared spacing makes the per-frame groups the only source of spacing.
    recipe.sharedPixelSpacing.clear();
    recipe.framePixelSpacings = {"0.5\\0.8", "1.0\\0.25", "", "0\\0"};
    CxImageDCM* dicom = Open(recipe);
    CxImage rendered;
    // Rendering a frame by position sets the frame whose groups the frameless queries below read.
    dicom->GetCxImageByPos(&rendered, frame);
    QVERIFY(rendered.IsValid());
    // QString::arg on a double prints the shortest form, so 1.0 prints as "1", matching rows such
    // as "1\\0.25".
    const auto text = [](const double spacing[2]) { return QStringLiteral("%1\\%2").arg(spacing[0]).arg(spacing[1]); };

    double spacing[2] = {3.0, 4.0};
    QCOMPARE(bool(dicom->GetMeasurementSpacing(spacing)), !measurement.isEmpty());
    QCOMPARE(text(spacing), measurement.isEmpty() ? QStringLiteral("3\\4") : measurement);
    double pixelSpacing[2] = {3.0, 4.0};
    dicom->GetPixelSpacing(pixelSpacing);
    QCOMPARE(text(pixelSpacing), pixel);
    double imagerSpacing[2] = {3.0, 4.0};
    dicom->GetImagerPixelSpacing(imagerSpacing);
    QCOMPARE(text(imagerSpacing), imager);
    QCOMPARE(bool(dicom->IsImagePixelSpacingExists()), exists);
}

void tst_CxImageDCMQueries::queriesWithoutFileChangeNothing()
{
    CxImageDCM dicom;
    unsigned short rows = 77;
    dicom.GetImageRow(&rows);
    QCOMPARE(int(rows), 77);
    QString text = QStringLiteral("prior");
    for (const char* name : {"GetImageModality", "GetStudyDate", "GetStudyTime", "GetReferringPhysiciansName"})
        (dicom.*QueryNamed(QLatin1String(name)))(&text);
    QCOMPARE(text, QStringLiteral("prior"));
    // With no file, even non-positive values stay, unlike a loaded file without spacing, which
    // turns them into 1.
    double spacing[2] = {0.0, -1.0};
    dicom.GetPixelSpacing(spacing);
    dicom.GetImagerPixelSpacing(spacing);
    QCOMPARE(spacing[0], 0.0);
    QCOMPARE(spacing[1], -1.0);
    double width = 5.0;
    double centre = 6.0;
    QVERIFY(!dicom.GetWindowFromDataset(&width, &centre));
    // With no file, the number of frames is still 1 while GetFrameCount answers -1.
    QCOMPARE(dicom.GetNumberOfFrames(), 1);
    QCOMPARE(dicom.GetBitsAllocated(), 0);
    QCOMPARE(dicom.GetFrameCount(), -1);
    QVERIFY(!dicom.IsImagePixelSpacingExists());
}

// QTEST_GUILESS_MAIN supplies a main with a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_CxImageDCMQueries)
#include "tst_CxImageDCMQueries.moc"
