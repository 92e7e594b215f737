// The DICOM Information dialog: one row per top-level element in data-set order with its six
// texts, binary values and pixel data never read, long values cut, the list in the dialog over
// its gradient.

// Qt
#include <QDeadlineTimer>
#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcspchrs.h>
#include <dcmtk/dcmdata/dcvrlt.h>

// std
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

// POSIX
#include <unistd.h>

// Orvane
#include "controls/CIconButton.h"
#include "platform/CxImage.h"
#include "study/CDicomTagDisplayDlg.h"
#include "study/CxImageDCM.h"
#include "study/DicomCodecs.h"
#include "tools/fixtures/ImageFixtures.h"

using namespace Fixtures;
using Row = CDicomTagDisplayDlg::ElementRow;

Q_DECLARE_METATYPE(Fixtures::Syntax)

namespace {

// The tag of a row's first column, as (group << 16) | element
quint32 TagOf(const Row& row)
{
    bool ok = false;
    // The tag text has the form "[gggg-eeee]", so the group is at characters 1 to 4 and the
    // element at 6 to 9. For example, "[0008-0005]" gives 0x0008 and 0x0005, and so 0x00080005.
    const quint32 group = row.tag.mid(1, 4).toUInt(&ok, 16);
    const quint32 element = row.tag.mid(6, 4).toUInt(&ok, 16);
    return (group << 16) | element;
}

// Linear search over the rows by packed tag. The result points into `rows`, so it is valid only
// while that vector lives and is not reassigned. It is nullptr when no row has the tag.
const Row* FindRow(const std::vector<Row>& rows, const DcmTagKey& key)
{
    for (const Row& row : rows)
        if (TagOf(row) == ((quint32(key.getGroup()) << 16) | key.getElement()))
            return &row;
    return nullptr;
}

bool ValueLoaded(DcmItem* item, const DcmTagKey& key)
{
    DcmElement* element = nullptr;
    // False when the element is absent as well as when its value has not been read. The search
    // looks only at the top level of `item`, which is the call's default.
    return item->findAndGetElement(key, element).good() && element && element->valueLoaded();
}

// Bytes of the items of a file's compressed pixel data, item headers included
long FragmentBytes(const QString& path)
{
    // Gives -1 when the file or its encapsulated pixel data cannot be read, and no row length ever
    // compares equal to -1.
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad())
        return -1;
    DcmDataset* data = file.getDataset();
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    // Asks for the representation in the transfer syntax the file was read in, which is the one
    // its fragments are stored in.
    if (data->findAndGetElement(DCM_PixelData, element).bad()
        || static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(data->getOriginalXfer(), nullptr, sequence).bad())
        return -1;
    long bytes = 0;
    // Each item counts its 8-byte header (tag and length) plus its value. For example, items of 0
    // and 1000 bytes give 8 + 0 + 8 + 1000 = 1016.
    for (unsigned long i = 0; i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        sequence->getItem(item, i);
        bytes += 8 + long(item->getLength());
    }
    return bytes;
}

// What the process writes on standard error while `work` runs on a thread of its own, whose
// per-thread state is new; a note in place of the output when the thread does not end in time
QByteArray StandardErrorOf(const std::function<void()>& work)
{
    // The capture file stays open while the descriptor is redirected into it, and it is read back
    // through QFile afterwards.
    QTemporaryFile capture;
    if (!capture.open())
        return "(standard error not captured)";
    // Flushing before the redirect keeps output that was buffered earlier out of the capture.
    std::cerr.flush();
    std::fflush(stderr);
    // The original descriptor is duplicated so that it can be put back once the work is done.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    // A new thread is used so that per-thread state such as a once-per-thread message starts out
    // fresh for the work.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    // Waits at most 10 seconds.
    const bool ended = thread->wait(QDeadlineTimer(10000));
    // Flushing again, before the original descriptor is restored, makes sure that what the work
    // buffered lands in the capture file.
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    if (!ended) {
        // Qt does not allow a QThread to be destroyed while it is running, so ownership is dropped
        // here instead of deleting it.
        thread.release(); // still running: left to the process's end
        return "(the thread did not end)";
    }
    // Reading starts from the beginning because the writes went through the descriptor, not
    // through the QFile.
    capture.seek(0);
    return capture.readAll();
}

// A private creator at element 0x0010 of the odd group 0009 reserves elements 0x1000 to 0x10FF of
// that group, so the two tags after it belong to this creator.
const DcmTagKey kPrivateCreator(0x0009, 0x0010);
const DcmTagKey kPrivateText(0x0009, 0x1001);
const DcmTagKey kPrivateBytes(0x0009, 0x1002);
// Group 0011 has no creator in any file written here, so the data dictionary knows nothing of this
// tag.
const DcmTagKey kUnknownBytes(0x0011, 0x1010);

} // namespace

// QtTest runs initTestCase before the other private slots, and each slot ending in _data supplies
// the rows for the slot of the same name.
class tst_CDicomTagDisplayDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listsEveryTopLevelElementInOrder();
    void rowTexts_data();
    void rowTexts();
    void binaryValuesStayInTheFile();
    void multiFramePixelDataIsNotLoaded_data();
    void multiFramePixelDataIsNotLoaded();
    void singleFrameShownKeepsItsPixelDataRow();
    void longTextInTheFileIsReadInPart();
    void unreadableFileOrNullItemLeavesTheListEmpty();
    void dialogShowsTheRowsOverTheGradient();
    void columnsHoldTheirTitles();
    void buttonCaptionsFitTheirButtons();
    void textsInTheFilesCharacterSet();
    void textsInOtherCharacterSets_data();
    void textsInOtherCharacterSets();
    void setsDecodedHereSayNothingOnStandardError_data();
    void setsDecodedHereSayNothingOnStandardError();

