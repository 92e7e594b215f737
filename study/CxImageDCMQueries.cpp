// CxImageDCM: attribute queries of the loaded data set. None of them writes the data set.

#include "study/CxImageDCM.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>

// Orvane
#include "platform/ReportSystemError.h"
#include "platform/NumberParse.h"
#include "study/DicomDateTime.h"
#include "study/DicomText.h"

// std
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Cine intervals outside these bounds are no playable rate.
constexpr int kMinFrameInterval = 1;
// Ten seconds per frame is the slowest interval a cine loop is given, and 1 ms the fastest;
// IntervalFromRate and the Frame Time branch of GetFrameInterval clamp to these bounds.
constexpr int kMaxFrameInterval = 10000;

// Formats a DICOM date with '-' between its parts. GetStudyDate, GetPatientBirthDate and
// GetContentDate pass every value through here, so the separator is set in one place.
QString DateText(const QString& value)
{
    return DicomDateTime::DateText(value, QLatin1Char('-'));
}

QString TimeText(const QString& value)
{
    return DicomDateTime::TimeText(value);
}

int IntervalFromRate(long rate)
{
    // Integer division of a rate in frames per second. For example, 30 gives 33 ms, 7 gives 142 ms
    // and 2000 gives 0, which is clamped up to 1. Callers pass only rates above 0, so the division
    // never sees a zero.
    return int(std::clamp<long>(1000 / rate, kMinFrameInterval, kMaxFrameInterval));
}

// The first two values of the spacing `tag` of `item`, each written when it is there; false
// when the attribute has no value
bool ReadSpacingOf(DcmItem& item, const DcmTagKey& tag, double values[2])
{
    // An attribute that is present but empty reports false here, so the caller moves on to its
    // next place. Each of the two values is written only if it can be read as text. A spacing with
    // a single value therefore leaves values[1] as the caller set it, and the function still
    // returns true.
    if (!item.tagExistsWithValue(tag))
        return false;
    DcmElement* element = nullptr;
    if (item.findAndGetElement(tag, element).bad() || !element)
        return false;
    OFString text;
    if (element->getOFString(text, 0, OFTrue).good())
        values[0] = AtoF(text.c_str());
    if (element->getOFString(text, 1, OFTrue).good())
        values[1] = AtoF(text.c_str());
    return true;
}

} // namespace

// Reads only the first value, decoded with the data set's own character set. It returns false and
// leaves `text` untouched when there is no file, no value or no decoding. A null `text` still gets
// the true or false answer, so the call can test whether the attribute exists.
bool CxImageDCM::ReadText(const DcmTagKey& tag, QString* text) const
{
    if (!m_pFileFormat || !m_pDataset || !m_pDataset->tagExistsWithValue(tag))
        return false;
    DcmElement* element = nullptr;
    if (m_pDataset->findAndGetElement(tag, element).bad() || !element)
        return false;
    QString value;
    if (!DicomText::ReadValue(element, 0, DicomText::CharacterSetOf(m_pDataset), value))
        return false;
    if (text)
        *text = value;
    return true;
}

// Requires value representation PN and returns false for any other type. On success it writes all
// five parts, which the callers read as last, first, middle, prefix and suffix in that order. On
// false, `parts` is left untouched.
bool CxImageDCM::ReadNameComponents(const DcmTagKey& tag, QString parts[5]) const
{
    if (!m_pFileFormat || !m_pDataset || !m_pDataset->tagExistsWithValue(tag))
        return false;
    DcmElement* element = nullptr;
    if (m_pDataset->findAndGetElement(tag, element).bad() || !element || element->ident() != EVR_PN)
        return false;
    // The name is decoded before it is split: a byte of "^" or "=" may be part of a character
    QString name;
    if (!DicomText::ReadValue(element, 0, DicomText::CharacterSetOf(m_pDataset), name))
        return false;
    const std::array<QString, 5> components = DicomText::NameComponents(name);
    std::copy(components.begin(), components.end(), parts);
    return true;
}

// --- Texts

