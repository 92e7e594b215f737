// Qt
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

// Orvane
#include "platform/PathResolver.h"

// POSIX
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Makes the entries of a file set `set` that lies in `root`: "path" a file, "path/" a folder,
// "path -> target" a link ("@" in the target stands for `root`); entries named "outside/..."
// lie beside the set
void Build(const QString& root, const QString& set, const QStringList& entries)
{
    for (QString entry : entries) {
        const QString at = entry.startsWith("outside/") ? root : set;
        if (const qsizetype arrow = entry.indexOf(" -> "); arrow > 0) {
            const QString link = at + "/" + entry.left(arrow);
            QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
            QVERIFY(QFile::link(entry.mid(arrow + 4).replace("@", root), link));
        } else if (entry.endsWith("/")) {
            QVERIFY(QDir().mkpath(at + "/" + entry));
        } else {
            Touch(at + "/" + entry);
        }
    }
}

// Tells which folders below one folder, and which files in them, were opened or listed since
// it was made: permissions can't tell, as the tests may run as root
class OpenWatch
{
public:
    explicit OpenWatch(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folders are listed before they are watched. Links are not followed: a link back
        // into the set is the set's
        QStringList folders{folder};
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        for (const QString& f : folders)
            Add(f);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool IsValid() const { return m_fd >= 0 && m_bAllAdded; }

    /// The folders and files opened or listed since the last call
    QStringList Touched()
    {
        QStringList touched;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break; // nothing more queued: the events of a call are queued before it returns
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString folder = m_folders.value(event->wd);
                touched << (event->len > 0 ? folder + "/" + QFile::decodeName(event->name) : folder);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        touched.removeDuplicates();
        return touched;
    }

private:
    void Add(const QString& folder)
    {
        const int wd = m_fd < 0 ? -1 : inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS | IN_DONT_FOLLOW | IN_ONLYDIR);
        m_bAllAdded = m_bAllAdded && wd >= 0;
        m_folders.insert(wd, folder);
    }

    int m_fd;
    bool m_bAllAdded = true;
    QHash<int, QString> m_folders;
};

} // namespace

class tst_PathResolver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resolves_data();
    void resolves();
    void rejectsUnsafeComponents_data();
    void rejectsUnsafeComponents();
    void findsRootFolderForEmptyBase();
    void seesFilesAddedAfterClear();
    void followsLinksOnlyInsideTheSet_data();
    void followsLinksOnlyInsideTheSet();
    void findsIsoNameForms_data();
    void findsIsoNameForms();
    void takesOneOfTwoFormsSideBySide_data();
    void takesOneOfTwoFormsSideBySide();
    void passesOverFormsThatAreMissing_data();
    void passesOverFormsThatAreMissing();
    void triesEachFolderFormInTurn_data();
    void triesEachFolderFormInTurn();
    void boundsTheFoldersALookUpEnters_data();
    void boundsTheFoldersALookUpEnters();
    void checksEachFileOfAFolderOnItsOwn_data();
    void checksEachFileOfAFolderOnItsOwn();

private:
    void ResolvesBesideOutside(const QStringList& onDisk, const QStringList& components, const QString& expected);
    QTemporaryDir m_dir;
};

void tst_PathResolver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Touch(m_dir.filePath("DICOMDIR"));
    Touch(m_dir.filePath("images/ct/img0001"));
    Touch(m_dir.filePath("SERIES;1/FILE;1"));
    Touch(m_dir.filePath("Mixed/Case.dcm"));
    QDir().mkpath(m_dir.filePath("folder/IMG2"));
}

