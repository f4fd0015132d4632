// The database-file commands on real files: create, open, save as, copy,
// restore, compact, archive and mail, and that a failure leaves the previous
// database working.
#include "core/AppState.h"
#include "core/DataAccess.h"
#include "newdb/NewDatabase.h"
#include "platform/settings/Settings.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/Leftovers.h"
#include "shell/Startup.h"
#include "support/SecondProgram.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using shell::DatabaseFileCommands;
using testsupport::SecondProgram;

const QString kUser = QString::fromLatin1(settings::kSectionUser);

// ASSERT_TRUE inside a void helper only returns from the helper, so a failed open marks the test
// failed while the caller keeps running with no file written.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// the same here.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DatabaseFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        core::resetState();
        // AppPath is set before any command runs. The tests expect the DB setting to hold a bare
        // file name for files in this folder (see the create and open tests) and a full path for
        // files elsewhere (see save as).
        core::state().AppPath = app.path();
        working = app.file(QStringLiteral("qv.db"));
        // The new database is left as the open main database, since addGroup on the next line
        // writes through core::db().
        ASSERT_TRUE(newdb::CreateNewDatabase(working, true));
        addGroup(QStringLiteral("Группа в рабочей базе"));
    }
    void TearDown() override
    {
        // The dialog handler is cleared first so that no later dialog is answered by a lambda that
        // captured this test's locals; then the database is closed to release the file.
        ui::setDialogHandler({});
        core::CloseDatabase();
        core::resetState();
    }

    static void addGroup(const QString& name)
    {
        // Writes through whatever database is open now, so after a switch the row lands in the new
        // file.
        core::db().execute(QStringLiteral("INSERT INTO SPGRUP (NAIM) VALUES (?)"), {name});
    }
    static long groups(const QString& name)
    {
        // Counts rows with exactly this name; the tests use such marker groups to tell which file
        // is open.
        return core::CountRecords(QStringLiteral("SELECT IDG FROM SPGRUP WHERE NAIM = ?"), {name});
    }
    static QString workingPath() { return core::db().path(); }
    // A second start of the program is turned away from `path`.
    static void expectHeld(const QString& path)
    {
        // The second program keeps trying to open `path` until stop() returns its tallies. Held
        // means some attempts were refused and none opened or failed.
        auto second = SecondProgram::looping(path);
        ASSERT_TRUE(second.ready());
        const SecondProgram::Tries tries = second.stop();
        EXPECT_EQ(tries.opened, 0);
        EXPECT_EQ(tries.failed, 0);
        EXPECT_GT(tries.refused, 0);
    }
    // The previous database still answers queries.
    void expectStillWorking()
    {
        EXPECT_EQ(workingPath(), working);
        EXPECT_EQ(groups(QStringLiteral("Группа в рабочей базе")), 1);
    }

    testsupport::TempFolder app;
    testsupport::TempFolder removable;
    QString working;
    // childClosings counts how often a command asked to close the child windows. The callback
    // returns childrenClose, so a test can set it to false to act as windows that refuse to close.
    int childClosings = 0;
    bool childrenClose = true;
    // The commands object gets a null parent and the child-closing callback. Every command in
    // these tests goes through this one instance.
    DatabaseFileCommands commands{nullptr, [this] {
                                      ++childClosings;
                                      return childrenClose;
                                  }};
};

TEST_F(DatabaseFileCommandsTest, CreateMakesAReferenceOnlyDatabaseTheWorkingOne)
{
    testsupport::MessageRecorder messages;
    const QString path = app.file(QStringLiteral("новая.db"));
    ASSERT_TRUE(commands.createAt(path));
    EXPECT_EQ(workingPath(), path);
    // A successful create asks exactly once for the child windows to close.
    EXPECT_EQ(childClosings, 1);
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), QStringLiteral("новая.db"));
    // The new file has no students but does have rows in SPBALL, and the working file's marker
    // group is absent from it.
    EXPECT_EQ(core::CountRecords(QStringLiteral("SELECT ID FROM SPSTUD")), 0);  // no sample data
    EXPECT_GT(core::CountRecords(QStringLiteral("SELECT IDB FROM SPBALL")), 0);  // reference rows
    EXPECT_EQ(groups(QStringLiteral("Группа в рабочей базе")), 0);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.messages().front().icon(), ui::Information);

    // The old file was closed properly and opens again.
    EXPECT_NO_THROW(jet::Database::open(working));
}

