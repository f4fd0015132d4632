// The placeholder table against the database structure, the values it gives
// for a person's document, and the help pages that list it.
#include "DocumentPrintFixtures.h"

#include "core/AppState.h"
#include "core/DataAccess.h"
#include "core/DatabaseStructure.h"
#include "printing/Placeholders.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using printing::FindPlaceholder;
using printing::PlaceholderTable;

namespace {

// Looks the token up and records a non-fatal failure naming it when it is unknown. It then returns
// an empty string rather than dereferencing null, so the caller's comparison fails as well and the
// run goes on. A known token is evaluated by PlaceholderValue against the given data.
QString valueOf(const char* token, const printing::DocumentData& data)
{
    const printing::Placeholder* p = FindPlaceholder(QString::fromUtf8(token));
    EXPECT_NE(p, nullptr) << token;
    return p ? printing::PlaceholderValue(*p, data) : QString();
}

// Every column of a table as the database structure lists it.
QStringList schemaColumns(const char* table)
{
    // One table can be described in more than one of the three groups, for example its core
    // columns plus columns added later. So every group is scanned, and a column seen before under
    // any letter case is skipped, keeping the first spelling met. A table found in no group gives
    // an empty list.
    QStringList out;
    for (const auto group : {core::CoreTables(), core::AddedTables(), core::AddedColumns()})
        for (const core::TableDescriptor& t : group)
            if (t.tableName() == QString::fromLatin1(table))
                for (const core::ColumnSpec& c : t.columns)
                    if (!out.contains(c.columnName(), Qt::CaseInsensitive))
                        out << c.columnName();
    return out;
}

} // namespace

// Builds the expected token of every column of every source table and checks that the table holds
// exactly that spelling, with a meaning in words. It then checks the table's size against the
// column count plus the date forms and the fixed extras, and that no token repeats ignoring case.
TEST(PlaceholderTableTest, EveryColumnOfTheStructureIsReachableWithItsMeaning)
{
    // Maps a structure table to the prefix its columns take inside the brackets.
    struct Source {
        const char* table;
        const char* prefix;  // "" for the person
        const char* key;     // a row reached by key leaves its key out
    };
    // SPUCH is listed twice under two prefixes, so each of its columns is counted and looked up
    // once per prefix. For example, NAIM yields both [ПОСТУПЛ.NAIM] and [ОКОНЧ.NAIM].
    const Source sources[] = {
        {"SPSTUD", "", nullptr},        {"SPGRUP", "SPGRUP.", nullptr}, {"SPOTD", "SPOTD.", nullptr},
        {"SPMED", "SPMED.", nullptr},   {"INF", "INF.", nullptr},       {"SPTPGR", "SPTPGR.", nullptr},
        {"SPVDOC", "ВИДДОК.", "IDV"},   {"SPUCH", "ПОСТУПЛ.", "IDZ"},   {"SPUCH", "ОКОНЧ.", "IDZ"},
        {"SPFORM", "ФОРМА.", "IDF"},    {"SPUR", "УРОВЕНЬ.", "IDX"},
    };
    // Counts the tokens built from columns; it feeds the size check below.
    int columns = 0;
    for (const Source& s : sources) {
        const QStringList names = schemaColumns(s.table);
        ASSERT_FALSE(names.isEmpty()) << s.table;
        for (const QString& column : names) {
            // The key column is compared by exact spelling; when it matches, it is neither looked
            // up nor counted.
            if (s.key && column == QString::fromLatin1(s.key))
                continue;
            ++columns;
            // Prefix and column go inside the brackets. "" with FAM gives [FAM], and "SPGRUP."
            // with NAIM gives [SPGRUP.NAIM].
            const QString token = QStringLiteral("[%1%2]").arg(QString::fromUtf8(s.prefix), column);
            const printing::Placeholder* p = FindPlaceholder(token);
            ASSERT_NE(p, nullptr) << token.toStdString();
            // Lookup ignores letter case, as the next test shows, so a hit alone would not prove
            // the spelling. Comparing the stored token does.
            EXPECT_EQ(p->token, token) << "spelled as the structure spells it";
            EXPECT_EQ(p->column, column);
            // A meaning in words, not the column's name.
            EXPECT_NE(p->meaning, column) << token.toStdString();
            EXPECT_FALSE(p->meaning.isEmpty()) << token.toStdString();
        }
    }
    // Besides the columns: five forms of each date, five of the issue date,
    // the earlier document, the level and form with their words, the head
    // with the position and a duplicate's signer, and the three columns of a
    // grade line.
    int dates = 0;
    // Each date base has a ".ДЕНЬ]" form. The issue date's plain [ДЕНЬ] has no dot before the
    // word, so it does not end with ".ДЕНЬ]" and is not counted here.
    for (const printing::Placeholder& p : PlaceholderTable())
        if (p.token.endsWith(QStringLiteral(".ДЕНЬ]")))
            ++dates;
    EXPECT_EQ(dates, 9);  // D_R, Dat; the group's seven
    // With nine date bases this expects the column count plus 45 date forms plus 14 others. Adding
    // or removing any entry therefore needs this formula or its counts changed.
    EXPECT_EQ(int(PlaceholderTable().size()), columns + 5 * dates + 14);

    // Tokens are case-folded before comparing, because two entries differing only by case would be
    // indistinguishable to the case-insensitive lookup.
    QSet<QString> seen;
    for (const printing::Placeholder& p : PlaceholderTable()) {
        EXPECT_FALSE(seen.contains(p.token.toCaseFolded())) << "twice: " << p.token.toStdString();
        seen.insert(p.token.toCaseFolded());
    }
}

