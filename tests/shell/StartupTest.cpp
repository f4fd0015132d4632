// Start-up: the data folder and its first filling, the working database, the
// one-time office notice, the password and the whole sequence as a new user
// meets it.
#include "ShellStandIns.h"

#include "core/AppState.h"
#include "core/DataAccess.h"
#include "core/DatabaseSetup.h"
#include "newdb/NewDatabase.h"
#include "platform/office/TextDocument.h"
#include "platform/settings/Settings.h"
#include "shell/Leftovers.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "shell/UserManual.h"
#include "support/OfficeLock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>
#include <QSettings>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests the program's start-up through the shell functions. The tests cover finding and filling
// the data folder from shipped files, turning the database setting into a path and back, and
// reading switch texts. They also cover opening or creating the working database, and the whole
// shell::Main sequence with its notice, password, missing-database and failure paths. StartupTest
// points the core state at a fresh temporary folder for each test. MainSequenceTest instead points
// KALVETA_HOME at one and answers every modal dialog through a handler that records it, while
// MessageRecorder objects capture message boxes and feed them scripted answers. Settings and core
// state are cleared before and after each test, and kUser names the settings section that holds
// the switches bMesOOo, Passw and DB.
const QString kUser = QString::fromLatin1(settings::kSectionUser);

// The notice a new user is shown once: which office programs the program
// works with and where the choice is made.
const QString kOfficeNotice = QStringLiteral(
    "Эта программа может работать как с Microsoft Office (Word, Excel), так и с бесплатным офисным пакетом "
    "OpenOffice.org (Writer, Calc). Выбрать офисную программу Вы можете: Справочники - Учреждение - Офисная "
    "программа.\nПо умолчанию используется Microsoft Office. \nГотовые документы: Кальветы, книга регистрации "
    "выданных сертификатов, импорт данных в справочники и их распечатка будут выполняться с использованием "
    "выбранной Вами программы.");

// Creates any missing parent folders first, so a test can name a nested shipped path in one call.
// The content is written without a check. A failed open is a fatal failure that returns only from
// this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// alike.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// KALVETA_HOME for one test.
class HomeFolder {
public:
    // Saves the current value before overwriting it. Nested HomeFolder objects, the fixture's one
    // and a test-local one, are therefore restored in reverse order of construction.
    explicit HomeFolder(const QString& path)
        : previous_(qgetenv("KALVETA_HOME"))
    {
        qputenv("KALVETA_HOME", path.toUtf8());
    }
    ~HomeFolder() { qputenv("KALVETA_HOME", previous_); }

private:
    // The value KALVETA_HOME had before this object changed it.
    QByteArray previous_;
};

// A small disk of its own for the data folder (a memory file system mounted
// for the test); mounting needs the right to mount.
class SmallDisk {
public:
    // Mounts a tmpfs of the given size, a mount option text such as "256k", over the temporary
    // folder. mount returns 0 on success; any other result, for example without the right to
    // mount, leaves mounted_ false so the test can skip.
    explicit SmallDisk(const char* size)
    {
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0,
                           (QByteArrayLiteral("size=") + size).constData())
            == 0;
    }
    ~SmallDisk()
    {
        // Unmounts only what this object mounted. MNT_DETACH detaches even if files on the disk
        // are still open, before folder_ itself is destroyed.
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return folder_.path(); }
    QString file(const QString& name) const { return folder_.file(name); }

private:
    // The mount point, constructed before the constructor body runs, so its path exists when mount
    // is called.
    testsupport::TempFolder folder_;
    bool mounted_ = false;
};

class StartupTest : public ::testing::Test {
protected:
    // Settings and state are cleared before AppPath is set, since resetState afterwards would wipe
    // it again.
    void SetUp() override
    {
        testsupport::clearSettings();
        core::resetState();
        core::state().AppPath = app.path();
    }
    void TearDown() override
    {
        // Closes any database a test left open before the state that holds it is reset.
        core::CloseDatabase();
        core::resetState();
    }
    testsupport::TempFolder app;
};

TEST_F(StartupTest, DataFolderComesFromTheEnvironment)
{
    HomeFolder home(app.file(QStringLiteral("дом")));
    // resolveAppPath takes KALVETA_HOME as given; the folder need not exist yet.
    EXPECT_EQ(shell::resolveAppPath(), app.file(QStringLiteral("дом")));
}

