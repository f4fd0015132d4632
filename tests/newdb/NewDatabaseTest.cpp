/*
 * Exercises newdb::CreateNewDatabase end to end: each test starts from a reset core state, makes a
 * database file in a temporary folder and reads it back through core::db() with small query
 * helpers. The first tests check the written rows table by table, for reference-only content and
 * for content with sample data. The later tests pass an observer that is called at each
 * CreationStep, and use it to throw, fill the disk, kill the process or let a second program take
 * the path at a chosen step. A MessageRecorder collects what the creation shows, so the tests can
 * assert the count, exact text and icon of each failure message. After each failing making, the
 * tests check that no file is left at the path and that the working database, if any, is still in
 * place.
 */
#include "newdb/NewDatabase.h"

#include "core/AppState.h"
#include "core/DataAccess.h"
#include "core/DatabaseSetup.h"
#include "newdb/RowWriter.h"

#include "support/SecondProgram.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

namespace {

// Write failures are shown as this prefix, the jet error number, a space, the error text and a
// dot, e.g. errIo with "сбой записи" becomes prefix + number + " сбой записи.".
const QString kFailurePrefix = QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: ");

class NewDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { core::resetState(); }
    void TearDown() override
    {
        // The database is closed before the state is reset, so the next test starts with no
        // working database and no file held open.
        core::CloseDatabase();
        core::resetState();
    }

    // Tests that name no other file make qv.db in the temp folder; the folder-listing checks
    // further down rely on that name.
    QString path() const { return folder.file(QStringLiteral("qv.db")); }
    jet::Database& db() { return core::db(); }
    // The argument is pasted after FROM, so callers may append a WHERE clause, as in count("USERS
    // WHERE PSSW IS NULL AND MEMO IS NULL").
    long count(const QString& table) { return long(jet::toLong(db().scalar("SELECT COUNT(*) FROM " + table))); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    // Reads the first field of every row as text, in the order the query returns them; an empty
    // result gives an empty list.
    QStringList column(const QString& sql)
    {
        QStringList out;
        auto rs = db().openRecordset(sql, jet::dbOpenSnapshot);
        for (; !rs->isEOF(); rs->moveNext())
            out << rs->text(rs->fieldName(0));
        return out;
    }
    // Like column(), but converts the first field with jet::toLong and binds the given parameters.
    std::vector<qlonglong> numbers(const QString& sql, const QVariantList& params = {})
    {
        std::vector<qlonglong> out;
        auto rs = db().openRecordset(sql, jet::dbOpenSnapshot, params);
        for (; !rs->isEOF(); rs->moveNext())
            out.push_back(jet::toLong(rs->value(0)));
        return out;
    }

    testsupport::TempFolder folder;
    testsupport::MessageRecorder messages;
};

// Expected row count of one table: referenceOnly for CreateNewDatabase(path, true), withSample for
// CreateNewDatabase(path, false).
struct TableCount {
    const char* table;
    long referenceOnly;
    long withSample;
};

// Tables with no reference rows have 0 in the first column; SPNAGR and EXAM both hold 181 rows
// with sample data, matching the SORT range checked later.
constexpr TableCount kCounts[] = {
    {"SPBALL", 10, 10}, {"SPFORM", 4, 4},  {"SPUR", 2, 2},     {"SPVDOC", 6, 6},
    {"USERS", 2, 2},    {"SPPRED", 12, 124}, {"SPTPGR", 7, 7},  {"SPMED", 140, 140},
    {"INF", 1, 1},      {"SPUCH", 0, 2},   {"SPOTD", 0, 5},    {"SPGRUP", 0, 5},
    {"SPSTUD", 0, 5},   {"SPNAGR", 0, 181}, {"EXAM", 0, 181},
};

class NewDatabaseCountsTest : public NewDatabaseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NewDatabaseCountsTest, WritesTheRowsOfEveryTableAndLeavesTheFileOpen)
{
    // true selects the reference-only content, false the content with sample data.
    const bool referenceOnly = GetParam();
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), referenceOnly));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join('\n').toStdString();
    ASSERT_TRUE(core::state().MainDatabase);
    // Canonical paths are compared so that different spellings of the same file still match.
    EXPECT_EQ(QFileInfo(db().path()).canonicalFilePath(), QFileInfo(path()).canonicalFilePath());
    // A depth of 0 means no transaction is left open once creation returns.
    EXPECT_EQ(db().transactionDepth(), 0);

    for (const TableCount& c : kCounts)
        EXPECT_EQ(count(c.table), referenceOnly ? c.referenceOnly : c.withSample) << c.table;
    // Keys of a fresh file run from 1 in the order of writing.
    EXPECT_EQ(jet::toLong(value("SELECT MAX(IDD) FROM SPPRED")), referenceOnly ? 12 : 124);

    // The file is held exclusively.
    EXPECT_THROW(jet::Database::open(path()), jet::Error);
}