private:
    // Writes the data set of `fill` to a file and returns its path
    QString WriteDataSet(const QString& name, const std::function<void(DcmDataset&)>& fill);
    // Written the first time it is asked for and cached; the later calls give back the same path.
    QString ElementsFile();
    QString CtFile();

    // Built once in initTestCase and kept for the object's whole life, so it covers every case,
    // including the JPEG and RLE rows.
    std::unique_ptr<DicomCodecs> m_codecs;
    // Every written file lives here and is removed together with the object.
    QTemporaryDir m_dir;
    // An empty value means the file has not been written yet.
    QString m_elementsFile;
    QString m_ctFile;
};

void tst_CDicomTagDisplayDlg::initTestCase()
{
    // Created before the folder check, so it exists even if that check fails.
    m_codecs = std::make_unique<DicomCodecs>();
    QVERIFY(m_dir.isValid());
}

QString tst_CDicomTagDisplayDlg::WriteDataSet(const QString& name, const std::function<void(DcmDataset&)>& fill)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    // The two SOP UIDs are inserted before `fill` runs, so `fill` can replace them.
    data.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5");
    fill(data);
    const QString path = m_dir.filePath(name + QStringLiteral(".dcm"));
    const OFCondition status = file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit);
    // A failed save is reported only as a warning and the path is still returned. The case then
    // fails at SetImageFile, which cannot read the file.
    if (status.bad())
        qWarning("%s: %s", qPrintable(name), status.text());
    return path;
}

// One element of every kind the rows distinguish
QString tst_CDicomTagDisplayDlg::ElementsFile()
{
    // An empty member means the file is not yet written, so the data set below is built only once
    // per run.
    if (!m_elementsFile.isEmpty())
        return m_elementsFile;
    m_elementsFile = WriteDataSet(QStringLiteral("elements"), [](DcmDataset& data) {
        data.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
        data.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
        data.putAndInsertString(DCM_PatientName, "DOE^JOHN");
        // An empty string gives an element with VM 0 and length 0.
        data.putAndInsertString(DCM_PatientID, "");
        data.putAndInsertUint16(DCM_Rows, 512);
        data.putAndInsertString(DCM_PixelSpacing, "0.5\\0.25");
        // The value is a tag, stored as 4 bytes, and it is shown as "(0018,1063)".
        data.putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_FrameTime);
        // 600 characters, well past the 256 the rows show before "...".
        data.putAndInsertString(DCM_ImageComments, std::string(600, 'c').c_str());
        // Around the cut: 255 and 256 characters shown whole, 257 cut
        data.putAndInsertString(DCM_PatientComments, std::string(255, 'p').c_str());
        data.putAndInsertString(DCM_AdditionalPatientHistory, std::string(256, 'h').c_str());
        data.putAndInsertString(DCM_FrameComments, std::string(257, 's').c_str());
        // An item number of -2 makes findOrCreateSequenceItem append a new item on each call,
        // which gives two items with one UID each.
        for (int i = 0; i < 2; ++i) {
            DcmItem* item = nullptr;
            data.findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2);
            item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.9");
        }
        // An 11-character creator, padded to the 12 bytes the row reports.
        data.putAndInsertString(DcmTag(kPrivateCreator, EVR_LO), "ORVANE TEST");
        data.putAndInsertString(DcmTag(kPrivateText, EVR_LO), "PRIVATE");
        // 6000 bytes of OB: the value that binaryValuesStayInTheFile requires to stay unread.
        const std::string bytes(6000, '\x5a');
        data.putAndInsertUint8Array(DcmTag(kPrivateBytes, EVR_OB), reinterpret_cast<const Uint8*>(bytes.data()), 6000);
    });
    return m_elementsFile;
}

// A generated CT image with a Specific Character Set, its lowest tag
QString tst_CDicomTagDisplayDlg::CtFile()
{
    // Cached in the same way as the elements file.
    if (!m_ctFile.isEmpty())
        return m_ctFile;
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    // (0008,0005) is the lowest tag the CT image gets, so its row comes first.
    recipe.extra.push_back({0x0008, 0x0005, "ISO_IR 100"});
    m_ctFile = m_dir.filePath(QStringLiteral("ct.dcm"));
    // WriteImage returns an empty string on success and a description of the problem otherwise.
    const QString problem = WriteImage(recipe, Syntax::ExplicitLittle, m_ctFile);
    if (!problem.isEmpty())
        qWarning("ct: %s", qPrintable(problem));
    return m_ctFile;
}

void tst_CDicomTagDisplayDlg::listsEveryTopLevelElementInOrder()
{
    const QString path = CtFile();
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(path));
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);

    DcmFileFormat file;
    QVERIFY(file.loadFile(QFile::encodeName(path).constData()).good());
    DcmDataset* data = file.getDataset();
    // One row per top-level element, no more and no fewer, so sequence items and their contents
    // never add rows.
    QCOMPARE(rows.size(), size_t(data->card()));
    // More than 20 elements make the order check below meaningful.
    QVERIFY(rows.size() > 20);
    for (unsigned long i = 0; i < data->card(); ++i) {
        const DcmTagKey key = data->getElement(i)->getTag();
        QCOMPARE(TagOf(rows[i]), (quint32(key.getGroup()) << 16) | key.getElement());
        // Tags strictly increase, which is the order the data set keeps.
        if (i > 0)
            QVERIFY(TagOf(rows[i - 1]) < TagOf(rows[i]));
    }
    QCOMPARE(rows.front().tag, QStringLiteral("[0008-0005]"));
    QCOMPARE(rows.front().name, QStringLiteral("SpecificCharacterSet"));
    // The value is shown as written, without the trailing pad a 10-character CS value would not
    // need anyway.
    QCOMPARE(rows.front().value, QStringLiteral("ISO_IR 100"));
    // Pixel Data keeps its row
    QCOMPARE(rows.back().tag, QStringLiteral("[7fe0-0010]"));
}