TEST_F(StartupTest, WorkingDatabaseFileFromTheSetting)
{
    const QString a = app.path();
    struct Case {
        QString setting;
        QString path;
    };
    // An empty setting falls back to qv.db in the data folder. A bare name, even with spaces and
    // Cyrillic letters, is placed in the data folder. An absolute path is kept as it is.
    const Case cases[] = {
        {QString(), a + QStringLiteral("/qv.db")},
        {QStringLiteral("qv.db"), a + QStringLiteral("/qv.db")},
        {QStringLiteral("учёт 2024.db"), a + QStringLiteral("/учёт 2024.db")},
        {QStringLiteral("/srv/данные/qv.db"), QStringLiteral("/srv/данные/qv.db")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::databasePathFromSetting(c.setting, a), c.path) << c.setting.toStdString();

    // The reverse mapping: a file inside the data folder is stored by its name only, a file
    // elsewhere by its full path.
    EXPECT_EQ(shell::databaseSettingFor(a + QStringLiteral("/другая.db"), a), QStringLiteral("другая.db"));
    EXPECT_EQ(shell::databaseSettingFor(QStringLiteral("/mnt/флешка/qv.db"), a), QStringLiteral("/mnt/флешка/qv.db"));
}

TEST_F(StartupTest, SwitchTexts)
{
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    // "-1", "1", " 2 " (spaces around) and "True" read as on, while "0" and "false" read as off.
    // Empty text and a word that is neither a number nor true/false give no value at all.
    const Case cases[] = {
        {"-1", true}, {"1", true}, {"0", false}, {"True", true}, {"false", false},
        {" 2 ", true}, {"", std::nullopt}, {"да", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::settingAsBool(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(StartupTest, FirstStartCopiesTheShippedFoldersOnce)
{
    testsupport::TempFolder shipped;
    writeFile(shipped.file(QStringLiteral("Шаблоны ЭЖ/Группы.ots")), "template");
    writeFile(shipped.file(QStringLiteral("Помощник ЭЖ/index.htm")), "<html/>");
    writeFile(shipped.file(QStringLiteral("Помощник ЭЖ/картинки/1.png")), "png");
    // The shipped template is made read-only for its owner; the copy must still come out writable.
    QFile::setPermissions(shipped.file(QStringLiteral("Шаблоны ЭЖ/Группы.ots")), QFile::ReadOwner);

    shell::fillAppFolder(app.path(), shipped.path());
    EXPECT_TRUE(QFileInfo(app.file(QStringLiteral("Помощник ЭЖ/картинки/1.png"))).isFile());
    const QFileInfo copied(app.file(QStringLiteral("Шаблоны ЭЖ/Группы.ots")));
    ASSERT_TRUE(copied.isFile());
    EXPECT_TRUE(copied.isWritable());  // templates are adjusted in place
    // The copy is staged in a .part folder, which must be gone once the fill succeeds.
    EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Шаблоны ЭЖ.part"))));

    // The user's own changes are never overwritten by a later start.
    writeFile(app.file(QStringLiteral("Шаблоны ЭЖ/Группы.ots")), "edited");
    // A second fill over an existing data folder; the edited template must keep the user's bytes.
    shell::fillAppFolder(app.path(), shipped.path());
    QFile f(app.file(QStringLiteral("Шаблоны ЭЖ/Группы.ots")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("edited"));
}

TEST_F(StartupTest, TemplatesComeFromTheirOwnFolderWhenOneIsGiven)
{
    testsupport::TempFolder shipped;
    testsupport::TempFolder built;
    writeFile(shipped.file(QStringLiteral("Шаблоны ЭЖ/старый.ots")), "source tree");
    writeFile(shipped.file(QStringLiteral("Помощник ЭЖ/index.htm")), "<html/>");
    writeFile(built.file(QStringLiteral("Справочники (шаблон).ots")), "built");

    // The third argument names a separate templates folder. Its files land in Шаблоны ЭЖ, and the
    // shipped tree's own templates are skipped. The help folder still comes from the shipped tree.
    shell::fillAppFolder(app.path(), shipped.path(), built.path());
    EXPECT_TRUE(QFileInfo(app.file(QStringLiteral("Шаблоны ЭЖ/Справочники (шаблон).ots"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Шаблоны ЭЖ/старый.ots"))));
    EXPECT_TRUE(QFileInfo(app.file(QStringLiteral("Помощник ЭЖ/index.htm"))).isFile());
}

TEST_F(StartupTest, TemplatesOfTheBuildTreeWhenRunFromIt)
{
    // Run from the build tree, the shipped templates are the ones the build produced.
    EXPECT_EQ(shell::shippedTemplatesFolder(), testsupport::builtTemplatesFolder());
}

TEST_F(StartupTest, FirstStartCopiesTheUserManualOnce)
{
    testsupport::TempFolder shipped;
    const QString manual = shipped.file(QStringLiteral("Руководство пользователя.doc"));
    const QString copy = app.file(QStringLiteral("Руководство пользователя.doc"));

    // The shipped manual path does not exist yet, so the call copies nothing and userManualExists
    // stays false.
    shell::fillUserManual(app.path(), manual);  // nothing shipped: nothing copied
    EXPECT_FALSE(shell::userManualExists());

    writeFile(manual, "manual");
    shell::fillUserManual(app.path(), manual);
    EXPECT_TRUE(shell::userManualExists());
    // userManualPath names the copy in the data folder, not the shipped file.
    EXPECT_EQ(shell::userManualPath(), copy);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    // The copy in the data folder is the user's: a later start leaves it.
    writeFile(copy, "own");
    shell::fillUserManual(app.path(), manual);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("own"));
}

TEST_F(StartupTest, ShippedDataOfTheSourceTreeWhenRunFromTheBuildTree)
{
    const QString shipped = shell::shippedDataFolder();
    EXPECT_TRUE(QFileInfo(QDir(shipped).filePath(QStringLiteral("Помощник ЭЖ/index.htm"))).isFile()) << shipped.toStdString();
    // The shipped data folder here is the source tree, recognised by its CMakeLists.txt beside the
    // help pages.
    EXPECT_TRUE(QFileInfo(QDir(shipped).filePath(QStringLiteral("CMakeLists.txt"))).isFile()) << shipped.toStdString();
}

TEST_F(StartupTest, FirstStartCreatesTheSampleDatabaseAndTheNextOneReopensIt)
{
    testsupport::MessageRecorder messages;
    const QString path = app.file(QStringLiteral("qv.db"));
    // An absent file makes prepareWorkingDatabase create one with sample data and leave it open as
    // core::db().
    ASSERT_TRUE(shell::prepareWorkingDatabase(path));
    EXPECT_EQ(core::db().path(), path);
    const long students = core::CountRecords(QStringLiteral("SELECT ID FROM SPSTUD"));
    EXPECT_GT(students, 0);  // the sample data
    // The office choice survives a restart.
    core::db().execute(QStringLiteral("UPDATE INF SET OOo = 2"));
    core::CloseDatabase();
    core::state().OfficeIsOOo = false;

    ASSERT_TRUE(shell::prepareWorkingDatabase(path));
    EXPECT_EQ(core::CountRecords(QStringLiteral("SELECT ID FROM SPSTUD")), students);
    EXPECT_TRUE(core::state().OfficeIsOOo);
    // Neither the creation nor the reopen shows a message.
    EXPECT_EQ(messages.count(), 0);
}

// The working database is opened (and so checked) once; the connection that
// checked it is the one the program works with.
TEST_F(StartupTest, TheStartOpensTheFileOnce)
{
    const QString path = app.file(QStringLiteral("qv.db"));
    {
        testsupport::MessageRecorder quiet;
        ASSERT_TRUE(shell::prepareWorkingDatabase(path));
        core::CloseDatabase();
    }
    // inotify watches the existing database file for IN_OPEN events. The watch is nonblocking so
    // the read loop below stops once the queue is drained.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(path).constData(), IN_OPEN), 0);
    testsupport::MessageRecorder messages;
    ASSERT_TRUE(shell::prepareWorkingDatabase(path, true));
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    // Each event is an inotify_event header followed by len bytes of name, so p advances by both.
    // read returns -1 once nothing is queued, which ends the outer loop.
    for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ? 1 : 0;
    ::close(watcher);
    // One open in total: the connection that checked the file is the one kept.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_GT(core::CountRecords(QStringLiteral("SELECT ID FROM SPSTUD")), 0);
}

TEST_F(StartupTest, ASecondCopyOnTheSameDatabaseIsRefused)
{
    const QString path = app.file(QStringLiteral("qv.db"));
    {
        testsupport::MessageRecorder quiet;
        ASSERT_TRUE(shell::prepareWorkingDatabase(path));
    }
    // The first copy keeps the file open; the second one gets its own state.
    std::unique_ptr<jet::Database> first = std::move(core::state().MainDatabase);

    testsupport::MessageRecorder messages;
    // The second open fails. It returns false, leaves no database in the state and shows one
    // exclamation message about exclusive access.
    EXPECT_FALSE(shell::prepareWorkingDatabase(path));
    EXPECT_EQ(core::state().MainDatabase, nullptr);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("требуется монопольный доступ")));
    EXPECT_EQ(messages.messages().front().icon(), ui::Exclamation);
}

TEST_F(StartupTest, ANonDatabaseFileEndsTheStart)
{
    const QString path = app.file(QStringLiteral("qv.db"));
    // Plain text at the database path is not replaced by a sample database; the step fails with
    // one message.
    writeFile(path, "это не база данных");
    testsupport::MessageRecorder messages;
    EXPECT_FALSE(shell::prepareWorkingDatabase(path));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(core::state().MainDatabase, nullptr);
}

// The whole sequence, as a new user starts the program twice.
class MainSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        core::resetState();
        // Every modal dialog is recorded by its class name and rejected, so a password dialog
        // refuses the start.
        ui::setDialogHandler([this](QDialog* d) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The handler is removed first, so a later test is never answered by a lambda that
        // captures this fixture.
        ui::setDialogHandler({});
        core::CloseDatabase();
        core::resetState();
    }
    // Runs the start-up; closes the main window it shows.
    shell::StartResult start(QString* title = nullptr, QString* status = nullptr)
    {
        shell::MainWindow* window = nullptr;
        // Main reports the window it created through the pointer. The pointer stays null when the
        // start ends before the main window.
        const shell::StartResult result = shell::Main(&window);
        if (window) {
            if (title)
                *title = window->windowTitle();
            if (status)
                *status = window->statusPanel(1)->text();
            window->close();
            // Delivers pending deferred deletions now, so a window scheduled for deletion on close
            // is gone before the next start or MainWindow::find.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Frees the database file for the next start or for direct opens in the test.
        core::CloseDatabase();
        return result;
    }

    testsupport::TempFolder home;
    // Declared after home, so home's folder exists when KALVETA_HOME is set. It is destroyed
    // before home, restoring the variable before the folder goes.
    HomeFolder env{home.path()};
    QStringList dialogs;
};

TEST_F(MainSequenceTest, NewUserSeesTheNoticeOnceAndGetsTheSampleDatabase)
{
    testsupport::MessageRecorder messages;
    QString title, status;
    ASSERT_EQ(start(&title, &status), shell::StartResult::MainWindowShown);
    EXPECT_EQ(title, QStringLiteral("Кальвета"));
    EXPECT_EQ(status, QStringLiteral("Готово"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().first(), kOfficeNotice);
    EXPECT_EQ(messages.messages().front().icon(), ui::Information);
    // Once the notice is shown, the start stores -1 in bMesOOo, a text that reads as on.
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("bMesOOo")), QStringLiteral("-1"));
    EXPECT_TRUE(dialogs.isEmpty());  // no password stored: no password dialog

    const QString db = home.file(QStringLiteral("qv.db"));
    EXPECT_TRUE(QFileInfo(db).isFile());
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Помощник ЭЖ/index.htm"))).isFile());
    EXPECT_EQ(core::state().TemplatesFolder, home.file(QStringLiteral("Шаблоны ЭЖ")));
    EXPECT_EQ(core::state().HelpPagePath, home.file(QStringLiteral("Помощник ЭЖ/index.htm")));
    EXPECT_EQ(core::state().DefaultTemplateNames[5], QStringLiteral("Кальвета"));
    EXPECT_FALSE(core::state().OfficeIsOOo);
    // The institution chooses the other office program; the next start reads it.
    jet::Database::open(db)->execute(QStringLiteral("UPDATE INF SET OOo = 2"));

    messages.clear();
    ASSERT_EQ(start(), shell::StartResult::MainWindowShown);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(core::state().OfficeIsOOo);  // the same database, reopened
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("bMesOOo")), QStringLiteral("-1"));
}

TEST_F(MainSequenceTest, NewUserGetsTheUserManualBuiltWithTheProgram)
{
    // Skipped when the build produced no manual. Otherwise the first start copies the manual and
    // enables both the menu item and the toolbar button that open it.
    if (!QFileInfo(shell::shippedUserManual()).isFile())
        GTEST_SKIP() << "the user manual was not built: " << shell::shippedUserManual().toStdString();
    testsupport::MessageRecorder messages;
    shell::MainWindow* window = nullptr;
    ASSERT_EQ(shell::Main(&window), shell::StartResult::MainWindowShown);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Руководство пользователя.doc"))).isFile());
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuHelpManual"))->isEnabled());
    EXPECT_TRUE(window->toolbarItem(QStringLiteral("keyHelp"))->isEnabled());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainSequenceTest, UnreadableNoticeSwitchReportsAndShowsTheNotice)
{
    // A bMesOOo text that settingAsBool cannot read leads to an error message first. The notice is
    // then shown anyway, and the switch is rewritten as -1.
    settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("может быть"));
    testsupport::MessageRecorder messages;
    ASSERT_EQ(start(), shell::StartResult::MainWindowShown);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_TRUE(messages.texts().at(0).startsWith(QStringLiteral("Произошла непредвиденная ошибка. 13 ")));
    EXPECT_EQ(messages.texts().at(1), kOfficeNotice);
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("bMesOOo")), QStringLiteral("-1"));
}

TEST_F(MainSequenceTest, RefusedPasswordEndsWithoutTouchingTheDatabase)
{
    // With the notice already seen and a password stored, the login dialog appears. The fixture
    // rejects it, so the start ends as Refused before any database file is made.
    settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("-1"));
    settings::saveSetting(kUser, QStringLiteral("Passw"), QStringLiteral("секрет"));
    testsupport::MessageRecorder messages;
    EXPECT_EQ(start(), shell::StartResult::Refused);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("shell::LoginDialog")});
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("qv.db"))));
    EXPECT_EQ(shell::MainWindow::find(), nullptr);
}