// Names the two instances ReferenceOnly and WithSample instead of by parameter index.
INSTANTIATE_TEST_SUITE_P(Both, NewDatabaseCountsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ReferenceOnly" : "WithSample"; });

TEST_F(NewDatabaseTest, ReferenceRowsAreWrittenExactly)
{
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), true));

    // The tenth row has the Cyrillic letter in both OCEN and NAIM; rows come back in IDB order 1
    // to 10.
    EXPECT_EQ(column("SELECT OCEN FROM SPBALL ORDER BY IDB"),
              QStringList({"1", "2", "3", "4", "5", "+", "-", "\u043e", "\u0430", "\u0445"}));
    EXPECT_EQ(column("SELECT NAIM FROM SPBALL ORDER BY IDB"),
              QStringList({"не аттестован", "неудовлет-ворительно", "удовлетво-рительно", "хорошо", "отлично",
                           "зачтено", "---", "освобожден", "освобождена", "\u0445"}));
    // The no-grade kind carries the Cyrillic letter, not the Latin one.
    EXPECT_EQ(jet::toLong(value("SELECT IDB FROM SPBALL WHERE OCEN = ? AND NAIM = ?", {QString("\u0445"), QString("\u0445")})), 10);
    // The Latin x finds no row, so scalar yields a null value here.
    EXPECT_TRUE(jet::isNull(value("SELECT IDB FROM SPBALL WHERE OCEN = ?", {QStringLiteral("x")})));

    EXPECT_EQ(column("SELECT NAIM FROM SPFORM ORDER BY IDF"),
              QStringList({"очная", "очно-заочная (вечерняя)", "заочная", "экстернат"}));
    EXPECT_EQ(column("SELECT NAIM2 FROM SPFORM ORDER BY IDF"),
              QStringList({"по очной форме", "по очно-заочной форме", "по заочной форме", "по форме экстерната"}));
    EXPECT_EQ(column("SELECT NAIM FROM SPUR ORDER BY IDX"), QStringList({"базовой", "углубленной"}));
    EXPECT_EQ(column("SELECT NAIM FROM SPVDOC ORDER BY IDV"),
              QStringList({"аттестат об основном общем образовании",
                           "аттестат о среднем (полном) общем образовании",
                           "диплом о начальном профессиональном образовании",
                           "диплом о среднем профессиональном образовании",
                           "свидетельство о начальном профессиональном образовании",
                           "документ о высшем профессиональном образовании"}));

    EXPECT_EQ(column("SELECT NAIM FROM USERS ORDER BY IDU"), QStringList({"Оператор", "Пользователь"}));
    // The two users carry roles 1 and 2 in key order.
    EXPECT_EQ(numbers("SELECT ROLE FROM USERS ORDER BY IDU"), (std::vector<qlonglong>{1, 2}));
    // Both users are written without a password and without a memo.
    EXPECT_EQ(count("USERS WHERE PSSW IS NULL AND MEMO IS NULL"), 2);

    EXPECT_EQ(column("SELECT NAIM FROM SPPRED ORDER BY IDD"),
              QStringList({"Курсовые проекты (работы)", "Практика", "Выпускная квалификационная работа на тему",
                           "Государственный экзамен", "Итоговый экзамен по отдельным дисциплинам",
                           "ВСЕГО часов теоретического обучения:", "в том числе аудиторных часов:", "в том числе:",
                           "Учебная практика", "Производственная практика (по профилю специальности)",
                           "Производственная практика (преддипломная)", "Государственная итоговая аттестация"}));
    // 0 is written as False, never left Null.
    EXPECT_EQ(numbers("SELECT isNotPred FROM SPPRED ORDER BY IDD"),
              (std::vector<qlonglong>{-1, -1, 0, 0, -1, -1, -1, -1, 0, 0, 0, -1}));

    // The institution row, printing house and stamp stay as the opening left them.
    EXPECT_EQ(jet::toLong(value("SELECT IDT FROM INF")), 6);
    // In the reference-only content the institution name is not filled in.
    EXPECT_TRUE(jet::isNull(value("SELECT NAIM FROM INF")));
    // The three single-row selects joined by UNION ALL list appMajor, appMinor and appRevision in
    // that order, so the vector is compared position by position.
    EXPECT_EQ(numbers("SELECT appMajor FROM INF UNION ALL SELECT appMinor FROM INF UNION ALL SELECT appRevision FROM INF"),
              (std::vector<qlonglong>{6, 0, 4}));
}

TEST_F(NewDatabaseTest, LongDisciplineListCarriesHeadingsAndQuotes)
{
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), false));

    // Both lambdas look up a single SPPRED row by its IDD key.
    auto naim = [&](int key) { return jet::toText(value("SELECT NAIM FROM SPPRED WHERE IDD = ?", {key})); };
    auto heading = [&](int key) { return jet::toLong(value("SELECT isNotPred FROM SPPRED WHERE IDD = ?", {key})); };
    EXPECT_EQ(naim(3), QStringLiteral("Выпускная квалификационная работа на тему"));
    EXPECT_EQ(heading(3), -1);  // a heading in the long form
    EXPECT_EQ(naim(12), QStringLiteral("Основы философии"));
    EXPECT_EQ(naim(56), QStringLiteral("Государственная итоговая аттестация"));
    EXPECT_EQ(heading(56), -1);
    EXPECT_EQ(naim(53), QStringLiteral("Курсовая работа по дисциплине \"Теория алгоритмов\" на тему \"Разработка и "
                                       "оптимизация алгоритмов для задач комбинаторики\""));
    EXPECT_EQ(naim(76), QStringLiteral("Выполнение работ по должности \"Кассир\""));
    EXPECT_EQ(heading(76), -1);
    EXPECT_EQ(naim(119), QStringLiteral("Правовое обеспечение предпринимальтельской деятельности"));
    EXPECT_EQ(naim(124), QStringLiteral("Технология проведения оценки земель"));

    // The full set of keys flagged as headings in the sample list, in key order.
    EXPECT_EQ(numbers("SELECT IDD FROM SPPRED WHERE isNotPred <> 0 ORDER BY IDD"),
              (std::vector<qlonglong>{1, 2, 3, 5, 6, 7, 8, 28, 31, 34, 38, 41, 46, 56, 67, 69, 72, 74, 76, 79, 86,
                                      97, 101, 102, 105, 108, 111, 114, 118}));
    // Every discipline row has a non-null flag, 0 or -1.
    EXPECT_EQ(count("SPPRED WHERE isNotPred IS NULL"), 0);
    // The headings other parts of the program look up by name.
    EXPECT_EQ(jet::toLong(value("SELECT IDD FROM SPPRED WHERE NAIM = ? AND isNotPred <> 0",
                                {QStringLiteral("ВСЕГО часов теоретического обучения:")})), 6);
}

