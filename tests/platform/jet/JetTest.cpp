/*
 * Exercises the jet Database layer over SQLite files. It covers table definitions written with
 * column types such as COUNTER, MEMO and STRING(n) and how they read back; creating and opening
 * files and the error each outcome gives; locks held against other processes; conversion of text,
 * dates and numbers; and Recordset editing and navigation. Most tests use the JetTest fixture:
 * makeDb builds the SPSTUD table in a file at a temporary path, and errorOf turns a thrown Error
 * into its number so outcomes can be compared. Tests that need a second process start this same
 * binary again. A static initializer or a registered program part does that process's work and
 * exits.
 */
#include "platform/jet/Jet.h"
#include "support/SecondProgram.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdlib>

using namespace jet;
using testsupport::SecondProgram;

namespace {

// Fixture giving each test its own temporary folder and database path, plus helpers to build the
// standard table and to capture error numbers.
class JetTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    // Initialised from tmp, so it must stay declared after tmp: members are built in declaration
    // order.
    QString path = tmp.file(QStringLiteral("test.db"));

    // Creates a new file at path with one SPSTUD column of each type the read-back test checks,
    // and a primary index on ID. The database stays open, so a caller that wants to reopen the
    // file must close it first; opening it while it is held gives errFileInUse.
    std::unique_ptr<Database> makeDb()
    {
        auto db = Database::create(path);
        db->execute(QStringLiteral("CREATE TABLE SPSTUD ([ID] COUNTER, [IDG] INTEGER, [FAM] STRING(10), [IM] STRING(100), "
                                   "[MEMO] MEMO, [D_R] DATETIME, [DUBL] BIT, [ROLE] BYTE, [ASEC] SMALLINT);"));
        db->execute(QStringLiteral("CREATE INDEX PrimaryKey ON SPSTUD (ID) WITH PRIMARY;"));
        return db;
    }

    // Returns 0 when f finishes and the Error number when it throws one. Exceptions of other types
    // pass through. Every caught Error must also carry a non-empty description.
    int errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Error& e) {
            EXPECT_FALSE(e.description().isEmpty());
            return e.number();
        }
        return 0;
    }
};