// Every listed token must resolve, and its all-lowercase and all-uppercase spellings must resolve
// to the very same table entry. Pointers are compared, not just non-null results.
TEST(PlaceholderTableTest, NamesTemplatesUseKeepWorkingInAnyCase)
{
    // The names shipped templates and users' own templates were written with.
    const char* names[] = {
        "[FAM]", "[IM]", "[OTCH]", "[FamD]", "[ImD]", "[OtchD]", "[REGNOMMED]", "[NOMMED]", "[REGNOM]",
        "[regnomDoc]", "[regnomUd]", "[DIPL]", "[PRIL]", "[Dat]", "[D_R]", "[M_R]", "[SPEC]", "[KVAL]", "[PROTCH]",
        "[DOPOL]", "[SPGRUP.NAIM]", "[SPGRUP.DatMed]", "[SPGRUP.DatGAKMed]", "[SPGRUP.PRGAKMed]", "[SPGRUP.date_S]",
        "[SPGRUP.date_Po]", "[SPGRUP.Dat]", "[SPGRUP.DatGAK]", "[SPGRUP.PRGAK]", "[SPGRUP.KVAL]", "[SPGRUP.Spec]",
        "[SPGRUP.FIOGAK]", "[SPGRUP.FIOSEK]", "[SPGRUP.NormTime]", "[SPGRUP.PRIKAZNOM]", "[SPGRUP.PRIKAZDAT]",
        "[SPGRUP.DOPOL]", "[SPOTD.NAIM]", "[SPOTD.MEMO]", "[SPOTD.KVAL]", "[SPOTD.NormTime]", "[SPMED.NAIM]",
        "[INF.NAIM]", "[INF.Change]", "[INF.FIORUK]", "[INF.NAIMMED]", "[INF.GORODMED]", "[SPTPGR.NAIM]", "[ДЕНЬ]",
        "[МЕСЯЦ]", "[ГОД]", "[ДИСЦИПЛИНА]", "[ЧАСЫ]", "[ОЦЕНКА]",
        // The rows reached by key, under their own names.
        "[ВИДДОК.NAIM]", "[ПОСТУПЛ.NAIM]", "[ПОСТУПЛ.MEMO]", "[ОКОНЧ.NAIM]", "[ОКОНЧ.MEMO]", "[ФОРМА.NAIM]",
        "[ФОРМА.NAIM2]", "[УРОВЕНЬ.NAIM]",
    };
    // Qt's toLower and toUpper also change Cyrillic letters, so the Russian names are checked in
    // both cases too.
    for (const char* name : names) {
        const QString token = QString::fromUtf8(name);
        EXPECT_NE(FindPlaceholder(token), nullptr) << name;
        EXPECT_EQ(FindPlaceholder(token.toLower()), FindPlaceholder(token)) << name;
        EXPECT_EQ(FindPlaceholder(token.toUpper()), FindPlaceholder(token)) << name;
    }
    // A column resolves only under a prefix whose table the structure lists it for. This one must
    // stay unknown.
    EXPECT_EQ(FindPlaceholder(QStringLiteral("[SPGRUP.NAIM2]")), nullptr);
    EXPECT_EQ(FindPlaceholder(QStringLiteral("[ПОСТУПЛ.IDZ]")), nullptr);  // the key is the person's PosOU
}

// Each test gets a fresh database file in its own temporary folder, after the global state is
// reset. TearDown closes the database so the next test can open its own.
class DocumentDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetState();
        people = printtest::makeDatabase(home.file(QStringLiteral("kalveta.db")));
        // The tests below update and load this person; a zero or negative key means the fixture
        // built no such row.
        ASSERT_GT(people.retrainee, 0);
    }
    void TearDown() override { core::CloseDatabase(); }
    // Runs one statement and returns the key of the row it inserted. It must be called right after
    // the insert, before any other statement can change the last insert key.
    static qlonglong insert(const QString& sql, const QVariantList& values)
    {
        core::db().execute(sql, values);
        return core::db().lastInsertKey();
    }
    // Declared before people, so the folder is created before the database is built in it.
    testsupport::TempFolder home;
    printtest::SamplePeople people;
};