void tst_CDicomTagDisplayDlg::rowTexts_data()
{
    QTest::addColumn<quint32>("tag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vr");
    QTest::addColumn<QString>("vm");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("length");

    // Lengths are byte counts of the stored value. "ORIGINAL\\PRIMARY\\AXIAL" is 8 + 1 + 7 + 1 + 5
    // = 22 bytes and the VM is 3, one per backslash-separated part.
    QTest::newRow("multi-valued text") << 0x00080008u << "ImageType" << "CS" << "3" << "ORIGINAL\\PRIMARY\\AXIAL" << "22";
    QTest::newRow("person name") << 0x00100010u << "PatientName" << "PN" << "1" << "DOE^JOHN" << "8";
    QTest::newRow("empty value") << 0x00100020u << "PatientID" << "LO" << "0" << "" << "0";
    // US is stored as 2 bytes, whatever the number.
    QTest::newRow("number") << 0x00280010u << "Rows" << "US" << "1" << "512" << "2";
    // "0.5\\0.25" is 3 + 1 + 4 = 8 bytes, and the VM is 2.
    QTest::newRow("decimal strings") << 0x00280030u << "PixelSpacing" << "DS" << "2" << "0.5\\0.25" << "8";
    QTest::newRow("tag value") << 0x00280009u << "FrameIncrementPointer" << "AT" << "1" << "(0018,1063)" << "4";
    QTest::newRow("255 characters whole") << 0x00104000u << "PatientComments" << "LT" << "1"
                                          << QString(255, QLatin1Char('p')) << "256";
    QTest::newRow("256 characters whole") << 0x001021b0u << "AdditionalPatientHistory" << "LT" << "1"
                                          << QString(256, QLatin1Char('h')) << "256";
    QTest::newRow("257 characters cut") << 0x00209158u << "FrameComments" << "LT" << "1"
                                        << QString(256, QLatin1Char('s')) + QStringLiteral("...") << "258";
    QTest::newRow("long text cut") << 0x00204000u << "ImageComments" << "LT" << "1"
                                   << QString(256, QLatin1Char('c')) + QStringLiteral("...") << "600";
    // Two items, each an item tag, one UID element (8 + 8 bytes) and an item delimiter
    QTest::newRow("sequence as one row") << 0x00081140u << "ReferencedImageSequence" << "SQ" << "1" << "" << "64";
    QTest::newRow("private creator") << 0x00090010u << "PrivateCreator" << "LO" << "1" << "ORVANE TEST" << "12";
    // Private elements the dictionary does not name all get this same name. The value is 7
    // characters padded to 8.
    QTest::newRow("private element") << 0x00091001u << "Unknown Tag & Data" << "LO" << "1" << "PRIVATE" << "8";
    // Bytes never get a value text, only a length.
    QTest::newRow("bytes") << 0x00091002u << "Unknown Tag & Data" << "OB" << "1" << "" << "6000";
}

void tst_CDicomTagDisplayDlg::rowTexts()
{
    QFETCH(quint32, tag);
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(ElementsFile()));
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    // The packed tag from the data row is split back into group and element for the search.
    const Row* row = FindRow(rows, DcmTagKey(Uint16(tag >> 16), Uint16(tag & 0xFFFF)));
    QVERIFY(row);
    // The tag text uses lowercase, zero-padded hex of four digits, for example "[0028-0010]".
    QCOMPARE(row->tag, QString::asprintf("[%04x-%04x]", tag >> 16, tag & 0xFFFF));
    QTEST(row->name, "name");
    QTEST(row->vr, "vr");
    QTEST(row->vm, "vm");
    QTEST(row->value, "value");
    QTEST(row->length, "length");
    // The items of the sequence are not listed
    QCOMPARE(FindRow(rows, DCM_ReferencedSOPInstanceUID), nullptr);
}

void tst_CDicomTagDisplayDlg::binaryValuesStayInTheFile()
{
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(ElementsFile()));
    // Checked before and after RowsOf, so neither opening the file nor building the rows reads the
    // 6000 bytes.
    QVERIFY(!ValueLoaded(dlg.m_pImageItem, kPrivateBytes));
    CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    QVERIFY(!ValueLoaded(dlg.m_pImageItem, kPrivateBytes));

    // Bytes of a tag the dictionary does not know, in an implicit file: the toolkit reads them
    // as unknown bytes ("??")
    const QString path = WriteDataSet(QStringLiteral("unknown"), [](DcmDataset& data) {
        const std::string bytes(5000, '\x01');
        data.putAndInsertUint8Array(DcmTag(kUnknownBytes, EVR_OB), reinterpret_cast<const Uint8*>(bytes.data()), 5000);
    });
    DcmFileFormat implicit;
    QVERIFY(implicit.loadFile(QFile::encodeName(path).constData()).good());
    // Every value is brought into memory before the data set is written out again in the implicit
    // syntax, so the new file does not depend on reading the old one while it is saved.
    implicit.loadAllDataIntoMemory();
    const QString implicitPath = m_dir.filePath(QStringLiteral("unknown-implicit.dcm"));
    QVERIFY(implicit.saveFile(QFile::encodeName(implicitPath).constData(), EXS_LittleEndianImplicit).good());
    QVERIFY(dlg.SetImageFile(implicitPath));
    // The same dialog opens a second file. The rows come from the data set of the latest
    // SetImageFile.
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    const Row* row = FindRow(rows, kUnknownBytes);
    QVERIFY(row);
    QCOMPARE(row->vr, QStringLiteral("??"));
    QCOMPARE(row->value, QString());
    // The length comes from the element's header even though its value is never read.
    QCOMPARE(row->length, QStringLiteral("5000"));
    QVERIFY(!ValueLoaded(dlg.m_pImageItem, kUnknownBytes));
}

void tst_CDicomTagDisplayDlg::multiFramePixelDataIsNotLoaded_data()
{
    QTest::addColumn<Syntax>("syntax");
    QTest::newRow("explicit") << Syntax::ExplicitLittle;
    QTest::newRow("implicit") << Syntax::ImplicitLittle;
    QTest::newRow("jpeg") << Syntax::JpegBaseline;
    QTest::newRow("rle") << Syntax::Rle;
}