TEST_F(DatabaseFileCommandsTest, CreateRefusesAnExistingFile)
{
    testsupport::MessageRecorder messages;
    const QString existing = app.file(QStringLiteral("занято.db"));
    writeFile(existing, "что-то свое");
    // Passing the working file itself is refused too, and so is the foreign file above; both
    // refusals come before any window is asked to close.
    EXPECT_FALSE(commands.createAt(existing));
    EXPECT_EQ(readFile(existing), QByteArray("что-то свое"));
    EXPECT_FALSE(commands.createAt(working));
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(childClosings, 0);
    expectStillWorking();
}

// A new database that cannot be made leaves the working one open and held
// throughout: while the failure is told a second start of the program is
// turned away from it, and afterwards the program goes on with it, with no
// word of a file in use.
TEST_F(DatabaseFileCommandsTest, AFailedCreationKeepsTheWorkingDatabaseHeldWhileItIsTold)
{
    // A plain file named файл makes the path файл/новая.db have a file where its folder should be.
    writeFile(app.file(QStringLiteral("файл")), "не папка");
    struct Case {
        const char* what;
        QString path;
        bool childrenClose;
    };
    // The first two cases fail on the path. The third has a valid path but windows that stay open,
    // so the switch stops before anything is made.
    const Case cases[] = {
        {"a folder that is not there", QStringLiteral("/proc/нет/такой.db"), true},
        {"a file in place of the folder", app.file(QStringLiteral("файл/новая.db")), true},
        {"windows that stay open", app.file(QStringLiteral("новая.db")), false},
    };
    testsupport::MessageRecorder messages;
    // whileShown runs while each message is on screen. At that moment the working file must still
    // be open, still be the main database and be refused to a second program.
    messages.whileShown([&](const ui::MessageRequest&) {
        ASSERT_TRUE(core::state().MainDatabase);
        EXPECT_TRUE(core::state().MainDatabase->isOpen());
        EXPECT_EQ(workingPath(), working);
        expectHeld(working);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        childrenClose = c.childrenClose;
        EXPECT_FALSE(commands.createAt(c.path));
        EXPECT_GE(messages.count(), 1);
        // Every message of the case is checked, not only the first.
        for (const QString& text : messages.texts()) {
            EXPECT_FALSE(text.contains(QStringLiteral("3045"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("другой программ"))) << text.toStdString();
        }
        expectStillWorking();
        // Writing and then deleting a marker proves the kept database is still writable, and
        // leaves it as it was for the next case.
        addGroup(QStringLiteral("После неудачи"));
        EXPECT_EQ(groups(QStringLiteral("После неудачи")), 1);
        core::db().execute(QStringLiteral("DELETE FROM SPGRUP WHERE NAIM = ?"), {QStringLiteral("После неудачи")});
        // No case leaves a file behind at новая.db, including the case whose path was valid.
        EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("новая.db"))));
    }
}

