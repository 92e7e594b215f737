#pragma once
// Finds files of a file set whatever the form of their names on disk: CD mounts often show
// lower-case names, or the names as ISO 9660 records them, with a version (";1") and, for a
// name without an extension, the "." before it ("DICOMDIR.;1").

// Qt
#include <QHash>
#include <QString>
#include <QStringList>

/// Resolves relative paths below one folder. Keeps a cache of the folder listings it read,
/// so many look-ups in one large folder stay linear, and keeps the folder of the last file
/// open. Not thread safe: one per thread.
class PathResolver
{
public:
    /// True for a component that may be used: not empty, not "." or "..", no "/" and no NUL.
    static bool IsSafeComponent(const QString& component);

    /// The existing regular file `base` + "/" + the components joined with "/": the exact path
    /// first, then each component matched case-insensitively, an entry's ISO 9660 version
    /// (";1" to ";32767") and a "." that ends its name ignored. Of several entries that match,
    /// one named exactly as the component wins, then one without a version, then the highest
    /// version; one that is missing is passed over for the next, a folder also when the rest of
    /// the path is not in it (an empty "images" beside "IMAGES;1"). At most
    /// kMaxFoldersEntered folders are entered so: past them the file is missing.
    /// Empty when any component is unsafe or nothing matches. `base` itself is taken as it is.
    /// Symbolic links are followed, but the file they end at must be a regular file inside the
    /// real folder of `base`: a link out of the file set, to a device, to a FIFO or to nothing
    /// is missing, as is a folder where the file is asked for, and a folder entry that is no
    /// folder or leads out of the set. No folder outside the set is opened or listed, nor a
    /// file below it looked for. A file that is there but can't be read is found: its reader tells it. The
    /// real path of each folder is found once; then only the file itself is looked at.
    QString Resolve(const QString& base, const QStringList& components);

    /// The most folders one look-up enters after its exact path, each listed once: enough for
    /// a few forms of each folder of a deep path, and a bound on a medium that holds many
    static constexpr int kMaxFoldersEntered = 64;

    /// True when `realPath` is `realFolder` or lies below it (both real paths).
    static bool IsInsideFolder(const QString& realPath, const QString& realFolder);

    PathResolver() = default;
    ~PathResolver();
    PathResolver(const PathResolver&) = delete;
    PathResolver& operator=(const PathResolver&) = delete;

    /// Forgets the folder listings and real paths read so far.
    void Clear();

private:
    /// The entries of a folder that one component may name, in the order they are taken
    struct Forms
    {
        QString best;         // the first, unless another is named as asked; empty for none
        QStringList others;   // the rest in the order taken
        qsizetype asked = -1; // the index in `others` of the one named as asked, taken first
        qsizetype Size() const;
        const QString& At(qsizetype n) const;
    };
    Forms FindForms(const QString& folder, const QString& component);
    const QString& RealBase(const QString& base);
    /// True when `path` is a regular file (a link is followed) inside the real folder of
    /// `base`, in a folder of the set; false for a missing file, a folder, a device, a FIFO or
    /// a dangling link.
    bool IsFileInsideBase(const QString& base, const QString& path);
    /// True when `folder` is a folder (a link is followed) inside the real folder of `base`.
    bool IsFolderOfSet(const QString& base, QStringView folder);
    struct Listing
    {
        QHash<QString, QString> best;       // folded name -> the entry taken first for it
        QHash<QString, QStringList> others; // folded name -> its other entries, in the order taken
    };
    QHash<QString, Listing> m_listings;                 // folder -> its entries
    QHash<QString, QString> m_realBases;                // base -> its real path
    QHash<QString, QString> m_realFolders;              // folder -> its real path; empty for no folder
    QString m_lastFolder;                               // the folder checked last, its base and result
    QString m_lastBase;
    bool m_bLastInside = false;
    QString m_openFolder;                               // the folder of the last file looked at, kept open
    int m_nFolderFd = -1;
    void CloseFolder();
};

/// One-off resolution with a fresh resolver.
QString ResolveCaseInsensitive(const QString& base, const QStringList& components);
