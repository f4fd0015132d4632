/*
 * Lets a test run this same test program as a second process in a named mode, working on a
 * database file. Parts are registered in a map during static initialisation, and
 * runProgramPartIfAsked picks one by an environment variable once main has done its preparation.
 * SecondProgram starts a part with the file's path and the path of a stop file in its environment,
 * waits for the part's "ready" line, and later creates the stop file and reads the part's last
 * line of counts. Parent and part talk only through these variables, the stop file and standard
 * output.
 */
#include "support/SecondProgram.h"

#include "platform/jet/Jet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr const char* kPartVariable = "KALVETA_PROGRAM_PART";
constexpr const char* kPathVariable = "KALVETA_SECOND_PROGRAM_FILE";
constexpr const char* kStopVariable = "KALVETA_SECOND_PROGRAM_STOP";

// A function-local static built on first use, so registrations made by static initialisers in any
// file work whatever order the files are initialised in.
std::map<std::string, int (*)()>& programParts()
{
    static std::map<std::string, int (*)()> parts;
    return parts;
}

QString secondProgramFile()
{
    return QString::fromLocal8Bit(qgetenv(kPathVariable));
}

QString stopFile()
{
    return QString::fromLocal8Bit(qgetenv(kStopVariable));
}

// Standard output to a pipe is buffered, so without the flush the parent's waitForReadyRead would
// not see the line until the buffer filled or the part ended.
void tell(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// One try at opening the file as the program's start does.
void tryOnce(const QString& path, SecondProgram::Tries& tries)
{
    try {
        jet::Database::open(path)->close();
        ++tries.opened;
    } catch (const jet::Error& e) {
        switch (e.number()) {
        case jet::errFileInUse: ++tries.refused; break;
        case jet::errFileNotFound: ++tries.missing; break;
        default: ++tries.failed; break;
        }
    }
}

int loop()
{
    const QString path = secondProgramFile();
    SecondProgram::Tries tries;
    // The first try comes before "ready", so at least one try is made by the time the constructor
    // returns.
    tryOnce(path, tries);
    tell("ready\n");
    while (!QFileInfo::exists(stopFile()))
        tryOnce(path, tries);
    // One last try after the stop file appears, so the counts also cover the state at the moment
    // of stopping.
    tryOnce(path, tries);
    std::printf("%d %d %d %d\n", tries.opened, tries.refused, tries.missing, tries.failed);
    std::fflush(stdout);
    return 0;
}

int holdNew()
{
    std::unique_ptr<jet::Database> db;
    try {
        db = jet::Database::create(secondProgramFile());
        db->execute(QStringLiteral("CREATE TABLE INF ([IDLU] COUNTER);"));
    } catch (const jet::Error&) {
        return 1;
    }
    tell("ready\n");
    // db stays in scope, keeping the new file open, until the stop file appears; the 2 ms sleep
    // keeps the wait from spinning.
    while (!QFileInfo::exists(stopFile()))
        ::usleep(2000);
    return 0;
}

// Evaluated during static initialisation, before main, so both parts are in the map when
// runProgramPartIfAsked looks.
const bool kParts = registerProgramPart("loop", &loop) && registerProgramPart("hold-new", &holdNew);

} // namespace

SecondProgram::SecondProgram(const char* mode, const QString& path)
    : process_(std::make_unique<QProcess>()), signals_(std::make_unique<TempFolder>())
{
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kPathVariable), path);
    env.insert(QString::fromLatin1(kStopVariable), signals_->file(QStringLiteral("stop")));
    startProgramPart(*process_, mode, env);
    // When the part ends without writing "ready", as holdNew does when it cannot create the file,
    // waitForReadyRead returns false and ready_ stays false.
    while (process_->waitForReadyRead(-1)) {
        if (process_->canReadLine() && process_->readLine() == "ready\n") {
            ready_ = true;
            break;
        }
    }
}

SecondProgram SecondProgram::looping(const QString& path)
{
    return SecondProgram("loop", path);
}

SecondProgram SecondProgram::holdingNew(const QString& path)
{
    return SecondProgram("hold-new", path);
}

