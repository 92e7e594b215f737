// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

// Orvane
#include "app/COstrevanApp.h"
#include "platform/CMultiDocTemplate.h"
#include "platform/InstanceLock.h"
#include "platform/MessageNotifier.h"
#include "platform/PrivateFolder.h"
#include "platform/Profile.h"
#include "app/CMainFrame.h"
#include "study/CStudyList.h"

namespace {

// Creates missing parent folders first. On a failed open QVERIFY returns only from this helper,
// but it still marks the test failed.
void Write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// An unreadable or missing file reads as empty, so comparisons fail instead of stopping the run.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_COstrevanApp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void derivesFileSetFolder_data();
    void derivesFileSetFolder();
    void stopsWithoutDicomDir();
    void secondInstanceLeavesFirstUntouched();
    void startsAndReplacesStaleCopy();
    void findsTheDicomDirAsTheMediumShowsIt_data();
    void findsTheDicomDirAsTheMediumShowsIt();
    void readsOriginalWhenNoCopyCanBeMade();
    void startsReadingTheDicomDirBeforeTheMainFrameShows();
    void readsOriginalWhenTheCopyIsBlocked();
    void startsWhenTheLockFileCannotBeOpened_data();
    void startsWhenTheLockFileCannotBeOpened();

private:
    // Builds cd/<dicomDirName> (skipped for an empty name) and cd/PROG, and returns cd/PROG/orvane
    // as the program path, two levels below the set's folder.
    QString MakeFileSet(const QString& dicomDirName, const QByteArray& content);

    // Each test gets a fresh temporary tree, made again in init.
    std::unique_ptr<QTemporaryDir> m_root;
    QList<ShownMessage> m_shown;
};

// Runtime and config folders are pointed into this test's tree, so the private folder, the lock
// and the profile stay inside it. The notifier records every message and answers IDOK, so no
// dialog waits for a user.
void tst_COstrevanApp::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QDir().mkpath(m_root->filePath("run"));
    QDir().mkpath(m_root->filePath("config"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root->filePath("run")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root->filePath("config")));
    m_shown.clear();
    SetMessageNotifier([this](const ShownMessage& m) {
        m_shown << m;
        return int(IDOK);
    });
}

void tst_COstrevanApp::cleanup()
{
    // The notifier is cleared because its lambda captures this test object.
    SetMessageNotifier({});
}

QString tst_COstrevanApp::MakeFileSet(const QString& dicomDirName, const QByteArray& content)
{
    const QString set = m_root->filePath("cd");
    if (!dicomDirName.isEmpty())
        Write(set + "/" + dicomDirName, content);
    QDir().mkpath(set + "/PROG");
    return set + "/PROG/orvane";
}

// The set's folder is the program's folder's parent. When that parent would be the root, or the
// program sits in the root, the result is empty. Doubled separators count as one.
void tst_COstrevanApp::derivesFileSetFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("folder");
    QTest::newRow("one level below a folder") << "/media/cd/prog/orvane" << "/media/cd";
    QTest::newRow("deeper") << "/d/set1/prog/orvane" << "/d/set1";
    QTest::newRow("one level below the root") << "/prog/orvane" << "";
    QTest::newRow("in the root") << "/orvane" << "";
    QTest::newRow("doubled separators") << "/cd//prog//orvane" << "/cd";
}

void tst_COstrevanApp::derivesFileSetFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, folder);
    QCOMPARE(MediaFolderFromProgramPath(program), folder);
}