// The file is closed and reopened so the definition comes from the stored file and not from
// anything kept by the creating session.
TEST_F(JetTest, JetDdlReadsBackWithJetTypesSizesAndAttributes)
{
    makeDb()->close();
    auto db = Database::open(path);
    // The lowercase name still finds SPSTUD, so table lookup here does not depend on case.
    const TableDef t = db->tableDef(QStringLiteral("spstud"));
    struct Expect { const char* name; int type; int size; int attributes; };
    // One entry per column, in declaration order; type, size and attributes are what the engine
    // reports for each DDL type.
    const Expect expected[] = {
        {"ID", dbLong, 4, 17}, {"IDG", dbLong, 4, 1}, {"FAM", dbText, 10, 2}, {"IM", dbText, 100, 2},
        {"MEMO", dbMemo, 0, 2}, {"D_R", dbDate, 8, 1}, {"DUBL", dbBoolean, 1, 1}, {"ROLE", dbByte, 1, 1},
        {"ASEC", dbInteger, 2, 1},
    };
    // Asserted rather than expected, so the loop below never indexes past the end of t.fields.
    ASSERT_EQ(t.fields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(t.fields[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(t.fields[i].type, expected[i].type);
        EXPECT_EQ(t.fields[i].size, expected[i].size);
        EXPECT_EQ(t.fields[i].attributes, expected[i].attributes);
    }
    ASSERT_EQ(t.indexes.size(), 1u);
    EXPECT_EQ(t.indexes[0].name, QStringLiteral("PrimaryKey"));
    // Index fields read back as a text with a sign before each column name.
    EXPECT_EQ(t.indexes[0].fields, QStringLiteral("+ID"));
    EXPECT_TRUE(t.indexes[0].primary);
}

// Builds tables from TableDef values rather than DDL, then changes columns through appendField and
// dropField.
TEST_F(JetTest, ObjectModelTablesAndAppendedFieldsReadBack)
{
    auto db = Database::create(path);
    TableDef def;
    def.name = QStringLiteral("SPOTD");
    def.fields = {{QStringLiteral("IDO"), dbLong, 4, dbAutoNumberKey}, {QStringLiteral("NAIM"), dbText, 50, 0}};
    db->createTable(def);
    // The third member of TableDef lists the indexes; here SPGRUP gets a primary index on IDG.
    db->createTable(TableDef{QStringLiteral("SPGRUP"), {{QStringLiteral("IDG"), dbLong, 4, dbAutoNumberKey}},
                             {{QStringLiteral("PrimaryKey"), QStringLiteral("+IDG"), true}}});
    // Given in lowercase to show appendField also finds the table regardless of case.
    db->appendField(QStringLiteral("spotd"), {QStringLiteral("NAIM2"), dbText, 255, 0});
    db->appendField(QStringLiteral("SPOTD"), {QStringLiteral("DAT"), dbDate, 8, 0});
    const TableDef t = db->tableDef(QStringLiteral("SPOTD"));
    // Two fields from createTable plus the two appended ones make 4.
    ASSERT_EQ(t.fields.size(), 4u);
    EXPECT_EQ(t.fields[0].attributes, 17);
    EXPECT_EQ(t.fields[2].name, QStringLiteral("NAIM2"));
    EXPECT_EQ(t.fields[2].size, 255);
    EXPECT_EQ(t.fields[3].type, dbDate);
    // SPOTD was made with an empty index list, so none are reported yet.
    EXPECT_TRUE(t.indexes.empty());
    EXPECT_EQ(db->tableDef(QStringLiteral("SPGRUP")).indexes.at(0).fields, QStringLiteral("+IDG"));
    // Two tables may each have an index called PrimaryKey.
    db->execute(QStringLiteral("CREATE INDEX PrimaryKey ON SPOTD (IDO) WITH PRIMARY;"));
    // Runs after the index was added, so dropping a column works on a table that has a primary
    // index.
    db->dropField(QStringLiteral("SPOTD"), QStringLiteral("NAIM2"));
    // The lookup by lowercase name returns nullptr, so the column is gone, not merely renamed or
    // hidden by case.
    EXPECT_EQ(db->tableDef(QStringLiteral("SPOTD")).field(QStringLiteral("naim2")), nullptr);
    // Tables are listed in the order they were created, SPOTD before SPGRUP.
    EXPECT_EQ(db->tableNames(), (QStringList{QStringLiteral("SPOTD"), QStringLiteral("SPGRUP")}));
}

// Puts a plain file at the path first, then checks create neither opens nor truncates it.
TEST_F(JetTest, CreateRefusesAnExistingFileAndLeavesItUntouched)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    EXPECT_EQ(errorOf([&] { Database::create(path); }), errDatabaseExists);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

// Makes a plain file and asks for a database inside it as if it were a folder. The error text must
// be the exact Russian sentence with the full path inserted.
TEST_F(JetTest, AFileThatCannotBeMadeIsToldWhyInRussian)
{
    QFile plain(tmp.file(QStringLiteral("папка.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString under = tmp.file(QStringLiteral("папка.txt/новая.db"));
    try {
        Database::create(under);
        FAIL() << "created under a file";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(),
                  QStringLiteral("Не удаётся создать файл ") + under + QStringLiteral(": часть пути не является папкой."));
    }
}

TEST_F(JetTest, NewFileIsReadableByItsOwnerOnly)
{
    makeDb();
    // Masking with the group and other bits leaves 0 only when nobody but the owner may read or
    // write the new file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

// Checks that a missing file, a file already open, a file that is no database and a database with
// damaged pages each give a distinct error number.
TEST_F(JetTest, OpeningReportsFourOutcomesApart)
{
    EXPECT_EQ(errorOf([&] { Database::open(tmp.file(QStringLiteral("none.db"))); }), errFileNotFound);

    auto first = makeDb();
    // first is still open here, so a second open of the same path in this process is refused.
    EXPECT_EQ(errorOf([&] { Database::open(path); }), errFileInUse);
    first->close();
    // Once first is closed the same path opens without error.
    EXPECT_EQ(errorOf([&] { Database::open(path); }), 0);

    const QString text = tmp.file(QStringLiteral("text.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' cannot pass as a database header, so this reports errNotADatabase
        // rather than damage.
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(errorOf([&] { Database::open(text); }), errNotADatabase);

    // A real database whose pages were overwritten in the middle.
    const QString broken = tmp.file(QStringLiteral("broken.db"));
    {
        auto db = Database::create(broken);
        db->execute(QStringLiteral("CREATE TABLE T ([ID] COUNTER, [NAIM] MEMO);"));
        // 200 rows of 200-character memo text spread the table over many pages, so the overwrite
        // below hits real data pages.
        for (int i = 0; i < 200; ++i)
            db->execute(QStringLiteral("INSERT INTO T (NAIM) VALUES (?)"), {QString(200, QChar(u'ж'))});
    }
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Starts at byte 4096*3 = 12288 and overwrites 8192 bytes, up to byte 20479, with 0x5a.
        // The header stays intact, so the file is still recognised as a database but reported
        // damaged.
        f.seek(4096 * 3);
        f.write(QByteArray(4096 * 2, '\x5a'));
    }
    EXPECT_EQ(errorOf([&] { Database::open(broken); }), errDamaged);
}

// Opening checks every page of a file closed cleanly, and the values of
// every row against their column rules as well when it was not: a value
// that breaks its rule (written past the engine's own check) is found then.
TEST_F(JetTest, AFileNotClosedCleanlyHasItsValuesCheckedToo)
{
    // 19 characters, longer than the 10 FAM allows, so the row below breaks FAM's rule.
    const QString tooLong = QStringLiteral("Константинопольская");  // FAM holds 10 characters
    // Lets one over-long value into SPSTUD by turning SQLite's CHECK enforcement off for a single
    // insert and back on afterwards.
    const auto breakARule = [&](Database& db) {
        ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA ignore_check_constraints=ON;", nullptr, nullptr, nullptr), SQLITE_OK);
        db.execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {tooLong});
        ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA ignore_check_constraints=OFF;", nullptr, nullptr, nullptr), SQLITE_OK);
    };
    // Each case names how the copy is left before opening and the error number opening must give,
    // 0 for success.
    struct Case {
        const char* name;
        std::function<void(const QString& file)> leave;
        int error;
    };
    const Case cases[] = {
        {"closed cleanly: its pages alone", [](const QString&) {}, 0},
        {"copied while open, as a crash leaves it",
         [&](const QString& file) {
             // This session stays open until the lambda ends, so its journal file still exists
             // while both files are copied.
             auto db = Database::open(path);
             db->execute(QStringLiteral("UPDATE SPSTUD SET IDG = 1"));  // the session's journal is made
             ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-journal")));
             // Removes the plain copy the loop just made, so the copy taken now includes the
             // uncommitted session state.
             QFile::remove(file);
             ASSERT_TRUE(QFile::copy(path, file));
             ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
         },
         errDamaged},
        {"longer than its header says",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::Append));
             // Adds one extra page of zeros after the data, so the file's length no longer matches
             // its header.
             f.write(QByteArray(4096, '\0'));
         },
         errDamaged},
    };
    {
        auto db = makeDb();
        // The rule is broken once, in the original file, before any copy is taken; every case
        // starts from that state.
        breakARule(*db);
    }
    // The database from makeDb was destroyed at the end of the block above; that clean close must
    // leave no journal.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));  // a clean close leaves none
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same copy name is reused by every case, so the copy and any journal from the
        // previous case are removed first.
        const QString file = tmp.file(QStringLiteral("copy.db"));
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
        ASSERT_TRUE(QFile::copy(path, file));
        c.leave(file);
        try {
            Database::open(file)->close();
            EXPECT_EQ(c.error, 0);
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.error);
            // Every refusal's cause must mention CHECK, which ties it to the broken column rule
            // rather than to the pages.
            EXPECT_TRUE(e.cause().contains(QStringLiteral("CHECK"))) << e.cause().toStdString();
        }
    }
}

// The second program of the test below: this test program started anew with
// KALVETA_SECOND_OPEN naming a file opens it and ends before any test runs,
// telling by its exit code how it fared (a forked copy of this process would
// share the engine's own record of its open files).
enum class SecondOpen { Opened, InUse, Failed };

