#include "support/FileSystemFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

SmallDisk::SmallDisk(long long freeBytes)
{
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/small-disk-XXXXXX"));
    if (!::mkdtemp(folder.data()))
        return;
    path_ = QFile::decodeName(folder);
    // Room for the free bytes and the filler's own blocks.
    const long long size = (freeBytes + (1 << 20)) / 4096 * 4096 + 4096;
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0777";
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) != 0)
        return;
    mounted_ = true;
    QFile filler(QDir(path_).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    for (;;) {
        QStorageInfo disk(path_);
        disk.refresh();
        if (disk.bytesAvailable() <= freeBytes)
            break;
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    }
}

void SmallDisk::fillUp(long long leave) const
{
    QFile filler(QDir(path_).filePath(QStringLiteral(".filler-more")));
    if (!filler.open(QIODevice::Append))
        return;
    auto room = [this] {
        QStorageInfo disk(path_);
        disk.refresh();
        return disk.bytesAvailable();
    };
    const QByteArray block(4096, 'x');
    while (room() > leave && filler.write(block) == block.size() && filler.flush()) {
    }
    if (leave > 0)
        return;
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    if (!path_.isEmpty())
        QDir(path_).removeRecursively();
}

ReadOnlyPath::ReadOnlyPath(const QString& path) : path_(QFileInfo(path).absoluteFilePath())
{
    const QByteArray name = QFile::encodeName(path_);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return;
    mode_ = st.st_mode & 07777;
    ::chmod(name.constData(), S_ISDIR(st.st_mode) ? 0555 : 0444);
    if (::access(name.constData(), W_OK) == 0
        && ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_ = true;
        ::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    }
}

ReadOnlyPath::~ReadOnlyPath()
{
    const QByteArray name = QFile::encodeName(path_);
    if (mounted_)
        ::umount2(name.constData(), MNT_DETACH);
    ::chmod(name.constData(), mode_);
}

bool ReadOnlyPath::readOnly() const
{
    return ::access(QFile::encodeName(path_).constData(), W_OK) != 0;
}

} // namespace testsupport