TEST_F(DatabaseFileCommandsTest, OpenVerifiesAndSwitches)
{
    const QString other = app.file(QStringLiteral("другая.db"));
    {
        // The quiet recorder takes any messages from the setup. After the other two files are
        // made, the working file is reopened by assigning it straight to MainDatabase, with no
        // command involved.
        testsupport::MessageRecorder quiet;
        ASSERT_TRUE(newdb::CreateNewDatabase(other, true));
        addGroup(QStringLiteral("Группа другой базы"));
        core::CloseDatabase();
        ASSERT_TRUE(newdb::CreateNewDatabase(app.file(QStringLiteral("третья.db")), true));
        core::CloseDatabase();
        core::state().MainDatabase = jet::Database::open(working);
    }
    testsupport::MessageRecorder messages;
    // A successful open switches the database, records the bare name in settings, closes the
    // windows once and shows no message.
    ASSERT_TRUE(commands.openAt(other));
    EXPECT_EQ(workingPath(), other);
    EXPECT_EQ(groups(QStringLiteral("Группа другой базы")), 1);
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), QStringLiteral("другая.db"));
    EXPECT_EQ(childClosings, 1);
    EXPECT_EQ(messages.count(), 0);

    // Opening the open one again changes nothing.
    EXPECT_FALSE(commands.openAt(other));
    EXPECT_EQ(childClosings, 1);
}

TEST_F(DatabaseFileCommandsTest, RefusedOpenLeavesThePreviousDatabaseWorking)
{
    const QString notADatabase = app.file(QStringLiteral("письмо.db"));
    writeFile(notADatabase, "Это текст, а не база данных.\n");
    testsupport::MessageRecorder messages;
    EXPECT_FALSE(commands.openAt(notADatabase));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(childClosings, 0);  // the windows stay open
    expectStillWorking();
    addGroup(QStringLiteral("Еще одна"));
    EXPECT_EQ(groups(QStringLiteral("Еще одна")), 1);
    // The refused file is read but never written.
    EXPECT_EQ(readFile(notADatabase), QByteArray("Это текст, а не база данных.\n"));

    // A path with no file behind it is refused as well.
    EXPECT_FALSE(commands.openAt(app.file(QStringLiteral("нет такого.db"))));
    expectStillWorking();
}

TEST_F(DatabaseFileCommandsTest, SaveAsCopiesAndContinuesWithTheCopy)
{
    testsupport::MessageRecorder messages;
    // The copy goes to a separate folder so that the listing below can show only what save as
    // wrote there.
    const QString copy = removable.file(QStringLiteral("копия.db"));
    ASSERT_TRUE(commands.saveAsAt(copy));
    EXPECT_EQ(workingPath(), copy);
    EXPECT_EQ(groups(QStringLiteral("Группа в рабочей базе")), 1);
    EXPECT_EQ(settings::getSetting(kUser, QStringLiteral("DB")), copy);
    // Listing hidden files too checks that nothing besides the copy remains beside it, such as a
    // journal or a temporary file.
    EXPECT_EQ(QDir(removable.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("копия.db")});
    addGroup(QStringLiteral("Только в копии"));

    // The original stays as it was.
    core::CloseDatabase();
    core::state().MainDatabase = jet::Database::open(working);
    EXPECT_EQ(groups(QStringLiteral("Только в копии")), 0);
    EXPECT_EQ(groups(QStringLiteral("Группа в рабочей базе")), 1);

    // Saving onto the file that is open is refused.
    EXPECT_FALSE(commands.saveAsAt(working));  // not over itself
    expectStillWorking();
}

// The folder dialogs of the removable-disk commands start where the user's
// disks are mounted, whichever variable names the user.
TEST(RemovableDisksFolderTest, StartsWhereTheUsersDisksAreMounted)
{
    // Both variables are saved here and put back at the end, since the cases overwrite them.
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    testsupport::TempFolder root;
    const struct {
        const char* user;
        const char* logname;
        // The example cases: USER anna with root/run/media/anna present gives that folder. With
        // only root/media/boris present, the home folder is returned.
        const char* mounted;  // folder made under the root; "" none
        const char* expected; // under the root; "" the home folder
    } cases[] = {
        {"anna", "", "media/anna", "media/anna"},
        {"anna", "", "run/media/anna", "run/media/anna"},
        {"", "anna", "media/anna", "media/anna"},        // no USER in the environment
        {"anna", "", "media/boris", ""},
        {"anna", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mounted);
        // The root is wiped and remade for each case, so a folder made for an earlier case cannot
        // match a later one.
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        if (*c.mounted)
            QDir(root.path()).mkpath(QString::fromUtf8(c.mounted));
        qputenv("USER", c.user);
        qputenv("LOGNAME", c.logname);
        // cleanPath gives the joined path the same normal form the function returns.
        const QString expected = *c.expected ? QDir::cleanPath(root.file(QString::fromUtf8(c.expected))) : QDir::homePath();
        // The search runs under the given root rather than the real filesystem root, which lets
        // the test supply its own mount folders.
        EXPECT_EQ(shell::removableDisksFolder(root.path()), expected);
    }
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
}

