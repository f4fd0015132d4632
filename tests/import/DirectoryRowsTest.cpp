// The check and import passes over directory rows, on rows given directly.
#include "import/DirectoryRows.h"

#include "ImportTestSupport.h"
#include "core/DateEdit.h"
#include "core/DirectoryMetadata.h"

#include <gtest/gtest.h>

using namespace importer;
using importtest::ImportDbTest;

namespace {

// Fixture for running the check and import passes directly on rows, with no workbook and no
// window. Its helpers build the import description for a kind and the sheet row numbers the passes
// put into their messages. Rows are plain string lists whose cells follow the kind's layout order.
class DirectoryRowsTest : public ImportDbTest {
protected:
    // The targets are built from the layout just assigned, so the layout has to be set first. For
    // a given kind this gives the same description the window would use.
    DirectoryImport importOf(int kind) const
    {
        DirectoryImport d;
        d.kind = kind;
        d.layout = importLayout(kind);
        d.targets = targetFields(core::TableNames(kind), d.layout);
        return d;
    }
    // Sheet row numbers for n rows, counting up from first. For example, numbers(3) gives 2, 3, 4,
    // so the first row is reported as "строка 2". The passes only echo these numbers and never
    // compute them.
    static QList<int> numbers(int n, int first = 2)
    {
        QList<int> out;
        for (int i = 0; i < n; ++i)
            out << first + i;
        return out;
    }
};

} // namespace

// Field types and sizes are read from the target table, not from the sheet. In these expectations
// cutSizes gives 0 for the long, boolean and memo targets and the text field size for the others:
// REGNOMMED is cut to 30.
TEST_F(DirectoryRowsTest, TargetTypesAndCutSizesComeFromTheTable)
{
    const DirectoryImport students = importOf(core::Students);
    ASSERT_EQ(students.targets.size(), 10);
    EXPECT_EQ(students.targets.at(0).type, jet::dbLong);      // IDG
    EXPECT_EQ(students.targets.at(4).type, jet::dbText);      // REGNOMMED
    EXPECT_EQ(students.targets.at(4).size, 30);
    EXPECT_EQ(students.targets.at(6).type, jet::dbBoolean);   // DUBLMED
    EXPECT_EQ(importOf(core::Users).targets.at(1).type, jet::dbByte);  // ROLE
    EXPECT_EQ(students.targets.at(9).type, jet::dbMemo);
    EXPECT_EQ(cutSizes(students.layout, students.targets), (QList<int>{0, 100, 100, 100, 30, 13, 0, 255, 255, 0}));
    EXPECT_EQ(importOf(core::PrintingHouses).targets.at(1).type, jet::dbText);  // Tmp5
}