// Runs during static initialisation, before any test, in every start of this binary. It does
// something only when the KALVETA_SECOND_OPEN variable is set.
const bool kSecondProgram = [] {
    const QByteArray path = qgetenv("KALVETA_SECOND_OPEN");
    if (path.isEmpty())
        return false;
    int code = 0;
    try {
        Database::open(QString::fromUtf8(path))->close();
    } catch (const Error& e) {
        // Exit code 1 means the file was in use and 2 means any other Error; openInAnotherProgram
        // maps these codes back.
        code = e.number() == errFileInUse ? 1 : 2;
    }
    // _Exit ends the process at once, skipping static destructors, atexit handlers and the test
    // runner.
    std::_Exit(code);
}();

// A program killed (kill -9) just after a save, as a program of its own.
int killedAfterSave()
{
    // Opens the named file, saves one row, then kills itself with SIGKILL, so no cleanup of the
    // database runs.
    try {
        auto db = Database::open(qEnvironmentVariable("KALVETA_SAVE_AND_DIE"));
        db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Сохранен")});
        ::raise(SIGKILL);
    } catch (const Error&) {
    }
    // Reached only when open or the insert throws; the process then exits normally and the
    // caller's crash check fails.
    return 2;
}

// Keeping the bool makes the registration happen during static initialisation, under the name
// startProgramPart uses below.
const bool kKilledAfterSave = testsupport::registerProgramPart("killed-after-save", &killedAfterSave);

// Starts the killed-after-save part on path and waits for it without a time limit.
void saveAndDieInAnotherProgram(const QString& path)
{
    QProcess second;
    QProcessEnvironment env;
    env.insert(QStringLiteral("KALVETA_SAVE_AND_DIE"), path);
    testsupport::startProgramPart(second, "killed-after-save", env);
    second.waitForFinished(-1);
    // CrashExit shows the part reached its SIGKILL, so its save was done and then cut off.
    EXPECT_EQ(second.exitStatus(), QProcess::CrashExit);
}

// Starts this binary again with KALVETA_SECOND_OPEN set to path and reports whether that process
// could open the file.
SecondOpen openInAnotherProgram(const QString& path)
{
    QProcess second;
    // Starts from the current environment, so the second process keeps everything else this one
    // has.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KALVETA_SECOND_OPEN"), path);
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {});
    // A timeout or an abnormal end counts as Failed, like any exit code other than 0 or 1.
    if (!second.waitForFinished(-1) || second.exitStatus() != QProcess::NormalExit)
        return SecondOpen::Failed;
    switch (second.exitCode()) {
    case 0: return SecondOpen::Opened;
    case 1: return SecondOpen::InUse;
    default: return SecondOpen::Failed;
    }
}

// Checks another process is kept out while the file is open here, and can get in once it is closed
// here.
TEST_F(JetTest, AnotherProgramStaysOutWhileTheFileIsReadAndClosedHere)
{
    makeDb()->close();
    // The two ways are run in order. The second one points the fixture's path at a newly created
    // file, so the checks in the loop follow it.
    const std::pair<const char*, std::function<std::unique_ptr<Database>()>> ways[] = {
        {"opened", [&] { return Database::open(path); }},
        {"created", [&] {
             const QString fresh = tmp.file(QStringLiteral("fresh.db"));
             QFile::remove(fresh);
             // Assigning the fixture member makes openInAnotherProgram below test the created file
             // rather than the first one.
             path = fresh;
             return Database::create(fresh);
         }},
    };
    for (const auto& [how, first] : ways) {
        SCOPED_TRACE(how);
        auto db = first();
        // The first attempt comes straight after opening or creating, before anything else touches
        // the file.
        EXPECT_EQ(openInAnotherProgram(path), SecondOpen::InUse);
        // Any other descriptor of the file closed in this process (a file
        // dialog guessing the file's type) drops the engine's own locks.
        {
            QFile peek(path);
            ASSERT_TRUE(peek.open(QIODevice::ReadOnly));
            // Reading proves this descriptor really opened the file before it is closed at the end
            // of the block.
            EXPECT_FALSE(peek.read(16).isEmpty());
        }
        // Checked again after peek's descriptor was closed, so the exclusion must outlast that
        // close.
        EXPECT_EQ(openInAnotherProgram(path), SecondOpen::InUse);
        // Gives a table name per way, TOpened or Tcreated, and proves that writing does not
        // release the file either.
        db->execute(QStringLiteral("CREATE TABLE T%1 ([ID] COUNTER);").arg(how));
        EXPECT_EQ(openInAnotherProgram(path), SecondOpen::InUse);
        db->close();
        // After close the other process opens and closes the file normally.
        EXPECT_EQ(openInAnotherProgram(path), SecondOpen::Opened);
    }
}

// The engine's own lock, which other programs using the engine (the sqlite3
// shell) honour, stays while the file is open: also after this program tried
// to open it a second time, or copied it.
TEST_F(JetTest, TheEnginesOwnLockStaysWhileTheFileIsOpen)
{
    auto db = makeDb();
    // outsideRead returns no value when the sqlite3 shell cannot be run; the test is then skipped.
    if (!testsupport::outsideRead(path))
        GTEST_SKIP() << "no sqlite3 shell here";
    // The steps run one after another on the same open database, so each check sees the effect of
    // all the steps before it.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"opened", [] {}},
        {"opened again here", [&] { EXPECT_EQ(errorOf([&] { Database::open(path); }), errFileInUse); }},
        {"held again here", [&] { EXPECT_EQ(errorOf([&] { FileHold::take(path); }), errFileInUse); }},
        {"copied", [&] { db->backupTo(tmp.file(QStringLiteral("copy.db"))); }},
        {"written", [&] { db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("А")}); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        const std::optional<QString> said = testsupport::outsideRead(path);
        ASSERT_TRUE(said.has_value());
        // The shell's output must report the database as locked after each step.
        EXPECT_TRUE(said->contains(QStringLiteral("locked"))) << said->toStdString();
    }
    db->close();
    // With the file closed the shell reads it and prints nothing, so the result is an empty string
    // rather than no value.
    EXPECT_EQ(testsupport::outsideRead(path), QString());
}