TEST_F(DocumentDataTest, ValuesOfEveryKind)
{
    // The five inserts below create reference rows; SPSTUD and SPGRUP are then pointed at their
    // keys.
    auto& db = core::db();
    const qlonglong kind = insert(QStringLiteral("INSERT INTO SPVDOC (NAIM) VALUES (?)"),
                                  {QStringLiteral("Аттестат о среднем общем образовании")});
    const qlonglong school = insert(QStringLiteral("INSERT INTO SPUCH (NAIM, MEMO) VALUES (?, ?)"),
                                    {QStringLiteral("Школа № 5"), QStringLiteral("МБОУ «Средняя школа № 5»")});
    const qlonglong college = insert(QStringLiteral("INSERT INTO SPUCH (NAIM, MEMO) VALUES (?, ?)"),
                                     {QStringLiteral("Колледж"), QStringLiteral("ГБПОУ «Медицинский колледж № 1»")});
    const qlonglong form = insert(QStringLiteral("INSERT INTO SPFORM (NAIM, NAIM2) VALUES (?, ?)"),
                                  {QStringLiteral("очно-заочная"), QStringLiteral("по очно-заочной форме")});
    const qlonglong level = insert(QStringLiteral("INSERT INTO SPUR (NAIM) VALUES (?)"), {QStringLiteral("углубленной")});
    // PosOU and ZavOU both point into SPUCH, at different rows, so [ПОСТУПЛ.*] must show the
    // school and [ОКОНЧ.*] the college. Otl = -1 is a set flag and prints words. DUBL = 0 prints
    // nothing. D_R = NULL checks that every date form of a missing date is empty.
    db.execute(QStringLiteral("UPDATE SPSTUD SET IDV = ?, DocYr = 2019, DocS = '52', PosOU = ?, PosYr = 2020, "
                              "ZavOU = ?, ZavYr = 2024, Otl = -1, DUBL = 0, D_R = NULL WHERE ID = ?"),
               {kind, school, college, qlonglong(people.retrainee)});
    // There is no WHERE clause, so every group gets the form, level and order date, including
    // whichever group the retrainee is in.
    db.execute(QStringLiteral("UPDATE SPGRUP SET IDF = ?, IDX = ?, PRIKAZDAT = ?"), {form, level, QDate(2024, 6, 30)});
    // The flag at -1 makes [INF.isIO] print "и.о.".
    db.execute(QStringLiteral("UPDATE INF SET isIO = -1"));

    // Loads the row maps for one person and one kind of document; found tells whether the person
    // was read.
    const printing::DocumentData data =
        printing::LoadDocumentData(people.retrainee, core::RetrainingDiplomaTitle, core::RetrainingDocuments);
    ASSERT_TRUE(data.found);
    // Values not set above, such as the surname, [Dat], [SPOTD.MEMO] and the group's dates, come
    // from the fixture database. The derived forms add fixed words: NAIM2 "по очно-заочной форме"
    // becomes [ФОРМА.ОБУЧЕНИЯ] "по очно-заочной форме обучения". Two-digit years keep the last two
    // digits: 2024 gives "24".
    const std::pair<const char*, const char*> cases[] = {
        {"[FAM]", "Кузнецов"},
        {"[DocYr]", "2019"},
        {"[DocS]", "52"},
        {"[ВИДДОК.NAIM]", "Аттестат о среднем общем образовании"},
        {"[ПОСТУПЛ.NAIM]", "Школа № 5"},
        {"[ПОСТУПЛ.MEMO]", "МБОУ «Средняя школа № 5»"},
        {"[ОКОНЧ.NAIM]", "Колледж"},
        {"[ОКОНЧ.MEMO]", "ГБПОУ «Медицинский колледж № 1»"},
        {"[ФОРМА.NAIM]", "очно-заочная"},
        {"[ФОРМА.NAIM2]", "по очно-заочной форме"},
        {"[ФОРМА.ОБУЧЕНИЯ]", "по очно-заочной форме обучения"},
        {"[УРОВЕНЬ.NAIM]", "углубленной"},
        {"[УРОВЕНЬ.ПОДГОТОВКИ]", "углубленной подготовки"},
        {"[PosYr]", "2020"},
        {"[SPOTD.MEMO]", "34.02.01 Сестринское дело"},
        // Yes/no columns in words.
        {"[Otl]", "с отличием"},
        {"[DUBL]", ""},
        {"[DUBLMED]", ""},
        {"[INF.isIO]", "и.о."},
        // Dates whole and in parts.
        {"[Dat]", "02.04.2024"},
        {"[Dat.ДЕНЬ]", "02"},
        {"[Dat.МЕСЯЦ]", "апреля"},
        {"[Dat.ГОД]", "2024"},
        {"[Dat.ГГ]", "24"},
        {"[Dat.ПРОПИСЬЮ]", "«02» апреля 2024 г."},
        {"[SPGRUP.DatGAKMed.ДЕНЬ]", "01"},
        {"[SPGRUP.DatGAKMed.МЕСЯЦ]", "марта"},
        {"[SPGRUP.date_S.ГОД]", "2023"},
        {"[SPGRUP.date_Po]", "28.02.2024"},
        {"[SPGRUP.date_Po.МЕСЯЦ]", "февраля"},
        {"[SPGRUP.PRIKAZDAT.ДЕНЬ]", "30"},
        {"[D_R]", ""},
        {"[D_R.ДЕНЬ]", ""},
        {"[D_R.МЕСЯЦ]", ""},
        {"[D_R.ГГ]", ""},
        {"[D_R.ПРОПИСЬЮ]", ""},
        // The issue date: the person's own.
        {"[ДЕНЬ]", "02"},
        {"[МЕСЯЦ]", "апреля"},
        {"[ГОД]", "2024"},
        {"[ГГ]", "24"},
        {"[ДАТА ВЫДАЧИ]", "«02» апреля 2024 г."},
        // The earlier document without its number: no "№" of its own.
        {"[ДОКУМЕНТ ОБ ОБРАЗОВАНИИ]", "Аттестат о среднем общем образовании 52, 2019 год"},
        // Not stored: derived from the nominative names.
        {"[FamD]", "Кузнецову"},
        {"[ImD]", "Ивану"},
        {"[OtchD]", "Сергеевичу"},
    };
    // Each token is evaluated against the same loaded data; the token is attached to any failure.
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(valueOf(token, data), QString::fromUtf8(expected)) << token;

    // A person without references: nothing from the rows they would reach.
    const printing::DocumentData other =
        printing::LoadDocumentData(people.certificateHolder, core::SpecialistCertificate, core::SpecialistCertificates);
    // This person points at no document kind or school and has no flags or year. QString equality
    // treats null and empty alike, so either result passes.
    for (const char* token : {"[ВИДДОК.NAIM]", "[ПОСТУПЛ.MEMO]", "[Otl]", "[DocYr]"})
        EXPECT_EQ(valueOf(token, other), QString()) << token;
    // The certificate's issue date is the group's.
    EXPECT_EQ(valueOf("[ДЕНЬ]", other) + valueOf("[МЕСЯЦ]", other), QStringLiteral("05марта"));
}

