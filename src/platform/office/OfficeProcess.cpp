#include "platform/office/OfficeProcess.h"

#include "platform/files/HeldFiles.h"

#include "platform/office/Components.h"
#include "platform/office/ProfileFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace office {

using namespace office::uno;

namespace {

// Starts a program in process group `group` (0: a group of its own) with its
// standard streams on /dev/null, no signals blocked and a broken pipe
// handled as usual (this process ignores it); `searchPath` looks the program
// up in PATH. Returns 0 or the error number.
int spawnQuietly(pid_t* pid, char* const argv[], char* const envp[], pid_t group, bool searchPath)
{
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, group);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t usual;
    sigemptyset(&usual);
    sigaddset(&usual, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &usual);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const int rc = searchPath ? posix_spawnp(pid, argv[0], &files, &attr, argv, envp)
                              : posix_spawn(pid, argv[0], &files, &attr, argv, envp);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// The office names files in the character set of its environment's locale,
// while the program names them in UTF-8 whatever the locale. With no
// language at all (POSIX), one of another character set, or one that is not
// installed, every folder and file with Cyrillic letters would be beyond
// the office's reach ("type detection failed"): the office then runs under
// C.UTF-8. Its regional settings come from its profile either way.
bool environmentIsUtf8()
{
    // "" takes the locale the environment names, as the office's own
    // setlocale(LC_ALL, "") does: nothing if any of its parts is missing.
    const locale_t named = ::newlocale(LC_ALL_MASK, "", locale_t(0));
    if (!named)
        return false;
    const bool utf8 = qstricmp(::nl_langinfo_l(CODESET, named), "UTF-8") == 0;
    ::freelocale(named);
    return utf8;
}

constexpr const char* kDefaultProgram = "/usr/lib/libreoffice/program/soffice";
constexpr auto kStartTimeout = std::chrono::seconds(90);
constexpr auto kGraceAfterExit = std::chrono::seconds(5);
constexpr auto kEndTimeout = std::chrono::seconds(10);
const char* const kPipeFile = "kalveta-office-pipe";

// Settings the profile starts with: no first-start pages (the start then
// takes a fraction of a second), no tips. A headless office also keeps no
// lock files, writes no thumbnails and saves no recovery data.
const ProfileSetting kSeedCommon[] = {
    {"/org.openoffice.Setup/Product", "ooSetupLastVersion", "99.9"},
    {"/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false"},
    {"/org.openoffice.Office.Common/Misc", "FirstRun", "false"},
};
// Kept in the profile on every start, also in a profile made by an earlier
// version, and made sure of once the office runs, for they change what is
// read and printed: spreadsheets are read with the values they were saved
// with (formulas are not recalculated on load, 1: never, in any of the
// formats); numbers and dates show as Russian regional settings show them
// whatever the desktop's language, which the office's locale otherwise
// follows: a date cell of the standard format reads 01.07.26, never
// 07/01/26, a fraction 12,5, a logical cell ИСТИНА, both in what an import
// reads and in what a print shows. The regional settings hold whatever
// languages of menus the office has installed.
const ProfileSetting kKeptSettings[] = {
    {"/org.openoffice.Office.Calc/Formula/Load", "OOXMLRecalcMode", "1"},
    {"/org.openoffice.Office.Calc/Formula/Load", "ODFRecalcMode", "1"},
    {"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "ru-RU"},
};
// Kept in the profile of the office the user sees besides: its menus and
// dialogs are Russian whatever the desktop's language, as the language its
// Russian language pack registers ("ru", which its Options name as
// Russian). An office without that pack shows its English menus and drops
// the setting as it starts: nothing it reads or prints depends on it, so it
// is written, never made sure of.
const ProfileSetting kKeptMenus[] = {
    {"/org.openoffice.Office.Linguistic/General", "UILocale", "ru"},
};
// Kept in the profile of the office that reads workbooks besides, and made
// sure of: the error values of cells read as the file formats write them
// (#DIV/0!, #N/A) and the office's own ones in the words of its English
// menus (Err:502), never in those of a menu language it may have (#ДЕЛ/0!,
// Ошибка:502): what an import reads does not change with the languages
// installed or the desktop's. No one sees that office's menus.
const ProfileSetting kKeptReading[] = {
    {"/org.openoffice.Office.Calc/Formula/Syntax", "EnglishFunctionName", "true"},
    {"/org.openoffice.Office.Linguistic/General", "UILocale", "en-US"},
};
const ProfileSetting kSeedHeadless[] = {
    {"/org.openoffice.Office.Common/Misc", "UseLocking", "false"},
    {"/org.openoffice.Office.Common/Save/Document", "GenerateThumbnail", "false"},
    {"/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false"},
};

bool envFlag(const char* name)
{
    const QByteArray v = qgetenv(name).trimmed();
    return !v.isEmpty() && v != "0";
}

// The default memory limit: half the machine's memory, at most 2 GB.
long long defaultMemoryLimit()
{
    constexpr long long kMax = 2LL << 30;
    const long long pages = ::sysconf(_SC_PHYS_PAGES);
    const long long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMax;
    return std::min(kMax, pages * pageSize / 2);
}
constexpr int kDefaultTimeLimit = 60;
constexpr int kDefaultStoreTimeLimit = 60;

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString profileIn(const QString& dataFolder, bool reader)
{
    return QDir(dataFolder).filePath(reader ? QStringLiteral("office-reader") : QStringLiteral("office"));
}

// The office's lock file of a document is named after it; the document of
// a lock file (empty for a file of another name).
const QString kLockPrefix = QStringLiteral(".~lock.");
const QChar kLockEnd = QLatin1Char('#');

QString documentOfLock(const QString& lockFile)
{
    const QFileInfo fi(lockFile);
    const QString name = fi.fileName();
    if (!name.startsWith(kLockPrefix) || !name.endsWith(kLockEnd) || name.size() <= kLockPrefix.size() + 1)
        return {};
    return fi.dir().filePath(name.mid(kLockPrefix.size(), name.size() - kLockPrefix.size() - 1));
}

// Whether the lock file was written by an office on `profile`. The office
// writes one line of fields separated by commas and ended by a semicolon
// (a backslash escapes either): its user's name, the system's user name,
// the host, the time, and the URL of its profile folder.
bool lockedByProfile(const QString& lockFile, const QString& profile)
{
    QFile lock(lockFile);
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(lock.read(64 * 1024));
    QStringList fields{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size())
            fields.last() += text[++i];
        else if (c == QLatin1Char(','))
            fields << QString();
        else if (c == QLatin1Char(';'))
            break;
        else
            fields.last() += c;
    }
    if (fields.size() != 5)
        return false;
    const QUrl url(fields[4].trimmed(), QUrl::TolerantMode);
    if (!url.isLocalFile())
        return false;
    const QFileInfo named(url.toLocalFile());
    const QFileInfo ours(profile);
    if (QDir::cleanPath(named.absoluteFilePath()) == QDir::cleanPath(ours.absoluteFilePath()))
        return true;
    const QString canonical = named.canonicalFilePath();
    return !canonical.isEmpty() && canonical == ours.canonicalFilePath();
}

// Of the lock files, those written by an office on `profile` beside
// documents no process holds open.
QStringList staleOf(const QStringList& locks, const QString& profile)
{
    QStringList ours, documents;
    for (const QString& lock : locks) {
        const QString document = documentOfLock(lock);
        if (!document.isEmpty() && lockedByProfile(lock, profile)) {
            ours << lock;
            documents << document;
        }
    }
    const QSet<QString> held = files::filesHeldOpen(documents);
    QStringList stale;
    for (qsizetype i = 0; i < ours.size(); ++i)
        if (!held.contains(documents[i]))
            stale << ours[i];
    return stale;
}

// The socket of a pipe the office listens on.
QString pipeSocket(const QString& name)
{
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(name);
}

// The pipe through which an office hands its arguments to another office
// on the same profile: named after an MD5 digest of the profile's URL.
QString singleInstancePipe(const QString& profileUrl)
{
    const QByteArray utf16(reinterpret_cast<const char*>(profileUrl.utf16()), profileUrl.size() * 2);
    const QByteArray digest = QCryptographicHash::hash(utf16, QCryptographicHash::Md5);
    QString hex;
    for (unsigned char b : digest)
        hex += QString::number(b, 16);
    return QStringLiteral("SingleOfficeIPC_") + hex;
}

} // namespace

