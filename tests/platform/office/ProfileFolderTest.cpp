// A profile folder the office cannot start on is told by the folder at
// fault and its cause, before any office is started: folders left by a run
// of the program as root, a folder that cannot be written or entered, a
// disk with no room. Each state is the one a user meets: the offices are
// started by this test program run anew as a user without privileges, on a
// data folder of that user's.
#include "platform/office/Office.h"
#include "platform/office/OfficeError.h"
#include "platform/office/OOo.h"
#include "platform/office/ProfileFolder.h"

#include "core/PrintQtValues.h"
#include "support/FileSystemFaults.h"
#include "support/SecondProgram.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace office;

namespace {

constexpr const char* kDataVariable = "KALVETA_OFFICE_DATA";

// A session of the program that imports and prints: both offices started on
// the data folder named in the environment. Tells of each, on a line of its
// own: whether it started, and of a failure its kind, its cause and the
// message a print would show; how many times an office was started.
int startBothOffices()
{
    const QString data = qEnvironmentVariable(kDataVariable);
    for (Office* office : {&Office::reader(), &Office::instance()}) {
        office->setDataFolder(data);
        QJsonObject told;
        try {
            office->ensureRunning();
            told[QStringLiteral("started")] = true;
        } catch (const Error& e) {
            told[QStringLiteral("started")] = false;
            told[QStringLiteral("kind")] = int(e.kind());
            told[QStringLiteral("cause")] = e.cause();
            told[QStringLiteral("diskFull")] = e.diskFull();
            told[QStringLiteral("report")] = OOoNotStartedReport(QStringLiteral("Calc"), e);
        }
        told[QStringLiteral("starts")] = office->startCount();
        office->shutdown();
        std::printf("%s\n", QJsonDocument(told).toJson(QJsonDocument::Compact).constData());
    }
    std::fflush(stdout);
    return 0;
}
const bool kPart = testsupport::registerProgramPart("start-both-offices", &startBothOffices);

// What a session told of the two offices: the reader's, then the printing
// office's.
struct Session {
    QJsonObject reader;
    QJsonObject shown;
};

// Both offices started, each at its first start, or with `restarted` at
// its first or second.
void expectStarted(const Session& s, bool restarted = false)
{
    for (const QJsonObject& office : {s.reader, s.shown}) {
        EXPECT_TRUE(office[QStringLiteral("started")].toBool()) << office[QStringLiteral("cause")].toString().toStdString();
        EXPECT_GE(office[QStringLiteral("starts")].toInt(), 1);
        EXPECT_LE(office[QStringLiteral("starts")].toInt(), restarted ? 2 : 1);
    }
}

bool changeOwner(const QString& path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// Gives the folder and all it holds to the user, as the administrator's
// chown -R does.
bool changeOwnerAll(const QString& folder, uid_t uid, gid_t gid)
{
    bool ok = changeOwner(folder, uid, gid);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = changeOwner(it.next(), uid, gid) && ok;
    return ok;
}

bool changeMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A data folder of the user's, where the program keeps the offices'
// profiles ("office", "office-reader"), on a disk of its own or not.
struct DataFolder {
    std::unique_ptr<testsupport::TempFolder> folder;
    std::unique_ptr<testsupport::SmallDisk> disk;
    QString path;
    QString home;  // the user's home folder
    const testsupport::SystemUser* user = nullptr;
    QString profile(bool reader) const { return QDir(path).filePath(reader ? "office-reader" : "office"); }
};

// A session of the user's (root's when `user` is null) on the data folder.
Session runSession(const DataFolder& data, const testsupport::SystemUser* user)
{
    QProcess process;
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kDataVariable), data.path);
    if (user)
        testsupport::startProgramPartAs(process, "start-both-offices", *user, data.home, env);
    else
        testsupport::startProgramPart(process, "start-both-offices", env);
    process.waitForFinished(-1);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    EXPECT_EQ(lines.size(), 2) << process.readAllStandardError().toStdString();
    Session s;
    s.reader = QJsonDocument::fromJson(lines.value(0)).object();
    s.shown = QJsonDocument::fromJson(lines.value(1)).object();
    return s;
}

