/*
 * Builds the texts a viewport draws in its corners and the place of each one. Compose turns the
 * image's attributes and position into Texts. Compose leaves the two window texts and the
 * no-picture text empty, and Layout uses them only when they are set. Layout measures each text
 * through the metrics interface and places it. LayoutCache keeps the last layout, and while the
 * font and metrics stay the same it reuses the measured widths and the prepared static texts.
 */
#include "viewer/ViewOverlay.h"

// Qt
#include <QHash>
#include <QStringList>

// std
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// Orvane
#include "annotation/IShapeFontMetrics.h"
#include "study/PersonName.h"

namespace ViewOverlay {

namespace {

// Cuts toward zero and clamps before the cast, so the cast cannot overflow: -2.7 gives -2, 1e20
// gives INT_MAX, and NaN or an infinity gives 0.
int Truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

} // namespace

QString PatientName(const QString& last, const QString& first, const QString& middle)
{
    const QString name = DisplayName(last, first, middle);
    return name.isEmpty() ? QStringLiteral("Data Unavailable") : name;
}

QString SexText(const QString& sex)
{
    if (sex == QLatin1String("M"))
        return QStringLiteral("Male");
    if (sex == QLatin1String("F"))
        return QStringLiteral("Female");
    if (sex == QLatin1String("O"))
        return QStringLiteral("Others");
    if (sex.isEmpty())
        return QStringLiteral("Data Unavailable");
    return sex;
}

QString DateTime(const QString& contentDate, const QString& contentTime, const QString& studyDate,
                 const QString& studyTime)
{
    // Only the content date picks the branch, so a content date with an empty content time gives
    // that date and a trailing space.
    if (contentDate.isEmpty())
        return studyDate + QLatin1Char(' ') + studyTime;
    return contentDate + QLatin1Char(' ') + contentTime;
}

QString WindowWidthText(double width)
{
    return QStringLiteral("WW = %1").arg(Truncated(width));
}

QString WindowLevelText(double centre)
{
    return QStringLiteral("WL = %1").arg(Truncated(centre));
}

Texts Compose(const Attributes& a, const Position& p)
{
    Texts t;
    t.strPatientName = PatientName(a.strLastName, a.strFirstName, a.strMiddleName);
    t.strPatientID = a.strPatientID;
    t.strBirthDate = a.strBirthDate;
    t.strSex = SexText(a.strSex);
    // Indices are stored from 0 and shown from 1, so the default index of -1 shows as "Study : 0".
    t.strStudyText = QStringLiteral("Study : %1").arg(p.nStudyIndex + 1);
    t.strSeriesText = QStringLiteral("Series  %1/%2").arg(p.nSeriesIndex + 1).arg(p.nSeriesCount);
    t.strImageText = QStringLiteral("Image  %1/%2").arg(p.nImageIndex + 1).arg(p.nImageCount);
    t.strFrameText = QStringLiteral("Frame: %1/%2").arg(p.nCurrentFrame + 1).arg(p.nFrameCount);
    t.strAccessionNo = a.strAccessionNo;
    t.strStudyDescription = a.strStudyDescription;
    t.strSeriesDescription = a.strSeriesDescription;
    t.strDateTime = DateTime(a.strContentDate, a.strContentTime, a.strStudyDate, a.strStudyTime);
    t.strInstitutionName = a.strInstitutionName;
    t.strReferringPhysician = a.strReferringPhysician;
    t.strModality = a.strModality;
    return t;
}

std::vector<Line> Layout(const Texts& t, bool multiFrame, int width, int height, const QFont& font,
                         const IShapeFontMetrics& metrics)
{
    std::vector<Line> lines;
    // h is the font's line height, and every vertical offset below steps by it.
    const int h = metrics.GetTextMetrics(font).nHeight;
    const auto w = [&](const QString& text) { return metrics.GetTextWidth(font, text); };

    // Top left: fixed offsets
    lines.push_back({5, 5, QStringLiteral("Pat Name : ") + t.strPatientName});
    lines.push_back({5, h + 10, QStringLiteral("Pat ID : ") + t.strPatientID});
    // The literal "<null>" hides a line, but the lines after it keep their fixed offsets, so a gap
    // is left.
    if (t.strSex != QLatin1String("<null>"))
        lines.push_back({5, h + 30, QStringLiteral("Sex : ") + t.strSex});
    if (t.strBirthDate != QLatin1String("<null>"))
        lines.push_back({5, h + 50, QStringLiteral("DOB : ") + t.strBirthDate});

    // Top right: one column as wide as its widest line, the study line not counted
    int widest = std::max(w(t.strSeriesText), w(t.strImageText));
    if (multiFrame)
        widest = std::max(widest, w(t.strFrameText));
    // The column starts 15 pixels plus its widest line in from the right edge: width 500 and
    // widest 120 give x = 380. A longer study line can run past the edge.
    const int right = width - (15 + widest);
    lines.push_back({right, 5, t.strStudyText});
    lines.push_back({right, h + 10, t.strSeriesText});
    lines.push_back({right, h + 30, t.strImageText});
    if (multiFrame)
        lines.push_back({right, h + 50, t.strFrameText});

    // Bottom left, from the lowest line up; a line left out takes no room
    int y = height - h - 5;
    lines.push_back({5, y, QStringLiteral("Date Time : ") + t.strDateTime});
    // The lambda moves row up by h + 5 before it places the line, so each line sits 5 pixels above
    // the one placed before it. A right-aligned line ends 5 pixels before the edge.
    const auto above = [&](int& row, const QString& text, bool rightAligned) {
        row -= 5 + h;
        lines.push_back({rightAligned ? width - 5 - w(text) : 5, row, text});
    };
    if (!t.strStudyDescription.isEmpty())
        above(y, QStringLiteral("Study Description : ") + t.strStudyDescription, false);
    if (!t.strAccessionNo.isEmpty())
        above(y, QStringLiteral("AccessionNo : ") + t.strAccessionNo, false);
    above(y, QStringLiteral("Modality : ") + t.strModality, false);

    // Bottom right, right-aligned 5 pixels before the edge, from the lowest line up
    QStringList rightTexts;
    // An empty no-picture text means the image shows a picture, and only then are the window texts
    // listed.
    const bool picture = t.strNoPictureText.isEmpty();
    if (picture && !t.strWindowLevelText.isEmpty())
        rightTexts << t.strWindowLevelText;
    if (picture && !t.strWindowWidthText.isEmpty())
        rightTexts << t.strWindowWidthText;
    if (!t.strSeriesDescription.isEmpty())
        rightTexts << QStringLiteral("Ser Desc : ") + t.strSeriesDescription;
    if (!t.strInstitutionName.isEmpty())
        rightTexts << QStringLiteral("Inst Name : ") + t.strInstitutionName;
    if (!t.strReferringPhysician.isEmpty())
        rightTexts << QStringLiteral("Ref. Phy : ") + t.strReferringPhysician;
    int yr = height - 5 - h + (5 + h); // the first line lands on height - 5 - h
    for (const QString& text : rightTexts)
        above(yr, text, true);

    // Why there is no picture, in the middle of the pane
    if (!picture)
        lines.push_back({(width - w(t.strNoPictureText)) / 2, (height - h) / 2, t.strNoPictureText});
    return lines;
}

namespace {

// The metrics handed in, answering the widths of `known` texts without measuring them; every
// width asked for is written to `measured`
class KnownWidths final : public IShapeFontMetrics
{
public:
    // Holds references only, so it must not outlive the hashes it is given. In Lines both hashes
    // are locals or members that last the whole call.
    KnownWidths(const IShapeFontMetrics& metrics, const QHash<QString, int>& known, QHash<QString, int>& measured)
        : m_metrics(metrics), m_known(known), m_measured(measured)
    {
    }
    ShapeTextMetrics GetTextMetrics(const QFont& font) const override { return m_metrics.GetTextMetrics(font); }
    int GetTextWidth(const QFont& font, const QString& text) const override
    {
        const auto found = m_known.constFind(text);
        // Each width is recorded whether it was known or measured, so measured ends up holding
        // exactly the widths this layout asked for.
        const int width = found != m_known.cend() ? *found : m_metrics.GetTextWidth(font, text);
        m_measured.insert(text, width);
        return width;
    }

private:
    const IShapeFontMetrics& m_metrics;
    const QHash<QString, int>& m_known;
    QHash<QString, int>& m_measured;
};

} // namespace

const std::vector<Line>& LayoutCache::Lines(const Texts& texts, bool multiFrame, int width, int height, const QFont& font,
                                            const IShapeFontMetrics& metrics)
{
    if (m_bValid && multiFrame == m_bMultiFrame && width == m_nWidth && height == m_nHeight && &metrics == m_pMetrics
        && texts == m_texts && font == m_font)
        return m_lines;
    // Texts measured for the last layout are not measured again while the font stays
    const QHash<QString, int> none;
    QHash<QString, int> measured;
    // Widths depend on both the font and the metrics object, so the old widths are reused only
    // when both are the same. The metrics object is compared by address.
    const bool same = m_bValid && font == m_font && &metrics == m_pMetrics;
    const KnownWidths known(metrics, same ? m_widths : none, measured);
    std::vector<Line> lines = Layout(texts, multiFrame, width, height, font, known);
    // The width cache is replaced, not merged, so texts that this layout did not use drop out of
    // it.
    m_widths = std::move(measured);
    // A line whose text and font stay keeps its shaping (a loop changes the frame line only)
    std::vector<QStaticText> statics(lines.size());
    // Prepared texts are matched by index. If a line is inserted or removed earlier in the list,
    // every later line shifts and is prepared again. A QStaticText left default stays unprepared
    // until StaticText is called for it.
    if (m_bValid && font == m_font)
        for (std::size_t i = 0; i < lines.size() && i < m_lines.size(); ++i)
            if (lines[i].text == m_lines[i].text)
                statics[i] = m_statics[i];
    m_lines = std::move(lines);
    m_statics = std::move(statics);
    m_nAscent = metrics.GetTextMetrics(font).nAscent;
    m_texts = texts;
    m_bMultiFrame = multiFrame;
    m_nWidth = width;
    m_nHeight = height;
    m_font = font;
    m_pMetrics = &metrics;
    m_bValid = true;
    return m_lines;
}

// i must be below the size of the last Lines result, because m_statics and m_lines are indexed
// directly.
const QStaticText& LayoutCache::StaticText(std::size_t i)
{
    QStaticText& text = m_statics[i];
    // An empty static text marks a line that is not yet prepared. A line whose own text is empty
    // is never prepared and comes back empty.
    if (text.text().isEmpty() && !m_lines[i].text.isEmpty()) {
        text.setTextFormat(Qt::PlainText);
        text.setText(m_lines[i].text);
        // Shaping is prepared for the identity transform in the font of the last layout.
        text.prepare(QTransform(), m_font);
    }
    return text;
}

QString EmptyPaneText(bool emptyViewText, bool showLoadingText)
{
    // The loading text is returned only when both flags are true. Any other combination gives an
    // empty string.
    if (emptyViewText && showLoadingText)
        return QStringLiteral(" LOADING IMAGES ....  PLEASE WAIT....");
    return QString();
}

} // namespace ViewOverlay