Office::Impl::Impl(bool readerRole)
    : reader(readerRole)
    , program(QString::fromLatin1(kDefaultProgram))
    // Without a screen an office window cannot be shown at all.
    , headless(readerRole || envFlag("KALVETA_HEADLESS_OFFICE")
               || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
    , limits{defaultMemoryLimit(), kDefaultTimeLimit}
    , storeSeconds(kDefaultStoreTimeLimit)
{
}

QString Office::Impl::profile() const
{
    return profileIn(dataFolder, reader);
}

QString Office::Impl::tempFolder() const
{
    return QDir(profile()).filePath(QStringLiteral("tmp"));
}

QString Office::Impl::pipeFile() const
{
    return QDir(profile()).filePath(QString::fromLatin1(kPipeFile));
}

bool Office::Impl::childRunning()
{
    if (pid <= 0)
        return true;  // not ours to watch; the bridge tells
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == 0;
}

void Office::Impl::reapLeftRunning(std::chrono::milliseconds wait )
{
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::erase_if(leftRunning, [](pid_t p) {
            int status = 0;
            return ::waitpid(p, &status, WNOHANG) != 0;
        });
        if (leftRunning.empty() || std::chrono::steady_clock::now() >= until)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// After a guard ended the office: what it leaves is cleared away
// without a call to it (it is gone); the next use starts a new one.
void Office::Impl::forgetEnded()
{
    dropConnection();
    if (pid != 0)
        killGroup();
    if (reusedGroup > 0) {
        ::kill(-reusedGroup, SIGKILL);
        reusedGroup = 0;
        QFile::remove(pipeSocket(reusedPipe));
        QFile::remove(pipeFile());
        QDir(tempFolder()).removeRecursively();
    }
    removeStaleLocks();
}

// Processes of a process group (the office's start program and the
// office it runs), or with `byParent` the children of a process.
std::vector<pid_t> Office::Impl::groupMembers(pid_t group, bool byParent)
{
    std::vector<pid_t> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const pid_t p = pid_t(e.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid pgrp ...: the name may hold blanks.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(byParent ? 1 : 2).toInt() == group)
            out.push_back(p);
    }
    return out;
}

// Kills what is left of a started office and reaps it: the office
// first, so that its start program reaps it, then the start program.
void Office::Impl::killGroup()
{
    if (pid == 0)
        return;
    const pid_t group = pid > 0 ? pid : -pid;
    for (pid_t p : groupMembers(group))
        if (p != group)
            ::kill(p, SIGKILL);
    if (pid > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (childRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (childRunning()) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    ::kill(-group, SIGKILL);
    pid = 0;
    stopWatchdog();
    // What the office leaves when it cannot clean up after itself: the
    // socket of its pipe and its temporary files.
    if (!pipe.isEmpty())
        QFile::remove(pipeSocket(pipe));
    QFile::remove(pipeSocket(singleInstancePipe(fileUrl(profile()))));
    QDir(tempFolder()).removeRecursively();
}

// Lock files that a killed office left next to documents it held.
void Office::Impl::removeStaleLocks(bool profileLock)
{
    if (profileLock)
        QFile::remove(QDir(profile()).filePath(QStringLiteral(".lock")));
    // Only locks that name our profile, beside documents no office holds
    // open: another office may hold the same document now.
    QStringList locks;
    for (const QString& path : std::as_const(documentFiles))
        if (const QString lock = Office::lockFileOf(path); QFileInfo::exists(lock))
            locks << lock;
    for (const QString& lock : staleOf(locks, profile()))
        QFile::remove(lock);
    documentFiles.clear();
}

QString Office::Impl::settingsFilePath() const
{
    return QDir(profile()).filePath(QStringLiteral("user/registrymodifications.xcu"));
}

// A new profile gets the settings of a fast start; every profile gets
// the kept settings, replacing what the office wrote for them.
void Office::Impl::seedProfile()
{
    settingsFile = keepProfileSettings(settingsFilePath(), keptSettings(), seedSettings());
}

std::vector<ProfileSetting> Office::Impl::seedSettings() const
{
    std::vector<ProfileSetting> seed(std::begin(kSeedCommon), std::end(kSeedCommon));
    if (headless)
        seed.insert(seed.end(), std::begin(kSeedHeadless), std::end(kSeedHeadless));
    return seed;
}

std::vector<ProfileSetting> Office::Impl::keptSettings() const
{
    std::vector<ProfileSetting> kept = madeSureSettings();
    if (!reader)
        kept.insert(kept.end(), std::begin(kKeptMenus), std::end(kKeptMenus));
    return kept;
}

std::vector<ProfileSetting> Office::Impl::madeSureSettings() const
{
    std::vector<ProfileSetting> kept(std::begin(kKeptSettings), std::end(kKeptSettings));
    if (reader)
        kept.insert(kept.end(), std::begin(kKeptReading), std::end(kKeptReading));
    return kept;
}

bool Office::Impl::keptSettingsHeld()
{
    const std::vector<ProfileSetting> kept = madeSureSettings();
    return std::all_of(kept.begin(), kept.end(),
                       [this](const ProfileSetting& s) { return configValue(s) == QLatin1StringView(s.value); });
}

QString Office::Impl::keptSettingsCause() const
{
    const QString file = QDir::toNativeSeparators(settingsFilePath());
    const QString why = settingsFile.ok()
        ? QStringLiteral("офисная программа не прочла файл своих настроек %1").arg(file)
        : QStringLiteral("файл настроек офисной программы %1 не удалось записать (%2)").arg(file, settingsFile.problem);
    return QStringLiteral("Офисной программе не удалось задать русские региональные настройки, без которых даты "
                          "и числа читались бы и печатались неверно: %1.")
        .arg(why);
}

// An office of ours left running by an earlier run (with the user's
// documents in it) is reused. The pipe file names its pipe and its
// process group; the group is watched by guards like one started here,
// when it is still the office of that pipe.
bool Office::Impl::reuseEarlier()
{
    if (reader)
        return false;  // never left running for a user
    QFile f(pipeFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString earlier = QString::fromUtf8(f.readLine()).trimmed();
    const pid_t group = pid_t(QString::fromUtf8(f.readLine()).trimmed().toInt());
    if (earlier.isEmpty() || !tryConnect(earlier))
        return false;
    reusedPipe = earlier;
    reusedGroup = group > 0 && groupListensOn(group, earlier) ? group : 0;
    return true;
}

// Whether a process of the group is an office started with that pipe
// (a process group number may have been given to another program).
bool Office::Impl::groupListensOn(pid_t group, const QString& pipeName)
{
    const QByteArray wanted = "--accept=pipe,name=" + pipeName.toUtf8() + ';';
    for (pid_t p : groupMembers(group)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted))
            return true;
    }
    return false;
}

// A headless office must not outlive this process, however it ends
// (a test killed for taking too long): a small shell in the office's
// process group ends the group once this process is gone.
void Office::Impl::stopWatchdog()
{
    if (watchdog <= 0)
        return;
    const auto sleeping = groupMembers(watchdog, true);
    ::kill(watchdog, SIGKILL);
    for (pid_t p : sleeping)
        ::kill(p, SIGKILL);
    int status = 0;
    ::waitpid(watchdog, &status, 0);
    watchdog = 0;
}

void Office::Impl::startWatchdog(pid_t group)
{
    const QByteArray sockets = QFile::encodeName(pipeSocket(pipe)) + "' '"
        + QFile::encodeName(pipeSocket(singleInstancePipe(fileUrl(profile()))));
    const QByteArray script = QByteArray("while kill -0 ") + QByteArray::number(::getpid())
        + " 2>/dev/null; do sleep 1; done; rm -f '" + sockets + "'; kill -KILL -" + QByteArray::number(group);
    const char* argv[] = {"/bin/sh", "-c", script.constData(), nullptr};
    pid_t p = 0;
    if (spawnQuietly(&p, const_cast<char**>(argv), environ, group, false) == 0)
        watchdog = p;
}

// The office takes its settings from its settings file as it starts. When
// it did not take those it must hold (a file the program could not write,
// or one the office could not read), the kept ones are set through its
// configuration, with those of a new profile (the office may have started
// on none); set so they
// count only from its next start (a date of a sheet would still show as
// before), so it is ended, writing its settings file itself as it ends, and
// started again. An office that still lacks them is ended and refused.
void Office::Impl::start()
{
    startOnce();
    if (keptSettingsHeld())
        return;
    std::vector<ProfileSetting> settings = seedSettings();
    const std::vector<ProfileSetting> kept = keptSettings();
    settings.insert(settings.end(), kept.begin(), kept.end());
    setConfigValues(settings);
    end(true);
    startOnce();
    if (keptSettingsHeld())
        return;
    end(true);
    throw Error::withCause(ErrorKind::NotStarted, keptSettingsCause());
}

// The office's start program can end with 0 and no office listening: it
// handed the request to an office already running on this profile, or the
// office ended by itself (as after the restart of a first start). Either
// way the office that took it is ending, so it is started once more, on a
// pipe of a new name.
//
// A profile folder the office cannot use, or a disk with no room for it,
// is told by its cause before any office is started (the office would end
// at once, or show a window of a fatal error and never answer), and again
// when a start failed because it came about meanwhile.
void Office::Impl::startOnce()
{
    const auto refuseUnusable = [this] {
        if (std::optional<Error> unusable = profileUnusable(profile()))
            throw *unusable;
    };
    for (int attempt = 1;; ++attempt) {
        refuseUnusable();
        int exitCode = 0;
        try {
            exitCode = launch();
        } catch (const Error&) {
            refuseUnusable();
            throw;
        }
        if (exitCode < 0)
            return;
        if (exitCode != 0 || attempt == 2) {
            refuseUnusable();
            throw Error(ErrorKind::NotStarted,
                        program + QStringLiteral(" (программа завершилась с кодом %1)").arg(exitCode));
        }
    }
}

int Office::Impl::launch()
{
    pipe = QStringLiteral("kalveta-%1-%2-%3")
                             .arg(::getpid())
                             .arg(starts + 1)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    seedProfile();

    std::vector<QByteArray> args;
    args.push_back(program.toLocal8Bit());
    if (headless)
        args.push_back("--headless");
    for (const char* a : {"--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck"})
        args.push_back(a);
    args.push_back(QByteArray("--accept=pipe,name=") + pipe.toUtf8() + ";urp;StarOffice.ComponentContext");
    args.push_back(QByteArray("-env:UserInstallation=") + fileUrl(profile()).toUtf8());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QDir().mkpath(tempFolder());
    const bool utf8 = environmentIsUtf8();
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0 && (utf8 || std::strncmp(*e, "LC_ALL=", 7) != 0))
            env.emplace_back(*e);
    env.push_back("TMPDIR=" + QFile::encodeName(tempFolder()));
    if (!utf8)
        env.push_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    const int rc = spawnQuietly(&child, argv.data(), envp.data(), 0, !program.contains(QLatin1Char('/')));
    if (rc != 0)
        throw Error(ErrorKind::NotStarted, program + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(rc)) + QLatin1Char(')'));
    pid = child;
    ++starts;
    if (headless)
        startWatchdog(child);

    using clock = std::chrono::steady_clock;
    const auto begin = clock::now();
    std::optional<clock::time_point> exitedAt;
    int exitStatus = 0;
    auto wait = std::chrono::milliseconds(30);
    for (;;) {
        if (tryConnect(pipe))
            break;
        if (!exitedAt) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                // Either it failed, or it handed the request to an office
                // already running on this profile; give that one a moment.
                exitedAt = clock::now();
                exitStatus = status;
                pid = -child;
            }
        }
        const auto now = clock::now();
        if (exitedAt && now - *exitedAt > kGraceAfterExit) {
            killGroup();
            return WIFEXITED(exitStatus) ? WEXITSTATUS(exitStatus) : 128 + WTERMSIG(exitStatus);
        }
        if (now - begin > kStartTimeout) {
            killGroup();
            throw Error(ErrorKind::NotStarted, program + QStringLiteral(" (программа не отвечает)"));
        }
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds(100));
    }
    QFile f(pipeFile());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(pipe.toUtf8() + '\n' + QByteArray::number(child) + '\n');
    return -1;
}