TEST_F(NewDatabaseTest, SampleInstitutionCardEditsTheOneRowAndIsStampedAgainOnReopening)
{
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), false));

    // Opening by table name reads the one INF row directly.
    auto inf = db().openRecordset(QStringLiteral("INF"));
    EXPECT_EQ(inf->value("IDLU").toLongLong(), 1);
    // The sample content writes IDT 4, unlike the 6 left in the reference-only file.
    EXPECT_EQ(inf->value("IDT").toLongLong(), 4);
    EXPECT_EQ(inf->value("OOo").toLongLong(), 1);
    EXPECT_EQ(inf->value("TopPronter").toLongLong(), 0);
    EXPECT_EQ(inf->value("AREF").toLongLong(), 0);
    EXPECT_EQ(inf->value("isIO").toLongLong(), 0);
    EXPECT_TRUE(jet::isNull(inf->value("DRUO")));
    EXPECT_EQ(inf->value("appMajor").toLongLong(), 5);
    EXPECT_EQ(inf->value("appMinor").toLongLong(), 1);
    EXPECT_EQ(inf->value("appRevision").toLongLong(), 8);

    // The name is stored as three lines joined with CRLF.
    const QStringList nameLines = inf->text("NAIM").split(QStringLiteral("\r\n"));
    ASSERT_EQ(nameLines.size(), 3);
    EXPECT_TRUE(nameLines[0].contains(
        "областное государственное образовательное бюджетное учреждение среднего профессионального образования \""));
    EXPECT_TRUE(nameLines[1].startsWith(QStringLiteral("г.")));
    EXPECT_TRUE(nameLines[2].endsWith(QStringLiteral(" обл.")));
    const QString change = inf->text("Change");
    EXPECT_TRUE(change.startsWith(QStringLiteral("Образовательное учреждение переименовано в 2011 году;\r\n")));
    EXPECT_TRUE(change.endsWith(QStringLiteral(".\r\n")));
    // The second name line is "г." followed by GORODMED with no space between.
    EXPECT_EQ(nameLines[1], QStringLiteral("г.") + inf->text("GORODMED"));
    // The pattern asks for one word, a space, then two single characters each followed by a dot.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S+ \\S\\.\\S\\.$")).match(inf->text("FIORUK")).hasMatch());
    // The recordset is released before the database is closed, so nothing still reads from the
    // file being closed.
    inf.reset();

    core::CloseDatabase();
    // Opening again restamps the version fields; the check passes false as its second argument and
    // must show no message.
    ASSERT_TRUE(core::OpenAndCheckDatabase(path(), false));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join('\n').toStdString();
    // The test installs its own handle as the working database so the helpers read the reopened
    // file.
    core::state().MainDatabase = jet::Database::open(path());
    // After reopening, the stamp reads 6, 0, 4 instead of the 5, 1, 8 the sample content wrote.
    EXPECT_EQ(numbers("SELECT appMajor FROM INF UNION ALL SELECT appMinor FROM INF UNION ALL SELECT appRevision FROM INF"),
              (std::vector<qlonglong>{6, 0, 4}));
    EXPECT_EQ(count("INF"), 1);
    EXPECT_EQ(jet::toLong(value("SELECT IDT FROM INF")), 4);
}