// The check pass tests a row against the database and against the rows before it in the list. The
// import pass tests each row against the table as it stands while rows are being saved. The case
// comments give each row's sheet number and what happens to it.
TEST_F(DirectoryRowsTest, GroupRowsInBothPasses)
{
    const QList<QStringList> rows{
        {"Новая 1", "Лечебное дело", "05.03.2024", "", "12", ""},         // 2: taken
        {"б 31", "", "", "", "", ""},                                     // 3: in the database, other case
        {"Новая 2", "Нет такой специальности", "", "", "", ""},          // 4: unknown look-up
        {"Новая 3", "", "abc", "", "", ""},                               // 5: no date
        {"Новая 1", "", "", "", "", ""},                                  // 6: repeats row 2
        {"новая 1", "", "", "", "", ""},                                  // 7: repeats row 2 in other case
        {"", "Лечебное дело", "", "", "", ""},                            // 8: no name
        {"Группа \"А\"", "ЛЕЧЕБНОЕ ДЕЛО", "", "01.02.2024", "", "x"},     // 9: taken
        {"Новая 2", "Лечебное дело", "", "", "", ""},                    // 10: row 4 was left out: taken
        {"Новая 1", "", "", "", "", ""},                                  // 11: repeats row 2 again
    };
    const DirectoryImport groups = importOf(core::Groups);
    // This runs over ten rows numbered 2 to 11.
    const CheckOutcome check = checkDirectoryRows(groups, rows, numbers(int(rows.size())));
    // These are 0-based indexes into rows. Index 1 is sheet row 3 and index 9 is sheet row 11. Row
    // 7 ("новая 1") is not among them: it differs in case from row 2 and is not yet in the table.
    // The count 4 is 10 minus the 6 removed rows.
    EXPECT_EQ(check.removed, (QList<int>{1, 2, 3, 4, 6, 9}));
    EXPECT_EQ(check.count, 4);
    // Every row left out is named with its reason.
    EXPECT_EQ(check.problems, (QStringList{"строка 3: «б 31» уже есть в справочнике (графа «Группа»)",
                                           "строка 4: «Нет такой специальности» не найдено в справочнике (графа "
                                           "«Медицинская специальность»)",
                                           "строка 5: «abc» не подходит для графы «Дата выдачи сертификата»",
                                           "строка 6: повторяет строку 2 (графа «Группа»)",
                                           "строка 8: не заполнена графа «Группа»",
                                           "строка 11: повторяет строку 2 (графа «Группа»)"}));
    // The check pass writes nothing, so only the two groups the fixture started with are in the
    // table.
    EXPECT_EQ(count("SPGRUP"), 2);

    // The import pass repeats every test of a row; a name saved by the same
    // pass is in the table for the rows after it.
    const ImportOutcome done = importDirectoryRows(groups, rows, numbers(int(rows.size())));
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    // Rows 2, 9 and 10 are saved. Row 10 is taken because its name was refused in row 4, not saved
    // there. Rows 6, 7 and 11 are refused because row 2 was saved earlier in this same pass.
    EXPECT_EQ(done.count, 3);
    EXPECT_EQ(done.problems, (QStringList{"строка 3: «б 31» уже есть в справочнике (графа «Группа»)",
                                          "строка 4: «Нет такой специальности» не найдено в справочнике (графа "
                                          "«Медицинская специальность»)",
                                          "строка 5: «abc» не подходит для графы «Дата выдачи сертификата»",
                                          "строка 6: «Новая 1» уже есть в справочнике (графа «Группа»)",
                                          "строка 7: «новая 1» уже есть в справочнике (графа «Группа»)",
                                          "строка 8: не заполнена графа «Группа»",
                                          "строка 11: «Новая 1» уже есть в справочнике (графа «Группа»)"}));
    // The two existing groups come first, then the saved groups in saving order. The quotes in
    // "Группа \"А\"" are stored as typed.
    EXPECT_EQ(column("SELECT NAIM FROM SPGRUP ORDER BY IDG"),
              (QStringList{"Б 31", "З 41", "Новая 1", "Группа \"А\"", "Новая 2"}));
    const qlonglong medical = core::db()
                                  .scalar(QStringLiteral("SELECT IDM FROM SPMED WHERE NAIM=?"), {QStringLiteral("Лечебное дело")})
                                  .toLongLong();
    // All three new groups carry the specialty's id. Row 9's look-up cell is upper case, so it
    // matched the name regardless of case.
    EXPECT_EQ(column("SELECT IDM FROM SPGRUP WHERE IDG>2 ORDER BY IDG"),
              (QStringList{QString::number(medical), QString::number(medical), QString::number(medical)}));
    EXPECT_EQ(column("SELECT DatMed FROM SPGRUP WHERE NAIM=?", {QStringLiteral("Новая 1")}), QStringList{"05.03.2024"});
    // The fifth cell of row 2, "12", ends up in PRGAKMed.
    EXPECT_EQ(column("SELECT PRGAKMed FROM SPGRUP WHERE NAIM=?", {QStringLiteral("Новая 1")}), QStringList{"12"});
}