// Ends the connected office; returns false (and leaves it running) when
// it shows a document and `evenVisible` is false, after closing the
// hidden documents when `closeHidden`.
bool Office::Impl::end(bool evenVisible, bool closeHidden)
{
    bool ended = false;
    if (connected()) {
        auto docs = components();
        if (!evenVisible) {
            std::vector<Reference<css::lang::XComponent>> shown;
            for (const auto& c : docs)
                if (isVisible(c))
                    shown.push_back(c);
            if (!shown.empty()) {
                if (closeHidden)
                    for (const auto& c : docs)
                        if (std::find(shown.begin(), shown.end(), c) == shown.end())
                            closeComponent(c);
                return false;
            }
        }
        for (const auto& c : docs)
            closeComponent(c);
        try {
            desktop->terminate();
        } catch (const css::uno::Exception&) {
        }
        ended = true;
    }
    dropConnection();
    if (pid > 0) {
        const auto until = std::chrono::steady_clock::now() + kEndTimeout;
        while (childRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (childRunning()) {
            killGroup();
            removeStaleLocks();
        }
    }
    if (pid != 0) {
        killGroup();  // anything left in the group
        // An office that had gone left the locks of the documents it held.
        removeStaleLocks();
        ended = true;
    }
    if (ended) {
        // An office left running earlier and ended now by terminate().
        reapLeftRunning(kEndTimeout);
        QFile::remove(pipeFile());
        QDir(tempFolder()).removeRecursively();
        documentFiles.clear();
    }
    reusedGroup = 0;
    return true;
}

QString Office::lockFileOf(const QString& document)
{
    const QFileInfo fi(document);
    return fi.dir().filePath(kLockPrefix + fi.fileName() + kLockEnd);
}

QStringList Office::staleLockFiles(const QString& folder, const QString& dataFolder)
{
    const QDir dir(folder);
    QStringList locks;
    for (const QString& name :
         dir.entryList({kLockPrefix + QLatin1Char('*') + kLockEnd}, QDir::Files | QDir::Hidden | QDir::System))
        locks << dir.filePath(name);
    if (locks.isEmpty())
        return {};
    return staleOf(locks, profileIn(dataFolder, false));
}

} // namespace office