TEST_F(MainSequenceTest, FailedDatabaseStepEndsWithoutAMainWindow)
{
    settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("-1"));
    // With the notice already seen, the only message left is the one about the broken database
    // file.
    writeFile(home.file(QStringLiteral("qv.db")), "это не база данных");
    testsupport::MessageRecorder messages;
    EXPECT_EQ(start(), shell::StartResult::Failed);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(shell::MainWindow::find(), nullptr);
}

// A database that the setting "DB" names and that is not there is never
// replaced silently: the user is told and chooses what happens.
class MissingDatabaseTest : public MainSequenceTest {
protected:
    void SetUp() override
    {
        // Runs the base SetUp, then sets DB to an absolute path on an absent drive and replaces
        // the dialog handler. File dialogs are accepted with the file in chosen, and any other
        // dialog, or an empty chosen, is rejected. This handler records dialogs by window title.
        MainSequenceTest::SetUp();
        settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("-1"));
        settings::saveSetting(kUser, QStringLiteral("DB"), missing);
        ui::setDialogHandler([this](QDialog* d) {
            dialogs << d->windowTitle();
            auto* files = qobject_cast<QFileDialog*>(d);
            if (!files || chosen.isEmpty())
                return int(QDialog::Rejected);
            files->selectFile(chosen);
            return int(QDialog::Accepted);
        });
    }
    QString missing = QStringLiteral("/media/флешка/учет.db");  // a drive that is not there
    QString chosen;
};

