#pragma once
// The test object of a test that shows studies in the main window: the codecs the views decode
// with and a folder for the generated images, both kept for the whole run, and tool settings
// cleared before each function. A test that derives from it adds its own functions; the file
// goes to its executable's sources, so that its slots are known to the test runner.

// Qt
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

// std
#include <memory>

// Orvane
#include "state/ToolState.h"
#include "study/DicomCodecs.h"

class ShownStudyTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_codecs = std::make_unique<DicomCodecs>();
        QVERIFY(m_dir.isValid());
    }
    void init() { ClearToolState(); }

protected:
    std::unique_ptr<DicomCodecs> m_codecs;
    QTemporaryDir m_dir;
};