// A state of the profile folders, made once a session of the user (or of
// root) has made them, and what gives them back.
struct Case {
    const char* name;
    bool onSmallDisk;
    bool madeByRoot;  // the session that made the profiles was root's
    std::function<bool(const DataFolder&)> make;
    // Whether the offices are refused; of a refusal, the beginning of the
    // cause after the profile folder's name (empty for a full disk), the
    // owner it names (root or the user) and the command it gives.
    bool refused;
    std::function<QString(const QString& profile)> denied;
    bool ownerRoot;
    const char* command;
    std::function<bool(const DataFolder&)> giveBack;
    // Of a state not refused: an office may need its second start (it
    // could not read its settings file).
    bool restarted = false;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class ProfileFolders : public ::testing::TestWithParam<Case> {};

// A session refused names the folder at fault, its owner and the command
// that gives it back, or the full disk, at once (no office was started, so
// none can show a window of a fatal error) and without the advice to
// install an office. Given back as the cause says, the offices start. A
// state the office copes with itself is not refused.
TEST_P(ProfileFolders, AProfileTheOfficeCannotUseIsToldByItsFolderAndCause)
{
    const Case& c = GetParam();
    const std::optional<testsupport::SystemUser> user = testsupport::unprivilegedUser();
    if (!user)
        GTEST_SKIP() << "only root may run the offices as another user";
    DataFolder data;
    data.folder = std::make_unique<testsupport::TempFolder>();
    ASSERT_TRUE(changeMode(data.folder->path(), 0755));
    QString base = data.folder->path();
    if (c.onSmallDisk) {
        data.disk = std::make_unique<testsupport::SmallDisk>(24 << 20);
        if (!data.disk->mounted())
            GTEST_SKIP() << "no right to mount a small disk here";
        base = data.disk->path();
    }
    data.path = QDir(base).filePath(QStringLiteral("данные"));
    data.home = data.folder->file(QStringLiteral("дом"));
    data.user = &*user;
    for (const QString& f : {data.path, data.home}) {
        ASSERT_TRUE(QDir().mkpath(f));
        ASSERT_TRUE(changeOwner(f, user->uid, user->gid));
    }

    expectStarted(runSession(data, c.madeByRoot ? nullptr : data.user));
    ASSERT_TRUE(c.make(data));

    const Session session = runSession(data, data.user);
    if (!c.refused) {
        expectStarted(session, c.restarted);
        return;
    }
    for (bool reader : {true, false}) {
        const QString profile = data.profile(reader);
        SCOPED_TRACE(profile.toStdString());
        const QJsonObject told = reader ? session.reader : session.shown;
        EXPECT_FALSE(told[QStringLiteral("started")].toBool());
        EXPECT_EQ(told[QStringLiteral("kind")].toInt(), int(ErrorKind::NotStarted));
        EXPECT_EQ(told[QStringLiteral("starts")].toInt(), 0) << "an office was started";
        const QString cause = told[QStringLiteral("cause")].toString();
        if (c.denied) {
            EXPECT_TRUE(cause.startsWith(QStringLiteral("Офисной программе недоступна её папка настроек %1: %2 ")
                                             .arg(profile, c.denied(profile))))
                << cause.toStdString();
            EXPECT_TRUE(cause.contains(QStringLiteral("(её владелец — пользователь %1)")
                                           .arg(c.ownerRoot ? QStringLiteral("root") : user->name)))
                << cause.toStdString();
            EXPECT_TRUE(cause.endsWith(QStringLiteral("командой «%1'%2'» и повторите.")
                                           .arg(QString::fromUtf8(c.command), profile)))
                << cause.toStdString();
        } else {
            EXPECT_TRUE(told[QStringLiteral("diskFull")].toBool());
            EXPECT_EQ(cause, Error::noSpaceText(profile));
        }
        const QString report = told[QStringLiteral("report")].toString();
        EXPECT_TRUE(report.startsWith(cause)) << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("установлен ли"))) << report.toStdString();
    }

    ASSERT_TRUE(c.giveBack(data));
    expectStarted(runSession(data, data.user));
}

namespace {

// Both profile folders, or the same folder of each.
bool forBoth(const DataFolder& data, const QString& inside, const std::function<bool(const QString&)>& act)
{
    return act(QDir(data.profile(true)).filePath(inside)) && act(QDir(data.profile(false)).filePath(inside));
}

const Case kCases[] = {
    {"LeftRootsByARunAsRoot", false, true, [](const DataFolder&) { return true; }, true,
     [](const QString& profile) { return QStringLiteral("нет права на вход в папку %1").arg(profile); }, true,
     "sudo chown -R nobody: ",
     [](const DataFolder& data) {
         return forBoth(data, ".", [&](const QString& p) { return changeOwnerAll(p, data.user->uid, data.user->gid); });
     }},
    {"AUserFolderThatCannotBeWritten", false, false,
     [](const DataFolder& data) { return forBoth(data, "user", [](const QString& p) { return changeMode(p, 0555); }); },
     true, [](const QString& profile) { return QStringLiteral("нет права на запись в папку %1/user").arg(profile); },
     false, "chmod -R u+rwX ",
     [](const DataFolder& data) { return forBoth(data, "user", [](const QString& p) { return changeMode(p, 0755); }); }},
    {"AUserFolderThatCannotBeEntered", false, false,
     [](const DataFolder& data) { return forBoth(data, "user", [](const QString& p) { return changeMode(p, 0600); }); },
     true, [](const QString& profile) { return QStringLiteral("нет права на вход в папку %1/user").arg(profile); },
     false, "chmod -R u+rwX ",
     [](const DataFolder& data) { return forBoth(data, "user", [](const QString& p) { return changeMode(p, 0755); }); }},
    {"ADiskWithNoRoom", true, false,
     [](const DataFolder& data) {
         data.disk->fillUp();
         return true;
     },
     true, nullptr, false, "",
     [](const DataFolder& data) { return QFile::remove(QDir(data.disk->path()).filePath(QStringLiteral(".filler-more"))); }},
    // The office gives the user's own profile folder its rights back as it
    // starts; it then reads its settings file, which the program could not
    // reach, and is started again.
    {"AProfileFolderOfTheUsersWithoutItsRights", false, false,
     [](const DataFolder& data) { return forBoth(data, ".", [](const QString& p) { return changeMode(p, 0600); }); },
     false, nullptr, false, "", nullptr, true},
    // A run as root on profiles the user made leaves files of root's in
    // them, which the office replaces: the settings file among them, which
    // neither the program nor the office can read (the office is given its
    // settings and started again).
    {"TheUsersProfileUsedOnceByRoot", false, false,
     [](const DataFolder& data) {
         expectStarted(runSession(data, nullptr));
         return true;
     },
     false, nullptr, false, "", nullptr, true},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(States, ProfileFolders, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