TEST_F(MissingDatabaseTest, TheUserEndsTheProgram)
{
    testsupport::MessageRecorder messages;
    // Cancel on the Yes/No/Cancel question ends the start. No sample database is made and DB keeps
    // the missing path.
    messages.answer(ui::Cancel);
    EXPECT_EQ(start(), shell::StartResult::Failed);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Файл базы данных /media/флешка/учет.db не найден!")));
    EXPECT_EQ(messages.messages()[0].buttons(), ui::YesNoCancel);
    EXPECT_EQ(shell::MainWindow::find(), nullptr);
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty());  // no sample database
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), missing);
}

TEST_F(MissingDatabaseTest, TheUserOpensAnotherFile)
{
    chosen = home.file(QStringLiteral("другая.db"));
    {
        testsupport::MessageRecorder quiet;
        // The other database is made and closed beforehand, so the start can open it for itself.
        ASSERT_TRUE(newdb::CreateNewDatabase(chosen, true));
        core::CloseDatabase();
    }
    testsupport::MessageRecorder messages;
    // Yes leads to the open-file dialog, which the handler accepts with chosen. DB then stores
    // only the file name, since the file lies in the data folder.
    messages.answer(ui::Yes);
    EXPECT_EQ(start(), shell::StartResult::MainWindowShown);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Открыть базу данных")});
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), QStringLiteral("другая.db"));
}