// Each case runs one row, numbered 2, through both passes. When the row is taken, the first value
// of the query is compared with expected. When it is refused, expected is the single problem both
// passes report. All cases share one database, so the ORDER BY ... DESC queries read the row just
// written. The case for names that need not be unique relies on the first case's row already being
// there.
TEST_F(DirectoryRowsTest, ConversionsOfTheOtherKinds)
{
    const struct {
        int kind;
        QStringList row;
        bool taken;
        const char* query;  // one value read back after the import, or the reason a row is left out
        const char* expected;
    } cases[] = {
        {core::MedicalSpecialties, {"Новая специальность", "спо"}, true, "SELECT LEVEL2 FROM SPMED ORDER BY IDM DESC", "2"},
        {core::MedicalSpecialties, {"Другая специальность", "ВПО"}, true, "SELECT LEVEL2 FROM SPMED ORDER BY IDM DESC", "1"},
        {core::MedicalSpecialties, {"Третья специальность", "магистратура"}, true, "SELECT LEVEL2 FROM SPMED ORDER BY IDM DESC", ""},
        {core::MedicalSpecialties, {"Четвертая специальность", ""}, false, "", "строка 2: не заполнена графа «Образование»"},
        // Names need not be unique among medical specialties.
        {core::MedicalSpecialties, {"новая специальность", "СПО"}, true, "SELECT count(*) FROM SPMED WHERE NAIM='Новая специальность'", "2"},
        {core::PrintingHouses, {"Типография \"Печать\"", "шаблон.dot"}, true,
         "SELECT Tmp5 || '/' || ifnull(oTmp5, '') FROM SPTPGR ORDER BY IDT DESC", "шаблон.dot/"},
        // The role is stored by its number; a role the program lacks is
        // refused like a name a directory lacks.
        {core::Users, {"Оператор 2", "Администратор"}, true, "SELECT ifnull(ROLE, 'нет') FROM USERS ORDER BY IDU DESC", "0"},
        {core::Users, {"Оператор 3", "оператор"}, true, "SELECT ifnull(ROLE, 'нет') FROM USERS ORDER BY IDU DESC", "1"},
        {core::Users, {"Оператор 4", "Пользователь"}, true, "SELECT ifnull(ROLE, 'нет') FROM USERS ORDER BY IDU DESC", "2"},
        {core::Users, {"Оператор 5", "Гость"}, false, "", "строка 2: «Гость» не найдено в справочнике (графа «Роль»)"},
        // The duplicate flag: "Да" is True (-1), an empty cell False.
        {core::Students, {"з 41", "Иванов", "Пётр", "", "00123", "", "Да", "", "", ""}, true,
         "SELECT IDG || '/' || REGNOMMED || '/' || ifnull(DUBLMED, 'нет') FROM SPSTUD ORDER BY ID DESC", "2/00123/-1"},
        {core::Students, {"з 41", "Сидоров", "Олег", "", "00124", "", "", "", "", ""}, true,
         "SELECT IDG || '/' || REGNOMMED || '/' || ifnull(DUBLMED, 'нет') FROM SPSTUD ORDER BY ID DESC", "2/00124/0"},
        // A logical cell as the Calc path reads it (the Excel path reads True).
        {core::Students, {"з 41", "Пятов", "", "", "00125", "", "ИСТИНА", "", "", ""}, true,
         "SELECT IDG || '/' || REGNOMMED || '/' || ifnull(DUBLMED, 'нет') FROM SPSTUD ORDER BY ID DESC", "2/00125/-1"},
        {core::Students, {"з 41", "Шестов", "", "", "00126", "", "ЛОЖЬ", "", "", ""}, true,
         "SELECT IDG || '/' || REGNOMMED || '/' || ifnull(DUBLMED, 'нет') FROM SPSTUD ORDER BY ID DESC", "2/00126/0"},
        {core::Students, {"", "Петров", "", "", "", "", "", "", "", ""}, true,
         "SELECT ifnull(IDG, 'нет') FROM SPSTUD ORDER BY ID DESC", "нет"},
        // A person is never added without a surname; the surname is the
        // only column a person must have.
        {core::Students, {"з 41", "", "Безфамильная", "Тестовна", "", "", "", "", "", ""}, false, "",
         "строка 2: не заполнена графа «Фамилия»"},
        {core::Students, {"з 41", "  ", "", "", "", "", "", "", "", ""}, false, "", "строка 2: не заполнена графа «Фамилия»"},
    };
    // The trace names the case by its cells, so a failing case can be told apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.join(QLatin1Char('|')).toStdString());
        const DirectoryImport import = importOf(c.kind);
        const CheckOutcome check = checkDirectoryRows(import, {c.row}, {2});
        EXPECT_EQ(check.count, c.taken ? 1 : 0);
        const ImportOutcome done = importDirectoryRows(import, {c.row}, {2});
        // A refused row is a problem and not a failure, so ok still holds when count is 0.
        ASSERT_TRUE(done.ok);
        EXPECT_EQ(done.count, c.taken ? 1 : 0);
        if (c.taken) {
            // value(0) is the newest row because each query sorts by id in descending order.
            EXPECT_EQ(column(QString::fromUtf8(c.query)).value(0), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(check.problems, QStringList{QString::fromUtf8(c.expected)});
            EXPECT_EQ(done.problems, QStringList{QString::fromUtf8(c.expected)});
        }
    }
}

