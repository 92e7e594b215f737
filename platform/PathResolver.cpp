#include "platform/PathResolver.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>

// std
#include <algorithm>
#include <utility>
#include <vector>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Highest ISO 9660 file version
constexpr int kMaxVersion = 32767;

// The version of an ISO 9660 name (";" and 1 to 32767 at its end), 0 for none
int VersionOf(const QString& name)
{
    const qsizetype semicolon = name.lastIndexOf(QLatin1Char(';'));
    const qsizetype digits = name.size() - semicolon - 1;
    if (semicolon < 0 || digits < 1 || digits > 5)
        return 0;
    int version = 0;
    for (qsizetype i = semicolon + 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        version = version * 10 + (c.unicode() - '0');
    }
    return version >= 1 && version <= kMaxVersion ? version : 0;
}

// The name as a disc records it and as a mount or a record may show it: "NAME", "NAME;1",
// "NAME.;1", "NAME." and "name" all fold to "name", "NAME.EXT;1" to "name.ext"
QString Fold(QString name)
{
    const int version = VersionOf(name);
    if (version > 0)
        name.truncate(name.lastIndexOf(QLatin1Char(';')));
    // The separator stays when the extension is empty
    if (name.size() > 1 && name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.toCaseFolded();
}

// Of two entries of a folder that fold alike, the one to take: a name that differs only in
// case before one with a version, then the highest version (the disc's latest), then the
// first in code order, whatever order the folder lists them in
bool Preferred(const QString& candidate, const QString& current)
{
    const int a = VersionOf(candidate);
    const int b = VersionOf(current);
    if ((a == 0) != (b == 0))
        return a == 0;
    if (a != b)
        return a > b;
    return candidate < current;
}

} // namespace

PathResolver::~PathResolver()
{
    CloseFolder();
}

void PathResolver::Clear()
{
    m_listings.clear();
    m_realBases.clear();
    m_realFolders.clear();
    m_lastFolder.clear();
    m_lastBase.clear();
    CloseFolder();
}

void PathResolver::CloseFolder()
{
    if (m_nFolderFd >= 0)
        ::close(m_nFolderFd);
    m_nFolderFd = -1;
    m_openFolder.clear();
}

bool PathResolver::IsSafeComponent(const QString& component)
{
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        return false;
    return !component.contains(QLatin1Char('/')) && !component.contains(QChar(0));
}

bool PathResolver::IsInsideFolder(const QString& realPath, const QString& realFolder)
{
    if (realFolder.isEmpty() || realPath.isEmpty())
        return false;
    if (realPath == realFolder)
        return true;
    // "/media/cd2" is not inside "/media/cd": the folder is compared with its "/"
    const QString prefix = realFolder.endsWith(QLatin1Char('/')) ? realFolder : realFolder + QLatin1Char('/');
    return realPath.startsWith(prefix);
}

QString PathResolver::Resolve(const QString& base, const QStringList& components)
{
    if (components.isEmpty())
        return {};
    for (const QString& c : components)
        if (!IsSafeComponent(c))
            return {};

    qsizetype size = base.size();
    for (const QString& c : components)
        size += 1 + c.size();
    QString exact;
    exact.reserve(size);
    exact += base;
    for (const QString& c : components) {
        exact += QLatin1Char('/');
        exact += c;
    }
    if (IsFileInsideBase(base, exact))
        return exact;

    // Depth first through the forms of each name in the order of preference: a form that is
    // no file, no folder where one is needed, that leads out of the set, or a folder without
    // the rest of the path is missing, and the next form is tried. Each folder entered is
    // listed once: a look-up enters a bounded number of them, however many forms each holds
    struct Level
    {
        QString folder;
        Forms forms;
        qsizetype next = 0; // the form to try next
    };
    std::vector<Level> levels;
    levels.push_back({base, FindForms(base, components.front())});
    const size_t last = size_t(components.size()) - 1;
    int entered = 0;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.forms.Size()) {
            levels.pop_back();
            continue;
        }
        QString candidate = level.folder + QLatin1Char('/') + level.forms.At(level.next++);
        const size_t depth = levels.size() - 1;
        if (depth == last) {
            if (IsFileInsideBase(base, candidate))
                return candidate;
            continue;
        }
        // A folder is listed only once it is known to be one of the set
        if (!IsFolderOfSet(base, candidate))
            continue;
        if (entered++ == kMaxFoldersEntered)
            return {};
        Forms forms = FindForms(candidate, components.at(qsizetype(depth) + 1));
        levels.push_back({std::move(candidate), std::move(forms)});
    }
    return {};
}