// A run killed after a save leaves the engine's journal beside the file:
// the next opening checks the whole file, and once that check has passed the
// file counts as closed cleanly, though that session changes nothing.
TEST_F(JetTest, AFileKilledAfterASaveIsCheckedWholeOnceOnly)
{
    makeDb()->close();
    // The child has opened, inserted and been killed, leaving its journal beside the file.
    saveAndDieInAnotherProgram(path);
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(QFileInfo::exists(journal));
    // This opening checks the whole file; it succeeds, and its clean close removes the journal.
    EXPECT_EQ(errorOf([&] { Database::open(path)->close(); }), 0);
    EXPECT_FALSE(QFileInfo::exists(journal));
    {
        auto db = Database::open(path);
        // The row saved just before the kill is still there, so that save had been committed.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT FAM FROM SPSTUD")).toString(), QStringLiteral("Сохранен"));
    }
    // A value that breaks its column's rule, written behind the engine's
    // check by a program that leaves no journal: the pages alone are
    // checked at the next opening, so it is not seen.
    sqlite3* raw = nullptr;
    // A plain SQLite connection outside the layer, so none of its own checks apply.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // MEMORY journal mode keeps the journal off the disk, so the next opening finds no journal and
    // treats the file as closed cleanly.
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA journal_mode=MEMORY; PRAGMA ignore_check_constraints=ON;"
                           "UPDATE SPSTUD SET FAM = 'Константинопольская';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(raw);
    // Opening succeeds although FAM now holds 19 characters, because only the pages are checked.
    EXPECT_EQ(errorOf([&] { Database::open(path)->close(); }), 0);
}

// A file held under one name and moved to another stays held: a program
// trying to open the name again and again never gets in, neither when a new
// file takes a free name nor when it takes the place of a file in use.
TEST_F(JetTest, AFileMovedIntoPlaceWhileHeldIsNeverFree)
{
    makeDb()->close();
    const QString fresh = tmp.file(QStringLiteral("fresh.db"));
    // Starts a second program that keeps trying to open fresh and counts how each try ends.
    auto second = testsupport::SecondProgram::looping(fresh);
    ASSERT_TRUE(second.ready());
    {
        // The open database is a temporary that is destroyed at the end of this statement, while
        // the returned hold on the copy is kept.
        FileHold hold = Database::open(path)->backupTo(tmp.file(QStringLiteral(".fresh.db.part")));
        // false refuses a name already taken, which here is free, so the copy becomes fresh while
        // it stays held.
        hold.moveTo(fresh, false);
        // The hold is handed to the database, so the file is never without a holder between the
        // move and the opening.
        auto db = Database::open(fresh, std::move(hold));
        for (int i = 0; i < 20; ++i) {
            // The file in use replaced by another copy of it, many times over.
            FileHold incoming = db->backupTo(tmp.file(QStringLiteral(".fresh.db.restore")));
            // Closes the database but keeps its hold, so the old file at fresh is still held while
            // incoming replaces it.
            FileHold previous = db->closeKeepingHold();
            // true allows replacing the file in use; the previous hold is released only after the
            // new file has the name, so the name is never free.
            incoming.moveTo(fresh, true);
            previous.release();
            db = Database::open(fresh, std::move(incoming));
            // Each backup copies all rows inserted so far, so after 20 rounds the last file holds
            // 20 rows.
            db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QString::number(i)});
        }
        const SecondProgram::Tries tries = second.stop();
        // No try may succeed or fail in another way. Some tries must be refused, and some must
        // find the name missing, before the first move.
        EXPECT_EQ(tries.opened, 0);
        EXPECT_EQ(tries.failed, 0);
        EXPECT_GT(tries.refused, 0);
        EXPECT_GT(tries.missing, 0);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD")).toInt(), 20);
    }
    // A name already taken is never given to another file that way.
    FileHold other = Database::open(path)->backupTo(tmp.file(QStringLiteral("other.db")));
    EXPECT_EQ(errorOf([&] { other.moveTo(fresh, false); }), errDatabaseExists);
    // The refused move left fresh as it was, still holding the 20 rows.
    EXPECT_EQ(Database::open(fresh)->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD")).toInt(), 20);
}

// Stores texts that would parse as numbers and checks they come back as strings, unchanged.
TEST_F(JetTest, TextThatLooksLikeANumberStaysText)
{
    auto db = makeDb();
    db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM, IM) VALUES (?, ?)"), {QStringLiteral("0012"), QStringLiteral("1e3")});
    auto rs = db->openRecordset(QStringLiteral("SPSTUD"));
    // The field is found in lowercase as well, and its value is a QString, not a number.
    EXPECT_EQ(rs->value(QStringLiteral("fam")).typeId(), QMetaType::QString);
    EXPECT_EQ(rs->value(QStringLiteral("FAM")).toString(), QStringLiteral("0012"));
    EXPECT_EQ(rs->value(QStringLiteral("IM")).toString(), QStringLiteral("1e3"));
}

// Checks that ordering, equality, LIKE, upper and lower, and compareText treat Cyrillic text
// without regard to case and in alphabet order.
TEST_F(JetTest, CyrillicTextComparesWithoutCaseInAlphabetOrder)
{
    auto db = makeDb();
    for (const char* s : {"Яблоко", "ёлка", "Елка", "жук", "Ёж", "АРБУЗ", "арбуз", "Zebra"})
        db->execute(QStringLiteral("INSERT INTO SPSTUD (IM) VALUES (?)"), {QString::fromUtf8(s)});
    QStringList order;
    // ID breaks ties between values that compare equal, such as АРБУЗ and арбуз, so the order is
    // fixed.
    for (auto rs = db->openRecordset(QStringLiteral("SELECT IM FROM SPSTUD ORDER BY IM, ID")); !rs->isEOF(); rs->moveNext())
        order << rs->text(QStringLiteral("IM"));
    // The Latin word sorts first and Яблоко last, so Latin comes before the whole Cyrillic range.
    EXPECT_EQ(order.indexOf(QStringLiteral("Zebra")), 0) << order.join(',').toStdString();
    EXPECT_EQ(order.indexOf(QStringLiteral("Яблоко")), order.size() - 1) << order.join(',').toStdString();
    EXPECT_LT(order.indexOf(QStringLiteral("АРБУЗ")), order.indexOf(QStringLiteral("Елка")));
    // Ё sorts beside Е, before Ж.
    EXPECT_LT(order.indexOf(QStringLiteral("ёлка")), order.indexOf(QStringLiteral("жук")));
    EXPECT_LT(order.indexOf(QStringLiteral("Ёж")), order.indexOf(QStringLiteral("жук")));
    // Equality ignores case, so арбуз matches both АРБУЗ and арбуз: 2 rows.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE IM=?"), {QStringLiteral("арбуз")}).toInt(), 2);
    // LIKE ignores case for Cyrillic too, so the pattern ЯБЛ% finds Яблоко.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE IM LIKE ?"), {QStringLiteral("ЯБЛ%")}).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT upper(?)"), {QStringLiteral("ёлка")}).toString(), QStringLiteral("ЁЛКА"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT lower(?)"), {QStringLiteral("ЖУК")}).toString(), QStringLiteral("жук"));
    EXPECT_LT(Database::compareText(QStringLiteral("елка"), QStringLiteral("Жук")), 0);
    EXPECT_EQ(Database::compareText(QStringLiteral("ПЕТРОВ"), QStringLiteral("петров")), 0);
}