TEST_F(NewDatabaseTest, SampleGroupsAndPersonsKeepTheirKeysAndEmptyColumns)
{
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), false));

    EXPECT_EQ(column("SELECT NAIM FROM SPGRUP ORDER BY IDG"), QStringList({"Б 31", "З 41", "Пр 41", "З 31", "П 31"}));
    // Group 2 and group 4 share specialty 2, group 3 and group 5 share specialty 5.
    EXPECT_EQ(numbers("SELECT IDO FROM SPGRUP ORDER BY IDG"), (std::vector<qlonglong>{1, 2, 5, 2, 5}));
    // Only group 1 has a nonzero IDM; the others hold 0, not Null, as the next check confirms.
    EXPECT_EQ(numbers("SELECT IDM FROM SPGRUP ORDER BY IDG"), (std::vector<qlonglong>{9, 0, 0, 0, 0}));
    EXPECT_EQ(count("SPGRUP WHERE IDM IS NULL OR IDF <> 1 OR IDX <> 1"), 0);
    // Only group 1 carries any of the three Med columns.
    EXPECT_EQ(numbers("SELECT IDG FROM SPGRUP WHERE DatMed IS NOT NULL OR DatGAKMed IS NOT NULL OR PRGAKMed IS NOT NULL"),
              (std::vector<qlonglong>{1}));
    // Only group 5 has its own date range, which the next lines read.
    EXPECT_EQ(numbers("SELECT IDG FROM SPGRUP WHERE date_S IS NOT NULL OR date_Po IS NOT NULL"), (std::vector<qlonglong>{5}));
    EXPECT_EQ(column("SELECT PRGAK FROM SPGRUP ORDER BY IDG"), QStringList({"№125", "№110", "№128", "№210", "№250"}));
    EXPECT_EQ(count("SPGRUP WHERE MEMO IS NULL AND DOPOL IS NULL AND PRIKAZNOM IS NULL"), 5);
    // A group repeats the qualification, full name and term of its specialty, but for group 5's term.
    EXPECT_EQ(count("SPGRUP G JOIN SPOTD O ON G.IDO = O.IDO WHERE G.KVAL = O.KVAL AND G.Spec = O.MEMO "
                    "AND (G.NormTime = O.NormTime OR G.IDG = 5)"), 5);
    auto group5 = db().openRecordset(QStringLiteral("SELECT * FROM SPGRUP WHERE IDG = 5"));
    EXPECT_EQ(group5->value("date_S").toDate(), QDate(2014, 1, 2));
    EXPECT_EQ(group5->value("date_Po").toDate(), QDate(2014, 2, 28));
    EXPECT_EQ(group5->text("NormTime"), QStringLiteral("500 часов"));
    group5.reset();
    EXPECT_EQ(column("SELECT FIOGAK || '/' || FIOSEK FROM SPGRUP ORDER BY IDG").size(), 5);
    // Across the five groups there are six distinct names in FIOGAK and FIOSEK together.
    EXPECT_EQ(jet::toLong(value("SELECT COUNT(DISTINCT FIOGAK) + COUNT(DISTINCT FIOSEK) FROM SPGRUP")), 6);

    // Person 4 belongs to group 5 and person 5 to group 4, as the grade table below repeats.
    EXPECT_EQ(numbers("SELECT IDG FROM SPSTUD ORDER BY ID"), (std::vector<qlonglong>{1, 2, 3, 5, 4}));
    EXPECT_EQ(numbers("SELECT IDV FROM SPSTUD ORDER BY ID"), (std::vector<qlonglong>{2, 1, 2, 4, 2}));
    EXPECT_EQ(numbers("SELECT ID FROM SPSTUD WHERE Otl <> 0"), (std::vector<qlonglong>{2}));
    EXPECT_EQ(numbers("SELECT ID FROM SPSTUD WHERE isForm <> 0 AND isSokr <> 0"), (std::vector<qlonglong>{3}));
    // DUBL, DUBLMED and IDUR are written as 0 and isForm is never left Null.
    EXPECT_EQ(count("SPSTUD WHERE DUBL = 0 AND DUBLMED = 0 AND isForm IS NOT NULL AND IDUR = 0"), 5);
    // IS NOT is a null-aware comparison, so a row where only one side is Null counts as differing;
    // 0 rows means each F column copies its source exactly, Nulls included.
    EXPECT_EQ(count("SPSTUD WHERE REGNOMF IS NOT REGNOM OR REGNOMMEDF IS NOT REGNOMMED"), 0);
    // Compared as strings, so the leading zeros of "000000" must survive.
    EXPECT_EQ(column("SELECT DocN FROM SPSTUD ORDER BY ID"),
              QStringList({"7528901", "2847772", "7381345", "000000", "123456"}));  // kept as text
    EXPECT_EQ(jet::toText(value("SELECT NOMMED FROM SPSTUD WHERE ID = 1")).size(), 13);

    auto person4 = db().openRecordset(QStringLiteral("SELECT * FROM SPSTUD WHERE ID = 4"));
    // Person 4 has no REGNOM but still has regnomDoc "1".
    EXPECT_TRUE(jet::isNull(person4->value("REGNOM")));
    EXPECT_EQ(person4->text("regnomDoc"), QStringLiteral("1"));
    EXPECT_EQ(person4->text("PRIL"), QStringLiteral("43 0008905"));
    EXPECT_EQ(person4->value("PosYr").toLongLong(), 0);
    person4.reset();
    auto person5 = db().openRecordset(QStringLiteral("SELECT * FROM SPSTUD WHERE ID = 5"));
    EXPECT_TRUE(jet::isNull(person5->value("FamD")));
    EXPECT_TRUE(jet::isNull(person5->value("Dat")));
    EXPECT_EQ(person5->value("D_R").toDate(), QDate(1989, 6, 9));
    // PRIL holds the text "0" rather than being left Null.
    EXPECT_EQ(person5->text("PRIL"), QStringLiteral("0"));
    person5.reset();

    // Both institutions are written with IZ 0.
    EXPECT_EQ(numbers("SELECT IZ FROM SPUCH ORDER BY IDZ"), (std::vector<qlonglong>{0, 0}));
    EXPECT_EQ(column("SELECT NAIM FROM SPUCH ORDER BY IDZ"),
              QStringList({"Наш колледж (до переименования)", "Наш колледж (после переименования)"}));
    EXPECT_EQ(column("SELECT NAIM FROM SPOTD ORDER BY IDO"),
              QStringList({"Экономика и бух.учет", "Землеустройство", "Менеджмент", "Право", "Программирование"}));
}