void tst_CDicomTagDisplayDlg::multiFramePixelDataIsNotLoaded()
{
    QFETCH(Syntax, syntax);
    ImageRecipe recipe = Preset(ImagePreset::MultiFrameGrey);
    // 128 × 96 pixels and 12 frames give 147456 bytes of native pixel data, one byte per pixel.
    recipe.columns = 128;
    recipe.rows = 96;
    recipe.frames = 12;
    const QString path = m_dir.filePath(QStringLiteral("xa-%1.dcm").arg(SyntaxName(syntax)));
    QCOMPARE(WriteImage(recipe, syntax, path), QString());
    // JPEG and RLE store the frames as fragments, so the expected length is the sum of the
    // fragment items instead.
    const bool encapsulated = syntax == Syntax::JpegBaseline || syntax == Syntax::Rle;

    // Read from the file for the dialog
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(path));
    std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    const Row* row = FindRow(rows, DCM_PixelData);
    QVERIFY(row);
    QCOMPARE(row->name, QStringLiteral("PixelData"));
    QCOMPARE(row->vm, QStringLiteral("1"));
    QCOMPARE(row->value, QString());
    // For an encapsulated file the row's length is the bytes of all its items with their 8-byte
    // headers, as FragmentBytes counts them.
    QCOMPARE(row->length, QString::number(encapsulated ? FragmentBytes(path) : 128 * 96 * 12));
    QVERIFY(!ValueLoaded(dlg.m_pImageItem, DCM_PixelData));

    // The data set the viewer holds for a multi-frame image: its frames stay in the file
    CxImageDCM image;
    QList<CxImage*> bitmaps;
    // The bitmaps LoadDCM fills in belong to the caller and are deleted right away. Only the
    // viewer's data set is examined.
    QCOMPARE(image.LoadDCM(QFile::encodeName(path).constData(), &bitmaps, FALSE), 1);
    qDeleteAll(bitmaps);
    // Recorded before RowsOf runs, so the check after it shows whether RowsOf changed the loaded
    // state.
    const bool loadedBefore = ValueLoaded(image.m_pDataset, DCM_PixelData);
    const unsigned long count = image.m_pDataset->card();
    rows = CDicomTagDisplayDlg::RowsOf(image.m_pDataset);
    // Rows are built from any item handed in, here the viewer's own data set, with one row per
    // element.
    QCOMPARE(rows.size(), size_t(count));
    QVERIFY(FindRow(rows, DCM_PixelData));
    QCOMPARE(ValueLoaded(image.m_pDataset, DCM_PixelData), loadedBefore);
    QVERIFY(!loadedBefore);
}

void tst_CDicomTagDisplayDlg::singleFrameShownKeepsItsPixelDataRow()
{
    // The viewer empties a shown single frame's Pixel Data; the dialog reads the file
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    // 64 × 40 pixels of 2 bytes give the 5120 bytes the dialog must report.
    recipe.columns = 64;
    recipe.rows = 40;
    const QString path = m_dir.filePath(QStringLiteral("ct-shown.dcm"));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
    CxImageDCM image;
    QList<CxImage*> bitmaps;
    QCOMPARE(image.LoadDCM(QFile::encodeName(path).constData(), &bitmaps, FALSE), 1);
    qDeleteAll(bitmaps);
    const Row* shown = nullptr;
    const std::vector<Row> held = CDicomTagDisplayDlg::RowsOf(image.m_pDataset);
    shown = FindRow(held, DCM_PixelData);
    QVERIFY(shown);
    // The viewer's data set has Pixel Data of length 0 after the frame is shown, so reading from
    // it would show the row as empty.
    QCOMPARE(shown->length, QStringLiteral("0"));

    CDicomTagDisplayDlg dlg;
    // The dialog reopens the file the viewer read, which gives the full length back.
    QVERIFY(dlg.SetImageFile(image.GetFilePath()));
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    const Row* row = FindRow(rows, DCM_PixelData);
    QVERIFY(row);
    QCOMPARE(row->length, QString::number(64 * 40 * 2));
}

void tst_CDicomTagDisplayDlg::longTextInTheFileIsReadInPart()
{
    // 2 MiB of text: 2097152 characters in a single UT value.
    const int textLength = 2 * 1024 * 1024;
    // Each value is "value00", 7 characters, and the values are joined by backslashes.
    const int values = 150000;
    const QString path = WriteDataSet(QStringLiteral("long-text"), [&](DcmDataset& data) {
        data.putAndInsertString(DCM_TextValue, std::string(size_t(textLength), 't').c_str());
        std::string many;
        for (int i = 0; i < values; ++i)
            many += i == 0 ? "value00" : "\\value00";
        data.putAndInsertString(DCM_LongCodeValue, many.c_str());
    });
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(path));
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);

    const Row* text = FindRow(rows, DCM_TextValue);
    QVERIFY(text);
    QCOMPARE(text->vr, QStringLiteral("UT"));
    QCOMPARE(text->vm, QStringLiteral("1"));
    // Only the first 256 characters are shown, followed by "...". The length column still gives
    // the whole 2097152 bytes.
    QCOMPARE(text->value, QString(256, QLatin1Char('t')) + QStringLiteral("..."));
    QCOMPARE(text->length, QString::number(textLength));
    QVERIFY(!ValueLoaded(dlg.m_pImageItem, DCM_TextValue));

    const Row* many = FindRow(rows, DCM_LongCodeValue);
    QVERIFY(many);
    QCOMPARE(many->vr, QStringLiteral("UC"));
    // The VM counts all 150000 values, although the value itself stays unread.
    QCOMPARE(many->vm, QString::number(values));
    QVERIFY(many->value.startsWith(QStringLiteral("value00\\value00\\")));
    QVERIFY(many->value.endsWith(QStringLiteral("...")));
    // 256 characters are exactly 32 copies of "value00\\" (8 characters each), so the cut lands
    // just after a backslash and 3 more characters follow.
    QCOMPARE(many->value.size(), 256 + 3);
    QVERIFY(!ValueLoaded(dlg.m_pImageItem, DCM_LongCodeValue));
}