// Each case pairs a text with the number vbVal must give. For example, " 1 2 3" gives 123 because
// spaces are skipped; "1,5" gives 1 because the comma ends the number; "&H1F" is read as
// hexadecimal 31.
TEST_F(JetTest, ValFollowsVisualBasicRules)
{
    struct Case { const char* text; double value; };
    const Case cases[] = {{"12", 12}, {" 1 2 3", 123}, {"12abc", 12}, {"-3.5", -3.5}, {"1,5", 1}, {"", 0},
                          {"abc", 0}, {"&H1F", 31}, {"2e2", 200}, {"36 недель", 36}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vbVal(QString::fromUtf8(c.text)), c.value) << c.text;
    auto db = makeDb();
    // The same rules are registered as the SQL function val; "72 ч." stops at the space and gives
    // the integer 72.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT val(?)"), {QStringLiteral("72 ч.")}).toLongLong(), 72);
}

TEST_F(JetTest, DigitsOnlyKeepsTheDigitsOfAText)
{
    auto db = makeDb();
    // The input and the expected result are QVariants, so Null can be given and expected.
    struct Case { QVariant text; QVariant digits; };
    const Case cases[] = {{QStringLiteral("ПК-0150"), QStringLiteral("0150")},
                          {QStringLiteral("12 34/5"), QStringLiteral("12345")},
                          {QStringLiteral("б/н"), QVariant()},
                          {QVariant(), QVariant()}};
    for (const Case& c : cases) {
        const QVariant got = db->scalar(QStringLiteral("SELECT digitsonly(?)"), {c.text});
        // Null and empty text both convert to an empty string, so nullness is compared on its own.
        EXPECT_EQ(isNull(got), isNull(c.digits)) << c.text.toString().toStdString();
        EXPECT_EQ(got.toString(), c.digits.toString()) << c.text.toString().toStdString();
    }
}

// toText writes a date as dd.MM.yyyy with the year padded to four digits (999 becomes 0999); an
// invalid QDate gives an empty text.
TEST(JetText, DatesAreWrittenDayMonthYear)
{
    struct Case {
        QDate date;
        const char* text;
    };
    const Case cases[] = {
        {QDate(2024, 6, 1), "01.06.2024"}, {QDate(1999, 12, 31), "31.12.1999"}, {QDate(1000, 1, 9), "09.01.1000"},
        {QDate(9999, 10, 10), "10.10.9999"}, {QDate(999, 2, 3), "03.02.0999"}, {QDate(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toText(QVariant(c.date)), QString::fromLatin1(c.text));
        // Every case must also agree with Qt's own dd.MM.yyyy formatting.
        EXPECT_EQ(toText(QVariant(c.date)), c.date.toString(QStringLiteral("dd.MM.yyyy")));
    }
}

TEST_F(JetTest, NullIsNotAnEmptyText)
{
    auto db = makeDb();
    // FAM gets an empty string and IM gets Null.
    db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM, IM) VALUES (?, ?)"), {QString(""), QVariant()});
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM SPSTUD"), dbOpenSnapshot);
    EXPECT_FALSE(isNull(rs->value(QStringLiteral("FAM"))));
    // The empty string reads back as an empty but non-null value.
    EXPECT_EQ(rs->value(QStringLiteral("FAM")).toString(), QString());
    EXPECT_TRUE(isNull(rs->value(QStringLiteral("IM"))));
    // text() gives an empty string for Null as well, so only value() tells the two cases apart.
    EXPECT_EQ(rs->text(QStringLiteral("IM")), QString());
}

// Checks that addNew shows the counter value the row will get, before update writes the row.
TEST_F(JetTest, AddNewExposesTheKeyBeforeUpdate)
{
    auto db = makeDb();
    auto rs = db->openRecordset(QStringLiteral("SPSTUD"), dbOpenTable);
    for (qlonglong expected = 1; expected <= 3; ++expected) {
        rs->addNew();
        const qlonglong key = rs->value(QStringLiteral("ID")).toLongLong();
        // A new table numbers from 1, so the three rows get 1, 2 and 3.
        EXPECT_EQ(key, expected);
        rs->setValue(QStringLiteral("IDG"), key);  // stored in another field of the same row
        rs->setValue(QStringLiteral("FAM"), QStringLiteral("Иванов"));
        rs->update();
    }
    rs->addNew();
    // This row is dropped before it is written.
    rs->cancelUpdate();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE ID=IDG")).toInt(), 3);
    rs->addNew();
    // The cancelled row did not use up a number, so the next new row still gets 4.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toLongLong(), 4);
}

// The statements of a connection whose text begins with `start`.
int statementsStarting(Database& db, const char* start)
{
    int n = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db.handle(), nullptr); st; st = sqlite3_next_stmt(db.handle(), st))
        if (QString::fromUtf8(sqlite3_sql(st)).startsWith(QLatin1String(start)))
            ++n;
    return n;
}