TEST_F(MissingDatabaseTest, TheUserCreatesANewDatabaseAfterCancellingTheFileDialog)
{
    testsupport::MessageRecorder messages;
    messages.answer(ui::Yes);  // then cancels the file dialog: asked again
    messages.answer(ui::No);
    chosen = QString();
    // The first dialog, the open one, is rejected. The second is given a new file name in the data
    // folder.
    ui::setDialogHandler([this](QDialog* d) {
        dialogs << d->windowTitle();
        if (dialogs.size() == 1)
            return int(QDialog::Rejected);
        qobject_cast<QFileDialog*>(d)->selectFile(home.file(QStringLiteral("новая.db")));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(start(), shell::StartResult::MainWindowShown);
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("Открыть базу данных"), QStringLiteral("Создать базу данных")}));
    // The messages are Yes, then No after the cancelled file dialog, then the notice of the
    // created database.
    ASSERT_EQ(messages.count(), 3);  // the question twice, then the new database
    EXPECT_TRUE(messages.texts()[2].startsWith(QStringLiteral("Создана новая база данных")));
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), QStringLiteral("новая.db"));
    jet::Database::open(home.file(QStringLiteral("новая.db")));  // free again after the run
}

TEST_F(MainSequenceTest, OnlyTheFirstStartMakesTheSampleDatabaseAndNamesIt)
{
    settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("-1"));
    testsupport::MessageRecorder messages;
    ASSERT_EQ(start(), shell::StartResult::MainWindowShown);
    // The first start writes DB as the bare name of the sample it made.
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), QStringLiteral("qv.db"));
    EXPECT_EQ(messages.count(), 0);

    // The file goes away: the next start asks instead of making another.
    ASSERT_TRUE(QFile::rename(home.file(QStringLiteral("qv.db")), home.file(QStringLiteral("убранная.db"))));
    messages.answer(ui::Cancel);
    EXPECT_EQ(start(), shell::StartResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("qv.db"))));
    ASSERT_EQ(messages.count(), 1);
    // The question is built by missingDatabaseQuestion from the full path, not from the bare
    // setting.
    EXPECT_EQ(messages.texts()[0], shell::missingDatabaseQuestion(home.file(QStringLiteral("qv.db"))));
}

} // namespace