// Without a DICOMDIR the start fails after one information box, and no copy, profile file or main
// window is left behind.
void tst_COstrevanApp::stopsWithoutDicomDir()
{
    const QString program = MakeFileSet(QString(), QByteArray());
    COstrevanApp app;
    QCOMPARE(app.InitInstance(program), FALSE);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QString("DICOMDIR file not found...\nClosing the application"));
    QCOMPARE(m_shown[0].caption, QString("Perlisk Orvane"));
    QCOMPARE(m_shown[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
    app.ExitInstance();
    QVERIFY(!QFile::exists(PrivateTempFolder() + "dicomdir"));
    QVERIFY(!QFile::exists(Profile::FilePath()));
    QVERIFY(!app.m_pMainWnd);
}

// The lock is held by another InstanceLock here. The second start fails with a system-modal box,
// keeps its hands off that lock and makes no copy.
void tst_COstrevanApp::secondInstanceLeavesFirstUntouched()
{
    const QString program = MakeFileSet("DICOMDIR", "set");
    const QString lockPath = PrivateTempFolder() + "OrvaneMutex.lock";
    InstanceLock first;
    QVERIFY(first.Acquire(lockPath));

    COstrevanApp second;
    QCOMPARE(second.InitInstance(program), FALSE);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QString("Another Copy of Orvane is already running"));
    QCOMPARE(m_shown[0].caption, QString("Perlisk Orvane"));
    QCOMPARE(m_shown[0].flags, unsigned(MB_SYSTEMMODAL | MB_ICONINFORMATION));
    second.ExitInstance();

    QVERIFY(first.IsHeld());
    InstanceLock probe;
    QVERIFY(!probe.Acquire(lockPath)); // the first copy still holds it
    QVERIFY(!QFile::exists(PrivateTempFolder() + "dicomdir"));
}

void tst_COstrevanApp::startsAndReplacesStaleCopy()
{
    const QByteArray content("DICM file set index");
    const QString program = MakeFileSet("DICOMDIR", content);
    const QString copy = PrivateTempFolder() + "dicomdir";
    Write(copy, "an older, longer copy of another file set");
    // The stale copy is longer and read-only, yet afterwards it holds exactly the new content.
    QFile::setPermissions(copy, QFileDevice::ReadOwner);

    // Uses the global theApp, whose fields hold the start-up defaults checked below.
    QCOMPARE(theApp.InitInstance(program), TRUE);
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(Read(copy), content);
    QCOMPARE(theApp.m_strDicomDirPath, copy);
    QCOMPARE(theApp.m_strMediaFolder, m_root->filePath("cd"));
    QCOMPARE(theApp.m_strTempFolder, PrivateTempFolder());
    QCOMPARE(theApp.m_strTitle, QString("Perlisk Orvane - 1.3.1.2"));
    QCOMPARE(theApp.m_bImagesLoaded, BYTE(0));
    QCOMPARE(theApp.m_nLayoutMode, 0);
    QCOMPARE(theApp.m_bShowLoadingText, BYTE(1));
    QCOMPARE(theApp.m_bEmptyViewText, BYTE(1));
    QCOMPARE(theApp.m_nMagnifierZoom, 20);
    QCOMPARE(theApp.m_nMagnifierSize, 400);
    QCOMPARE(theApp.m_nMagnifierOption, 1);
    QVERIFY(theApp.m_pMainWnd);
    QVERIFY(theApp.m_pStudyListDlg);
    QVERIFY(theApp.m_pDocTemplate);
    QCOMPARE(theApp.m_pDocTemplate->GetDocuments().size(), size_t(1));
    QVERIFY(theApp.m_hMutex.IsHeld());

    // Exit releases the windows and the lock but leaves the copy of the DICOMDIR in place.
    theApp.ExitInstance();
    QVERIFY(!theApp.m_pMainWnd);
    QVERIFY(!theApp.m_pStudyListDlg);
    QVERIFY(!theApp.m_hMutex.IsHeld());
    QVERIFY(QFile::exists(copy)); // the copy stays
}

namespace {

// Records, when the main frame is first shown, whether the Study List was reading already
class ShowWatcher : public QObject
{
public:
    bool bShown = false;
    bool bReading = false;

protected:
    // Returns false so every event still reaches its target. It records only the first Show of the
    // main frame and whether the Study List already had a DICOMDIR path at that moment.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !bShown && watched == static_cast<QObject*>(theApp.m_pMainWnd)) {
            bShown = true;
            bReading = theApp.m_pStudyListDlg && !theApp.m_pStudyListDlg->m_strDicomdirPath.isEmpty();
        }
        return false;
    }
};

} // namespace

void tst_COstrevanApp::startsReadingTheDicomDirBeforeTheMainFrameShows()
{
    const QString program = MakeFileSet("DICOMDIR", "DICM file set index");
    ShowWatcher watcher;
    // The filter is installed before InitInstance because the first Show happens during start-up.
    qApp->installEventFilter(&watcher);
    QCOMPARE(theApp.InitInstance(program), TRUE);
    qApp->removeEventFilter(&watcher);
    QVERIFY(watcher.bShown);
    QVERIFY(watcher.bReading);
    QCOMPARE(theApp.m_pStudyListDlg->m_strDicomdirPath, theApp.m_strDicomDirPath);
    theApp.ExitInstance();
}