TEST_F(DatabaseFileCommandsTest, CopyToARemovableDiskKeepsWorkingOnTheOriginal)
{
    testsupport::MessageRecorder messages;
    // copyInto names the copy after the working file and returns its path. It returns an empty
    // string when the copy is refused or declined.
    const QString copy = commands.copyInto(removable.path());
    ASSERT_EQ(copy, removable.file(QStringLiteral("qv.db")));
    expectStillWorking();
    // The working database is kept, so no window is asked to close.
    EXPECT_EQ(childClosings, 0);
    {
        // The copy is opened in its own block so that its handle is gone before the file is
        // overwritten below.
        auto db = jet::Database::open(copy);
        EXPECT_EQ(jet::toLong(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SPGRUP WHERE NAIM = ?"),
                                         {QStringLiteral("Группа в рабочей базе")})),
                  1);
    }

    // A copy already there is replaced only when the user agrees.
    writeFile(copy, "старая копия");
    messages.clear();
    // Declined: the old copy stays byte for byte. The question puts its default on the second
    // button.
    messages.answer(ui::No);
    EXPECT_TRUE(commands.copyInto(removable.path()).isEmpty());
    EXPECT_EQ(readFile(copy), QByteArray("старая копия"));
    EXPECT_EQ(messages.messages().front().defaultButton(), ui::DefaultButton2);
    messages.answer(ui::Yes);
    EXPECT_EQ(commands.copyInto(removable.path()), copy);
    EXPECT_NO_THROW(jet::Database::open(copy));

    // A copy into the app folder would land on the working file itself, so it is refused with an
    // empty result.
    EXPECT_TRUE(commands.copyInto(app.path()).isEmpty());  // not over the working file
    expectStillWorking();
}

TEST_F(DatabaseFileCommandsTest, RestoreReplacesTheDatabaseAndArchivesTheOldOne)
{
    testsupport::MessageRecorder messages;
    // The copy is made before the marker is added, so a restore from it must drop the marker
    // again.
    const QString copy = commands.copyInto(removable.path());
    ASSERT_FALSE(copy.isEmpty());
    const QByteArray copyBytes = readFile(copy);
    addGroup(QStringLiteral("После копии"));

    // Declined: nothing happens.
    messages.clear();
    messages.answer(ui::No);
    // Declining the question leaves the marker in place.
    EXPECT_FALSE(commands.restoreFrom(copy));
    EXPECT_EQ(groups(QStringLiteral("После копии")), 1);

    messages.clear();
    messages.answer(ui::Yes);
    ASSERT_TRUE(commands.restoreFrom(copy));
    // Restore keeps the same working path and closes the windows once. findLeftovers then reports
    // nothing left over for the working file in the app folder.
    EXPECT_EQ(workingPath(), working);
    EXPECT_EQ(groups(QStringLiteral("После копии")), 0);
    EXPECT_EQ(groups(QStringLiteral("Группа в рабочей базе")), 1);
    EXPECT_EQ(childClosings, 1);
    EXPECT_EQ(shell::findLeftovers({app.path(), QString(), working}), QStringList());

    // The replaced database is in the archive, whole.
    const QStringList archived = QDir(app.file(QStringLiteral("Архив"))).entryList(QDir::Files);
    ASSERT_EQ(archived.size(), 1);
    auto old = jet::Database::open(QDir(app.file(QStringLiteral("Архив"))).filePath(archived.first()));
    EXPECT_EQ(jet::toLong(old->scalar(QStringLiteral("SELECT COUNT(*) FROM SPGRUP WHERE NAIM = ?"),
                                      {QStringLiteral("После копии")})),
              1);
    // The copy on the removable disk is left as it was.
    EXPECT_EQ(readFile(copy), copyBytes);
}