// For each case, the nominative names and the stored dative names, NULL or text, are written. The
// printed dative names must be the stored ones where usable and derived from the nominative
// otherwise.
TEST_F(DocumentDataTest, StoredDativeNamesAreKeptMissingOnesDerived)
{
    struct Case {
        const char* fam;
        const char* im;
        const char* otch;
        const char* famD;  // stored; nullptr for Null
        const char* imD;
        const char* otchD;
        const char* expected;  // FamD ImD OtchD as printed
    };
    // The second case shows that empty or space-only stored values count as missing. The third
    // mixes a kept stored surname, a derived first name and a kept patronymic. Cases without a
    // patronymic still end with a space because the empty third value is joined.
    const Case cases[] = {
        {"Смирнова", "Анна", "Петровна", nullptr, nullptr, nullptr, "Смирновой Анне Петровне"},
        {"Смирнова", "Анна", "Петровна", "", " ", "", "Смирновой Анне Петровне"},
        {"Смирнова", "Анна", "Петровна", "Смирновой-Ли", nullptr, "Петровне", "Смирновой-Ли Анне Петровне"},
        {"Кузнецов", "Иван", "", nullptr, nullptr, nullptr, "Кузнецову Ивану "},
        // Without a patronymic the surname tells a woman's name from a man's.
        {"Ковалёва", "Саша", "", nullptr, nullptr, nullptr, "Ковалёвой Саше "},
        {"Ковалёв", "Саша", "", nullptr, nullptr, nullptr, "Ковалёву Саше "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // nullptr becomes a null QVariant, so the column is written as SQL NULL rather than as
        // empty text.
        const auto stored = [](const char* v) { return v ? QVariant(QString::fromUtf8(v)) : QVariant(); };
        // Every case overwrites the same person's row, so no case depends on what an earlier one
        // stored.
        core::db().execute(
            QStringLiteral("UPDATE SPSTUD SET FAM = ?, IM = ?, OTCH = ?, FamD = ?, ImD = ?, OtchD = ? WHERE ID = ?"),
            {QString::fromUtf8(c.fam), QString::fromUtf8(c.im), QString::fromUtf8(c.otch), stored(c.famD),
             stored(c.imD), stored(c.otchD), qlonglong(people.certificateHolder)});
        // Loads afresh after each update, so each case's values come from the database.
        const printing::DocumentData data =
            printing::LoadDocumentData(people.certificateHolder, core::CompletionCertificate, core::RetrainingDocuments);
        EXPECT_EQ(valueOf("[FamD]", data) + QLatin1Char(' ') + valueOf("[ImD]", data) + QLatin1Char(' ')
                      + valueOf("[OtchD]", data),
                  QString::fromUtf8(c.expected));
    }
    // The database is only read.
    EXPECT_TRUE(core::db().scalar(QStringLiteral("SELECT FamD FROM SPSTUD WHERE ID = ?"),
                                  {qlonglong(people.certificateHolder)}).isNull());
}

// The line marked SORT = 1 and VidDokum = 1 is given hours and a grade. The loaded grade lines
// must keep them on that heading, in order before the disciplines.
TEST_F(DocumentDataTest, SectionHeadingsKeepTheirHoursAndGrade)
{
    // Reads the key of one grade from SPBALL so the heading can refer to it, rather than assuming
    // a key value.
    const qlonglong good =
        jet::toLong(core::db().scalar(QStringLiteral("SELECT IDB FROM SPBALL WHERE NAIM = 'хорошо'")));
    // A module's total on its heading line.
    core::db().execute(QStringLiteral("UPDATE EXAM SET CH = '108', IDB = ? WHERE SORT = 1 AND VidDokum = 1"), {good});
    const printing::DocumentData data = printing::LoadDocumentData(
        people.retrainee, core::RetrainingDiplomaSupplement, core::RetrainingDocuments);
    struct Line {
        const char* discipline;
        const char* hours;
        const char* grade;
        bool heading;
    };
    const Line expected[] = {
        {"Общепрофессиональные дисциплины", "108", "хорошо", true},
        {"Анатомия", "72", "отлично", false},
        {"Фармакология", "36", "хорошо", false},
    };
    // Checked first so the indexed loop never reads past either array; std::size gives 3.
    ASSERT_EQ(data.grades.size(), std::size(expected));
    for (size_t i = 0; i < data.grades.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.grades[i].discipline, QString::fromUtf8(expected[i].discipline));
        EXPECT_EQ(data.grades[i].hours, QString::fromUtf8(expected[i].hours));
        EXPECT_EQ(data.grades[i].grade, QString::fromUtf8(expected[i].grade));
        EXPECT_EQ(data.grades[i].heading, expected[i].heading);
    }
}