// The plans of the groups in writing order, and each person's grades.
struct ExpectedGrades {
    int person;
    int group;
    // vidDokum is the VidDokum that every EXAM row of the person must carry; grades are the IDB
    // values in SORT order, where 10 is the row with the Cyrillic letter.
    int vidDokum;
    std::vector<qlonglong> grades;
};

TEST_F(NewDatabaseTest, GradeLinesCopyTheirGroupsPlanWithTheListedGrades)
{
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), false));

    // SORT runs 1 to 181 through both lists, group by group and person by person.
    std::vector<qlonglong> sorts(181);
    // Builds the expected sequence 1, 2, ..., 181.
    for (int i = 0; i < 181; ++i)
        sorts[size_t(i)] = i + 1;
    EXPECT_EQ(numbers("SELECT SORT FROM SPNAGR ORDER BY IDN"), sorts);
    EXPECT_EQ(numbers("SELECT SORT FROM EXAM ORDER BY IDE"), sorts);
    // Groups ordered by their first SORT; their row counts 58 + 51 + 60 + 8 + 4 add up to 181.
    EXPECT_EQ(numbers("SELECT IDG FROM SPNAGR GROUP BY IDG ORDER BY MIN(SORT)"), (std::vector<qlonglong>{3, 1, 2, 4, 5}));
    EXPECT_EQ(numbers("SELECT COUNT(*) FROM SPNAGR GROUP BY IDG ORDER BY MIN(SORT)"),
              (std::vector<qlonglong>{58, 51, 60, 8, 4}));
    EXPECT_EQ(count("SPNAGR WHERE NAIM IS NULL AND IDZ = 0"), 181);
    EXPECT_EQ(count("EXAM WHERE NAIM IS NULL AND IDZ = 0 AND LINE = 0"), 181);
    // Four plan lines are course works: three in group 3's range and the last row, which belongs
    // to group 5.
    EXPECT_EQ(numbers("SELECT SORT FROM SPNAGR WHERE kursovaya <> 0 ORDER BY SORT"),
              (std::vector<qlonglong>{50, 51, 52, 181}));
    EXPECT_EQ(jet::toText(value("SELECT CH FROM SPNAGR WHERE SORT = 181")), QStringLiteral("\u0445"));
    EXPECT_EQ(jet::toText(value("SELECT CH FROM SPNAGR WHERE SORT = 53")), QStringLiteral("29 недель"));
    // CH is summed numerically; the three group 5 lines before row 181 add up to 500, the same
    // figure as group 5's "500 часов".
    EXPECT_EQ(jet::toLong(value("SELECT SUM(CH) FROM SPNAGR WHERE IDG = 5 AND SORT < 181")), 500);
    // Comparing two truth values finds rows where exactly one holds; 0 means CH is Null exactly on
    // the lines with IDD 8.
    EXPECT_EQ(count("SPNAGR WHERE (IDD = 8) <> (CH IS NULL)"), 0);
    EXPECT_EQ(count("EXAM WHERE (IDD = 8) <> (CH IS NULL)"), 0);

    const std::vector<ExpectedGrades> expected = {
        {3, 3, 0, {4, 3, 5, 4, 4, 5, 5, 4, 4, 5, 4, 4, 5, 4, 4, 3, 4, 0, 5, 4, 5, 0, 5, 5, 4, 0, 4, 4, 5, 5,
                   0, 5, 4, 4, 0, 4, 4, 3, 4, 4, 0, 4, 4, 4, 4, 4, 4, 10, 10, 3, 4, 4, 10, 0, 5, 4, 3, 10}},
        {1, 1, 0, {4, 5, 4, 4, 3, 4, 5, 4, 5, 5, 4, 4, 4, 5, 4, 5, 5, 0, 5, 4, 0, 4, 4, 5, 0, 5,
                   3, 0, 3, 4, 0, 4, 4, 4, 0, 4, 5, 3, 4, 5, 10, 10, 10, 0, 5, 4, 5, 10, 0, 10, 10}},
        {2, 2, 0, {5, 5, 5, 5, 5, 5, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 4, 5, 5, 4, 0, 4, 4, 5, 5, 0, 5, 5,
                   5, 0, 5, 4, 4, 0, 4, 4, 5, 0, 5, 5, 5, 5, 0, 5, 5, 4, 5, 5, 4, 5, 10, 10, 10, 0, 5, 5, 5, 10}},
        {4, 5, 1, {3, 5, 5, 4}},
        {5, 4, 2, {6, 6, 4, 5, 4, 3, 5, 6}},
    };
    // Each person's lines start where the previous person's end: person 3 at 1, person 1 at 59,
    // person 2 at 110, person 4 at 170 and person 5 at 174, the last ending at 181.
    qlonglong firstSort = 1;
    for (const ExpectedGrades& e : expected) {
        SCOPED_TRACE(e.person);
        EXPECT_EQ(jet::toLong(value("SELECT MIN(SORT) FROM EXAM WHERE ID = ?", {e.person})), firstSort);
        firstSort += qlonglong(e.grades.size());
        EXPECT_EQ(numbers("SELECT IDB FROM EXAM WHERE ID = ? ORDER BY SORT", {e.person}), e.grades);
        // No EXAM row of the person may carry a different VidDokum.
        EXPECT_EQ(count(QStringLiteral("EXAM WHERE ID = %1 AND VidDokum <> %2").arg(e.person).arg(e.vidDokum)), 0);

        // Line for line the plan of the person's group.
        const QString lines = QStringLiteral(
            "SELECT IDD || '|' || ifnull(CH, '<null>') || '|' || kursovaya FROM %1 WHERE %2 = %3 ORDER BY SORT");
        // Each line is rendered as IDD|CH|kursovaya, with ifnull marking a Null CH, so the
        // person's EXAM lines must match the group's SPNAGR lines in order and in value.
        EXPECT_EQ(column(lines.arg("EXAM", "ID").arg(e.person)), column(lines.arg("SPNAGR", "IDG").arg(e.group)));
    }
    // The grade rules.
    EXPECT_EQ(count("EXAM WHERE IDD = 8 AND IDB <> 0"), 0);
    // Lines with these IDD keys are all given grade 10.
    EXPECT_EQ(count("EXAM WHERE IDD IN (2, 6, 7, 56, 85, 86) AND IDB <> 10"), 0);
    // The exam lines copy the four course-work lines: three from group 3's plan for person 3 and
    // one from group 5's plan for person 4.
    EXPECT_EQ(count("EXAM WHERE kursovaya <> 0"), 4);
}