TEST_F(MainSequenceTest, AKilledRunsFilesGoAtTheNextStartUnlessAnotherProgramRuns)
{
    // Also the office's: its lock beside a file it stored, unless an office
    // still has that file open.
    settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("-1"));
    // A first start fills the data folder, so the starts below are not first starts.
    ASSERT_EQ(start(), shell::StartResult::MainWindowShown);
    // Named as the program names them: an office's temporary file, a
    // template's checked copy of a save (of a process that has ended) and a
    // restored copy being checked.
    QString templateCopy;
    {
        QTemporaryFile copy(office::templateCopyName(home.file(QStringLiteral("Шаблоны ЭЖ/Кальвета.ott")),
                                                     QStringLiteral("999999")));
        // Keeps the file after the QTemporaryFile goes out of scope; only its name is needed.
        copy.setAutoRemove(false);
        ASSERT_TRUE(copy.open());
        templateCopy = copy.fileName();
    }
    // The leftovers are a plain temporary file in Документы, the template's checked copy and a
    // Restoring temporary name beside qv.db. Each must survive while another program holds the
    // folder and go at the next lone start.
    QStringList left{home.file(QStringLiteral("Документы/lu3k1x9a0.tmp")), templateCopy,
                     core::freshTemporaryName(home.file(QStringLiteral("qv.db")), core::Temporary::Restoring)};
    for (const QString& file : left)
        writeFile(file, "x");
    const QString own = home.file(QStringLiteral("Документы/Список.ods"));
    writeFile(own, "x");
    // The lock the program's office left beside a file it stored when it
    // was killed; and the lock of a file an office still has open.
    const QString office = home.file(QStringLiteral("office"));
    // writeOfficeLock returns the lock's path. This lock belongs to a file nothing has open, so it
    // counts as a leftover too.
    left << testsupport::writeOfficeLock(own, office);
    const QString shown = home.file(QStringLiteral("Документы/Кальвета Смирнова А.П.odt"));
    writeFile(shown, "x");
    const QString shownLock = testsupport::writeOfficeLock(shown, office);
    QFile held(shown);
    // Keeping the document open makes its lock belong to a live office, so the start must keep
    // both.
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    {
        // Another program on the same folder may be writing them now.
        shell::FolderHold other({home.path()});
        // While this shared hold on the data folder is in scope, the start must leave every
        // leftover in place.
        other.share();
        testsupport::MessageRecorder messages;
        ASSERT_EQ(start(), shell::StartResult::MainWindowShown);
        for (const QString& file : left)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    // The hold is released by now. This start removes the leftovers but keeps the user's document
    // and the held file with its lock.
    ASSERT_EQ(start(), shell::StartResult::MainWindowShown);
    for (const QString& file : left)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(shownLock));
    EXPECT_TRUE(QFileInfo::exists(shown));
}