void tst_PathResolver::resolves_data()
{
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("expected"); // relative to the base; empty for none
    QTest::newRow("exact") << QStringList{"DICOMDIR"} << "DICOMDIR";
    QTest::newRow("upper-case record, lower-case disk") << QStringList{"IMAGES", "CT", "IMG0001"} << "images/ct/img0001";
    QTest::newRow("version suffix on disk") << QStringList{"SERIES", "FILE"} << "SERIES;1/FILE;1";
    QTest::newRow("mixed case") << QStringList{"MIXED", "CASE.DCM"} << "Mixed/Case.dcm";
    QTest::newRow("missing") << QStringList{"IMAGES", "CT", "IMG0002"} << "";
    QTest::newRow("a folder is no file") << QStringList{"FOLDER", "IMG2"} << "";
    QTest::newRow("no components") << QStringList{} << "";
}

void tst_PathResolver::resolves()
{
    QFETCH(QStringList, components);
    QFETCH(QString, expected);
    PathResolver resolver;
    const QString found = resolver.Resolve(m_dir.path(), components);
    QCOMPARE(found, expected.isEmpty() ? QString() : m_dir.path() + "/" + expected);
}

void tst_PathResolver::rejectsUnsafeComponents_data()
{
    QTest::addColumn<QStringList>("components");
    QTest::newRow("dot dot") << QStringList{"..", QFileInfo(m_dir.path()).fileName(), "DICOMDIR"};
    QTest::newRow("dot") << QStringList{".", "DICOMDIR"};
    QTest::newRow("empty") << QStringList{"", "DICOMDIR"};
    QTest::newRow("slash") << QStringList{"images/ct", "img0001"};
    QTest::newRow("nul") << QStringList{QString("DICOMDIR") + QChar(0)};
}

void tst_PathResolver::rejectsUnsafeComponents()
{
    QFETCH(QStringList, components);
    QVERIFY(ResolveCaseInsensitive(m_dir.path(), components).isEmpty());
}

void tst_PathResolver::findsRootFolderForEmptyBase()
{
    // A program in the root folder uses "/" + name; only check the lookup doesn't use "."
    const QString cwdFile = "orvane-resolver-probe";
    Touch(m_dir.filePath(cwdFile));
    const QString old = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    const QString found = ResolveCaseInsensitive(QString(), {cwdFile.toUpper()});
    QDir::setCurrent(old);
    QVERIFY(found.isEmpty());
}

void tst_PathResolver::seesFilesAddedAfterClear()
{
    PathResolver resolver;
    QVERIFY(resolver.Resolve(m_dir.path(), {"IMAGES", "CT", "IMG0003"}).isEmpty());
    Touch(m_dir.filePath("images/ct/img0003"));
    resolver.Clear();
    QCOMPARE(resolver.Resolve(m_dir.path(), {"IMAGES", "CT", "IMG0003"}), m_dir.path() + "/images/ct/img0003");
}

