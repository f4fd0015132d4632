// What a killed run leaves in the program's folders, and the hold that tells
// a start whether another program still works in them.
#include "core/DatabaseSetup.h"
#include "newdb/NewDatabase.h"
#include "newdb/RowWriter.h"
#include "platform/office/TextDocument.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/Leftovers.h"
#include "support/SecondProgram.h"
#include "support/OfficeLock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

void touch(const QString& path)
{
    // ASSERT_TRUE inside a void helper returns only from the helper. A failed open skips the write
    // here but lets the calling test go on. The parent folders are made first, so any case path
    // deep in a subfolder can be created with one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// A template's checked copy as a save of process `pid` names it.
QString templateCopy(const QString& templatePath, qint64 pid)
{
    // QTemporaryFile does not create missing folders, so the folder is made first. The file name
    // is built by office::templateCopyName from the template path and the process id. Auto-remove
    // is off, so the file outlives this helper and stays for removeLeftovers to judge.
    QDir().mkpath(QFileInfo(templatePath).absolutePath());
    QTemporaryFile f(office::templateCopyName(templatePath, QString::number(pid)));
    f.setAutoRemove(false);
    EXPECT_TRUE(f.open());
    return f.fileName();
}

// The lock an office on `profile` keeps beside the document `name` of
// `folder` (the document made too).
QString officeLock(const QString& folder, const QString& name, const QString& profile)
{
    // The document is created before its lock. A case can then delete it, as with "Удаленный.ods",
    // or keep it open, as with "Открытый.odt". The returned value is the lock's path, which is the
    // file each such case checks.
    const QString document = QDir(folder).filePath(name);
    touch(document);
    return testsupport::writeOfficeLock(document, profile);
}

// A process that has ended.
qint64 endedProcess()
{
    // Runs `true` and waits for it to end, so the id belongs to a process that no longer runs. If
    // Qt reports no positive id, a fixed id is used instead. The template copies below are named
    // after this process.
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(-1);
    return p.processId() > 0 ? p.processId() : 999999;
}

TEST(LeftoversTest, OnlyTheProgramsOwnNamesInTheirOwnFoldersGo)
{
    // Two temporary folders are used. The working database lies outside the data folder, so
    // temporaries beside it must be found as well as those in the data folder.
    testsupport::TempFolder app, elsewhere;
    const QString templates = app.file(QStringLiteral("Шаблоны ЭЖ"));
    const QString working = elsewhere.file(QStringLiteral("рабочая.db"));
    const shell::ProgramFolders where{app.path(), templates, working};
    const QString archive = app.file(QStringLiteral("Архив"));
    const qint64 ended = endedProcess();
    // Builds the name that a copy, restore or creation of `path` would write under. The cases can
    // then name program temporaries without knowing their pattern.
    const auto temporary = [](const QString& path, core::Temporary kind) { return core::freshTemporaryName(path, kind); };
    // The archive temporary is derived from the dated copy name inside "Архив", as the archive
    // command would make it. Its journal is checked as a leftover too.
    const QString archiveCopy = temporary(QDir(archive).filePath(shell::DatabaseFileCommands::datedCopyName(app.file(QStringLiteral("qv.db")))),
                                          core::Temporary::Copying);
    const QString staged = temporary(app.file(QStringLiteral("qv.db")), core::Temporary::Restoring);
    const QString making = temporary(app.file(QStringLiteral("qv.db")), core::Temporary::Creating);
    // The locks the program's office (its profile in the data folder) left
    // beside the files it stored, and the locks of other offices.
    const QString documents = app.file(QStringLiteral("Документы"));
    const QString ourOffice = app.file(QStringLiteral("office"));
    // The document is deleted right after its lock is made, so this lock outlives its document. It
    // is still expected to be removed.
    const QString gone = officeLock(documents, QStringLiteral("Удаленный.ods"), ourOffice);
    QFile::remove(QDir(documents).filePath(QStringLiteral("Удаленный.ods")));
    const QString held = officeLock(documents, QStringLiteral("Открытый.odt"), ourOffice);
    // Keeping the document open read-write stands in for a live office. This lock must therefore
    // survive, while other locks of the same profile go.
    QFile heldDocument(QDir(documents).filePath(QStringLiteral("Открытый.odt")));  // as an office keeps it
    ASSERT_TRUE(heldDocument.open(QIODevice::ReadWrite));
    // Each case names a file that is created before the removal runs. Afterwards the file is
    // expected gone exactly when `leftover` is true.
    struct Case {
        QString file;
        bool leftover;
    };
    // Program temporaries and locks of this program's office profile in "Документы" are true.
    // Files with look-alike names, files in folders not scanned for their kind, the working file
    // and its journal, and locks of other profiles are false.
    const Case cases[] = {
        {app.file(QStringLiteral("Документы/lu84123ahk2r.tmp")), true},
        {app.file(QStringLiteral("Документы/Список группы.ods")), false},
        {app.file(QStringLiteral("Документы/lu отчет.tmp")), false},
        {templateCopy(app.file(QStringLiteral("Документы/Кальвета.ott")), ended), false},  // never made there
        {templateCopy(QDir(templates).filePath(QStringLiteral("Кальвета.ott")), ended), true},
        {templateCopy(QDir(templates).filePath(QStringLiteral("Свидетельство.dot")), ended), true},
        {QDir(templates).filePath(QStringLiteral("lu2t7k9q.tmp")), true},
        {QDir(templates).filePath(QStringLiteral("Кальвета.ott")), false},
        {QDir(templates).filePath(QStringLiteral(".~kalveta-заметки.ott")), false},
        {archiveCopy, true},
        {archiveCopy + QStringLiteral("-journal"), true},
        {QDir(archive).filePath(QStringLiteral("qv 2024-03-05 14-30-12.db")), false},
        {QDir(archive).filePath(QStringLiteral("мои записи.part")), false},
        {staged, true},
        {staged + QStringLiteral("-journal"), true},
        {making, true},
        {making + QStringLiteral("-journal"), true},
        {temporary(app.file(QStringLiteral("другая.db")), core::Temporary::Creating), true},
        {temporary(app.file(QStringLiteral("как.db")), core::Temporary::Copying), true},
        {temporary(working, core::Temporary::Restoring), true},
        {temporary(working, core::Temporary::Creating), true},
        {app.file(QStringLiteral("qv.db")), false},
        {app.file(QStringLiteral("qv.db-journal")), false},  // the working file's, in the engine's hands
        {working, false},
        {app.file(QStringLiteral(".qv.db.заметки.restore")), false},
        {app.file(QStringLiteral("lu84123ahk2r.tmp")), false},  // the data folder itself gets no office files
        {officeLock(documents, QStringLiteral("Справочник Группы.xls"), ourOffice), true},
        {officeLock(documents, QStringLiteral("Кальвета Смирнова А.П.odt"), ourOffice), true},
        {gone, true},
        {held, false},  // a live office has its file open
        {officeLock(documents, QStringLiteral("Свой.ods"), QStringLiteral("/home/user/.config/libreoffice/4")), false},
        {officeLock(documents, QStringLiteral("Прочитанный.ods"), app.file(QStringLiteral("office-reader"))), false},
        {officeLock(templates, QStringLiteral("Кальвета.ott"), ourOffice), false},  // only "Документы"
        {officeLock(app.path(), QStringLiteral("qv.ods"), ourOffice), false},
        {QDir(documents).filePath(QStringLiteral(".~lock.Справочник Группы.xls")), false},
    };
    // Files that a helper already made keep their content. Only the remaining paths are created
    // here, as one-byte files.
    for (const Case& c : cases)
        if (!QFileInfo::exists(c.file))
            touch(c.file);
    // A file some process still writes (an office saving into the folder).
    const QString writing = app.file(QStringLiteral("Документы/lu5550000a.tmp"));
    touch(writing);
    // The handle stays open in append mode during the removal. So this file, though its name looks
    // like an office temporary, must be skipped.
    QFile open(writing);
    ASSERT_TRUE(open.open(QIODevice::Append));

    int expected = 0;
    for (const Case& c : cases)
        expected += c.leftover ? 1 : 0;
    // removeLeftovers returns how many files it deleted. This must equal the number of true cases
    // in the table.
    EXPECT_EQ(shell::removeLeftovers(where), expected);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.file), !c.leftover) << c.file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(writing));
    open.close();
    heldDocument.close();
    // After both handles close, findLeftovers reports exactly the two files that were spared only
    // for being in use, in this order.
    EXPECT_EQ(shell::findLeftovers(where), (QStringList{writing, held}));
}