// A chosen file that is no database is refused by its own name, as the user
// chose it, never by the name of the working copy the check ran on; the
// working database stays as it was and held.
TEST_F(DatabaseFileCommandsTest, RestoreFromABrokenCopyChangesNothing)
{
    testsupport::MessageRecorder messages;
    const QString copy = commands.copyInto(removable.path());
    ASSERT_FALSE(copy.isEmpty());
    const QByteArray whole = readFile(copy);
    // The copy must exceed 8192 bytes, so that cutting it in half still leaves a non-empty but
    // incomplete file.
    ASSERT_GT(whole.size(), 8192);
    struct Case {
        const char* what;
        QByteArray content;
        QString refusal;  // the message after the file's name
    };
    const Case cases[] = {
        {"a text file", "испорченная копия",
         QStringLiteral(" не является файлом базы данных программы. Продолжение работы с этим файлом невозможно.")},
        {"a truncated copy", whole.left(whole.size() / 2), QStringLiteral(" поврежден (")},
        {"an empty file", QByteArray(), QStringLiteral(" пуст (0 байт) и не является файлом базы данных программы.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The broken file has the same name as the working file but lives in another folder. The
        // refusal can therefore only be matched by its full native path.
        const QString broken = removable.file(QStringLiteral("копии/qv.db"));
        QDir().mkpath(QFileInfo(broken).absolutePath());
        writeFile(broken, c.content);
        messages.clear();
        messages.answer(ui::Yes);
        EXPECT_FALSE(commands.restoreFrom(broken));
        // A broken file still gets the confirmation question first; the refusal comes second.
        ASSERT_EQ(messages.count(), 2);  // the question and the refusal
        const QString refusal = messages.texts()[1];
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(broken) + c.refusal)) << refusal.toStdString();
        // The refusal names neither a temporary name built from qv.db nor the app folder, so the
        // working copy the check ran on never shows in it.
        EXPECT_FALSE(refusal.contains(QStringLiteral(".qv.db."))) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(app.path())) << refusal.toStdString();
        EXPECT_EQ(childClosings, 0);
        expectStillWorking();
        expectHeld(working);
        // Nothing but the working file and the journal the engine keeps beside it.
        for (const QString& name : QDir(app.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(name.startsWith(QStringLiteral("qv.db"))) << name.toStdString();
        // A refused restore archives nothing.
        EXPECT_TRUE(QDir(app.file(QStringLiteral("Архив"))).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(readFile(broken), c.content);
    }
}

TEST_F(DatabaseFileCommandsTest, WindowsThatStayOpenStopTheSwitch)
{
    // With the windows refusing to close, both create and save as stop before any file is made.
    childrenClose = false;
    testsupport::MessageRecorder messages;
    EXPECT_FALSE(commands.createAt(app.file(QStringLiteral("новая.db"))));
    EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("новая.db"))));
    EXPECT_FALSE(commands.saveAsAt(removable.file(QStringLiteral("копия.db"))));
    expectStillWorking();
}