void CxImageDCM::GetImageModality(QString* text)
{
    try {
        // Any exception is caught, reported with the system's last error code, and not passed on.
        // The same pattern wraps each query below, so a query never throws to the view.
        ReadText(DCM_Modality, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetImageModality");
    }
}

void CxImageDCM::GetPatientID(QString* text)
{
    try {
        ReadText(DCM_PatientID, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetPatientID");
    }
}

void CxImageDCM::GetPatienrSex(QString* text)
{
    try {
        ReadText(DCM_PatientSex, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetPatienrSex");
    }
}

void CxImageDCM::GetStudyDescr(QString* text)
{
    try {
        ReadText(DCM_StudyDescription, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetStudyDescr");
    }
}

void CxImageDCM::GetSeriesDescription(QString* text)
{
    try {
        ReadText(DCM_SeriesDescription, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetSeriesDescription");
    }
}

void CxImageDCM::GetSOPInstanceUID(QString* text)
{
    try {
        ReadText(DCM_SOPInstanceUID, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetSOPInstanceUID");
    }
}

void CxImageDCM::GetAccessionNo(QString* text)
{
    try {
        ReadText(DCM_AccessionNumber, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetAccessionNo");
    }
}

void CxImageDCM::GetStudyInstitutionName(QString* text)
{
    try {
        ReadText(DCM_InstitutionName, text);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetStudyInstitutionName");
    }
}

void CxImageDCM::GetStudyDate(QString* text)
{
    try {
        QString value;
        // The value is read into a local first, so `text` changes only when the attribute exists.
        // A value that exists but is no date still overwrites `text`, with an empty string.
        if (ReadText(DCM_StudyDate, &value) && text)
            *text = DateText(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetStudyDate");
    }
}

void CxImageDCM::GetPatientBirthDate(QString* text)
{
    try {
        QString value;
        if (ReadText(DCM_PatientBirthDate, &value) && text)
            *text = DateText(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetPatientBirthDate");
    }
}

void CxImageDCM::GetContentDate(QString* text)
{
    try {
        QString value;
        if (ReadText(DCM_ContentDate, &value) && text)
            *text = DateText(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetContentDate");
    }
}

void CxImageDCM::GetStudyTime(QString* text)
{
    try {
        QString value;
        if (ReadText(DCM_StudyTime, &value) && text)
            *text = TimeText(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetStudyTime");
    }
}

void CxImageDCM::GetContentTime(QString* text)
{
    try {
        QString value;
        if (ReadText(DCM_ContentTime, &value) && text)
            *text = TimeText(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetContentTime");
    }
}

void CxImageDCM::GetReferringPhysiciansName(QString* text)
{
    try {
        QString parts[5];
        // The three parts used are taken as 0 = last, 1 = first and 2 = middle. For example, the
        // parts "Smith", "John" and "Paul" give "Smith, John Paul". When the last name is empty,
        // the caller's text is kept and ", First" is appended to it only if that text is not
        // empty.
        if (!text || !ReadNameComponents(DCM_ReferringPhysicianName, parts))
            return;
        const QString& last = parts[0];
        const QString& first = parts[1];
        const QString& middle = parts[2];
        // Last name replaces the caller's text; ", First" and " Middle" follow
        if (!last.isEmpty())
            *text = last;
        if (!first.isEmpty()) {
            if (!text->isEmpty())
                *text += QLatin1String(", ");
            *text += first;
        }
        if (!middle.isEmpty())
            *text += QLatin1Char(' ') + middle;
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetReferringPhysiciansName");
    }
}

// Each null pointer is skipped. When the name is absent or not of type PN, all five outputs keep
// their old values.
void CxImageDCM::GetPatientName(QString* first, QString* last, QString* middle, QString* prefix, QString* suffix)
{
    try {
        QString parts[5];
        if (!ReadNameComponents(DCM_PatientName, parts))
            return;
        if (first)
            *first = parts[1];
        if (last)
            *last = parts[0];
        if (middle)
            *middle = parts[2];
        if (prefix)
            *prefix = parts[3];
        if (suffix)
            *suffix = parts[4];
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetPatientName");
    }
}

// --- Numbers

void CxImageDCM::GetImageRow(unsigned short* rows)
{
    try {
        int value = 0;
        // The file is checked here before ReadInt is called. `rows` is written only when ReadInt
        // reports a value, so an absent Rows leaves the caller's number as it was.
        if (m_pFileFormat && rows && ReadInt(DCM_Rows, &value))
            *rows = static_cast<unsigned short>(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetImageRow");
    }
}

void CxImageDCM::GetImageColummn(unsigned short* columns)
{
    try {
        int value = 0;
        if (m_pFileFormat && columns && ReadInt(DCM_Columns, &value))
            *columns = static_cast<unsigned short>(value);
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetImageColummn");
    }
}

int CxImageDCM::GetBitsAllocated()
{
    // Returns 0 without a file and whenever ReadInt does not write `value`. The callers cannot
    // tell these cases apart from a stored zero.
    int value = 0;
    if (m_pFileFormat)
        ReadInt(DCM_BitsAllocated, &value);
    return value;
}

int CxImageDCM::GetBitsStored()
{
    try {
        int value = 0;
        if (m_pFileFormat)
            ReadInt(DCM_BitsStored, &value);
        return value;
    } catch (...) {
        return 0;
    }
}

int CxImageDCM::GetHighBit()
{
    try {
        int value = 0;
        if (m_pFileFormat)
            ReadInt(DCM_HighBit, &value);
        return value;
    } catch (...) {
        return 0;
    }
}

int CxImageDCM::GetPixelRepresentation()
{
    // A missing element or a failed read leaves 0 in `value`. An absent attribute therefore reads
    // the same as "unsigned".
    if (!m_pFileFormat || !m_pDataset)
        return 0;
    DcmElement* element = nullptr;
    Uint16 value = 0;
    if (m_pDataset->findAndGetElement(DCM_PixelRepresentation, element).good() && element)
        element->getUint16(value, 0);
    return value;
}

double CxImageDCM::GetSmallestPixelValue()
{
    if (!m_pFileFormat || !m_pDataset)
        return 0.0;
    DcmElement* element = nullptr;
    if (m_pDataset->findAndGetElement(DCM_SmallestImagePixelValue, element).bad() || !element)
        return 0.0;
    // Signed or unsigned as the element stores it
    if (element->ident() == EVR_SS) {
        Sint16 value = 0;
        return element->getSint16(value, 0).good() ? double(value) : 0.0;
    }
    if (element->ident() == EVR_US) {
        Uint16 value = 0;
        return element->getUint16(value, 0).good() ? double(value) : 0.0;
    }
    OFString text;
    return element->getOFString(text, 0, OFTrue).good() ? AtoF(text.c_str()) : 0.0;
}

double CxImageDCM::GetLargestPixelValue()
{
    if (!m_pFileFormat || !m_pDataset)
        return 0.0;
    DcmElement* element = nullptr;
    OFString text;
    // Unlike the smallest value, this reads the first value as text whatever the element's type. A
    // failure at any step gives 0.0.
    if (m_pDataset->findAndGetElement(DCM_LargestImagePixelValue, element).bad() || !element
        || element->getOFString(text, 0, OFTrue).bad())
        return 0.0;
    return AtoF(text.c_str());
}

BOOL CxImageDCM::GetWindowFromDataset(double* width, double* centre)
{
    if (!m_pFileFormat || !m_pDataset || !width || !centre)
        return FALSE;
    DcmElement* element = nullptr;
    OFString text;
    // Only the first of several windows is used. The width is written before the centre is looked
    // up, so a file with a width but no centre returns FALSE with `*width` already changed.
    if (m_pDataset->findAndGetElement(DCM_WindowWidth, element).bad() || !element
        || element->getOFString(text, 0, OFTrue).bad())
        return FALSE;
    *width = AtoF(text.c_str());
    if (m_pDataset->findAndGetElement(DCM_WindowCenter, element).bad() || !element
        || element->getOFString(text, 0, OFTrue).bad())
        return FALSE;
    *centre = AtoF(text.c_str());
    return TRUE;
}

int CxImageDCM::GetNumberOfFrames()
{
    try {
        if (!m_pFileFormat || !m_pDataset)
            return 1;
        long frames = 1;
        // An absent, unreadable, zero or negative Number of Frames counts as 1. The min with
        // INT_MAX keeps a long value from overflowing the int that is returned.
        if (m_pDataset->findAndGetLongInt(DCM_NumberOfFrames, frames, 0).bad() || frames < 1)
            return 1;
        return int(std::min<long>(frames, INT_MAX));
    } catch (...) {
        ReportSystemError(GetLastError(), "CDCM_Image::GetNumberOfFrames");
        return 1;
    }
}

int CxImageDCM::GetFrameInterval()
{
    try {
        // A value of 0 means "not computed yet". A computed value is never 0, because it falls
        // back to 33 at the end. A call without a file returns 0 and caches nothing, so a later
        // load still computes its own interval.
        if (m_nFrameInterval != 0)
            return m_nFrameInterval;
        if (!m_pFileFormat || !m_pDataset)
            return 0;
        // Each source counts only with a positive, finite value
        int interval = 0;
        long rate = 0;
        if (m_pDataset->findAndGetLongInt(DCM_RecommendedDisplayFrameRate, rate, 0).good() && rate > 0)
            interval = IntervalFromRate(rate);
        // Frame Time is already in milliseconds. It is truncated and clamped: 33.3 gives 33, and
        // 0.5 truncates to 0 and is clamped to 1. NaN and infinity are skipped, so the next source
        // is tried.
        Float64 frameTime = 0.0;
        if (interval == 0 && m_pDataset->findAndGetFloat64(DCM_FrameTime, frameTime, 0).good()
            && std::isfinite(frameTime) && frameTime > 0.0)
            interval = int(std::clamp(std::trunc(frameTime), double(kMinFrameInterval), double(kMaxFrameInterval)));
        if (interval == 0 && m_pDataset->findAndGetLongInt(DCM_CineRate, rate, 0).good() && rate > 0)
            interval = IntervalFromRate(rate);
        if (interval == 0)
            interval = 33;
        m_nFrameInterval = interval;
        return interval;
    } catch (...) {
        ReportSystemError(GetLastError(), "DCM_Image::InsertFilePathIntoDataset");
        return 33;
    }
}

int CxImageDCM::RenderedFrameIndex() const
{
    // m_nCurrentFrame counts from 1 and is 0 before the first rendering. Both 0 and 1 map to frame
    // index 0, so the queries read the first frame's groups until another frame is shown.
    return std::max(0, m_nCurrentFrame - 1);
}

// The two data set attributes live in the data set itself. The functional group places use item 0
// of the Shared Functional Groups Sequence, or item `frame` of the Per-Frame Functional Groups
// Sequence. In both cases the spacing is read from that item's first Pixel Measures item. A
// negative frame, a missing item or missing Pixel Measures gives null.
DcmItem* CxImageDCM::SpacingItem(SpacingPlace place, int frame) const
{
    if (!m_pFileFormat || !m_pDataset)
        return nullptr;
    if (place == SpacingPlace::PixelSpacing || place == SpacingPlace::ImagerPixelSpacing)
        return m_pDataset;
    // An enhanced image keeps its spacing in its functional groups: those of all frames, or
    // one item per frame in the frames' order
    DcmItem* groups = nullptr;
    if (place == SpacingPlace::SharedGroups) {
        if (m_pDataset->findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, groups, 0).bad())
            return nullptr;
    } else if (frame < 0 || m_pDataset->findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, groups, frame).bad()) {
        return nullptr;
    }
    DcmItem* measures = nullptr;
    if (!groups || groups->findAndGetSequenceItem(DCM_PixelMeasuresSequence, measures, 0).bad())
        return nullptr;
    return measures;
}

bool CxImageDCM::ReadSpacingAt(SpacingPlace place, int frame, double values[2]) const
{
    DcmItem* item = SpacingItem(place, frame);
    // Only the ImagerPixelSpacing place reads Imager Pixel Spacing. The other three places,
    // including both functional group places, read Pixel Spacing.
    const DcmTagKey& tag = place == SpacingPlace::ImagerPixelSpacing ? DCM_ImagerPixelSpacing : DCM_PixelSpacing;
    return item && ReadSpacingOf(*item, tag, values);
}

BOOL CxImageDCM::IsImagePixelSpacingExists()
{
    try {
        // This tests only whether a value is present. A spacing of zero or a negative spacing
        // still counts as existing here, although ReadFirstSpacing and ReadFirstCalibration reject
        // it.
        const int frame = RenderedFrameIndex();
        double values[2] = {0.0, 0.0};
        for (SpacingPlace place : {SpacingPlace::ImagerPixelSpacing, SpacingPlace::PixelSpacing, SpacingPlace::SharedGroups,
                                   SpacingPlace::FrameGroups})
            if (ReadSpacingAt(place, frame, values))
                return TRUE;
        return FALSE;
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::IsImagePixelSpacingExists");
        return FALSE;
    }
}

void CxImageDCM::GetPixelSpacing(double spacing[2])
{
    try {
        // Without a Modality the caller's array is left as it is, including any zeros in it. With
        // one, the first place that has a value wins, and any entry not above 0 afterwards is set
        // to 1.0. For example, a caller's {0, 0} and a Pixel Spacing of "0.5" become {0.5, 1.0}.
        if (!spacing || !m_pFileFormat || !m_pDataset || !m_pDataset->tagExistsWithValue(DCM_Modality))
            return;
        const int frame = RenderedFrameIndex();
        for (SpacingPlace place : {SpacingPlace::PixelSpacing, SpacingPlace::SharedGroups, SpacingPlace::FrameGroups})
            if (ReadSpacingAt(place, frame, spacing))
                break;
        for (int i = 0; i < 2; ++i)
            if (!(spacing[i] > 0.0))
                spacing[i] = 1.0;
    } catch (...) {
        ReportSystemError(GetLastError(), "CxImageDCM::GetPixelSpacing");
    }
}

bool CxImageDCM::ReadFirstSpacing(std::initializer_list<SpacingPlace> places, int frame, double spacing[2]) const
{
    // A missing value stays NaN. NaN passes the negative test, because comparisons with NaN are
    // false, and is then skipped when writing, so the caller's entry is kept. For example, Imager
    // Pixel Spacing "-1\-1" is passed over, and Pixel Spacing "0.2\0" then gives {0.2, 1.0}.
    for (SpacingPlace place : places) {
        // Values the attribute lacks stay NaN and leave the caller's
        const double unread = std::numeric_limits<double>::quiet_NaN();
        double values[2] = {unread, unread};
        if (!ReadSpacingAt(place, frame, values))
            continue;
        // A negative spacing is no spacing: try the next attribute
        if (values[0] < 0.0 || values[1] < 0.0)
            continue;
        for (int i = 0; i < 2; ++i)
            if (!std::isnan(values[i]))
                spacing[i] = values[i] == 0.0 ? 1.0 : values[i];
        return true;
    }
    return false;
}

bool CxImageDCM::ReadFirstCalibration(std::initializer_list<SpacingPlace> places, int frame, double spacing[2]) const
{
    for (SpacingPlace place : places) {
        const double unread = std::numeric_limits<double>::quiet_NaN();
        double values[2] = {unread, unread};
        if (!ReadSpacingAt(place, frame, values))
            continue;
        // Lengths taken at 1 mm per pixel for a zero would look measured: such an attribute is
        // no calibration, and neither is one with a single value
        const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
        // Writes both entries or neither. A Pixel Spacing of just "0.3" leaves the second value
        // NaN, so it is skipped and the next place is tried. The caller's array changes only when
        // true is returned.
        if (!usable(values[0]) || !usable(values[1]))
            continue;
        spacing[0] = values[0];
        spacing[1] = values[1];
        return true;
    }
    return false;
}

void CxImageDCM::GetImagerPixelSpacing(double spacing[2])
{
    try {
        // Exceptions are dropped without a report here. `spacing` then keeps whatever was written
        // before the throw, which is nothing when no place was usable.
        if (spacing)
            ReadFirstSpacing({SpacingPlace::ImagerPixelSpacing, SpacingPlace::PixelSpacing, SpacingPlace::SharedGroups,
                              SpacingPlace::FrameGroups},
                             RenderedFrameIndex(), spacing);
    } catch (...) {
    }
}

BOOL CxImageDCM::GetMeasurementSpacing(double spacing[2])
{
    // Uses the functional groups of the frame last rendered, which is frame 0 before any
    // rendering.
    return GetMeasurementSpacing(spacing, RenderedFrameIndex());
}

// Pixel Spacing comes first here and Imager Pixel Spacing last, the reverse of
// GetImagerPixelSpacing. The two can therefore give different values for an image that has both
// attributes. A null `spacing` or an exception gives FALSE.
BOOL CxImageDCM::GetMeasurementSpacing(double spacing[2], int frame)
{
    try {
        // The spacing in the patient first, the shared one before the frame's; a projection
        // image without one, its detector's
        return spacing && ReadFirstCalibration({SpacingPlace::PixelSpacing, SpacingPlace::SharedGroups, SpacingPlace::FrameGroups,
                                                SpacingPlace::ImagerPixelSpacing},
                                               frame, spacing)
                   ? TRUE
                   : FALSE;
    } catch (...) {
        return FALSE;
    }
}