void tst_PathResolver::followsLinksOnlyInsideTheSet_data()
{
    // A file set "set" beside a folder "outside"; the set reached also through a link "cd"
    const QString set = m_dir.filePath("links/set");
    Touch(set + "/IMAGES/REAL");
    Touch(m_dir.filePath("links/outside/SECRET"));
    QDir().mkpath(set + "/SUB");
    QVERIFY(QFile::link("../../outside/SECRET", set + "/IMAGES/LINK1"));
    QVERIFY(QFile::link("/etc", set + "/ETC"));
    QVERIFY(QFile::link("REAL", set + "/IMAGES/LINK2"));
    QVERIFY(QFile::link(set + "/IMAGES/REAL", set + "/IMAGES/ABSOLUTE"));
    QVERIFY(QFile::link("../IMAGES", set + "/SUB/IMG"));
    QVERIFY(QFile::link("..", set + "/UP"));
    QVERIFY(QFile::link("/dev/zero", set + "/IMAGES/DEVICE"));
    QVERIFY(QFile::link("NOWHERE", set + "/IMAGES/DANGLING"));
    QVERIFY(QFile::link("set", m_dir.filePath("links/cd")));
    QCOMPARE(mkfifo(QFile::encodeName(set + "/IMAGES/FIFO").constData(), 0600), 0);
    QVERIFY(QFile::link("FIFO", set + "/IMAGES/TOFIFO"));
    // A sibling whose name starts with the set's: "set2" is not inside "set"
    Touch(m_dir.filePath("links/set2/IMAGES/OTHER"));
    QVERIFY(QFile::link("../set2", set + "/SIB"));
    QVERIFY(QFile::link("../../set2/IMAGES/OTHER", set + "/IMAGES/TOSIB"));

    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("expected"); // relative to the base; empty for none
    const QString cd = m_dir.filePath("links/cd");
    QTest::newRow("plain file") << set << QStringList{"IMAGES", "REAL"} << "IMAGES/REAL";
    QTest::newRow("link out of the set") << set << QStringList{"IMAGES", "LINK1"} << "";
    QTest::newRow("link out, case-insensitive") << set << QStringList{"images", "link1"} << "";
    QTest::newRow("folder link to /etc") << set << QStringList{"ETC", "passwd"} << "";
    QTest::newRow("folder link up and out") << set << QStringList{"UP", "outside", "SECRET"} << "";
    QTest::newRow("relative link inside") << set << QStringList{"IMAGES", "LINK2"} << "IMAGES/LINK2";
    QTest::newRow("absolute link inside") << set << QStringList{"IMAGES", "ABSOLUTE"} << "IMAGES/ABSOLUTE";
    QTest::newRow("folder link inside") << set << QStringList{"SUB", "IMG", "REAL"} << "SUB/IMG/REAL";
    QTest::newRow("link to a device") << set << QStringList{"IMAGES", "DEVICE"} << "";
    QTest::newRow("fifo") << set << QStringList{"IMAGES", "FIFO"} << "";
    QTest::newRow("link to a fifo") << set << QStringList{"IMAGES", "TOFIFO"} << "";
    QTest::newRow("dangling link") << set << QStringList{"IMAGES", "DANGLING"} << "";
    QTest::newRow("folder link to a sibling named like the set") << set << QStringList{"SIB", "IMAGES", "OTHER"} << "";
    QTest::newRow("file link to a sibling named like the set") << set << QStringList{"IMAGES", "TOSIB"} << "";
    QTest::newRow("sibling named like the set, case-insensitive") << set << QStringList{"sib", "images", "other"} << "";
    QTest::newRow("set reached through a link") << cd << QStringList{"IMAGES", "REAL"} << "IMAGES/REAL";
    QTest::newRow("through a link, link inside") << cd << QStringList{"images", "link2"} << "IMAGES/LINK2";
    QTest::newRow("through a link, link out") << cd << QStringList{"IMAGES", "LINK1"} << "";
}

void tst_PathResolver::followsLinksOnlyInsideTheSet()
{
    QFETCH(QString, base);
    QFETCH(QStringList, components);
    QFETCH(QString, expected);
    PathResolver resolver;
    QCOMPARE(resolver.Resolve(base, components), expected.isEmpty() ? QString() : base + "/" + expected);
}