TEST_F(NewDatabaseTest, ExistingFileIsRefusedAndLeftUntouched)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Content that is not a database, kept so the bytes can be compared afterwards.
    const QByteArray content("не база данных, а чей-то файл");
    file.write(content);
    file.close();

    EXPECT_FALSE(newdb::CreateNewDatabase(path(), false));

    // The structure step reports the refusal itself; no second, empty
    // "Ошибка: 0" message follows it.
    ASSERT_EQ(messages.count(), 1) << messages.texts().join('\n').toStdString();
    // The refusal comes as a single Critical message, unlike the Exclamation messages of later
    // write failures.
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ")));
    EXPECT_EQ(messages.messages().front().icon(), int(ui::Critical));
    EXPECT_FALSE(core::state().MainDatabase);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The existing file keeps its bytes exactly.
    EXPECT_EQ(file.readAll(), content);
}

// A write that fails after the structure is made leaves no file that a later
// start could take for a complete database.
TEST_F(NewDatabaseTest, FailedWriteLeavesNoFileBehind)
{
    // The sample content plus one more SPBALL entry that names a column SPBALL lacks, written
    // after all the real rows.
    std::vector<newdb::TableRows> content = newdb::newDatabaseContent(false);
    static constexpr const char* fields[] = {"NOSUCHCOLUMN"};
    static constexpr newdb::Value values[] = {"x"};
    content.push_back({"SPBALL", fields, values});

    EXPECT_FALSE(newdb::CreateNewDatabase(path(), content));

    ASSERT_EQ(messages.count(), 1);
    // The missing column surfaces as errItemNotFound in the usual prefix-number-text form, ending
    // with a dot.
    EXPECT_TRUE(messages.texts()[0].startsWith(kFailurePrefix + QString::number(jet::errItemNotFound) + ' '));
    EXPECT_TRUE(messages.texts()[0].endsWith('.'));
    EXPECT_EQ(messages.messages()[0].icon(), int(ui::Exclamation));
    EXPECT_FALSE(core::state().MainDatabase);
    // The half-written file is removed, so nothing remains at the path.
    EXPECT_FALSE(QFileInfo::exists(path()));

    // The same path can be created afterwards.
    messages.clear();
    // A successful making right after the failure shows the path is free again.
    EXPECT_TRUE(newdb::CreateNewDatabase(path(), true));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(NewDatabaseTest, OpenWorkingDatabaseIsClosedOnceTheNewOneTakesItsPlace)
{
    const QString first = folder.file(QStringLiteral("first.db"));
    ASSERT_TRUE(newdb::CreateNewDatabase(first, true));
    // The first stays the working database while the new file is made.
    int steps = 0;
    // The observer is called at every step; for all steps but Named, the working database must
    // still be the first file.
    ASSERT_TRUE(newdb::CreateNewDatabase(path(), newdb::newDatabaseContent(true),
                                         [&](newdb::CreationStep step, const char*, jet::Database&) {
                                             if (step != newdb::CreationStep::Named) {
                                                 ++steps;
                                                 EXPECT_EQ(db().path(), first);
                                             }
                                         }));
    // Guards against an observer that was never called, which would make the check above pass
    // vacuously.
    EXPECT_GT(steps, 0);

    // After success the working database is the new qv.db.
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("qv.db"));
    // The first file is free again.
    EXPECT_NO_THROW(jet::Database::open(first));
}

} // namespace

