#include "platform/office/ProfileFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

// What the user may not do with a folder of the profile.
enum class Denied { Nothing, Enter, Read, Write, ReadOnlyDisk };

// Every folder of the profile must be entered, listed and written: the
// office makes and replaces files in them (a folder it cannot enter or
// list stops it; one it cannot write costs the user the office's own
// settings, and the program the settings it keeps). Its files are not
// judged: the office replaces a file it cannot read or write, as it does
// the settings file a run as root leaves.
Denied deniedFor(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::access(name.constData(), X_OK) != 0 && errno == EACCES)
        return Denied::Enter;
    if (::access(name.constData(), R_OK) != 0 && errno == EACCES)
        return Denied::Read;
    if (::access(name.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return Denied::ReadOnlyDisk;
        if (errno == EACCES)
            return Denied::Write;
    }
    return Denied::Nothing;
}

// The owner of a folder; nothing when it cannot be told.
std::optional<uid_t> ownerOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

// The office gives the user's own profile folder back its rights as it
// starts (what it holds is judged once it has); not those of a read-only
// disk.
bool givenBackByTheOffice(const QString& folder)
{
    const Denied d = deniedFor(folder);
    return d != Denied::Nothing && d != Denied::ReadOnlyDisk && ownerOf(folder) == ::geteuid();
}

// The first folder at fault, folders before what they hold. Links are the
// user's own business: they are not followed.
struct Fault {
    QString path;
    Denied denied = Denied::Nothing;
};

Fault faultIn(const QString& folder)
{
    if (const Denied d = deniedFor(folder); d != Denied::Nothing)
        return {folder, d};
    const QFileInfoList folders =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : folders) {
        if (entry.isSymLink())
            continue;
        if (Fault f = faultIn(entry.filePath()); f.denied != Denied::Nothing)
            return f;
    }
    return {};
}

// A user by name (by number when the system names none).
QString userNamed(uid_t uid)
{
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

// A path as a shell command takes it.
QString quoted(const QString& path)
{
    QString p = QDir::toNativeSeparators(path);
    p.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + p + QLatin1Char('\'');
}

// The beginning of every refusal: the profile folder and what is wrong.
QString unusableText(const QString& profile, const QString& what)
{
    return QStringLiteral("Офисной программе недоступна её папка настроек %1: %2")
        .arg(QDir::toNativeSeparators(profile), what);
}

QString deniedText(const Fault& f)
{
    const QString path = QDir::toNativeSeparators(f.path);
    switch (f.denied) {
    case Denied::Enter: return QStringLiteral("нет права на вход в папку %1").arg(path);
    case Denied::Read: return QStringLiteral("нет права на чтение папки %1").arg(path);
    case Denied::Write: return QStringLiteral("нет права на запись в папку %1").arg(path);
    case Denied::ReadOnlyDisk:
        return QStringLiteral("папку %1 нельзя записать: её диск подключён только для чтения").arg(path);
    case Denied::Nothing: break;
    }
    return {};
}

// The sentence of the refusal: the profile folder, what is at fault in it
// and whose it is, and how to give `givenBack` back to the user: what
// another user owns is given back by the administrator (chown), the user's
// own rights by the user (chmod).
QString causeText(const QString& profile, const Fault& f, const QString& givenBack)
{
    QString text = unusableText(profile, deniedText(f));
    if (f.denied == Denied::ReadOnlyDisk)
        return text + QLatin1Char('.');
    const std::optional<uid_t> owner = ownerOf(f.path);
    if (owner)
        text += QStringLiteral(" (её владелец — пользователь %1)").arg(userNamed(*owner));
    if (owner == ::geteuid())
        return text
            + QStringLiteral(". Верните себе права на неё командой «chmod -R u+rwX %1» и повторите.").arg(quoted(givenBack));
    return text + QStringLiteral(". Верните её пользователю %1 командой «sudo chown -R %1: %2» и повторите.")
                      .arg(userNamed(::geteuid()), quoted(givenBack));
}

} // namespace

std::optional<Error> profileUnusable(const QString& profile)
{
    const QFileInfo info(profile);
    const QString folder = info.absoluteFilePath();
    // A profile not made yet is made in the nearest folder that exists.
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    Fault fault;
    if (existing != folder)
        fault = {existing, deniedFor(existing)};
    else if (!info.isDir())
        return Error::withCause(ErrorKind::NotStarted,
                                unusableText(profile, QStringLiteral("на месте папки находится файл.")));
    else if (!givenBackByTheOffice(folder))
        fault = faultIn(folder);
    // What is given back is the profile folder, or the folder it is to be
    // made in: the folder that exists.
    if (fault.denied != Denied::Nothing)
        return Error::withCause(ErrorKind::NotStarted, causeText(profile, fault, existing));

    QStorageInfo disk(existing);
    disk.refresh();
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kProfileRoom)
        return Error::noSpace(ErrorKind::NotStarted, profile);
    return std::nullopt;
}

} // namespace office