// A disc mounted without name mapping shows the names as ISO 9660 records them: a version
// after ";", and a "." before it when the extension is empty. Folders carry no version.
void tst_PathResolver::findsIsoNameForms_data()
{
    QTest::addColumn<QString>("onDisk");        // the file's path on the medium
    QTest::addColumn<QStringList>("components"); // as the record or the start-up names it
    QTest::addColumn<bool>("found");
    const QStringList dicomDir{"DICOMDIR"};
    const QStringList image{"IMAGES", "IM00001"};
    const QStringList withExtension{"IMAGES", "IM00001.DCM"};
    QTest::newRow("DICOMDIR: NAME") << "DICOMDIR" << dicomDir << true;
    QTest::newRow("DICOMDIR: NAME;1") << "DICOMDIR;1" << dicomDir << true;
    QTest::newRow("DICOMDIR: NAME.;1") << "DICOMDIR.;1" << dicomDir << true;
    QTest::newRow("DICOMDIR: name") << "dicomdir" << dicomDir << true;
    QTest::newRow("DICOMDIR: name;1") << "dicomdir;1" << dicomDir << true;
    QTest::newRow("DICOMDIR: name.;1") << "dicomdir.;1" << dicomDir << true;
    QTest::newRow("DICOMDIR: NAME. without version") << "DICOMDIR." << dicomDir << true;
    QTest::newRow("DICOMDIR: NAME.;2") << "DICOMDIR.;2" << dicomDir << true;
    QTest::newRow("DICOMDIR: highest version") << "DICOMDIR.;32767" << dicomDir << true;
    QTest::newRow("DICOMDIR: version past the highest") << "DICOMDIR.;32768" << dicomDir << false;
    QTest::newRow("DICOMDIR: version 0") << "DICOMDIR.;0" << dicomDir << false;
    QTest::newRow("DICOMDIR: no digits") << "DICOMDIR.;" << dicomDir << false;
    QTest::newRow("DICOMDIR: not a version") << "DICOMDIR;1A" << dicomDir << false;
    QTest::newRow("DICOMDIR: another extension") << "DICOMDIR.BAK;1" << dicomDir << false;
    QTest::newRow("DICOMDIR: two dots") << "DICOMDIR..;1" << dicomDir << false;
    QTest::newRow("image: NAME") << "IMAGES/IM00001" << image << true;
    QTest::newRow("image: NAME;1") << "IMAGES/IM00001;1" << image << true;
    QTest::newRow("image: NAME.;1") << "IMAGES/IM00001.;1" << image << true;
    QTest::newRow("image: name") << "images/im00001" << image << true;
    QTest::newRow("image: name;1") << "images/im00001;1" << image << true;
    QTest::newRow("image: name.;1") << "images/im00001.;1" << image << true;
    QTest::newRow("image: NAME.;2") << "IMAGES/IM00001.;2" << image << true;
    QTest::newRow("image: NAME.EXT;1") << "IMAGES/IM00001.DCM;1" << withExtension << true;
    QTest::newRow("image: name.ext;1") << "images/im00001.dcm;1" << withExtension << true;
    QTest::newRow("image: NAME.EXT;1 is not NAME") << "IMAGES/IM00001.DCM;1" << image << false;
    QTest::newRow("image: NAME.;1 is not NAME.EXT") << "IMAGES/IM00001.;1" << withExtension << false;
    QTest::newRow("image: a longer name") << "IMAGES/IM000011.;1" << image << false;
}

void tst_PathResolver::findsIsoNameForms()
{
    QFETCH(QString, onDisk);
    QFETCH(QStringList, components);
    QFETCH(bool, found);
    QTemporaryDir set;
    QVERIFY(set.isValid());
    Touch(set.filePath(onDisk));
    PathResolver resolver;
    QCOMPARE(resolver.Resolve(set.path(), components), found ? set.filePath(onDisk) : QString());
    // The start-up's one-off look-up of the DICOMDIR too
    if (components.size() == 1)
        QCOMPARE(ResolveCaseInsensitive(set.path(), components), found ? set.filePath(onDisk) : QString());
}

// Two forms of one name in one folder: the name as asked wins, then the one that differs only
// in case, then the highest version, whichever the folder lists first
void tst_PathResolver::takesOneOfTwoFormsSideBySide_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("expected");
    QTest::newRow("DICOMDIR beside DICOMDIR.;1") << QStringList{"DICOMDIR", "DICOMDIR.;1"} << QStringList{"DICOMDIR"}
                                                 << "DICOMDIR";
    QTest::newRow("DICOMDIR beside DICOMDIR;1") << QStringList{"DICOMDIR;1", "DICOMDIR"} << QStringList{"DICOMDIR"}
                                                << "DICOMDIR";
    QTest::newRow("exact name in a folder found by case") << QStringList{"images/IM00001.;1", "images/IM00001"}
                                                          << QStringList{"IMAGES", "IM00001"} << "images/IM00001";
    QTest::newRow("exact mixed-case name in a folder found by case")
        << QStringList{"images/IM00001", "images/Im00001"} << QStringList{"IMAGES", "Im00001"} << "images/Im00001";
    QTest::newRow("case only before a version") << QStringList{"IMAGES/IM00001.;1", "IMAGES/im00001"}
                                                << QStringList{"IMAGES", "IM00001"} << "IMAGES/im00001";
    QTest::newRow("the highest version") << QStringList{"IMAGES/IM00001.;2", "IMAGES/IM00001.;1", "IMAGES/IM00001.;10"}
                                         << QStringList{"IMAGES", "IM00001"} << "IMAGES/IM00001.;10";
    QTest::newRow("one version in two forms") << QStringList{"IMAGES/IM00001.;1", "IMAGES/IM00001;1"}
                                              << QStringList{"IMAGES", "IM00001"} << "IMAGES/IM00001.;1";
}