namespace {

using newdb::CreationStep;

// One step of the making; table is empty except for Rows steps.
struct Step {
    CreationStep step;
    std::string table;  // for a content step
};

// Every step of making a database with the sample data, in order.
std::vector<Step> creationSteps()
{
    // CoreTables, then Structure, then one Rows step per table of the sample content, then
    // AllRows; Named is not included.
    std::vector<Step> steps{{CreationStep::CoreTables, {}}, {CreationStep::Structure, {}}};
    for (const newdb::TableRows& rows : newdb::newDatabaseContent(false))
        steps.push_back({CreationStep::Rows, rows.table});
    steps.push_back({CreationStep::AllRows, {}});
    return steps;
}

bool isStep(const Step& s, CreationStep step, const char* table)
{
    // A null table is compared as an empty string, so a step without a table matches only entries
    // whose table is empty.
    return s.step == step && s.table == (table ? table : "");
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so nothing left beside the path goes unnoticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// A step that fails leaves nothing at the path and nothing beside it.
TEST_F(NewDatabaseTest, AFailureAtAnyStepLeavesNothingAtThePath)
{
    const std::vector<newdb::TableRows> content = newdb::newDatabaseContent(false);
    for (const Step& failing : creationSteps()) {
        SCOPED_TRACE(int(failing.step));
        SCOPED_TRACE(failing.table);
        messages.clear();
        // Throws a jet::Error with errIo at the one chosen step, in turn for every step of the
        // sample making.
        EXPECT_FALSE(newdb::CreateNewDatabase(path(), content, [&](CreationStep step, const char* table, jet::Database&) {
            if (isStep(failing, step, table))
                throw jet::Error(jet::errIo, QStringLiteral("сбой записи"));
        }));
        EXPECT_FALSE(QFileInfo::exists(path()));
        // Neither the path nor any other file is left in the folder after the failure.
        EXPECT_EQ(filesIn(folder.path()), QStringList());
        EXPECT_FALSE(core::state().MainDatabase);
        ASSERT_EQ(messages.count(), 1);
        // The thrown code and text appear exactly in the one message shown.
        EXPECT_EQ(messages.texts()[0], kFailurePrefix + QString::number(jet::errIo) + QStringLiteral(" сбой записи."));
    }
    messages.clear();
    // After every kind of failure the same path can still be made cleanly.
    EXPECT_TRUE(newdb::CreateNewDatabase(path(), content));
    EXPECT_EQ(messages.count(), 0);
}

// With a working database open, a making that fails on the way leaves it
// open and held throughout: while the failure is told a second program is
// turned away from it, and afterwards the program goes on with it.
TEST_F(NewDatabaseTest, AFailedMakingKeepsTheWorkingDatabaseOpenAndHeld)
{
    const QString working = folder.file(QStringLiteral("рабочая.db"));
    ASSERT_TRUE(newdb::CreateNewDatabase(working, true));
    // A marker row that must still be in the working database after each failed making.
    db().execute(QStringLiteral("INSERT INTO SPGRUP (NAIM) VALUES (?)"), {QStringLiteral("Рабочая группа")});
    const std::vector<newdb::TableRows> content = newdb::newDatabaseContent(false);

    struct Case {
        std::string what;
        QString path;
        newdb::CreationObserver observer;
    };
    std::vector<Case> cases;
    // One case per step, each throwing errIo right at that step.
    for (const Step& failing : creationSteps())
        cases.push_back({"a failure after step " + std::to_string(int(failing.step)) + ' ' + failing.table, path(),
                         [failing](CreationStep step, const char* table, jet::Database&) {
                             if (isStep(failing, step, table))
                                 throw jet::Error(jet::errIo, QStringLiteral("сбой записи"));
                         }});
    std::optional<testsupport::SecondProgram> other;
    // At AllRows a second program takes the path, so the making finds it in use at the end.
    cases.push_back({"the path taken by another program meanwhile", path(),
                     [&](CreationStep step, const char*, jet::Database&) {
                         if (step == CreationStep::AllRows)
                             other.emplace(testsupport::SecondProgram::holdingNew(path()));
                     }});
    // No observer; the making fails because the folder does not exist.
    cases.push_back({"a folder that is not there", folder.file(QStringLiteral("нет такой папки/qv.db")), {}});

    // Runs while each failure message is shown: the working database must still be open and held,
    // so a second program trying to open it is refused every time and never opens or fails.
    messages.whileShown([&](const ui::MessageRequest&) {
        ASSERT_TRUE(core::state().MainDatabase);
        EXPECT_TRUE(core::state().MainDatabase->isOpen());
        EXPECT_EQ(db().path(), working);
        auto second = testsupport::SecondProgram::looping(working);
        ASSERT_TRUE(second.ready());
        const testsupport::SecondProgram::Tries tries = second.stop();
        EXPECT_EQ(tries.opened, 0);
        EXPECT_EQ(tries.failed, 0);
        EXPECT_GT(tries.refused, 0);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        EXPECT_FALSE(newdb::CreateNewDatabase(c.path, content, c.observer));
        EXPECT_EQ(messages.count(), 1);
        EXPECT_EQ(db().path(), working);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SPGRUP WHERE NAIM = ?"), {QStringLiteral("Рабочая группа")})
                      .toInt(),
                  1);
        // Stops the other program and removes its file and companions, so the next case starts
        // with a free path.
        if (other) {
            other->stop();
            other.reset();
            QFile::remove(path());
            for (const QString& companion : core::companionFiles(path()))
                QFile::remove(companion);
        }
        EXPECT_FALSE(QFileInfo::exists(path()));
    }
}

// A disk that fills up names its cause, whichever step it stops.
TEST_F(NewDatabaseTest, AFullDiskIsNamedAsTheCause)
{
    // Each case stops the disk from growing after the given step and checks how the failure is
    // named.
    const std::vector<newdb::TableRows> content = newdb::newDatabaseContent(false);
    struct Case {
        CreationStep fullAfter;
        const char* table;
        QString messageStart;
    };
    // Filling up after CoreTables makes the next table creation fail, reported with its own
    // message naming SPMED rather than the usual prefix.
    const Case cases[] = {
        {CreationStep::CoreTables, nullptr, QStringLiteral("Не удалось создать таблицу SPMED. ")},
        {CreationStep::Structure, nullptr, kFailurePrefix + QString::number(jet::errDiskFull) + ' '},
        {CreationStep::Rows, "SPPRED", kFailurePrefix + QString::number(jet::errDiskFull) + ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messageStart.toStdString());
        messages.clear();
        EXPECT_FALSE(newdb::CreateNewDatabase(path(), content, [&](CreationStep step, const char* table, jet::Database& file) {
            // Setting max_page_count to the current page_count stops the file from growing, so the
            // next write that needs a new page fails as a full disk.
            if (step == c.fullAfter && (!c.table || std::string(table) == c.table))
                file.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(file.scalar("PRAGMA page_count").toLongLong()));
        }));
        // Nothing of the failed making remains in the folder.
        EXPECT_EQ(filesIn(folder.path()), QStringList());
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.texts()[0].startsWith(c.messageStart)) << messages.texts()[0].toStdString();
        // Whichever step stopped, the message names the lack of disk space.
        EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Недостаточно места на диске"))) << messages.texts()[0].toStdString();
    }
}

