/*
 * Finds which of the given paths name a file some process holds open by matching device and inode
 * numbers: each path is stat'ed once, then every numeric entry under /proc is scanned and the
 * target of each open descriptor is stat'ed, so all paths to one file are reported together.
 */
#include "platform/files/HeldFiles.h"

#include <QDir>
#include <QFile>

#include <map>
#include <utility>

#include <sys/stat.h>

namespace files {

QSet<QString> filesHeldOpen(const QStringList& paths)
{
    using FileId = std::pair<dev_t, ino_t>;
    std::map<FileId, QStringList> wanted;
    for (const QString& path : paths) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            wanted[{st.st_dev, st.st_ino}] << path;
    }
    QSet<QString> held;
    // No path names an existing file, so the scan of /proc is skipped.
    if (wanted.empty())
        return held;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QString fdFolder = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        const QStringList fds = QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            struct stat st {};
            // stat follows the descriptor's link to the open file; a descriptor that closed
            // meanwhile or cannot be read is skipped.
            if (::stat(QFile::encodeName(fdFolder + QLatin1Char('/') + fd).constData(), &st) != 0)
                continue;
            if (const auto it = wanted.find({st.st_dev, st.st_ino}); it != wanted.end())
                for (const QString& path : it->second)
                    held.insert(path);
        }
    }
    return held;
}

} // namespace files