// The making of a new database killed on the way (kill -9), as a program of
// its own.
int killedCreation()
{
    // Runs in a child process. At the Rows step of table SPGRUP the hook raises SIGKILL, so
    // creation stops part-way with no cleanup. The return of 2 is reached only if the kill never
    // happens.
    const std::vector<newdb::TableRows> content = newdb::newDatabaseContent(false);
    newdb::CreateNewDatabase(qEnvironmentVariable("KALVETA_KILLED_CREATION"), content,
                             [](newdb::CreationStep step, const char* table, jet::Database&) {
                                 if (step == newdb::CreationStep::Rows && std::strcmp(table, "SPGRUP") == 0)
                                     ::raise(SIGKILL);
                             });
    return 2;
}

// Registering at static initialisation is what lets startProgramPart start this function by the
// name "killed-creation".
const bool kKilledCreation = testsupport::registerProgramPart("killed-creation", &killedCreation);

TEST(LeftoversTest, AKilledCreationLeavesNothingAfterTheNextStart)
{
    testsupport::TempFolder app;
    const QString path = app.file(QStringLiteral("qv.db"));
    QProcess killed;
    QProcessEnvironment env;
    // The target path reaches the child only through this environment variable, which
    // killedCreation reads.
    env.insert(QStringLiteral("KALVETA_KILLED_CREATION"), path);
    testsupport::startProgramPart(killed, "killed-creation", env);
    ASSERT_TRUE(killed.waitForFinished(-1));
    // CrashExit shows that the signal ended the child, not the `return 2`.
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
    // The file made so far, with the journal of its unfinished session.
    const QStringList left = QDir(app.path()).entryList(QDir::Files | QDir::Hidden);
    // QDir::Hidden also counts dot-files. Exactly two files are expected: the part-made database
    // and its journal. The final path itself must not exist yet.
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    const shell::ProgramFolders where{app.path(), app.file(QStringLiteral("Шаблоны ЭЖ")), path};
    // Both files are found and removed, leaving the data folder with no files at all.
    EXPECT_EQ(shell::findLeftovers(where).size(), 2);
    EXPECT_EQ(shell::removeLeftovers(where), 2);
    EXPECT_TRUE(QDir(app.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(LeftoversTest, AFolderHeldByAnotherProgramIsNotHeldAlone)
{
    testsupport::TempFolder app, templates;
    const QStringList folders{app.path(), templates.path()};
    {
        // A hold taken while no other hold covers any of these folders reports alone().
        shell::FolderHold first(folders);
        EXPECT_TRUE(first.alone());
        // After share(), this hold no longer reports alone() itself. Any other hold that overlaps
        // one of its folders is not alone either.
        first.share();  // its start is over
        EXPECT_FALSE(first.alone());
        {
            // Overlapping on one folder is enough: this hold covers only the templates folder.
            shell::FolderHold second({templates.path()});
            EXPECT_FALSE(second.alone());
            EXPECT_FALSE(shell::FolderHold(folders).alone());
        }
        // With second gone, first still holds the app folder in shared mode.
        EXPECT_FALSE(shell::FolderHold({app.path()}).alone());
    }
    // Once first is destroyed, nothing holds the folders, and a new hold over both is alone.
    EXPECT_TRUE(shell::FolderHold(folders).alone());
    // A hold on a folder that does not exist never reports alone().
    EXPECT_FALSE(shell::FolderHold({app.file(QStringLiteral("нет такой"))}).alone());
}

} // namespace