void tst_CDicomTagDisplayDlg::unreadableFileOrNullItemLeavesTheListEmpty()
{
    const QString notDicom = m_dir.filePath(QStringLiteral("not-dicom.dcm"));
    // WriteNotDicom returns an empty string once it has written a file that is not DICOM.
    QCOMPARE(WriteNotDicom(notDicom), QString());
    CDicomTagDisplayDlg dlg;
    QVERIFY(!dlg.SetImageFile(notDicom));
    // A missing file fails in the same way as an unreadable one.
    QVERIFY(!dlg.SetImageFile(m_dir.filePath(QStringLiteral("missing.dcm"))));
    // After the failed calls the dialog holds no data set, and RowsOf gives back an empty list for
    // a null item.
    QCOMPARE(dlg.m_pImageItem, nullptr);
    QVERIFY(CDicomTagDisplayDlg::RowsOf(nullptr).empty());
    dlg.show();
    // Even with nothing read, the list is built with its six columns and no rows.
    QCOMPARE(dlg.m_listElements->topLevelItemCount(), 0);
    QCOMPARE(dlg.m_listElements->columnCount(), 6);
}

void tst_CDicomTagDisplayDlg::dialogShowsTheRowsOverTheGradient()
{
    const QString path = CtFile();
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(path));
    dlg.show();
    // Sizes and pixels are read only after the window is exposed, since before that the layout and
    // painting may not have happened.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("DICOM Information"));
    // The fixed size, 780 × 529, on which the pixel positions below rely.
    QCOMPARE(dlg.size(), QSize(780, 529));

    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    QTreeWidget* list = dlg.m_listElements;
    QCOMPARE(list->topLevelItemCount(), int(rows.size()));
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(list->headerItem()->text(column), QLatin1String(CDicomTagDisplayDlg::kColumnTitles[column]));
        // Each header section keeps the width given in kColumnWidths.
        QCOMPARE(list->header()->sectionSize(column), CDicomTagDisplayDlg::kColumnWidths[column]);
    }
    const QTreeWidgetItem* first = list->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("[0008-0005]"));
    QCOMPARE(first->text(1), QStringLiteral("SpecificCharacterSet"));
    QCOMPARE(first->text(2), QStringLiteral("CS"));
    QCOMPARE(first->text(3), QStringLiteral("1"));
    QCOMPARE(first->text(4), QStringLiteral("ISO_IR 100"));
    // The length column of the first row: "ISO_IR 100" is 10 bytes.
    QCOMPARE(first->text(5), QStringLiteral("10"));

    // Only OK shows; the data buttons stay hidden
    QVERIFY(dlg.m_btnOK->isVisible());
    for (CIconButton* button : {dlg.m_btnPatient, dlg.m_btnStudy, dlg.m_btnSeries, dlg.m_btnImage})
        QVERIFY(!button->isVisible());
    // The patient button is the selected one even though it is hidden.
    QVERIFY(dlg.m_btnPatient->m_bSelected);

    // The gradient around the list: grey 127 at the top, 10 in the last band
    const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // (778, 0) lies in the top row, two pixels in from the right edge.
    QCOMPARE(qRed(shot.pixel(778, 0)), 127);
    // (5, 528) lies in the last pixel row, inside the bottom band.
    QCOMPARE(qRed(shot.pixel(5, 528)), 10);
    QCOMPARE(shot.pixel(5, 528), qRgb(10, 10, 10));
    // The screenshot goes to the folder named by the environment variable, or to the system's
    // temporary folder when it is unset.
    const QString folder = qEnvironmentVariable("ORVANE_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("dicom-information-dialog.png"))));

    // OK closes the dialog; the file's data set is unchanged
    const unsigned long count = dlg.m_pImageItem->card();
    QTest::mouseClick(dlg.m_btnOK, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.m_pImageItem->card(), count);
}

void tst_CDicomTagDisplayDlg::columnsHoldTheirTitles()
{
    CDicomTagDisplayDlg dlg;
    dlg.show();
    // The header's own font is the one the titles are drawn in, so it is the one measured.
    const QFontMetrics metrics(dlg.m_listElements->header()->font());
    QCOMPARE(dlg.font().family(), QStringLiteral("Liberation Sans"));
    // The style's header margin is allowed on each side of the title.
    const int margin = dlg.m_listElements->header()->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int column = 0; column < 6; ++column) {
        const QString title = QLatin1String(CDicomTagDisplayDlg::kColumnTitles[column]);
        // For each column, the title's advance plus twice the margin must not exceed the section
        // width.
        QVERIFY2(metrics.horizontalAdvance(title) + 2 * margin <= dlg.m_listElements->header()->sectionSize(column),
                 qPrintable(title));
    }
}

// Each button holds its caption in the caption font the dialog gives it
void tst_CDicomTagDisplayDlg::buttonCaptionsFitTheirButtons()
{
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(CtFile()));
    dlg.show();
    // OK and the four hidden data buttons are all checked, since their sizes are set even when
    // they do not show.
    for (const CIconButton* button : {dlg.m_btnOK, dlg.m_btnPatient, dlg.m_btnStudy, dlg.m_btnSeries, dlg.m_btnImage}) {
        // Measuring uses the caption font the button draws with, so it has to be set.
        QVERIFY(button->m_fontCaption.GetFont());
        const QFontMetrics metrics(*button->m_fontCaption.GetFont());
        QVERIFY2(metrics.horizontalAdvance(button->text()) <= button->width(), qPrintable(button->text()));
        QVERIFY2(metrics.height() <= button->height(), qPrintable(button->text()));
    }
}

// A UTF-8 file's texts read as UTF-8, not as Latin-1 bytes
void tst_CDicomTagDisplayDlg::textsInTheFilesCharacterSet()
{
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    // ISO_IR 192 names UTF-8. The name's bytes below are UTF-8 sequences, each of which Latin-1
    // would show as two characters.
    recipe.extra.push_back({0x0008, 0x0005, "ISO_IR 192"});
    recipe.patientName = "M\xC3\xBCller^J\xC3\xBCrgen";
    const QString path = m_dir.filePath(QStringLiteral("utf8.dcm"));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());
    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(path));
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    const Row* row = FindRow(rows, DCM_PatientName);
    QVERIFY(row);
    QCOMPARE(row->value, QString("Müller^Jürgen"));
}