// A date cell reads as the record card's date fields read the same text
// pasted or typed whole: the date they take is the date stored, and a text
// they refuse or do not read as a date leaves the row out.
TEST_F(DirectoryRowsTest, DateCellsReadAsTheCardsDateFieldReadsThem)
{
    // Each text goes both through the card's date reading and through a group row. The expected
    // date is the one both must agree on. For example, "29.02.24" is a leap day and is taken,
    // while "29.02.25" is refused.
    const struct {
        const char* text;
        QDate date;  // invalid: the row is left out
    } cases[] = {
        {"30.06.26", QDate(2026, 6, 30)},   {"1.7.26", QDate(2026, 7, 1)},    {"30.06.2026", QDate(2026, 6, 30)},
        {"01.07.1999", QDate(1999, 7, 1)},  {"31.12.99", QDate(1999, 12, 31)}, {"29.02.24", QDate(2024, 2, 29)},
        {"30/06/26", QDate(2026, 6, 30)},   {"300626", QDate(2026, 6, 30)},    {"2026-06-30", QDate(2026, 6, 30)},
        {"31.02.26", QDate()},              {"29.02.25", QDate()},             {"30.06.", QDate()},
        {"abc", QDate()},                   {"1.7.126", QDate()},              {"30.06", QDate()},
        {"32.01.2026", QDate()},
    };
    // This is the format the stored value is compared in once it has been read back through
    // column().
    const QString format = QString::fromLatin1(core::kDateFormat);
    const DirectoryImport groups = importOf(core::Groups);
    int n = 0;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        // This is the card's own reading of the text, which the import has to match for every
        // case.
        const QDate card = core::readDate(text).date;
        EXPECT_EQ(card, c.date) << "card";

        // Each case needs a group name of its own. A name from an earlier case would be refused as
        // already in the table, and the look-up by NAIM would find that case's row.
        const QString name = QStringLiteral("Дата %1").arg(++n);
        const QList<QStringList> rows{{name, "", text, "", "", ""}};
        const CheckOutcome check = checkDirectoryRows(groups, rows, {2});
        const ImportOutcome done = importDirectoryRows(groups, rows, {2});
        ASSERT_TRUE(done.ok) << done.error.toStdString();
        const QStringList stored = column("SELECT DatMed FROM SPGRUP WHERE NAIM=?", {name});
        if (card.isValid()) {
            EXPECT_EQ(check.count, 1);
            EXPECT_EQ(done.count, 1);
            // A taken date is stored as the card's date in kDateFormat: "300626" reads back as
            // 30.06.2026 in that format.
            EXPECT_EQ(stored, QStringList{card.toString(format)});
        } else {
            const QString refused = QStringLiteral("строка 2: «%1» не подходит для графы «Дата выдачи сертификата»").arg(text);
            EXPECT_EQ(check.problems, QStringList{refused});
            EXPECT_EQ(done.problems, QStringList{refused});
            // A refused date leaves no row at all, not a row with an empty date.
            EXPECT_TRUE(stored.isEmpty());
        }
    }
}