void tst_PathResolver::takesOneOfTwoFormsSideBySide()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, components);
    QFETCH(QString, expected);
    // The same choice whatever order the entries were made in
    for (const bool reversed : {false, true}) {
        QTemporaryDir set;
        QVERIFY(set.isValid());
        for (qsizetype i = 0; i < onDisk.size(); ++i)
            Touch(set.filePath(onDisk.at(reversed ? onDisk.size() - 1 - i : i)));
        PathResolver resolver;
        QCOMPARE(resolver.Resolve(set.path(), components), set.filePath(expected));
    }
}

// Of the forms of one name, one that is no file (a folder, a device, a link to nothing) or
// leads out of the set is missing and the next in the order is taken: the highest version
// that is a file of the set. The same for a folder's forms. On disk: "path" a file,
// "path/" a folder, "path -> target" a link; "outside" lies beside the set and holds "FILE"
void tst_PathResolver::passesOverFormsThatAreMissing_data()
{
    QTest::addColumn<QStringList>("onDisk");     // below the set's folder
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("expected");       // relative to the set; empty for none
    const QStringList image{"IMAGES", "P0S0I0000"};
    QTest::newRow("the higher version links out")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2 -> ../../outside/FILE"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the higher version links out by its absolute path")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2 -> @/outside/FILE"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the higher version links out through a folder link of the set")
        << QStringList{"OUT -> ../outside", "IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2 -> ../OUT/FILE"} << image
        << "IMAGES/P0S0I0000;1";
    QTest::newRow("the two highest versions link out")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2 -> ../../outside/FILE",
                       "IMAGES/P0S0I0000;10 -> ../../outside/FILE"}
        << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the highest of the versions inside")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2", "IMAGES/P0S0I0000;3 -> ../../outside/FILE"} << image
        << "IMAGES/P0S0I0000;2";
    QTest::newRow("a higher version linked inside is taken")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/OTHER", "IMAGES/P0S0I0000;2 -> OTHER"} << image << "IMAGES/P0S0I0000;2";
    QTest::newRow("every version links out")
        << QStringList{"IMAGES/P0S0I0000;1 -> ../../outside/FILE", "IMAGES/P0S0I0000;2 -> ../../outside/FILE"} << image
        << "";
    QTest::newRow("the higher version links to nothing")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2 -> NOWHERE"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the higher version is a folder")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2/"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the higher version links to a device")
        << QStringList{"IMAGES/P0S0I0000;1", "IMAGES/P0S0I0000;2 -> /dev/null"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the name as asked links out")
        << QStringList{"IMAGES/P0S0I0000 -> ../../outside/FILE", "IMAGES/P0S0I0000;1"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the name as asked is a folder") << QStringList{"IMAGES/P0S0I0000/", "IMAGES/P0S0I0000;1"} << image
                                                   << "IMAGES/P0S0I0000;1";
    QTest::newRow("the name in another case links out")
        << QStringList{"IMAGES/p0s0i0000 -> ../../outside/FILE", "IMAGES/P0S0I0000;1"} << image << "IMAGES/P0S0I0000;1";
    QTest::newRow("the folder as asked links out")
        << QStringList{"IMAGES -> ../outside/IMAGES", "outside/IMAGES/P0S0I0000", "images/P0S0I0000"} << image
        << "images/P0S0I0000";
    QTest::newRow("a folder's version links out")
        << QStringList{"IMAGES;2 -> ../outside/IMAGES", "outside/IMAGES/P0S0I0000", "IMAGES;1/P0S0I0000"} << image
        << "IMAGES;1/P0S0I0000";
    QTest::newRow("a folder's form is a file") << QStringList{"IMAGES;2", "IMAGES;1/P0S0I0000"} << image
                                               << "IMAGES;1/P0S0I0000";
    QTest::newRow("a folder's only form links out")
        << QStringList{"IMAGES -> ../outside/IMAGES", "outside/IMAGES/P0S0I0000"} << image << "";
}

void tst_PathResolver::passesOverFormsThatAreMissing()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, components);
    QFETCH(QString, expected);
    ResolvesBesideOutside(onDisk, components, expected);
}