// The DICOMDIR as a CD mount may show it: in lower case, or as the disc records it
void tst_COstrevanApp::findsTheDicomDirAsTheMediumShowsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "dicomdir";
    QTest::newRow("with its version") << "DICOMDIR;1";
    QTest::newRow("with the dot and version") << "DICOMDIR.;1";
    QTest::newRow("with the dot and version, lower case") << "dicomdir.;1";
}

void tst_COstrevanApp::findsTheDicomDirAsTheMediumShowsIt()
{
    QFETCH(QString, name);
    const QString program = MakeFileSet(name, "as the medium shows it");
    COstrevanApp app;
    QCOMPARE(app.InitInstance(program), TRUE);
    QVERIFY(m_shown.isEmpty());
    // Whatever name variant is found, the path the app keeps reads back the medium's content.
    QCOMPARE(Read(app.m_strDicomDirPath), QByteArray("as the medium shows it"));
    app.ExitInstance();
}

void tst_COstrevanApp::readsOriginalWhenNoCopyCanBeMade()
{
    const QString program = MakeFileSet("DICOMDIR", "original");
    // A private folder that is a symlink is refused: no copy, no stale copy either
    QTemporaryDir elsewhere;
    Write(elsewhere.filePath("dicomdir"), "stale");
    // run/orvane is made a link to another folder; the app then reads the medium's file directly
    // and leaves that folder's file as it was.
    QVERIFY(QFile::link(elsewhere.path(), m_root->filePath("run/orvane")));
    COstrevanApp app;
    QCOMPARE(app.InitInstance(program), TRUE);
    QCOMPARE(app.m_strDicomDirPath, m_root->filePath("cd/DICOMDIR"));
    QCOMPARE(Read(elsewhere.filePath("dicomdir")), QByteArray("stale"));
    app.ExitInstance();
}

void tst_COstrevanApp::readsOriginalWhenTheCopyIsBlocked()
{
    // A folder in place of the copy: the copy fails, and the original is read, not the stale one
    const QString program = MakeFileSet("DICOMDIR", "original");
    const QString folder = PrivateTempFolder();
    QVERIFY(QDir().mkpath(folder + "dicomdir/stale"));
    Write(folder + "dicomdir/stale/DICOMDIR", "stale");
    COstrevanApp app;
    QCOMPARE(app.InitInstance(program), TRUE);
    QCOMPARE(app.m_strDicomDirPath, m_root->filePath("cd/DICOMDIR"));
    QCOMPARE(Read(app.m_strDicomDirPath), QByteArray("original"));
    // Hidden and system entries are listed too, so a leftover from the failed copy would show up.
    // Only the blocking folder may remain next to the lock file.
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.removeAll("OrvaneMutex.lock");
    QCOMPARE(left, QStringList{"dicomdir"});
    app.ExitInstance();
}

void tst_COstrevanApp::startsWhenTheLockFileCannotBeOpened_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("guarded"); // the lock is held after start
    // Both rows start without a box. With a dangling link in place of the lock file the lock is
    // still held afterwards, while a folder in its place leaves the app running without one.
    QTest::newRow("dangling link") << "dangling" << true;
    QTest::newRow("folder in its place") << "folder" << false;
}

void tst_COstrevanApp::startsWhenTheLockFileCannotBeOpened()
{
    QFETCH(QString, what);
    QFETCH(bool, guarded);
    const QString program = MakeFileSet("DICOMDIR", "set");
    const QString lockPath = PrivateTempFolder() + "OrvaneMutex.lock";
    if (what == "dangling")
        QVERIFY(QFile::link(m_root->filePath("gone"), lockPath));
    else
        QVERIFY(QDir().mkpath(lockPath + "/inside"));
    // The warning is expected only when no lock can be had. QTest::ignoreMessage must come before
    // the call, and the test fails if the warning never appears.
    if (!guarded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no single-instance lock"));
    COstrevanApp app;
    QCOMPARE(app.InitInstance(program), TRUE);
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(app.m_hMutex.IsHeld(), guarded);
    app.ExitInstance();
}

QTEST_MAIN(tst_COstrevanApp)
#include "tst_COstrevanApp.moc"