bool PathResolver::IsFolderOfSet(const QString& base, QStringView folder)
{
    if (!m_lastFolder.isEmpty() && folder == m_lastFolder && base == m_lastBase)
        return m_bLastInside;
    // Each folder's real path is found once; the files in it are then looked at by themselves
    const QString name = folder.toString();
    auto it = m_realFolders.find(name);
    if (it == m_realFolders.end()) {
        struct stat st;
        const bool isFolder = ::stat(QFile::encodeName(name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        it = m_realFolders.insert(name, isFolder ? QFileInfo(name).canonicalFilePath() : QString());
    }
    m_bLastInside = IsInsideFolder(*it, RealBase(base));
    m_lastFolder = name;
    m_lastBase = base;
    return m_bLastInside;
}

bool PathResolver::IsFileInsideBase(const QString& base, const QString& path)
{
    // Nothing below a folder that is not one of the set is looked at, not even the file
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!IsFolderOfSet(base, slash > 0 ? QStringView(path).left(slash) : QStringView(u"/")))
        return false;
    // One lstat: a regular file that is no link needs only its folder's real path. The images
    // of a series mostly share their folder with the one before: that folder is kept open, so
    // that the system looks up only the file's own name
    struct stat st;
    int status = -1;
    if (slash > 0 && m_nFolderFd >= 0 && QStringView(path).left(slash) == m_openFolder) {
        status = ::fstatat(m_nFolderFd, QFile::encodeName(path.mid(slash + 1)).constData(), &st, AT_SYMLINK_NOFOLLOW);
    } else {
        status = ::lstat(QFile::encodeName(path).constData(), &st);
        // A path that is not there (the exact form of a name the medium shows in another)
        // leaves the folder open that the next file will likely be in
        if (status == 0 && slash > 0) {
            CloseFolder();
            m_nFolderFd = ::open(QFile::encodeName(path.left(slash)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_nFolderFd >= 0)
                m_openFolder = path.left(slash);
        }
    }
    if (status != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return true;
    if (!S_ISLNK(st.st_mode))
        return false; // a folder, a device, a FIFO or a socket is no file
    // A link is followed to its end, which must be a regular file of the set
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty() || ::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return IsInsideFolder(target, RealBase(base));
}

const QString& PathResolver::RealBase(const QString& base)
{
    auto it = m_realBases.find(base);
    if (it == m_realBases.end())
        it = m_realBases.insert(base, QFileInfo(base.isEmpty() ? QStringLiteral("/") : base).canonicalFilePath());
    return *it;
}

qsizetype PathResolver::Forms::Size() const
{
    return best.isEmpty() ? 0 : 1 + others.size();
}

const QString& PathResolver::Forms::At(qsizetype n) const
{
    if (asked < 0)
        return n == 0 ? best : others.at(n - 1);
    // The one named as asked, then the best, then the others without it
    if (n == 0)
        return others.at(asked);
    if (n == 1)
        return best;
    return others.at(n - 2 < asked ? n - 2 : n - 1);
}

PathResolver::Forms PathResolver::FindForms(const QString& folder, const QString& component)
{
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        Listing listing;
        // An empty base is the root folder, as a program in "/" finds "/DICOMDIR"
        const QString listed = folder.isEmpty() ? QStringLiteral("/") : folder;
        const QStringList entries = QDir(listed).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            const QString folded = Fold(e);
            QString& best = listing.best[folded];
            if (best.isEmpty())
                best = e;
            else if (Preferred(e, best))
                listing.others[folded] << std::exchange(best, e);
            else
                listing.others[folded] << e;
        }
        for (QStringList& others : listing.others)
            std::sort(others.begin(), others.end(), Preferred);
        it = m_listings.insert(folder, listing);
    }
    Forms forms;
    const QString folded = Fold(component);
    forms.best = it->best.value(folded);
    if (forms.best.isEmpty())
        return forms;
    forms.others = it->others.value(folded);
    // A name that is there as asked wins over its other forms
    forms.asked = forms.others.indexOf(component);
    return forms;
}

QString ResolveCaseInsensitive(const QString& base, const QStringList& components)
{
    PathResolver resolver;
    return resolver.Resolve(base, components);
}
