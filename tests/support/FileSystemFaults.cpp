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

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(QFileInfo(path).absoluteFilePath())
{
    const QByteArray folder = QFile::encodeName(path_);
    ::chmod(folder.constData(), 0555);
    if (::access(folder.constData(), W_OK) == 0
        && ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_ = true;
        ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    const QByteArray folder = QFile::encodeName(path_);
    if (mounted_)
        ::umount2(folder.constData(), MNT_DETACH);
    ::chmod(folder.constData(), 0755);
}

bool ReadOnlyFolder::readOnly() const
{
    return ::access(QFile::encodeName(path_).constData(), W_OK) != 0;
}

} // namespace testsupport