// A first start whose data folder lies on a disk too full for the shipped
// templates ends there: no program without its templates, no database.
TEST_F(MainSequenceTest, AFirstStartOnANearlyFullDiskEndsWithNothingMade)
{
    // A 256k tmpfs for the data folder; without the right to mount, the test is skipped.
    SmallDisk disk("256k");
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small disk here";
    // Overrides the fixture's HomeFolder and is restored before it.
    HomeFolder inside(disk.path());
    testsupport::MessageRecorder messages;
    EXPECT_EQ(start(), shell::StartResult::Failed);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Недостаточно места на диске: ")))
        << messages.texts()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(disk.file(QStringLiteral("qv.db"))));
    EXPECT_FALSE(QFileInfo::exists(disk.file(QStringLiteral("Шаблоны ЭЖ"))));
    // No database, no templates folder and no DB setting are left behind.
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), QString());
    EXPECT_EQ(shell::MainWindow::find(), nullptr);
}

TEST_F(MainSequenceTest, ADataFolderThatCannotBeMadeEndsTheStartNamingItsCause)
{
    // A plain file stands where a folder of the path is needed, so the data folder cannot be made.
    // The message names the folder and that cause with a critical icon.
    writeFile(home.file(QStringLiteral("занято")), "a file, not a folder");
    const QString folder = home.file(QStringLiteral("занято/kalveta"));
    HomeFolder inside(folder);
    testsupport::MessageRecorder messages;
    EXPECT_EQ(start(), shell::StartResult::Failed);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Не удается создать папку программы ") + folder
                                       + QStringLiteral(" (часть пути не является папкой). Работа программы будет "
                                                        "завершена."));
    EXPECT_EQ(messages.messages()[0].icon(), ui::Critical);
}