// Of the forms of a folder's name, one that does not hold the rest of the path is passed over
// for the next, at any depth, in the order of preference; a form that is a link out of the set
// is missing, and nothing behind it is opened or listed. On disk as above, "outside" beside
// the set
void tst_PathResolver::triesEachFolderFormInTurn_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("expected"); // relative to the set; empty for none
    const QStringList image{"IMAGES", "IM1"};
    const QStringList deeper{"IMAGES", "CT", "IM1"};
    QTest::newRow("an empty folder beside the folder's version") << QStringList{"images/", "IMAGES;1/IM1"} << image
                                                                << "IMAGES;1/IM1";
    QTest::newRow("an empty folder one level deeper") << QStringList{"IMAGES/ct/", "IMAGES/CT;1/IM1"} << deeper
                                                     << "IMAGES/CT;1/IM1";
    QTest::newRow("a folder whose own folder lacks the file")
        << QStringList{"images/ct/", "images/CT;1/", "IMAGES;1/CT/IM1"} << deeper << "IMAGES;1/CT/IM1";
    QTest::newRow("the highest version empty") << QStringList{"IMAGES;2/", "IMAGES;1/IM1"} << image << "IMAGES;1/IM1";
    QTest::newRow("the folder as asked empty") << QStringList{"IMAGES/", "images/IM1"} << image << "images/IM1";
    QTest::newRow("the folder as asked holds another form of the file")
        << QStringList{"IMAGES/im1", "images/IM1"} << image << "IMAGES/im1";
    QTest::newRow("the file in both forms: the one without a version") << QStringList{"images/IM1", "IMAGES;1/IM1"}
                                                                      << image << "images/IM1";
    QTest::newRow("the file in two versions: the highest") << QStringList{"IMAGES;1/IM1", "IMAGES;2/IM1"} << image
                                                          << "IMAGES;2/IM1";
    QTest::newRow("the file in no form") << QStringList{"images/", "IMAGES;1/", "Images/IM2"} << image << "";
    QTest::newRow("a link out of the set, alone") << QStringList{"images -> ../outside/IMAGES", "outside/IMAGES/IM1"}
                                                  << image << "";
    QTest::newRow("a link out of the set by its absolute path")
        << QStringList{"images -> @/outside/IMAGES", "outside/IMAGES/IM1"} << image << "";
    QTest::newRow("a link out of the set named as asked") << QStringList{"IMAGES -> ../outside/IMAGES", "outside/IMAGES/IM1"}
                                                          << image << "";
    QTest::newRow("a link out of the set beside the folder's version")
        << QStringList{"images -> ../outside/IMAGES", "outside/IMAGES/IM1", "IMAGES;1/IM1"} << image << "IMAGES;1/IM1";
    QTest::newRow("a link out of the set one level deeper")
        << QStringList{"IMAGES/ct -> ../../outside/IMAGES", "outside/IMAGES/IM1", "IMAGES/CT;1/IM1"} << deeper
        << "IMAGES/CT;1/IM1";
    QTest::newRow("a link to a folder of the set") << QStringList{"images -> STORE", "STORE/IM1"} << image << "images/IM1";
    QTest::newRow("a link to a folder of the set beside an empty version")
        << QStringList{"IMAGES;2/", "images -> STORE", "STORE/IM1"} << image << "images/IM1";
    QTest::newRow("a link out that leads back into the set")
        << QStringList{"images -> ../outside/BACK", "outside/BACK -> ../set/STORE", "STORE/IM1"} << image << "images/IM1";
}