// Checks that consecutive rows with the same set of columns reuse one prepared INSERT, and that a
// new set of columns prepares another.
TEST_F(JetTest, RowsAddedOneAfterAnotherShareOnePreparedInsert)
{
    auto db = makeDb();
    db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SPSTUD WHEN NEW.IM='отказ' "
                               "BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
    // The WHERE 1=0 query returns no rows; the recordset is used only to add rows.
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM SPSTUD WHERE 1=0"));
    const auto add = [&](const QVariantList& values) {  // FAM, IM (Null: not written)
        rs->addNew();
        if (!values.at(0).isNull())
            rs->setValue(QStringLiteral("FAM"), values.at(0));
        if (!values.at(1).isNull())
            rs->setValue(QStringLiteral("IM"), values.at(1));
        rs->update();
    };
    for (int i = 0; i < 3; ++i)
        add({QStringLiteral("Ф%1").arg(i), QStringLiteral("И%1").arg(i)});
    // Three rows with FAM and IM written share one statement.
    EXPECT_EQ(statementsStarting(*db, "INSERT"), 1);
    // Writing FAM alone is another set of columns and needs a second statement; Ф4 then reuses the
    // first one.
    add({QStringLiteral("Ф3"), QVariant()});  // another set of columns: another statement
    add({QStringLiteral("Ф4"), QStringLiteral("И4")});
    EXPECT_EQ(statementsStarting(*db, "INSERT"), 2);

    // The checks and the database's refusals stay as they were, and the
    // statement serves the next row after a refusal.
    rs->addNew();
    // The 15-character text is refused already at setValue, before any INSERT runs.
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("FAM"), QStringLiteral("слишком длинная")); }), errFieldTooSmall);
    rs->cancelUpdate();
    // The trigger aborts this insert; the reused statement must still work for Ф6 afterwards.
    EXPECT_NE(errorOf([&] { add({QStringLiteral("Ф5"), QStringLiteral("отказ")}); }), 0);
    add({QStringLiteral("Ф6"), QStringLiteral("И6")});
    QStringList rows;
    for (auto all = db->openRecordset(QStringLiteral("SELECT * FROM SPSTUD ORDER BY ID")); !all->isEOF(); all->moveNext())
        rows << all->text(QStringLiteral("ID")) + QLatin1Char('/') + all->text(QStringLiteral("FAM")) + QLatin1Char('/')
                    + all->text(QStringLiteral("IM"));
    // The refused Ф5 took no number, so Ф6 gets ID 6. Ф3's Null IM shows as an empty text.
    EXPECT_EQ(rows, (QStringList{"1/Ф0/И0", "2/Ф1/И1", "3/Ф2/И2", "4/Ф3/", "5/Ф4/И4", "6/Ф6/И6"}));

    rs->close();
    // Closing the recordset finalises its prepared INSERT statements.
    EXPECT_EQ(statementsStarting(*db, "INSERT"), 0);
}

TEST_F(JetTest, RecordsetEditsDeletesAndConvertsValues)
{
    auto db = makeDb();
    for (int i = 1; i <= 3; ++i)
        db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM, IDG) VALUES (?, ?)"), {QStringLiteral("Ф%1").arg(i), i});
    // The parameter 2 selects the rows whose IDG is 2 or 3, in ID order.
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM SPSTUD WHERE IDG>=? ORDER BY ID"), dbOpenDynaset, {2});
    ASSERT_FALSE(rs->isEOF());
    rs->edit();
    // The text is read day first, so 05.03.2004 is 5 March 2004.
    rs->setValue(QStringLiteral("D_R"), QStringLiteral("05.03.2004"));
    rs->setValue(QStringLiteral("DUBL"), true);
    rs->setValue(QStringLiteral("IDG"), QStringLiteral("7"));
    rs->update();
    EXPECT_EQ(rs->value(QStringLiteral("D_R")).toDate(), QDate(2004, 3, 5));
    // A true Boolean is stored as -1.
    EXPECT_EQ(rs->value(QStringLiteral("DUBL")).toLongLong(), -1);
    rs->moveNext();
    // Deletes the row with ID 3, the second row; moving on from it reaches EOF.
    rs->deleteCurrent();
    rs->moveNext();
    EXPECT_TRUE(rs->isEOF());
    rs->moveLast();
    // Only the edited row with ID 2 is left in the recordset after the delete.
    EXPECT_EQ(rs->recordCount(), 1);
    // Dates are stored as ISO text, which is what the comparison against a QDate parameter on the
    // next lines relies on.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT D_R FROM SPSTUD WHERE ID=2")).toString(), QStringLiteral("2004-03-05"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT DUBL FROM SPSTUD WHERE ID=2")).toInt(), -1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT D_R FROM SPSTUD WHERE D_R > ?"), {QDate(2000, 1, 1)}).toString(), QStringLiteral("2004-03-05"));

    rs->moveFirst();
    rs->edit();
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("IDG"), QStringLiteral("abc")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("ROLE"), 300); }), 6);
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("NOPE"), 1); }), errItemNotFound);
    rs->cancelUpdate();
    // After cancelUpdate no edit is pending, so setting a value is refused.
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("IDG"), 1); }), errUpdateWithoutEdit);

    auto snap = db->openRecordset(QStringLiteral("SPSTUD"), dbOpenSnapshot);
    // A snapshot is read-only, so edit fails at once.
    EXPECT_EQ(errorOf([&] { snap->edit(); }), errNotUpdatable);
}

// A date field given a text reads it as the date fields of the windows do:
// a year of two digits in its nearest century, a date that does not exist
// or lacks a part refused; a date with its time is kept with it.
TEST_F(JetTest, RecordsetReadsDateTexts)
{
    auto db = makeDb();
    const struct {
        const char* text;
        // A null stored text marks a case that must be refused.
        const char* stored;  // null: refused as a type mismatch
    } cases[] = {
        {"30.06.26", "2026-06-30"},
        {"1.7.26", "2026-07-01"},
        {" 01.07.1999 ", "1999-07-01"},
        {"300626", "2026-06-30"},
        {"2026-06-30", "2026-06-30"},
        {"05.03.2004 14:30:12", "2004-03-05 14:30:12"},
        {"05.03.2004 9:05:00", "2004-03-05 09:05:00"},  // as the Excel path writes a time before ten
        // As the Calc path reads a cell of the standard date-time format.
        {"01.07.26 09:05", "2026-07-01 09:05:00"},
        {"01.07.2026 09:05", "2026-07-01 09:05:00"},
        {"2026-07-01T09:05:00", "2026-07-01 09:05:00"},
        {"31.02.26 09:05", nullptr},
        {"01.07.26 25:05", nullptr},
        {"01.07.26 09:05 AM", nullptr},
        {"31.02.26", nullptr},
        {"30.06.", nullptr},
        {"1.7.126", nullptr},
        {"abc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh table recordset per case, so a refused case leaves no pending row behind.
        auto rs = db->openRecordset(QStringLiteral("SPSTUD"), dbOpenTable);
        rs->addNew();
        const int error = errorOf([&] {
            rs->setValue(QStringLiteral("D_R"), QString::fromUtf8(c.text));
            rs->update();
        });
        if (!c.stored) {
            EXPECT_EQ(error, errTypeMismatch);
            rs->cancelUpdate();
            continue;
        }
        EXPECT_EQ(error, 0);
        // Concatenating with '' reads the stored value as text; ordering by ID descending takes
        // the row just added.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT D_R || '' FROM SPSTUD ORDER BY ID DESC LIMIT 1")).toString(),
                  QString::fromUtf8(c.stored));
    }
}