// Texts in a character set that neither UTF-8 nor Latin-1 reads: Cyrillic, Greek, and
// Japanese names switching between sets with escape sequences (the examples of the standard).
// Each shows the text as written, in the row and in the dialog's list, and what the toolkit's
// own conversion of the file makes of it where the toolkit can convert that set here.
void tst_CDicomTagDisplayDlg::textsInOtherCharacterSets_data()
{
    // Each row gives a Specific Character Set, the raw bytes of a name and a study description,
    // and the texts those bytes must give.
    QTest::addColumn<QByteArray>("characterSet");
    QTest::addColumn<QByteArray>("patientName"); // the bytes in the file
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedDescription");
    // Single-byte sets that need no code extensions: the value is read as a whole in the named
    // set.
    QTest::newRow("ISO_IR 144 (Cyrillic)") << QByteArray("ISO_IR 144")
        << QByteArray("\xbb\xee\xda" "ce\xdc\xd1yp\xd3^\xb7\xd8\xdd\xd0\xd8\xd4\xd0")
        << QByteArray("\xb3\xe0\xe3\xd4\xdd\xd0\xef \xda\xdb\xd5\xe2\xda\xd0")
        << QString::fromUtf8("\u041b\u044e\u043ace\u043c\u0431yp\u0433^\u0417\u0438\u043d\u0430\u0438\u0434\u0430")
        << QString::fromUtf8("\u0413\u0440\u0443\u0434\u043d\u0430\u044f \u043a\u043b\u0435\u0442\u043a\u0430");
    QTest::newRow("ISO_IR 126 (Greek)") << QByteArray("ISO_IR 126")
        << QByteArray("\xc4\xe9\xef\xed\xf5\xf3\xe9\xef\xf2")
        << QByteArray("\xc8\xfe\xf1\xe1\xea\xe1\xf2")
        << QString::fromUtf8("\u0394\u03b9\u03bf\u03bd\u03c5\u03c3\u03b9\u03bf\u03c2")
        << QString::fromUtf8("\u0398\u03ce\u03c1\u03b1\u03ba\u03b1\u03c2");
    // Sets given with a leading backslash leave the first value empty. Escape sequences in the
    // bytes switch between the sets, and the row must follow each switch.
    QTest::newRow("ISO 2022 IR 87 (Japanese)") << QByteArray("\\ISO 2022 IR 87")
        << QByteArray("Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B")
        << QByteArray("\x1b$B6;It\x1b(B CT")
        << QString::fromUtf8("Yamada^Tarou=\u5c71\u7530^\u592a\u90ce=\u3084\u307e\u3060^\u305f\u308d\u3046")
        << QString::fromUtf8("\u80f8\u90e8 CT");
    QTest::newRow("ISO 2022 IR 13 and IR 87 (Japanese, katakana)") << QByteArray("ISO 2022 IR 13\\ISO 2022 IR 87")
        << QByteArray("\xd4\xcf\xc0\xde^\xc0\xdb\xb3=\x1b$B;3ED\x1b(J^\x1b$BB@O:\x1b(J=\x1b$B$d$^$@\x1b(J^\x1b$B$?$m$&\x1b(J")
        << QByteArray("\xb7\xae\xb3\xcc\xde")
        << QString::fromUtf8("\uff94\uff8f\uff80\uff9e^\uff80\uff9b\uff73=\u5c71\u7530^\u592a\u90ce=\u3084\u307e\u3060^\u305f\u308d\u3046")
        << QString::fromUtf8("\uff77\uff6e\uff73\uff8c\uff9e");
    QTest::newRow("ISO 2022 IR 87 and IR 159 (Japanese, supplementary)") << QByteArray("\\ISO 2022 IR 87\\ISO 2022 IR 159")
        << QByteArray("Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B")
        << QByteArray("\x1b$(D0!\x1b(B \x1b$B6;It\x1b(B")
        << QString::fromUtf8("Yamada^Tarou=\u5c71\u7530^\u592a\u90ce")
        << QString::fromUtf8("\u4e02 \u80f8\u90e8");
    // JIS X 0208 characters at the ends of the byte range: a second byte of 0x7E (服, 美) and a
    // first byte of 0x21 (ー), the set written with its first value
    QTest::newRow("ISO 2022 IR 6 and IR 87 (Japanese, 0x7E and 0x21)") << QByteArray("ISO 2022 IR 6\\ISO 2022 IR 87")
        << QByteArray("Hattori^Misaki=\x1b$BI~It\x1b(B^\x1b$BH~:i\x1b(B")
        << QByteArray("\x1b$B%]!<%k\x1b(B")
        << QString::fromUtf8("Hattori^Misaki=\u670d\u90e8^\u7f8e\u54b2")
        << QString::fromUtf8("\u30dd\u30fc\u30eb");
    // The last half-width katakana, 0xDF (ﾟ)
    QTest::newRow("ISO 2022 IR 13 and IR 87 (Japanese, last katakana)") << QByteArray("ISO 2022 IR 13\\ISO 2022 IR 87")
        << QByteArray("\xce\xdf\xb0\xd9=\x1b$B%]!<%k\x1b(J")
        << QByteArray("\xce\xdf\xb0\xd9")
        << QString::fromUtf8("\uff8e\uff9f\uff70\uff99=\u30dd\u30fc\u30eb")
        << QString::fromUtf8("\uff8e\uff9f\uff70\uff99");
    // Korean and Chinese, sets of two bytes designated into G1 (the examples of the standard)
    QTest::newRow("ISO 2022 IR 149 (Korean)") << QByteArray("\\ISO 2022 IR 149")
        << QByteArray("Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\xd4\xd7=\x1b$)C\xc8\xab^\x1b$)C\xb1\xe6\xb5\xbf")
        << QByteArray("\x1b$)C\xc8\xab")
        << QString::fromUtf8("Hong^Gildong=\u6d2a^\u5409\u6d1e=\ud64d^\uae38\ub3d9")
        << QString::fromUtf8("\ud64d");
    QTest::newRow("ISO 2022 IR 58 (Chinese)") << QByteArray("ISO 2022 IR 6\\ISO 2022 IR 58")
        << QByteArray("Zhang^XiaoDong=\x1b$)A\xd5\xc5^\x1b$)A\xd0\xa1\xb6\xab=")
        << QByteArray("\x1b$)A\xd0\xa1")
        << QString::fromUtf8("Zhang^XiaoDong=\u5f20^\u5c0f\u4e1c=")
        << QString::fromUtf8("\u5c0f");
    // Latin-9 (ISO 8859-15): the eight characters in which it differs from Latin-1, without
    // code extensions, and with them: from the start, and switched to after Latin-1
    const struct { char byte; const char16_t* character; } latin9[] = {
        {'\xa4', u"\u20ac"}, {'\xa6', u"\u0160"}, {'\xa8', u"\u0161"}, {'\xb4', u"\u017d"},
        {'\xb8', u"\u017e"}, {'\xbc', u"\u0152"}, {'\xbd', u"\u0153"}, {'\xbe', u"\u0178"},
    };
    // One row per differing byte, with the byte set between ASCII letters in both the name and the
    // description. The row's name includes the expected character.
    for (const auto& c : latin9) {
        const QString character = QString::fromUtf16(c.character);
        QTest::addRow("ISO_IR 203 (Latin-9) %s", qPrintable(character)) << QByteArray("ISO_IR 203")
            << QByteArray("Ab") + c.byte + "cd^Ef" << QByteArray("Th") + c.byte + "rax"
            << "Ab" + character + "cd^Ef" << "Th" + character + "rax";
    }
    // The same bytes under the code-extension form of the set's name must decode as they do
    // without it.
    QTest::newRow("ISO 2022 IR 203 (Latin-9)") << QByteArray("ISO 2022 IR 203")
        << QByteArray("Ab\xa4\xa6\xa8\xb4" "cd^\xb8\xbc\xbd\xbe") << QByteArray("\x1b-b\xa4")
        << QString::fromUtf8("Ab\u20ac\u0160\u0161\u017dcd^\u017e\u0152\u0153\u0178") << QString::fromUtf8("\u20ac");
    // Text is read in the first set until an escape sequence designates the second, and the same
    // byte then decodes differently on either side of that switch.
    QTest::newRow("ISO 2022 IR 100 and IR 203 (Latin-1, then Latin-9)") << QByteArray("ISO 2022 IR 100\\ISO 2022 IR 203")
        << QByteArray("Pr\xa4s^\x1b-b\xa4uro") << QByteArray("\xa4\xbd\x1b-b\xa4\xbd\x1b-A\xa4")
        << QString::fromUtf8("Pr\u00a4s^\u20acuro") << QString::fromUtf8("\u00a4\u00bd\u20ac\u0153\u00a4");
    // Bytes of "\" and "=" inside characters of two bytes (本 is 0x4B 0x5C, 十 0x3D 0x3D) divide
    // neither values nor component groups
    QTest::newRow("ISO 2022 IR 87 (Japanese, delimiter bytes inside characters)") << QByteArray("\\ISO 2022 IR 87")
        << QByteArray("Yamamoto^Towako=\x1b$B;3K\\\x1b(B^\x1b$B==OB;R\x1b(B")
        << QByteArray("\x1b$B;3K\\6;It\x1b(B CT")
        << QString::fromUtf8("Yamamoto^Towako=\u5c71\u672c^\u5341\u548c\u5b50")
        << QString::fromUtf8("\u5c71\u672c\u80f8\u90e8 CT");
    // A line's end takes the text back to the sets of the first value, also where the writer
    // did not switch back itself
    QTest::newRow("line end back in the first sets") << QByteArray("ISO 2022 IR 100\\ISO 2022 IR 87\\ISO 2022 IR 203")
        << QByteArray("Ab^Cd") << QByteArray("\x1b$B6;It\x1b-b\xa4\nCT\xa4")
        << QString("Ab^Cd") << QString::fromUtf8("\u80f8\u90e8\u20ac CT\u00a4");
}