void tst_PathResolver::triesEachFolderFormInTurn()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, components);
    QFETCH(QString, expected);
    // The same whatever order the entries were made in
    ResolvesBesideOutside(onDisk, components, expected);
    if (!QTest::currentTestFailed())
        ResolvesBesideOutside(QStringList(onDisk.crbegin(), onDisk.crend()), components, expected);
}

// Makes the entries in the order given (see Build) beside a folder "outside" and resolves the
// components in the set: the path expected, relative to the set, or none when it is empty.
// No folder outside the set may be opened or listed, nor a file in one opened
void tst_PathResolver::ResolvesBesideOutside(const QStringList& onDisk, const QStringList& components, const QString& expected)
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString set = root.filePath("set");
    QVERIFY(QDir().mkpath(set));
    Touch(root.filePath("outside/FILE"));
    Build(root.path(), set, onDisk);
    OpenWatch outside(root.filePath("outside"));
    QVERIFY(outside.IsValid());
    PathResolver resolver;
    QCOMPARE(resolver.Resolve(set, components), expected.isEmpty() ? QString() : set + "/" + expected);
    const QStringList touched = outside.Touched();
    QVERIFY2(touched.isEmpty(), qPrintable(touched.join(", ")));
    // The watch sees a listing
    QDir(root.filePath("outside")).entryList();
    QVERIFY(!outside.Touched().isEmpty());
}

// Many forms of each folder: one look-up enters at most kMaxFoldersEntered of them, counted
// over all its levels. Each level holds versions ";1" to ";n" of one folder, the highest tried
// first; only the path through every ";1" holds the file
void tst_PathResolver::boundsTheFoldersALookUpEnters_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("versions"); // of the folder at each level
    QTest::addColumn<bool>("found");
    const int bound = PathResolver::kMaxFoldersEntered;
    QTest::newRow("one level, as many forms as the bound") << 1 << bound << true;
    QTest::newRow("one level, a form past the bound") << 1 << bound + 1 << false;
    // n + n * n folders are entered on two levels of n forms each
    int n = 1;
    while (n + n * n <= bound)
        ++n;
    QTest::newRow("two levels, within the bound together") << 2 << n - 1 << true;
    QTest::newRow("two levels, each within the bound, past it together") << 2 << n << false;
}

void tst_PathResolver::boundsTheFoldersALookUpEnters()
{
    QFETCH(int, levels);
    QFETCH(int, versions);
    QFETCH(bool, found);
    QTemporaryDir set;
    QVERIFY(set.isValid());
    QStringList folders{QString()};
    QStringList components;
    for (int level = 0; level < levels; ++level) {
        const QString name = QStringLiteral("LEVEL%1").arg(level);
        components << name;
        QStringList below;
        for (const QString& folder : folders)
            for (int v = 1; v <= versions; ++v)
                below << folder + name + ";" + QString::number(v) + "/";
        folders = below;
    }
    for (const QString& folder : folders)
        QVERIFY(QDir().mkpath(set.filePath(folder)));
    QString file;
    for (const QString& name : components)
        file += name + ";1/";
    file += "IM1";
    Touch(set.filePath(file));
    components << "IM1";
    PathResolver resolver;
    QCOMPARE(resolver.Resolve(set.path(), components), found ? set.filePath(file) : QString());
}