TEST_F(MainSequenceTest, UnreadableSettingsEndTheStartWithoutANewDatabase)
{
    // Settings that cannot be read are no first start: the database they
    // name must not be replaced by a new sample one behind the user's back,
    // and the start must not wait on them.
    const QString ini = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kalveta"),
                                  QStringLiteral("kalveta"))
                            .fileName();
    // The settings file's folder's parent plus kalveta.ini. For example, for
    // <config>/kalveta/kalveta.ini this gives <config>/kalveta.ini.
    const QString fallback = QFileInfo(QFileInfo(ini).absolutePath()).absolutePath() + QStringLiteral("/kalveta.ini");
    const QString folder = QFileInfo(ini).absolutePath();
    // Builds a maker that writes the given bytes and reports success only when every byte was
    // written.
    const auto write = [](const QByteArray& content) {
        return [content](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
        };
    };
    // 4096 random bytes, different on each run, serve as damaged contents.
    QByteArray random(4096, '\0');
    for (char& byte : random)
        byte = char(QRandomGenerator::global()->bounded(256));
    struct Case {
        const char* what;
        QString file;  // the file named in the message
        QString made;  // what stands in its way
        std::function<bool(const QString&)> make;
        const char* cause;
    };
    // Each case puts something unreadable where the settings are read: a folder, a FIFO, a
    // dangling link, damaged contents, or a file where the settings folder belongs. cause is a
    // fragment the message must contain.
    const Case cases[] = {
        {"a folder", ini, ini, [](const QString& p) { return QDir().mkdir(p); }, "на его месте папка"},
        {"a FIFO", ini, ini, [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "именованный канал"},
        {"a link to nothing", ini, ini,
         [](const QString& p) { return QFile::link(p + QStringLiteral(".gone"), p); }, "ссылка на несуществующий файл"},
        {"a FIFO the settings fall back on", fallback, fallback,
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "именованный канал"},
        {"random bytes", ini, ini, write(random), "файл поврежден"},
        {"settings padded with zero bytes", ini, ini,
         write(QByteArrayLiteral("[User]\nDB=своя.db\n") + QByteArray(4096, '\0')), "файл поврежден: в нем нулевые байты"},
        {"text that is no settings", ini, ini, write("[User]\nDB=своя.db\nэто не настройка\n"),
         "файл поврежден: строка 3 не является настройкой"},
        {"a file where the settings folder should be", ini, folder, write("a file, not a folder"),
         "на месте папки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved again each round, which recreates the settings file that the previous round's
        // cleanup removed.
        settings::saveSetting(kUser, QStringLiteral("bMesOOo"), QStringLiteral("-1"));
        settings::saveSetting(kUser, QStringLiteral("DB"), QStringLiteral("своя.db"));
        if (c.made == ini) {
            ASSERT_TRUE(QFile::remove(ini));
        }
        if (c.made == folder) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        ASSERT_TRUE(c.make(c.made));
        // Contents are compared only for regular files; opening a FIFO to read it would block.
        const QByteArray before = QFileInfo(c.made).isFile() ? readFile(c.made) : QByteArray();
        testsupport::MessageRecorder messages;
        EXPECT_EQ(start(), shell::StartResult::Failed);
        // isSymLink is checked too, since exists follows a link and is false for one pointing
        // nowhere.
        const bool stillThere = QFileInfo(c.made).isSymLink() || QFileInfo::exists(c.made);
        const QByteArray after = QFileInfo(c.made).isFile() ? readFile(c.made) : QByteArray();
        // Both removals are tried because made may be a folder, a file, a FIFO or a link.
        QDir(c.made).removeRecursively();
        QFile::remove(c.made);
        EXPECT_TRUE(stillThere);
        EXPECT_EQ(after, before);  // nothing written over it
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Не удается прочитать файл настроек программы ")
                                                   + c.file + QStringLiteral(" (")))
            << messages.texts()[0].toStdString();
        EXPECT_TRUE(messages.texts()[0].contains(QString::fromUtf8(c.cause))) << messages.texts()[0].toStdString();
        EXPECT_EQ(messages.messages()[0].icon(), ui::Critical);
        // Neither a sample database nor the one named by DB is created.
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("qv.db"))));
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("своя.db"))));
        EXPECT_EQ(shell::MainWindow::find(), nullptr);
    }
}

TEST_F(StartupTest, FirstStartOntoAFullDiskSaysSoAndLeavesNoHalfCopy)
{
    testsupport::TempFolder shipped;
    // A 512 KiB template against a 128k disk, so the copy runs out of space.
    writeFile(shipped.file(QStringLiteral("Шаблоны ЭЖ/Группы.ots")), QByteArray(512 << 10, 'x'));
    writeFile(shipped.file(QStringLiteral("Помощник ЭЖ/index.htm")), "<html/>");
    SmallDisk disk("128k");
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small disk here";
    testsupport::MessageRecorder messages;
    // fillAppFolder returns false and leaves neither the templates folder nor its .part staging
    // folder.
    EXPECT_FALSE(shell::fillAppFolder(disk.path(), shipped.path()));
    EXPECT_FALSE(QFileInfo::exists(disk.file(QStringLiteral("Шаблоны ЭЖ"))));
    EXPECT_FALSE(QFileInfo::exists(disk.file(QStringLiteral("Шаблоны ЭЖ.part"))));
    ASSERT_EQ(messages.count(), 1);
    const QString text = messages.texts()[0];
    // The cause first, in the user's words; the folder by the name the user sees.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Недостаточно места на диске: папка \"Шаблоны ЭЖ\" не скопирована в "
                                               "папку программы ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("не удается скопировать: на диске нет свободного места"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Работа программы будет завершена."))) << text.toStdString();
    EXPECT_EQ(messages.messages()[0].icon(), ui::Critical);
    // The message must contain no untranslated library error word and no staging name.
    EXPECT_FALSE(text.contains(QStringLiteral("Failure"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(".part"))) << text.toStdString();
}