// Each page's block between the start and end marks must equal the HTML the program generates.
// With the variable set, a differing block is rewritten into the page instead, and that page is
// not compared in that run.
TEST(PlaceholderPagesTest, HelpAndManualListTheTableAsItIs)
{
    // The pages hold the table between two marks; KALVETA_UPDATE_PAGES=1
    // writes it there from the program's table.
    const QString end = QStringLiteral("<!-- поля шаблона: конец -->");
    // Generated once and compared with both pages.
    const QString table = printing::PlaceholderTableHtml();
    for (const char* page : {"/Помощник ЭЖ/shablony.htm", "/manual/manual.html"}) {
        SCOPED_TRACE(page);
        QFile f(testsupport::sourceDataFolder() + QString::fromUtf8(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString html = QString::fromUtf8(f.readAll());
        f.close();
        // The start mark includes its newline, so the compared block begins on the next line. It
        // runs up to the end mark, including any newline right before it.
        const QString open = QStringLiteral("<!-- поля шаблона: начало -->\n");
        // indexOf finds the first occurrence of each mark; the asserts require the start mark to
        // exist and the end mark to follow it.
        const qsizetype from = html.indexOf(open);
        const qsizetype to = html.indexOf(end);
        ASSERT_GE(from, 0);
        ASSERT_GT(to, from);
        // The block begins just past the start mark. If the start mark were at 100 and 20
        // characters long, with the end mark at 400, the block would be the 280 characters from
        // 124.
        const QString listed = html.mid(from + open.size(), to - from - open.size());
        if (listed != table && qEnvironmentVariableIsSet("KALVETA_UPDATE_PAGES")) {
            // Replaces exactly the compared range. The file was closed after reading, so it is
            // reopened for writing with truncation, and the whole page is written back.
            html.replace(from + open.size(), to - from - open.size(), table);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(html.toUtf8());
            continue;
        }
        EXPECT_EQ(listed.toStdString(), table.toStdString());
    }
}

// The first part composes the earlier education document from kind, series, number and year,
// leaving out the pieces that are empty. The second part checks that the duplicate signer's
// position appears only for a duplicate.
TEST(PlaceholderValueTest, EarlierDocumentAndDuplicateSignerLeaveOutWhatIsMissing)
{
    struct Case {
        const char* kind;
        const char* series;
        const char* number;
        QVariant year;
        const char* expected;
    };
    // "№" and a non-breaking space come only with a number, and ", … год" only with a non-zero
    // year. A year of 0 is treated like a missing one.
    const Case cases[] = {
        {"аттестат", "АВ", "7381345", 2010, "аттестат АВ №\u00A07381345, 2010 год"},
        {"аттестат", "", "7381345", 2010, "аттестат №\u00A07381345, 2010 год"},
        {"аттестат", "АВ", "", QVariant(), "аттестат АВ"},
        {"", "", "", 2010, "2010 год"},
        {"", "", "", QVariant(), ""},
        {"", "", "", 0, ""},
    };
    const printing::Placeholder* earlier = FindPlaceholder(QStringLiteral("[ДОКУМЕНТ ОБ ОБРАЗОВАНИИ]"));
    ASSERT_NE(earlier, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh DocumentData per case, filled only with the keys under test and spelled in upper
        // case, as the value lookup reads them.
        printing::DocumentData data;
        data.documentKind.insert(QStringLiteral("NAIM"), QString::fromUtf8(c.kind));
        data.person.insert(QStringLiteral("DOCS"), QString::fromUtf8(c.series));
        data.person.insert(QStringLiteral("DOCN"), QString::fromUtf8(c.number));
        data.person.insert(QStringLiteral("DOCYR"), c.year);
        EXPECT_EQ(printing::PlaceholderValue(*earlier, data), QString::fromUtf8(c.expected));
    }

    // The position of the education authority signs only a duplicate.
    const printing::Placeholder* signer = FindPlaceholder(QStringLiteral("[ДУБЛИКАТ.ДОЛЖНОСТЬ]"));
    ASSERT_NE(signer, nullptr);
    const QString position = QStringLiteral("Начальник управления образования");
    // Holds the DUBL flag, the stored DRUO position and the expected text. The position is printed
    // only when the flag is set and a position is stored.
    const std::tuple<int, QString, QString> signers[] = {
        {-1, position, position}, {0, position, QString()}, {-1, QString(), QString()}};
    for (const auto& [duplicate, druo, expected] : signers) {
        printing::DocumentData data;
        data.person.insert(QStringLiteral("DUBL"), duplicate);
        data.institution.insert(QStringLiteral("DRUO"), druo);
        EXPECT_EQ(printing::PlaceholderValue(*signer, data), expected) << duplicate << druo.toStdString();
    }
}

TEST(PlaceholderValueTest, AnEmptyOrZeroValuePrintsNothingNorTheWordsThatFrameIt)
{
    using D = printing::DocumentData;
    struct Case {
        const char* token;
        // A pointer to member choosing which row map of the data receives the value, so one loop
        // can fill person, group, form or level.
        QVariantMap D::*row;
        const char* column;
        QVariant value;
        const char* expected;
    };
    // " 0 " prints nothing while "000000" prints as stored, so only a value that is a bare zero
    // once spaces are removed counts as missing. The derived form and level phrases vanish, fixed
    // words included, when their column is null, blank or empty.
    const Case cases[] = {
        {"[PosYr]", &D::person, "POSYR", 2010, "2010"},
        {"[PosYr]", &D::person, "POSYR", 0, ""},  // a year stored as 0
        {"[ZavYr]", &D::person, "ZAVYR", QVariant(), ""},
        {"[DocYr]", &D::person, "DOCYR", qlonglong(0), ""},
        {"[PRIL]", &D::person, "PRIL", QStringLiteral(" 0 "), ""},  // a blank's number stored as 0
        {"[PRIL]", &D::person, "PRIL", QStringLiteral("43 0008905"), "43 0008905"},
        {"[DocN]", &D::person, "DOCN", QStringLiteral("000000"), "000000"},  // a number of zeros is a number
        {"[SPGRUP.NormTime]", &D::group, "NORMTIME", QStringLiteral("10 месяцев"), "10 месяцев"},
        {"[ФОРМА.ОБУЧЕНИЯ]", &D::studyForm, "NAIM2", QStringLiteral("по очной форме"), "по очной форме обучения"},
        {"[ФОРМА.ОБУЧЕНИЯ]", &D::studyForm, "NAIM2", QVariant(), ""},
        {"[ФОРМА.ОБУЧЕНИЯ]", &D::studyForm, "NAIM2", QStringLiteral("  "), ""},
        {"[УРОВЕНЬ.ПОДГОТОВКИ]", &D::trainingLevel, "NAIM", QStringLiteral("базовой"), "базовой подготовки"},
        {"[УРОВЕНЬ.ПОДГОТОВКИ]", &D::trainingLevel, "NAIM", QStringLiteral(""), ""},
    };
    for (const Case& c : cases) {
        // A fresh DocumentData, so only the one value under test is present.
        D data;
        (data.*c.row).insert(QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(valueOf(c.token, data), QString::fromUtf8(c.expected)) << c.token << " = " << c.value.toString().toStdString();
    }
}

// For each signing case, checks the signer's name, the printed position and the duplicate position
// together, plus the plain stored fields.
TEST(PlaceholderValueTest, TheHeadSignsButADuplicateOfALiquidatedInstitutionNamesTheAuthoritysPosition)
{
    const char* const head = "Руководитель образовательной организации";
    const char* const authority = "Министр образования Кировской области";
    struct Case {
        const char* name;
        int duplicate;
        const char* druo;
        int acting;
        const char* fioruk;
        const char* signer;    // [РУКОВОДИТЕЛЬ]
        const char* position;  // [РУКОВОДИТЕЛЬ.ДОЛЖНОСТЬ]
        const char* duty;      // [ДУБЛИКАТ.ДОЛЖНОСТЬ], under a signature whose position the blank prints
    };
    // A liquidated institution's duplicate needs DUBL non-zero (-1 or 1) and DRUO non-blank after
    // trimming spaces and line breaks. Then the name is left empty and both positions carry the
    // authority's. Otherwise the head signs, prefixed "и.о. " when acting, unless the stored name
    // is blank.
    const Case cases[] = {
        {"the head", 0, "", 0, "Лаптева Н.В.", "Лаптева Н.В.", head, ""},
        {"an acting head", 0, "", -1, "Лаптева Н.В.", "и.о. Лаптева Н.В.", head, ""},
        {"a duplicate of a working institution", -1, "", 0, "Лаптева Н.В.", "Лаптева Н.В.", head, ""},
        {"a duplicate, the position only blanks and a line break", -1, " \r\n", -1, "Лаптева Н.В.",
         "и.о. Лаптева Н.В.", head, ""},
        {"no duplicate", 0, authority, -1, "Лаптева Н.В.", "и.о. Лаптева Н.В.", head, ""},
        {"a duplicate of a liquidated institution", -1, authority, -1, "Лаптева Н.В.", "", authority, authority},
        {"the same, the head not acting", -1, authority, 0, "Лаптева Н.В.", "", authority, authority},
        {"the same, the flag stored as 1", 1, authority, -1, "Лаптева Н.В.", "", authority, authority},
        {"the same, the position ending in a line break", -1, "Министр образования Кировской области\r\n", 0,
         "Лаптева Н.В.", "", authority, authority},
        {"no head named: not even «и.о.»", 0, "", -1, "  ", "", head, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printing::DocumentData data;
        data.person.insert(QStringLiteral("DUBL"), c.duplicate);
        data.institution.insert(QStringLiteral("DRUO"), QString::fromUtf8(c.druo));
        data.institution.insert(QStringLiteral("ISIO"), c.acting);
        data.institution.insert(QStringLiteral("FIORUK"), QString::fromUtf8(c.fioruk));
        EXPECT_EQ(valueOf("[РУКОВОДИТЕЛЬ]", data), QString::fromUtf8(c.signer));
        EXPECT_EQ(valueOf("[РУКОВОДИТЕЛЬ.ДОЛЖНОСТЬ]", data), QString::fromUtf8(c.position));
        EXPECT_EQ(valueOf("[ДУБЛИКАТ.ДОЛЖНОСТЬ]", data), QString::fromUtf8(c.duty));
        // A template of the user's own that signs with the plain fields
        // gets them as stored, whoever signs.
        EXPECT_EQ(valueOf("[INF.FIORUK]", data), QString::fromUtf8(c.fioruk).trimmed());
        EXPECT_EQ(valueOf("[INF.isIO]", data), c.acting ? QStringLiteral("и.о.") : QString());
    }
}

// For a token the table does not know, the note lists each cause found, joined by commas. These
// are misplaced spaces and Latin and Cyrillic letters that look alike. Then it names the closest
// known token after a semicolon, or gives only "такого поля нет" when none is close.
TEST(UnknownPlaceholderTest, SaysWhyAndNamesTheClosest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[ FAM ]", "лишние пробелы внутри скобок; ближе всего [FAM]"},
        {"[SPGRUP. NAIM]", "лишние пробелы внутри скобок; ближе всего [SPGRUP.NAIM]"},
        {"[ДАТАВЫДАЧИ]", "не хватает пробела внутри скобок; ближе всего [ДАТА ВЫДАЧИ]"},
        {"[ДАТАВЫДАЧИ ]", "пробелы внутри скобок не на своих местах; ближе всего [ДАТА ВЫДАЧИ]"},
        // Latin letters that look like Russian ones, and the other way round.
        {"[ФОPМA.NAIM]", "латинская буква «P» вместо русской, латинская буква «A» вместо русской; ближе всего "
                         "[ФОРМА.NAIM]"},
        {"[SPGRUР.NAIM]", "русская буква «Р» вместо латинской; ближе всего [SPGRUP.NAIM]"},
        {"[ ДУБЛИКAТ.ДОЛЖНОСТЬ]", "лишние пробелы внутри скобок, латинская буква «A» вместо русской; ближе всего "
                                  "[ДУБЛИКАТ.ДОЛЖНОСТЬ]"},
        // A slip of the pen, and a name like none.
        {"[SPGRUP.NAMI]", "такого поля нет; ближе всего [SPGRUP.NAIM]"},
        {"[ДИСЦИПЛИНЫ]", "такого поля нет; ближе всего [ДИСЦИПЛИНА]"},
        {"[Стаж работы по специальности]", "такого поля нет"},
    };
    for (const auto& [token, note] : cases) {
        // Asserting that lookup fails first guarantees each note is about a token that really is
        // unknown.
        ASSERT_EQ(FindPlaceholder(QString::fromUtf8(token)), nullptr) << token;
        EXPECT_EQ(printing::UnknownPlaceholderNote(QString::fromUtf8(token)).toStdString(), std::string(note)) << token;
    }
    // The warning has a heading line, one line per token in the given order as "token — note", and
    // a closing line, with no trailing newline.
    EXPECT_EQ(printing::UnknownPlaceholdersWarning({QStringLiteral("[ FAM ]"), QStringLiteral("[Стаж]")}),
              QStringLiteral("В шаблоне есть поля, которые программа не знает:\n"
                             "[ FAM ] — лишние пробелы внутри скобок; ближе всего [FAM]\n"
                             "[Стаж] — такого поля нет\n"
                             "Они оставлены в документе без изменений; поправьте их в документе или в шаблоне."));
}

// The grade table is left empty only if the template carries the grade line and the data has no
// grade lines. In these cases [ДИСЦИПЛИНА], in any letter case, marks that line, while [ОЦЕНКА]
// alone does not.
TEST(PlaceholderValueTest, AGradesTableStaysEmptyOnlyWhenTheTemplateHasOneAndThePersonNoLines)
{
    printing::DocumentData none;
    printing::DocumentData some;
    // Discipline, hours and grade; the heading flag is left at its default.
    some.grades.push_back({QStringLiteral("Анатомия"), QStringLiteral("72"), QStringLiteral("отлично")});
    struct Case {
        QStringList tokens;
        const printing::DocumentData* data;
        bool empty;
    };
    const Case cases[] = {
        {{"[FAM]", "[ДИСЦИПЛИНА]", "[ОЦЕНКА]"}, &none, true},
        {{"[дисциплина]"}, &none, true},
        {{"[FAM]", "[ДИСЦИПЛИНА]"}, &some, false},
        {{"[FAM]", "[ОЦЕНКА]"}, &none, false},  // no grades row
        {{}, &none, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printing::GradeTableStaysEmpty(c.tokens, *c.data), c.empty) << c.tokens.join(QLatin1Char(' ')).toStdString();
}

// Returns one note for a missing registration number and one for a missing issue date, in that
// order. A note is given only when a token the template prints needs that value and the data lacks
// it. Tokens are matched in any letter case, and unknown ones are ignored.
TEST(PlaceholderValueTest, MissingNumberAndDateAreThoseTheTemplatePrints)
{
    // Веснина's certificate data without the diploma's, and the reverse.
    printing::DocumentData certificate;
    certificate.person.insert(QStringLiteral("REGNOMMED"), QStringLiteral("1123457819123"));
    certificate.group.insert(QStringLiteral("DATMED"), QDate(2014, 6, 28));
    printing::DocumentData diploma;
    diploma.person.insert(QStringLiteral("REGNOM"), QStringLiteral("17910"));
    diploma.issueDate = QDate(2014, 11, 3);
    // Copies the diploma data. insert then replaces REGNOM, so only the number differs.
    printing::DocumentData zero = diploma;  // a number stored as 0 is none
    zero.person.insert(QStringLiteral("REGNOM"), QStringLiteral("0"));
    const QString number = QStringLiteral("без регистрационного номера");
    const QString date = QStringLiteral("без даты выдачи");
    struct Case {
        const char* name;
        QStringList tokens;
        const printing::DocumentData* data;
        QStringList expected;
    };
    // [REGNOMMED] needs the person's REGNOMMED, and [SPGRUP.DatMed.*] needs the group's DATMED.
    // [REGNOM] needs REGNOM, while [ДАТА ВЫДАЧИ] and [ГОД] need issueDate. [regnomUd] and [Dat]
    // read fields the diploma data leaves unset. So swapping the data between templates reports
    // both as missing.
    const Case cases[] = {
        {"certificate with its data", {"[REGNOMMED]", "[SPGRUP.DatMed.ПРОПИСЬЮ]", "[FamD]"}, &certificate, {}},
        {"certificate template, diploma data", {"[regnommed]", "[SPGRUP.DatMed.ДЕНЬ]"}, &diploma, {number, date}},
        {"diploma template, certificate data", {"[REGNOM]", "[ДАТА ВЫДАЧИ]"}, &certificate, {number, date}},
        {"diploma with its data", {"[REGNOM]", "[ГОД]"}, &diploma, {}},
        {"the удостоверение's number, the person's own date", {"[regnomUd]", "[Dat]"}, &diploma, {number, date}},
        {"neither printed", {"[FAM]", "[SPGRUP.DatGAK.ПРОПИСЬЮ]", "[НЕИЗВЕСТНОЕ]"}, &certificate, {}},
        {"a number of 0", {"[REGNOM]", "[ДАТА ВЫДАЧИ]"}, &zero, {number}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printing::MissingIssueDetails(c.tokens, *c.data), c.expected) << c.name;
}

// In the generated HTML each token is in bold. The blank's fields must come before the heading
// "Служебные поля" and the service fields after it.
TEST(PlaceholderPagesTest, FieldsOfTheBlankComeFirstServiceFieldsApart)
{
    const QString table = printing::PlaceholderTableHtml();
    const qsizetype service = table.indexOf(QStringLiteral("Служебные поля"));
    // Greater than zero: the heading must be present and cannot be at the very start.
    ASSERT_GT(service, 0);
    for (const char* token : {"[FAM]", "[SPGRUP.FIOSEK]", "[INF.FIORUK]", "[ДАТА ВЫДАЧИ]", "[ГГ]", "[ДИСЦИПЛИНА]"})
        EXPECT_LT(table.indexOf(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(token))), service) << token;
    for (const char* token : {"[ID]", "[SPGRUP.IDG]", "[INF.TopPronter]", "[INF.appMajor]", "[SPTPGR.Tmp5]"})
        EXPECT_GT(table.indexOf(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(token))), service) << token;
    // The commission as the blanks name it.
    EXPECT_TRUE(table.contains(QStringLiteral("ГЭК")));
    EXPECT_FALSE(table.contains(QStringLiteral("ГАК")));
}