// The resolver keeps the last folder open and remembers whether it lies inside the set: a
// second look-up in that folder must still check its own file
void tst_PathResolver::checksEachFileOfAFolderOnItsOwn_data()
{
    // A file set "set" beside "outside"; "OUT" a folder link to it, "IN" one inside the set
    const QString set = m_dir.filePath("pairs/set");
    Touch(set + "/IMAGES/REAL");
    Touch(set + "/IMAGES/OTHER");
    Touch(m_dir.filePath("pairs/outside/A"));
    Touch(m_dir.filePath("pairs/outside/B"));
    QVERIFY(QFile::link("../../outside/A", set + "/IMAGES/TOOUT"));
    QVERIFY(QFile::link("REAL", set + "/IMAGES/TOREAL"));
    QVERIFY(QFile::link("../outside", set + "/OUT"));
    QVERIFY(QFile::link("IMAGES", set + "/IN"));

    QTest::addColumn<QString>("firstBase");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("firstFound"); // relative to its base; empty for none
    QTest::addColumn<QString>("secondBase");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("secondFound");
    const QString pairs = m_dir.filePath("pairs");
    QTest::newRow("file link out after a plain file") << set << QStringList{"IMAGES", "REAL"} << "IMAGES/REAL"
                                                     << set << QStringList{"IMAGES", "TOOUT"} << "";
    QTest::newRow("plain file after a file link out") << set << QStringList{"IMAGES", "TOOUT"} << ""
                                                     << set << QStringList{"IMAGES", "REAL"} << "IMAGES/REAL";
    QTest::newRow("file link out, case-insensitive, after a plain file")
        << set << QStringList{"images", "real"} << "IMAGES/REAL" << set << QStringList{"images", "toout"} << "";
    QTest::newRow("file link inside after a plain file") << set << QStringList{"IMAGES", "REAL"} << "IMAGES/REAL"
                                                        << set << QStringList{"IMAGES", "TOREAL"} << "IMAGES/TOREAL";
    QTest::newRow("two files behind a folder link out") << set << QStringList{"OUT", "A"} << ""
                                                       << set << QStringList{"OUT", "B"} << "";
    QTest::newRow("two files behind a folder link out, other order") << set << QStringList{"OUT", "B"} << ""
                                                                    << set << QStringList{"OUT", "A"} << "";
    QTest::newRow("two files behind a folder link out, case-insensitive")
        << set << QStringList{"out", "a"} << "" << set << QStringList{"out", "b"} << "";
    QTest::newRow("two files behind a folder link inside") << set << QStringList{"IN", "REAL"} << "IN/REAL"
                                                          << set << QStringList{"IN", "OTHER"} << "IN/OTHER";
    QTest::newRow("two files behind a folder link inside, other order")
        << set << QStringList{"IN", "OTHER"} << "IN/OTHER" << set << QStringList{"IN", "REAL"} << "IN/REAL";
    // One folder, inside the first base and outside the second
    QTest::newRow("a folder inside one base, outside the next") << pairs << QStringList{"set", "OUT", "A"} << "set/OUT/A"
                                                               << set << QStringList{"OUT", "B"} << "";
    QTest::newRow("a folder outside one base, inside the next") << set << QStringList{"OUT", "A"} << ""
                                                               << pairs << QStringList{"set", "OUT", "B"} << "set/OUT/B";
}

void tst_PathResolver::checksEachFileOfAFolderOnItsOwn()
{
    QFETCH(QString, firstBase);
    QFETCH(QStringList, first);
    QFETCH(QString, firstFound);
    QFETCH(QString, secondBase);
    QFETCH(QStringList, second);
    QFETCH(QString, secondFound);
    PathResolver resolver;
    QCOMPARE(resolver.Resolve(firstBase, first), firstFound.isEmpty() ? QString() : firstBase + "/" + firstFound);
    QCOMPARE(resolver.Resolve(secondBase, second), secondFound.isEmpty() ? QString() : secondBase + "/" + secondFound);
}

QTEST_MAIN(tst_PathResolver)
#include "tst_PathResolver.moc"