TEST_F(DatabaseFileCommandsTest, CompactAndArchive)
{
    // 200 rows are added and then deleted, which leaves free pages in the file for compaction to
    // reclaim.
    for (int i = 0; i < 200; ++i)
        addGroup(QStringLiteral("Временная группа %1").arg(i));
    core::db().execute(QStringLiteral("DELETE FROM SPGRUP WHERE NAIM LIKE ?"), {QStringLiteral("Временная%")});

    testsupport::MessageRecorder messages;
    // Compaction reports one information message that includes the result of its integrity check.
    ASSERT_TRUE(commands.compactNow());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Проверка целостности ошибок не обнаружила")));
    EXPECT_EQ(messages.messages().front().icon(), ui::Information);
    expectStillWorking();

    // archiveNow returns the path of a copy in the Архив folder under the app folder. Its name
    // starts with the working file's base name and a space, and ends in .db.
    const QString archived = commands.archiveNow();
    ASSERT_FALSE(archived.isEmpty());
    EXPECT_EQ(QFileInfo(archived).absolutePath(), app.file(QStringLiteral("Архив")));
    EXPECT_TRUE(QFileInfo(archived).fileName().startsWith(QStringLiteral("qv ")));
    EXPECT_TRUE(archived.endsWith(QStringLiteral(".db")));
    auto copy = jet::Database::open(archived);
    EXPECT_EQ(jet::toText(copy->scalar(QStringLiteral("PRAGMA integrity_check"))), QStringLiteral("ok"));
    expectStillWorking();
}