// A group name that is not in the directory refuses the row instead of resolving to group id 0.
// The other row's quote in "О\"Нил" is stored intact.
TEST_F(DirectoryRowsTest, UnknownGroupFailsTheRowInsteadOfGroupZero)
{
    const DirectoryImport students = importOf(core::Students);
    const QList<QStringList> rows{{"Нет такой", "Иванов", "", "", "", "", "", "", "", ""},
                                  {"Б 31", "О\"Нил", "", "", "", "", "", "", "", ""}};
    // The row numbers 7 and 8 are taken as given, so the message reports "строка 7".
    const CheckOutcome check = checkDirectoryRows(students, rows, {7, 8});
    EXPECT_EQ(check.removed, QList<int>{0});
    EXPECT_EQ(check.problems, QStringList{"строка 7: «Нет такой» не найдено в справочнике (графа «Группа»)"});
    const ImportOutcome done = importDirectoryRows(students, rows, {7, 8});
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(column("SELECT FAM FROM SPSTUD"), QStringList{"О\"Нил"});
    // No student is stored under group 0.
    EXPECT_EQ(core::db().scalar(QStringLiteral("SELECT count(*) FROM SPSTUD WHERE IDG=0")).toInt(), 0);
}

// The trigger aborts the insert of the second row, which has sheet number 5. The whole pass is
// then taken back, including the first row that had already been written.
TEST_F(DirectoryRowsTest, AFailedWriteLeavesTheTableAsItWas)
{
    core::db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SPGRUP WHEN NEW.NAIM='Сбой' "
                                      "BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
    const QList<QStringList> rows{{"Первая", "", "", "", "", ""}, {"Сбой", "", "", "", "", ""}, {"Третья", "", "", "", "", ""}};
    const ImportOutcome done = importDirectoryRows(importOf(core::Groups), rows, {4, 5, 6});
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.count, 0);
    // The error names the sheet row from the numbers passed in (4, 5, 6), not the index in the
    // list.
    EXPECT_TRUE(done.error.startsWith(QStringLiteral("Импорт не выполнен, данные остались прежними. При записи строки 5 "
                                                     "произошла ошибка: ")))
        << done.error.toStdString();
    EXPECT_EQ(column("SELECT NAIM FROM SPGRUP ORDER BY IDG"), (QStringList{"Б 31", "З 41"}));
    // A depth of 0 shows the pass's transaction was closed after the failure.
    EXPECT_EQ(core::db().transactionDepth(), 0);
}

// A pass over more rows than one recordset takes: every row is saved, a row
// saved early is in the table for a row far after it, and a failure at the
// end still takes back every row.
TEST_F(DirectoryRowsTest, APassOverManyRowsSavesOrTakesBackThemAll)
{
    // 9000 rows plus one repeat, more than one recordset takes according to the test's own
    // comment.
    constexpr int kRows = 9000;
    QList<QStringList> rows;
    for (int i = 1; i <= kRows; ++i)
        rows << QStringList{QStringLiteral("Типография %1").arg(i), QString()};
    // Numbered from 2, this repeat is sheet row 9002, that is kRows + 2. It differs from row 2
    // only in case, and row 2 is already saved in this pass when it is reached.
    rows << QStringList{QStringLiteral("типография 1"), QString()};  // repeats the first in other case
    const long before = count(QStringLiteral("SPTPGR"));
    const ImportOutcome done = importDirectoryRows(importOf(core::PrintingHouses), rows, numbers(int(rows.size())));
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(done.count, kRows);
    EXPECT_EQ(done.problems,
              QStringList{QStringLiteral("строка %1: «типография 1» уже есть в справочнике (графа «Наименование»)").arg(kRows + 2)});
    EXPECT_EQ(count(QStringLiteral("SPTPGR")), before + kRows);
    EXPECT_EQ(column("SELECT NAIM FROM SPTPGR ORDER BY IDT DESC LIMIT 1"), QStringList{"Типография 9000"});

    // The second run renames every row so none of them repeats the first run. Only its very last
    // row triggers the abort, so 9000 rows have been written before the failure, and all of them
    // are taken back.
    core::db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SPTPGR WHEN NEW.NAIM='Сбой' "
                                      "BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
    for (QStringList& row : rows)
        row[0] = QStringLiteral("Вторая ") + row[0];
    rows.last()[0] = QStringLiteral("Сбой");
    EXPECT_FALSE(importDirectoryRows(importOf(core::PrintingHouses), rows, numbers(int(rows.size()))).ok);
    // The table is back to the first run's size.
    EXPECT_EQ(count(QStringLiteral("SPTPGR")), before + kRows);
    EXPECT_EQ(core::db().transactionDepth(), 0);
}