void tst_CDicomTagDisplayDlg::textsInOtherCharacterSets()
{
    QFETCH(QByteArray, characterSet);
    QFETCH(QByteArray, patientName);
    QFETCH(QByteArray, description);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedDescription);

    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.columns = 16;
    recipe.rows = 16;
    recipe.patientName = patientName.toStdString();
    recipe.studyDescription = description.toStdString();
    recipe.extra.push_back({0x0008, 0x0005, characterSet.toStdString()});
    // The file name is built from the data tag with spaces turned into dashes, so that each row
    // writes its own file.
    const QString path = m_dir.filePath(QStringLiteral("charset-%1.dcm").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());

    CDicomTagDisplayDlg dlg;
    QVERIFY(dlg.SetImageFile(path));
    const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(dlg.m_pImageItem);
    const Row* nameRow = FindRow(rows, DCM_PatientName);
    const Row* descriptionRow = FindRow(rows, DCM_StudyDescription);
    // Both rows must exist before either value is compared.
    QVERIFY(nameRow && descriptionRow);
    QCOMPARE(nameRow->value, expectedName);
    QCOMPARE(descriptionRow->value, expectedDescription);
    QCOMPARE(nameRow->vm, QStringLiteral("1"));
    // A VM of 1 shows that no byte inside a two-byte character was taken for a value delimiter.
    QCOMPARE(descriptionRow->vm, QStringLiteral("1"));

    // What the list shows
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The list is searched by its tag text in column 0, and exactly one row must have it. Column 4
    // holds the value.
    const QList<QTreeWidgetItem*> shown = dlg.m_listElements->findItems(QStringLiteral("[0010-0010]"), Qt::MatchExactly, 0);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.front()->text(4), expectedName);

    // The toolkit's own reading of the file, where it can convert the set on this system
    DcmSpecificCharacterSet probe;
    // When the toolkit cannot convert this set, the comparison with its conversion is skipped, and
    // the case passes on the checks above.
    if (!DcmSpecificCharacterSet::isConversionAvailable() || probe.selectCharacterSet(characterSet.constData()).bad()) {
        qInfo("The toolkit cannot convert \"%s\" on this system: checked against the text as written only",
              characterSet.constData());
        return;
    }
    DcmFileFormat converted;
    QVERIFY(converted.loadFile(QFile::encodeName(path).constData()).good());
    // convertToUTF8 rewrites the loaded data set's texts in place. Its result must match the
    // dialog's own decoding exactly.
    const OFCondition conversion = converted.convertToUTF8();
    QVERIFY2(conversion.good(), conversion.text());
    OFString name, studyDescription;
    // findAndGetOFStringArray returns the whole value, all its components included, so the
    // comparison covers the full name.
    QVERIFY(converted.getDataset()->findAndGetOFStringArray(DCM_PatientName, name).good());
    QVERIFY(converted.getDataset()->findAndGetOFStringArray(DCM_StudyDescription, studyDescription).good());
    QCOMPARE(nameRow->value, QString::fromUtf8(name.c_str()));
    QCOMPARE(descriptionRow->value, QString::fromUtf8(studyDescription.c_str()));
}