TEST_F(DatabaseFileCommandsTest, MailAttachesACopyOrSaysThereIsNoMailProgram)
{
    const QByteArray path = qgetenv("PATH");
    const QString bin = app.file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    testsupport::MessageRecorder messages;

    // With PATH holding only the empty bin folder, no mail program is found, and mailNow says so
    // in one message.
    qputenv("PATH", bin.toLocal8Bit());
    EXPECT_FALSE(commands.mailNow());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Почтовая программа недоступна")));

    const QString argsFile = app.file(QStringLiteral("аргументы.txt"));
    writeFile(QDir(bin).filePath(QStringLiteral("xdg-email")),
              "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + argsFile.toUtf8() + "\"\n");
    QFile::setPermissions(QDir(bin).filePath(QStringLiteral("xdg-email")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    ASSERT_TRUE(commands.mailNow());
    qputenv("PATH", path);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(argsFile).size() > 0, 5000);
    const QStringList args = QString::fromUtf8(readFile(argsFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int attach = args.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0);
    // The attachment is the argument right after --attach; it must be a readable database named
    // like the working file.
    const QString attachment = args.value(attach + 1);
    EXPECT_EQ(QFileInfo(attachment).fileName(), QStringLiteral("qv.db"));
    EXPECT_NO_THROW(jet::Database::open(attachment));
    expectStillWorking();
    // The copy stays for the mail program, in a folder of its own.
    ASSERT_TRUE(QFileInfo(attachment).dir().dirName().startsWith(QStringLiteral("kalveta-mail-")));
    // mailNow leaves the copy for the mail program, so the test removes the folder itself.
    QFileInfo(attachment).dir().removeRecursively();
}

TEST_F(DatabaseFileCommandsTest, MenuCommandTakesTheFileChosenInTheDialog)
{
    const QString path = app.file(QStringLiteral("из диалога.db"));
    QString title;
    // The handler stands in for showing the dialog: it selects the path and accepts, so create()
    // goes on with that file.
    ui::setDialogHandler([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        title = d->windowTitle();
        dialog->selectFile(path);
        return int(QDialog::Accepted);
    });
    testsupport::MessageRecorder messages;
    commands.create();
    EXPECT_EQ(title, QStringLiteral("Создать базу данных"));
    EXPECT_EQ(workingPath(), path);

    // Cancelled: nothing changes.
    ui::setDialogHandler([](QDialog*) { return int(QDialog::Rejected); });
    commands.open();
    commands.saveAs();
    commands.copyToRemovableDisk();
    commands.restoreFromRemovableDisk();
    EXPECT_EQ(workingPath(), path);
}

// Shows a file dialog on `folder` and waits until its list shows the kind of
// every entry (the moment a list that read the files would have read them);
// ten seconds at most. Then closes it.
int listFolder(QDialog* d, const QString& folder)
{
    auto* dialog = qobject_cast<QFileDialog*>(d);
    auto* list = dialog ? dialog->proxyModel() : nullptr;
    auto* files = list ? qobject_cast<QFileSystemModel*>(list->sourceModel()) : nullptr;
    // Anything other than a file dialog backed by a file-system model is rejected at once.
    if (!files)
        return int(QDialog::Rejected);
    dialog->setDirectory(folder);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    // The folder's index is mapped into the proxy, because the rows are read through the proxy.
    const QModelIndex root = list->mapFromSource(files->index(folder));
    // Column 2 is the kind column (the test below reads the folder's kind there). The list counts
    // as read only when it has rows and none of them has an empty kind.
    const auto listed = [&] {
        if (list->rowCount(root) == 0)
            return false;
        for (int row = 0; row < list->rowCount(root); ++row)
            if (list->index(row, 2, root).data().toString().isEmpty())
                return false;
        return true;
    };
    // At most 1000 waits of 10 ms, which is the ten seconds named above.
    for (int i = 0; i < 1000 && !listed(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(listed()) << folder.toStdString();
    // The dialog is rejected, so the command that opened it sees a cancel and changes nothing.
    dialog->reject();
    return int(QDialog::Rejected);
}

// The database engine's own lock, which other programs using the engine (the
// sqlite3 shell) honour, holds while the program works on its file: after
// every file dialog listed the file's folder, and after every command that
// copies, compacts or replaces the file.
TEST_F(DatabaseFileCommandsTest, TheEnginesOwnLockHoldsAfterEveryFileDialogAndCommand)
{
    // outsideRead returns no value when there is no sqlite3 shell to run, and then the test is
    // skipped.
    if (!testsupport::outsideRead(working))
        GTEST_SKIP() << "no sqlite3 shell here";
    // A folder and a text file next to the database give the dialogs entries of more than one kind
    // to list.
    QDir().mkpath(app.file(QStringLiteral("Архив")));
    writeFile(app.file(QStringLiteral("заметки.txt")), "текст");
    // The folder is worked out again at every dialog, because save as and create move the working
    // file to a new path.
    ui::setDialogHandler([&](QDialog* d) { return listFolder(d, QFileInfo(workingPath()).absolutePath()); });
    testsupport::MessageRecorder messages;
    QString copy;
    // The steps run in order and build on each other. The removable-disk copy must exist before
    // restore uses it, and the last two steps change the working path that the check then reads.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing yet", [] {}},
        {"the open dialog", [&] { commands.open(); }},
        {"the save-as dialog", [&] { commands.saveAs(); }},
        {"the create dialog", [&] { commands.create(); }},
        {"the folder dialog", [&] { commands.copyToRemovableDisk(); }},
        {"the restore dialog", [&] { commands.restoreFromRemovableDisk(); }},
        {"archive", [&] { EXPECT_FALSE(commands.archiveNow().isEmpty()); }},
        {"compaction", [&] { EXPECT_TRUE(commands.compactNow()); }},
        {"a copy to a removable disk", [&] { copy = commands.copyInto(removable.path()); }},
        {"restore",
         [&] {
             messages.answer(ui::Yes);
             EXPECT_TRUE(commands.restoreFrom(copy));
         }},
        {"save as", [&] { EXPECT_TRUE(commands.saveAsAt(app.file(QStringLiteral("как.db")))); }},
        {"create", [&] { EXPECT_TRUE(commands.createAt(app.file(QStringLiteral("новая.db")))); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        // After every step, the outside shell opening the current working file must report it as
        // locked.
        const std::optional<QString> said = testsupport::outsideRead(workingPath());
        ASSERT_TRUE(said.has_value());
        EXPECT_TRUE(said->contains(QStringLiteral("locked"))) << said->toStdString();
    }
}

// A second program that tries to open the working file again and again while
// it is replaced (a restore) or made (a new database) never gets in: the file
// is held at every moment, and the program works on the file under the name.
TEST_F(DatabaseFileCommandsTest, ASecondProgramNeverGetsInWhileTheFileIsReplacedOrMade)
{
    testsupport::MessageRecorder messages;
    const QString copy = commands.copyInto(removable.path());
    ASSERT_FALSE(copy.isEmpty());
    const QString made = app.file(QStringLiteral("новая.db"));
    const QString first = app.file(QStringLiteral("первая.db"));
    struct Case {
        const char* what;
        QString path;
        std::function<bool()> run;
        bool madeAnew;
    };
    // Restore replaces a file that already exists. Create and the first start make their file
    // anew, so only those two can find it missing.
    const Case cases[] = {
        {"restore", working,
         [&] {
             messages.answer(ui::Yes);
             return commands.restoreFrom(copy);
         },
         false},
        {"create", made, [&] { return commands.createAt(made); }, true},
        {"first start", first, [&] { return shell::prepareWorkingDatabase(first); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second program starts trying before the command runs, so its tries cover the whole
        // replacement or creation.
        auto second = SecondProgram::looping(c.path);
        ASSERT_TRUE(second.ready());
        ASSERT_TRUE(c.run());
        // The marker is written after the command; finding it after reopening the file by its name
        // shows the program kept working on the file under that name.
        addGroup(QStringLiteral("Записана после замены"));
        const SecondProgram::Tries tries = second.stop();
        EXPECT_EQ(tries.opened, 0);
        EXPECT_EQ(tries.failed, 0);
        EXPECT_GT(tries.refused, 0);
        // Some tries find no file exactly when the file is made anew.
        EXPECT_EQ(tries.missing > 0, c.madeAnew);
        core::CloseDatabase();
        // The main database is reopened directly at the case's path to read the marker back.
        core::state().MainDatabase = jet::Database::open(c.path);
        EXPECT_EQ(groups(QStringLiteral("Записана после замены")), 1);
    }
}

TEST_F(DatabaseFileCommandsTest, FileDialogsNameFoldersAndSizesInRussian)
{
    QDir().mkpath(app.file(QStringLiteral("Архив")));
    const QString other = app.file(QStringLiteral("другая.db"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3 × 1024 bytes of one letter, which is shown as 3,0 кБ and is no database.
        f.write(QByteArray(3 * 1024, 'x'));
    }
    // A fixed modification time makes the date column predictable.
    const QDateTime stamp(QDate(2024, 12, 11), QTime(14, 30));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QString folderType, folderSize, fileSize, fileType, fileDate;
    ui::setDialogHandler([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        auto* list = dialog ? dialog->proxyModel() : nullptr;
        auto* files = list ? qobject_cast<QFileSystemModel*>(list->sourceModel()) : nullptr;
        if (!files)
            return int(QDialog::Rejected);
        // Both indexes are taken through the proxy from the file-system model's paths.
        const QModelIndex folder = list->mapFromSource(files->index(app.file(QStringLiteral("Архив"))));
        const QModelIndex file = list->mapFromSource(files->index(other));
        // The list is read in the background: waited for, ten seconds at most.
        for (int i = 0; i < 1000 && list->index(file.row(), 2, file.parent()).data().toString().isEmpty(); ++i)
            QTest::qWait(10);
        folderType = list->index(folder.row(), 2, folder.parent()).data().toString();
        folderSize = list->index(folder.row(), 1, folder.parent()).data().toString();
        fileSize = list->index(file.row(), 1, file.parent()).data().toString();
        fileType = list->index(file.row(), 2, file.parent()).data().toString();
        fileDate = list->index(file.row(), 3, file.parent()).data().toString();
        return int(QDialog::Rejected);
    });
    commands.open();
    EXPECT_EQ(folderType, QStringLiteral("Папка"));
    // A folder shows no size.
    EXPECT_EQ(folderSize, QString());
    EXPECT_EQ(fileSize, QStringLiteral("3,0 кБ"));
    // The kind from the name alone: this file of random bytes is no database.
    EXPECT_EQ(fileType, QStringLiteral("Файл DB"));
    EXPECT_EQ(fileDate, QStringLiteral("11.12.2024 14:30"));
}

} // namespace
