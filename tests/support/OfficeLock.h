#pragma once
// The lock file an office keeps beside a document it has open, written by a
// test as the office writes it (a killed office leaves it behind). Inline:
// only the test programs that link the office layer use it.
#include "platform/office/Office.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace testsupport {

// Writes the lock file (Office::lockFileOf) that an office on the profile
// folder `profile` keeps beside `document`. Returns its path (empty when it
// cannot be written).
inline QString writeOfficeLock(const QString& document, const QString& profile)
{
    const QString path = office::Office::lockFileOf(document);
    QFile lock(path);
    if (!lock.open(QIODevice::WriteOnly))
        return {};
    lock.write(",Кальвета,kalveta-host,12.10.2026 12:00,"
               + QUrl::fromLocalFile(QFileInfo(profile).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8()
               + ';');
    return path;
}

} // namespace testsupport
