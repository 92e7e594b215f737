/*
 * Applies a presentation state file to the study of a given image. Each image of the study is
 * described by its file path, SOP instance UID and the index of its series. These descriptions are
 * built once per study and reused while the same study comes back. The handler matches the file
 * against them and returns shapes and window settings. Shapes go to the active grid, and each
 * window goes to the series whose index it names.
 */
#include "study/CPresentationStateImport.h"

// Orvane
#include "annotation/CShapeCollection.h"
#include "state/CAppState.h"
#include "study/DicomText.h"
#include "study/CStudyInfo.h"
#include "study/IStudyChildFrame.h"
#include "study/IStudyGrid.h"
#include "study/IStudyMainWindow.h"

namespace {

// The grid of the active child frame, as the study load hands its study over
IStudyGrid* ViewGridFrame()
{
    IStudyMainWindow* main = GetStudyMainWindow();
    IStudyChildFrame* child = main ? main->MDIGetActive() : nullptr;
    return child ? child->GetViewGridFrame() : nullptr;
}

QString DecodeText(const QByteArray& text, const QByteArray& characterSet)
{
    return DicomText::Decode(text.constData(), std::size_t(text.size()), OFString(characterSet.constData()));
}

} // namespace

CPresentationStateImport::CPresentationStateImport()
{
    // The handler gives the raw bytes and their character set; decoding goes through DicomText.
    m_handler.SetTextDecoder(&DecodeText);
}

void CPresentationStateImport::DescribeStudy(const CStudyInfo* study)
{
    m_pStudy = study;
    m_images.clear();
    m_series.clear();
    if (!study)
        return;
    for (const auto& series : study->m_lstSeries) {
        // The series' position in m_series, stored in each of its images' descriptions; a window
        // in the result names its series by this index.
        const int index = int(m_series.size());
        m_series.push_back(series.get());
        for (const auto& image : series->m_lstImages)
            m_images.push_back(CPresentationStateHandler::DescribeImage(image->m_strFilePath, image->GetSOPInstanceUID(), index));
    }
}

void CPresentationStateImport::LoadPresentationState(const char* path, CImageInfo* firstImage, const QString& tag)
{
    if (!firstImage)
        return;
    // Taken from the image, or else from its series.
    const CStudyInfo* study = firstImage->m_pStudy ? firstImage->m_pStudy : firstImage->m_pSeries ? firstImage->m_pSeries->m_pStudy : nullptr;
    // Rebuilt only for another study or an empty list; a null study clears both lists.
    if (!study || study != m_pStudy || m_images.empty())
        DescribeStudy(study);
    CPresentationStateHandler::Result result = m_handler.LoadPresentationState(path, m_images, tag, &theApp.m_fontShapeText);
    // Without an active grid the shapes are not added; they are freed along with `result`.
    if (IStudyGrid* grid = ViewGridFrame()) {
        for (std::unique_ptr<CShapeCollection>& shape : result.shapes)
            grid->AddShape(std::move(shape));
    }
    for (const CPresentationStateHandler::SeriesWindow& window : result.windows) {
        // An index outside the described series names no series here and is skipped.
        if (window.nSeries < 0 || window.nSeries >= int(m_series.size()))
            continue;
        m_series[size_t(window.nSeries)]->SetWindowChanged(TRUE);
        m_series[size_t(window.nSeries)]->SetWindow(window.fWidth, window.fCentre);
    }
}