// Two programs started at the same instant on a first start both make the
// new database: the one that comes second finds the other's file at the
// path, in use, and says so as for any file in use, whether it finds it
// before it begins or once its own file is ready; the other's file stays.
TEST_F(NewDatabaseTest, TheSecondOfTwoProgramsMakingOneDatabaseFindsItInUse)
{
    // Reference-only content, which is enough for this check.
    const std::vector<newdb::TableRows> content = newdb::newDatabaseContent(true);
    // The other program either holds the path before the making starts or takes it once this
    // making's rows are all written.
    for (const CreationStep found : {CreationStep::CoreTables, CreationStep::AllRows}) {
        SCOPED_TRACE(int(found));
        messages.clear();
        // Clears the previous round's file so each round starts with a free path.
        QFile::remove(path());
        std::optional<testsupport::SecondProgram> other;
        if (found == CreationStep::CoreTables)
            other.emplace(testsupport::SecondProgram::holdingNew(path()));
        EXPECT_FALSE(newdb::CreateNewDatabase(path(), content, [&](CreationStep step, const char*, jet::Database&) {
            // The observer takes the path only once, at the chosen step, unless the other program
            // already holds it.
            if (step == found && !other)
                other.emplace(testsupport::SecondProgram::holdingNew(path()));
        }));
        ASSERT_TRUE(other && other->ready());
        ASSERT_EQ(messages.count(), 1);
        // The same exclusive-access message as for any database file in use, naming the path and
        // the application title.
        EXPECT_EQ(messages.texts()[0],
                  QStringLiteral("Для открытия базы данных: ") + path()
                      + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту базу "
                                       "данных, после чего запустите программу \"")
                      + ui::applicationTitle() + QStringLiteral("\" заново."));
        EXPECT_EQ(messages.messages()[0].icon(), ui::Exclamation);
        EXPECT_FALSE(core::state().MainDatabase);
        // Every file left starts with qv.db, so only the other program's file and its companions
        // remain.
        for (const QString& name : filesIn(folder.path()))  // the other's file with its journal; nothing of ours
            EXPECT_TRUE(name.startsWith(QStringLiteral("qv.db"))) << name.toStdString();
        other->stop();
        // The file left is the other program's, whose only table is INF, not the one this making
        // wrote.
        EXPECT_EQ(jet::Database::open(path())->tableNames(), QStringList{QStringLiteral("INF")});
    }
}

// The program killed at any step: the path stays free, and the next making
// removes what the killed one left.
TEST_F(NewDatabaseTest, AKillAtAnyStepLeavesNothingAtThePath)
{
    // The fast style forks the child for each EXPECT_EXIT at once instead of re-running the test
    // binary.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::vector<newdb::TableRows> content = newdb::newDatabaseContent(false);
    for (const Step& killing : creationSteps()) {
        SCOPED_TRACE(int(killing.step));
        SCOPED_TRACE(killing.table);
        // The child ends with ::_exit(0) at the chosen step, skipping destructors and any cleanup,
        // as a killed program would.
        EXPECT_EXIT(newdb::CreateNewDatabase(path(), content,
                                             [&](CreationStep step, const char* table, jet::Database&) {
                                                 if (isStep(killing, step, table))
                                                     ::_exit(0);
                                             }),
                    ::testing::ExitedWithCode(0), "");
        // Even when killed mid-way, the making leaves no file at the path.
        EXPECT_FALSE(QFileInfo::exists(path()));
    }
    // The killed children leave files beside the path that were never cleaned up.
    EXPECT_FALSE(filesIn(folder.path()).isEmpty());  // what the killed programs left

    EXPECT_TRUE(newdb::CreateNewDatabase(path(), true));
    // The next making clears those leftovers, so only qv.db remains.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("qv.db")});
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