// Checks that an over-long text is refused, both by a statement and by a recordset, rather than
// shortened.
TEST_F(JetTest, TextLongerThanItsColumnIsRefusedNotCut)
{
    auto db = makeDb();
    EXPECT_EQ(errorOf([&] { db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Длиннаяфамилия")}); }),
              errFieldTooSmall);
    auto rs = db->openRecordset(QStringLiteral("SPSTUD"));
    rs->addNew();
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("FAM"), QStringLiteral("Длиннаяфамилия")); }), errFieldTooSmall);
    rs->setValue(QStringLiteral("FAM"), QStringLiteral("Ёжиков"));  // ten characters fit
    rs->update();
    // Only the row that fits was written.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD")).toInt(), 1);
}

// Each value reaches the file through a statement and through a recordset;
// both paths keep the same rules.
TEST_F(JetTest, ColumnRulesHoldForStatementsAndRecordsets)
{
    auto db = makeDb();
    struct Case {
        const char* name;
        const char* column;
        QVariant value;
        int error;  // 0: stored
    };
    // 6 letters plus 10 NUL characters make 16, more than FAM's 10, so the padding counts toward
    // the length.
    const QString nulPadded = QStringLiteral("Иванов") + QString(10, QChar(0));
    // Each case is tried as a statement parameter and then through a recordset. The expected error
    // is the same for both paths, except where the loop makes one exception.
    const Case cases[] = {
        {"text into Long", "IDG", QStringLiteral("abc"), errTypeMismatch},
        {"number text into Long", "IDG", QStringLiteral("12"), 0},
        {"fraction into Long", "IDG", 12.5, 0},  // a recordset rounds; a statement refuses (below)
        {"Long overflow", "IDG", qlonglong(3000000000LL), errOverflow},
        {"Byte overflow", "ROLE", 300, errOverflow},
        {"text into Integer", "ASEC", QStringLiteral("много"), errTypeMismatch},
        {"text into Boolean", "DUBL", QStringLiteral("может быть"), errTypeMismatch},
        {"text date of no day", "D_R", QStringLiteral("31.02.2004"), errTypeMismatch},
        {"text that is no date", "D_R", QStringLiteral("вчера"), errTypeMismatch},
        {"date of no day", "D_R", QVariant(QDate(2004, 2, 31)), errTypeMismatch},
        {"date", "D_R", QVariant(QDate(2004, 2, 29)), 0},
        {"date and time", "D_R", QVariant(QDateTime(QDate(2004, 3, 5), QTime(14, 30, 12))), 0},
        {"NUL-padded text", "FAM", nulPadded, errFieldTooSmall},
        {"text that fits", "FAM", QStringLiteral("Ёжиков"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        // A statement gets the value as it is; only a recordset converts it
        // first, as the engine would.
        const int statementError = std::string(c.name) == "fraction into Long" ? int(errTypeMismatch) : c.error;
        EXPECT_EQ(errorOf([&] { db->execute(QStringLiteral("INSERT INTO SPSTUD (%1) VALUES (?)").arg(column), {c.value}); }),
                  statementError) << "statement";
        auto rs = db->openRecordset(QStringLiteral("SPSTUD"), dbOpenTable);
        rs->addNew();
        const int recordsetError = errorOf([&] {
            rs->setValue(column, c.value);
            rs->update();
        });
        EXPECT_EQ(recordsetError, c.error) << "recordset";
        // Drops the pending row whether or not it failed, so the next case starts without one.
        rs->cancelUpdate();
    }
    // Text written straight into the statement meets the same rules.
    EXPECT_EQ(errorOf([&] { db->execute(QStringLiteral("UPDATE SPSTUD SET IDG = 'abc'")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([&] { db->execute(QStringLiteral("UPDATE SPSTUD SET D_R = '2004-13-01'")); }), errTypeMismatch);
    // Checks that no refused value reached the table: every IDG is an integer or Null, and every
    // stored D_R parses as a date.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE typeof(IDG) NOT IN ('integer', 'null')")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE D_R IS NOT NULL AND date(D_R) IS NULL")).toInt(), 0);
}

TEST_F(JetTest, OneStatementPerCallAndNoTextAfterIt)
{
    auto db = makeDb();
    // A trailing semicolon, and on the next line a trailing comment, are accepted as the end of a
    // single statement.
    db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?);"), {QStringLiteral("Один")});
    db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?); -- the second person follows"), {QStringLiteral("Два")});
    // A second statement after the first makes the whole call fail, and neither statement runs.
    EXPECT_EQ(errorOf([&] { db->execute(QStringLiteral("UPDATE SPSTUD SET IDG = 1; DELETE FROM SPSTUD")); }),
              errTooManyStatements);
    EXPECT_EQ(errorOf([&] { db->openRecordset(QStringLiteral("SELECT * FROM SPSTUD; DROP TABLE SPSTUD")); }),
              errTooManyStatements);
    // Both rows still have a Null IDG and the table still exists, so neither of the refused texts
    // ran any part.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE IDG IS NULL")).toInt(), 2);
}

// Checks that a failing statement inside nested transactions leaves nothing behind, the inner
// committed part included.
TEST_F(JetTest, FailedMultiRowChangeInsideATransactionLeavesNothing)
{
    auto db = makeDb();
    try {
        Transaction t(*db);
        db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Первый")});
        {
            Transaction inner(*db);
            db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Второй")});
            inner.commit();
        }
        // 15 characters into the 10-character FAM throws, so t.commit is never reached.
        db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Слишком длинное")});
        t.commit();
    } catch (const Error&) {
    }
    // Leaving the scope without committing unwinds every level of the transaction.
    EXPECT_EQ(db->transactionDepth(), 0);
    // The inner commit did not keep Второй once the outer transaction was rolled back.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SPSTUD")).toInt(), 0);

    {
        Transaction t(*db);
        db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Есть")});
        t.commit();
    }
    // Reopening shows a committed transaction really reached the file.
    db->close();
    auto again = Database::open(path);
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT FAM FROM SPSTUD")).toString(), QStringLiteral("Есть"));
}

TEST_F(JetTest, BackupMakesAnOpenableCopy)
{
    auto db = makeDb();
    db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("Копия")});
    const QString copy = tmp.file(QStringLiteral("copy.db"));
    db->backupTo(copy);
    // A second backup to the same path is refused, so the first copy is kept.
    EXPECT_EQ(errorOf([&] { db->backupTo(copy); }), errDatabaseExists);
    auto c = Database::open(copy);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT FAM FROM SPSTUD")).toString(), QStringLiteral("Копия"));
}

// Checks that closing the database leaves its recordsets closed and unusable.
TEST_F(JetTest, ClosingTheDatabaseClosesItsRecordsets)
{
    auto db = makeDb();
    db->execute(QStringLiteral("INSERT INTO SPSTUD (FAM) VALUES (?)"), {QStringLiteral("А")});
    auto rs = db->openRecordset(QStringLiteral("SPSTUD"));
    db->close();
    EXPECT_FALSE(rs->isOpen());
    EXPECT_NE(errorOf([&] { rs->edit(); }), 0);
}

} // namespace