// Sets the viewer decodes itself are never handed to the toolkit, which reports the sets its
// conversion library doesn't know on standard error, once per thread: in the Information
// dialog's rows and the corner texts' queries, each on a thread that has decoded nothing yet
void tst_CDicomTagDisplayDlg::setsDecodedHereSayNothingOnStandardError_data()
{
    // Each row gives a set, a name's raw bytes, the name the rows must show, and the family name
    // the corner texts must give.
    QTest::addColumn<QByteArray>("characterSet");
    QTest::addColumn<QByteArray>("patientName");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedLast");
    const QByteArray yamada("Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B");
    const QString yamadaText = QString::fromUtf8("Yamada^Tarou=\u5c71\u7530^\u592a\u90ce");
    // The Japanese names start with an ASCII component group, so the family name the corner texts
    // give is its first component.
    QTest::newRow("\\ISO 2022 IR 87") << QByteArray("\\ISO 2022 IR 87") << yamada << yamadaText << "Yamada";
    QTest::newRow("ISO 2022 IR 6\\ISO 2022 IR 87") << QByteArray("ISO 2022 IR 6\\ISO 2022 IR 87") << yamada << yamadaText << "Yamada";
    // Here the first component group is half-width katakana, so the expected family name is the
    // katakana before the first "^".
    QTest::newRow("ISO 2022 IR 13\\ISO 2022 IR 87") << QByteArray("ISO 2022 IR 13\\ISO 2022 IR 87")
        << QByteArray("\xd4\xcf\xc0\xde^\xc0\xdb\xb3=\x1b$B;3ED\x1b(J")
        << QString::fromUtf8("\uff94\uff8f\uff80\uff9e^\uff80\uff9b\uff73=\u5c71\u7530")
        << QString::fromUtf8("\uff94\uff8f\uff80\uff9e");
    QTest::newRow("\\ISO 2022 IR 87\\ISO 2022 IR 159") << QByteArray("\\ISO 2022 IR 87\\ISO 2022 IR 159")
        << QByteArray("\x1b$(D0!\x1b(B^\x1b$B;3ED\x1b(B") << QString::fromUtf8("\u4e02^\u5c71\u7530") << QString::fromUtf8("\u4e02");
    QTest::newRow("ISO_IR 203") << QByteArray("ISO_IR 203") << QByteArray("Ab\xa4" "cd") << QString::fromUtf8("Ab\u20accd")
                                << QString::fromUtf8("Ab\u20accd");
    QTest::newRow("ISO 2022 IR 203") << QByteArray("ISO 2022 IR 203") << QByteArray("Ab\xa4" "cd") << QString::fromUtf8("Ab\u20accd")
                                     << QString::fromUtf8("Ab\u20accd");
}

void tst_CDicomTagDisplayDlg::setsDecodedHereSayNothingOnStandardError()
{
    QFETCH(QByteArray, characterSet);
    QFETCH(QByteArray, patientName);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedLast);
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.columns = 16;
    recipe.rows = 16;
    recipe.patientName = patientName.toStdString();
    recipe.extra.push_back({0x0008, 0x0005, characterSet.toStdString()});
    // Spaces and backslashes in the data tag are both replaced with dashes, so neither one ends up
    // in the file name.
    const QString path = m_dir.filePath(QStringLiteral("stderr-%1.dcm").arg(QTest::currentDataTag()).replace(QRegularExpression("[ \\\\]"), "-"));
    QCOMPARE(WriteImage(recipe, Syntax::ExplicitLittle, path), QString());

    QString rowName;
    QString cornerLast;
    // Everything that decodes runs on the captured thread: RowsOf over a freshly loaded data set,
    // then the viewer's load and its patient-name query.
    const QByteArray output = StandardErrorOf([&] {
        DcmFileFormat file;
        if (file.loadFile(QFile::encodeName(path).constData()).bad())
            return;
        const std::vector<Row> rows = CDicomTagDisplayDlg::RowsOf(file.getDataset());
        if (const Row* row = FindRow(rows, DCM_PatientName))
            rowName = row->value;
        CxImageDCM dicom;
        QList<CxImage*> images;
        if (dicom.LoadDCM(QFile::encodeName(path).constData(), &images, FALSE) == 1) {
            QString first, middle, prefix, suffix;
            // Only the family name is kept. The other four parts are ignored.
            dicom.GetPatientName(&first, &cornerLast, &middle, &prefix, &suffix);
        }
        qDeleteAll(images);
    });
    // Checked first: when the thread did not end, the output holds a note, and the failed
    // comparison returns before the captured variables are read.
    QCOMPARE(QString::fromLocal8Bit(output), QString());
    QCOMPARE(rowName, expectedName);
    QCOMPARE(cornerLast, expectedLast);
}

// QTEST_MAIN builds the application object that the widget cases need and runs the slots. The moc
// file is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_CDicomTagDisplayDlg)
#include "tst_CDicomTagDisplayDlg.moc"
