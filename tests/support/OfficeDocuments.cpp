#include "support/OfficeDocuments.h"

#include "platform/office/Office.h"
#include "platform/office/ProfileSettings.h"
#include "platform/office/UnoSupport.h"
#include "support/TestSupport.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>

#include <QDir>
#include <QFile>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

int openDocumentCount()
{
    int n = 0;
    auto e = office::uno::desktop()->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        e->nextElement();
        ++n;
    }
    return n;
}

std::vector<GroupMember> groupMembers(long long group)
{
    std::vector<GroupMember> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group)
            out.push_back({pid_t(e.toInt()), fields.at(0).isEmpty() ? '?' : fields.at(0).at(0)});
    }
    return out;
}

bool groupAlive(long long group)
{
    for (const GroupMember& m : groupMembers(group))
        if (m.state != 'Z')
            return true;
    return false;
}

void killOffice(long long group)
{
    if (group <= 0)
        return;
    ::kill(pid_t(-group), SIGKILL);
    for (int i = 0; i < 500 && groupAlive(group); ++i)
        QThread::msleep(10);
}

QString settingsFileOf(const office::Office& office)
{
    return office.profileFolder() + QStringLiteral("/user/registrymodifications.xcu");
}

std::optional<std::vector<ProfileSettingText>> settingsOf(const QByteArray& text)
{
    const QString oor = QStringLiteral("http://openoffice.org/2001/registry");
    std::vector<ProfileSettingText> out;
    QXmlStreamReader r(text);
    QStringList path;
    QString name;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1StringView("item"))
                path = {r.attributes().value(oor, QStringLiteral("path")).toString()};
            else if (r.name() == QLatin1StringView("node"))
                path << r.attributes().value(oor, QStringLiteral("name")).toString();
            else if (r.name() == QLatin1StringView("prop"))
                name = r.attributes().value(oor, QStringLiteral("name")).toString();
            else if (r.name() == QLatin1StringView("value"))
                out.emplace_back(path.join(QLatin1Char('/')), name, r.readElementText());
        } else if (r.isEndElement() && r.name() == QLatin1StringView("node")) {
            path.removeLast();
        }
    }
    if (r.hasError())
        return std::nullopt;
    return out;
}

const QByteArray kSettingsHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                 "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
const QByteArray kSettingsTail = "</oor:items>";

QByteArray settingsItem(const office::ProfileSetting& setting)
{
    return QByteArray("<item oor:path=\"") + setting.path + "\"><prop oor:name=\"" + setting.name
        + "\" oor:op=\"fuse\"><value>" + setting.value + "</value></prop></item>";
}

ProfileSettingText settingText(const office::ProfileSetting& setting)
{
    return {QString::fromUtf8(setting.path), QString::fromUtf8(setting.name), QString::fromUtf8(setting.value)};
}

QByteArray settingsFileText(const std::vector<QByteArray>& items, const char* separator)
{
    QByteArray text = kSettingsHead + separator;
    for (const QByteArray& item : items)
        text += item + separator;
    return text + kSettingsTail + "\n";
}

bool replaceInProfileSettings(const office::Office& office, const QByteArray& from, const QByteArray& to)
{
    QFile f(settingsFileOf(office));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = f.readAll();
    f.close();
    if (!text.contains(from))
        return false;
    text.replace(from, to);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

namespace {

// Ends both offices, so that the next use starts them under the language
// of the environment.
void endOffices()
{
    for (office::Office* o : {&office::Office::instance(), &office::Office::reader()})
        EXPECT_TRUE(o->quitIfIdle());
}

} // namespace

DesktopLanguage::DesktopLanguage(const char* language)
{
    static const char* const kVariables[] = {"LANG", "LC_ALL", "LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
                                             "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES"};
    endOffices();
    for (const char* name : kVariables) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    if (language) {
        qputenv("LANG", language);
        qputenv("LC_ALL", language);
    }
}

DesktopLanguage::~DesktopLanguage()
{
    endOffices();
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

namespace {

// The files of the office's Russian language pack in its registry folders.
bool ofRussianPack(const QString& name)
{
    return name == QLatin1StringView("Langpack-ru.xcd") || name == QLatin1StringView("fcfg_langpack_ru.xcd")
        || name == QLatin1StringView("registry_ru.xcd");
}

// Copies the folder `from` into `to`, but for the pack's files; false when
// a file cannot be copied.
bool copyWithoutPack(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyWithoutPack(entry.absoluteFilePath(), target))
                return false;
        } else if (!ofRussianPack(entry.fileName()) && !QFile::copy(entry.absoluteFilePath(), target)) {
            return false;
        }
    }
    return true;
}

bool bindOver(const QString& source, const QString& target)
{
    return ::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND,
                   nullptr)
        == 0;
}

} // namespace

WithoutRussianPack::WithoutRussianPack() : copies_(std::make_unique<TempFolder>())
{
    endOffices();
    // The office's installation: the folder above that of its start program.
    const QString program = QFileInfo(office::Office::instance().program()).canonicalFilePath();
    const QDir install(QFileInfo(program).absolutePath() + QStringLiteral("/.."));
    ownNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    ownFolder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ownNamespace_ < 0 || ownFolder_ < 0) {
        problem_ = QStringLiteral("this thread's mount namespace cannot be opened");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        problem_ = QStringLiteral("no right to make a mount namespace here");
        return;
    }
    entered_ = true;
    // What is mounted here stays here.
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    hidden_ = true;
    int n = 0;
    for (const char* registry : {"share/registry", "share/.registry"}) {
        const QString folder = QFileInfo(install.filePath(QString::fromLatin1(registry))).canonicalFilePath();
        const QString copy = copies_->file(QString::number(++n));
        if (folder.isEmpty() || !copyWithoutPack(folder, copy) || !bindOver(copy, folder)) {
            problem_ = QStringLiteral("the registry folder %1 cannot be replaced").arg(folder);
            hidden_ = false;
        }
    }
    const QString texts = install.filePath(QStringLiteral("program/resource/ru"));
    const QString empty = copies_->file(QStringLiteral("empty"));
    if (QFileInfo(texts).isDir() && !(QDir().mkpath(empty) && bindOver(empty, texts))) {
        problem_ = QStringLiteral("the folder %1 cannot be hidden").arg(texts);
        hidden_ = false;
    }
}

WithoutRussianPack::~WithoutRussianPack()
{
    endOffices();
    if (entered_) {
        // Threads started from this one share its folders: this thread
        // takes a copy of its own, then its namespace back, where its
        // working folder is again the one it had.
        if (::unshare(CLONE_FS) != 0 || ::setns(ownNamespace_, CLONE_NEWNS) != 0 || ::fchdir(ownFolder_) != 0)
            ADD_FAILURE() << "the thread's own mount namespace could not be taken back: " << std::strerror(errno);
    }
    if (ownNamespace_ >= 0)
        ::close(ownNamespace_);
    if (ownFolder_ >= 0)
        ::close(ownFolder_);
}

} // namespace testsupport