namespace {

// Fixture with a five-row EXAM table: IDE 1 to 5, SORT 10 to 50 and CH "1" to "5", in the same
// order.
class JetNavigationTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        db = Database::create(tmp.file(QStringLiteral("nav.db")));
        db->execute(QStringLiteral("CREATE TABLE EXAM ([IDE] COUNTER, [SORT] INTEGER, [CH] STRING(50));"));
        for (int i = 1; i <= 5; ++i)
            db->execute(QStringLiteral("INSERT INTO EXAM (SORT, CH) VALUES (?, ?)"), {i * 10, QString::number(i)});
    }
    // Collects IDE from the current row up to EOF, leaving the recordset at EOF.
    QList<int> walk(Recordset& rs)
    {
        QList<int> keys;
        for (; !rs.isEOF(); rs.moveNext())
            keys << rs.value(QStringLiteral("IDE")).toInt();
        return keys;
    }
};

TEST_F(JetNavigationTest, MovesBothWaysAndCountsAfterMoveLast)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM EXAM ORDER BY SORT"));
    // Before moveLast the count covers only the rows reached so far, here the first one.
    EXPECT_EQ(rs->recordCount(), 1);
    rs->moveNext();
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("IDE")).toInt(), 3);
    rs->movePrevious();
    EXPECT_EQ(rs->value(QStringLiteral("IDE")).toInt(), 2);
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("IDE")).toInt(), 5);
    EXPECT_EQ(rs->recordCount(), 5);
    rs->moveFirst();
    EXPECT_EQ(walk(*rs), (QList<int>{1, 2, 3, 4, 5}));
    // movePrevious from EOF lands on the last row, IDE 5.
    rs->movePrevious();
    EXPECT_EQ(rs->value(QStringLiteral("IDE")).toInt(), 5);
    rs->moveFirst();
    // movePrevious from the first row leaves the recordset at BOF.
    rs->movePrevious();
    EXPECT_TRUE(rs->isBOF());

    // No row has SORT above 100, so the recordset starts at both BOF and EOF.
    auto empty = db->openRecordset(QStringLiteral("SELECT * FROM EXAM WHERE SORT>?"), dbOpenDynaset, {100});
    EXPECT_TRUE(empty->isEOF());
    EXPECT_TRUE(empty->isBOF());
    // moveLast on an empty recordset does not throw, and the count stays 0.
    empty->moveLast();
    EXPECT_EQ(empty->recordCount(), 0);
}

// Checks that an outer walk keeps going when each row is edited through another recordset opened
// by its key.
TEST_F(JetNavigationTest, RowsChangedThroughOtherRecordsetsWhileWalking)
{
    // One query walks the rows while each row is opened again by its key and changed.
    auto outer = db->openRecordset(QStringLiteral("SELECT * FROM EXAM"));
    int seen = 0;
    for (; !outer->isEOF(); outer->moveNext()) {
        // Opened by the current IDE, so each inner recordset holds exactly the outer row.
        auto one = db->openRecordset(QStringLiteral("SELECT * FROM EXAM WHERE IDE=?"), dbOpenDynaset, {outer->value(QStringLiteral("IDE"))});
        one->edit();
        one->setValue(QStringLiteral("CH"), outer->text(QStringLiteral("CH")) + QStringLiteral(" ч."));
        one->update();
        ++seen;
    }
    // All five rows were visited once, with no row lost or repeated because of the edits.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM EXAM WHERE CH LIKE '% ч.'")).toInt(), 5);
}

// Checks that editing the current row of a walk does not skip or repeat any of the remaining rows.
TEST_F(JetNavigationTest, EditingInTheMiddleOfAWalkKeepsTheRestOfTheRows)
{
    // SORT above 15 picks IDE 2 to 5.
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM EXAM WHERE SORT>? ORDER BY SORT"), dbOpenDynaset, {15});
    QList<int> keys;
    for (; !rs->isEOF(); rs->moveNext()) {
        keys << rs->value(QStringLiteral("IDE")).toInt();
        rs->edit();
        // Each row's SORT goes up by 1, which keeps it above 15 and keeps the rows in the same
        // order.
        rs->setValue(QStringLiteral("SORT"), rs->value(QStringLiteral("SORT")).toInt() + 1);
        rs->update();
    }
    EXPECT_EQ(keys, (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(rs->recordCount(), 4);
    // Row 1 is outside the filter and keeps 10; the four edited rows now hold 21, 31, 41 and 51.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(SORT) FROM EXAM")).toString(), QStringLiteral("10,21,31,41,51"));
    rs->moveFirst();  // the query runs again and sees the changes
    EXPECT_EQ(rs->value(QStringLiteral("SORT")).toInt(), 21);
}

} // namespace