SecondProgram::~SecondProgram()
{
    // A moved-from object has a null process_, so only the object that owns the process stops it.
    if (process_)
        stop();
}

SecondProgram::Tries SecondProgram::stop()
{
    if (stopped_)
        return tries_;
    stopped_ = true;
    QFile(signals_->file(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    if (!process_->waitForFinished(-1))
        process_->kill();
    // The "ready" line was already read by the constructor, so a looping part leaves, say, "3 0 1
    // 0\n": opened 3, refused 0, missing 1, failed 0. A holding part prints nothing more and
    // tries_ stays all zero.
    const QList<QByteArray> counts = process_->readAllStandardOutput().trimmed().split(' ');
    if (counts.size() == 4) {
        tries_.opened = counts[0].toInt();
        tries_.refused = counts[1].toInt();
        tries_.missing = counts[2].toInt();
        tries_.failed = counts[3].toInt();
    }
    return tries_;
}

bool registerProgramPart(const char* name, int (*part)())
{
    programParts()[name] = part;
    return true;
}

int runProgramPartIfAsked()
{
    const QByteArray name = qgetenv(kPartVariable);
    if (name.isEmpty())
        return -1;
    const auto part = programParts().find(name.toStdString());
    // 125 for a name no part registered; otherwise the part's return value becomes this run's exit
    // code.
    return part == programParts().end() ? 125 : part->second();
}

namespace {

// This program's environment, naming the part `name`, with `environment`
// added.
QProcessEnvironment partEnvironment(const char* name, const QProcessEnvironment& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPartVariable), QString::fromLatin1(name));
    for (const QString& key : environment.keys())
        env.insert(key, environment.value(key));
    return env;
}

} // namespace

void startProgramPart(QProcess& process, const char* name, const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(partEnvironment(name, environment));
    process.start(QCoreApplication::applicationFilePath(), {});
}

std::optional<SystemUser> unprivilegedUser()
{
    // Only root can switch to another user, so any other effective user gets nothing.
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw || pw->pw_uid == 0)
        return std::nullopt;
    return SystemUser{pw->pw_uid, pw->pw_gid, QString::fromLocal8Bit(pw->pw_name)};
}

void startProgramPartAs(QProcess& process, const char* name, const SystemUser& user, const QString& home,
                        const QProcessEnvironment& environment)
{
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("USER"), user.name);
    env.insert(QStringLiteral("LOGNAME"), user.name);
    QProcessEnvironment all = partEnvironment(name, env);
    all.remove(QStringLiteral("XDG_RUNTIME_DIR"));  // this user's, not the other's
    process.setProcessEnvironment(all);
    process.setWorkingDirectory(home);
    // Inherited by the started program and run through /proc, which a
    // process may always do with its own open files.
    const int program = ::open(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), O_RDONLY);
    const uid_t uid = user.uid;
    const gid_t gid = user.gid;
    // Runs in the child between fork and exec: groups are dropped and the group set before the
    // user, because once setuid gives up root the other two calls would be refused. Exit code 126
    // marks a failed switch.
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
    // In the child, /proc/self/fd/N names the inherited descriptor, so exec needs no search right
    // on the program's folders.
    process.start(QStringLiteral("/proc/self/fd/%1").arg(program), {});
    // Waiting for the start lets the child exec the program before the parent closes its own copy
    // of the descriptor.
    process.waitForStarted(-1);
    ::close(program);
}

std::optional<QString> outsideRead(const QString& path)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT count(*) FROM sqlite_master;")});
    if (!shell.waitForStarted(-1))
        return std::nullopt;
    shell.waitForFinished(-1);
    if (shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0)
        return QString();
    const QString said = QString::fromLocal8Bit(shell.readAllStandardError()).trimmed();
    // When the shell wrote nothing on standard error, its exit code is reported instead, so a
    // failure never yields an empty string.
    return said.isEmpty() ? QStringLiteral("exit code %1").arg(shell.exitCode()) : said;
}

} // namespace testsupport
