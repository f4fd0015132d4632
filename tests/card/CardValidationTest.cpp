// The checks before a save: required and unique lines, hours, the questions
// of grade lines, plan lines and disciplines, and the registration numbers.
#include "CardTestSupport.h"
#include "support/BlankTexts.h"

#include <QCheckBox>

using namespace cardtest;
using card::frmSD1;

namespace {

// Drives a card through its save (Ok_Click) and checks what it refuses, the exact message it
// shows, where focus lands and what reaches the database. Each test opens a card with openCard,
// sets lines by index, and queues answers with messages_.answer before the click, because the
// card's question boxes take them in the order they are asked. A false Ok_Click means the save
// stopped; a visible card and DialogResult left at 0 confirm it. Some tests rename a table so that
// one of the card's queries fails, then check that the failure also stops the save.
class CardValidationTest : public CardTest {};

// Builds the exact text the card shows for an empty required field, with the caption in quotes;
// captions are read as UTF-8 so Cyrillic captions compare equal.
QString required(const char* caption)
{
    return QStringLiteral("Необходимо обязательно заполнить поле \"%1\".").arg(QString::fromUtf8(caption));
}

// Same as required(), but for a list where no row was chosen.
QString requiredList(const char* caption)
{
    return QStringLiteral("Необходимо обязательно выбрать строку в списке \"%1\".").arg(QString::fromUtf8(caption));
}

} // namespace

TEST_F(CardValidationTest, RequiredLinesStopTheSaveAtTheFirstEmptyOne)
{
    // kind picks the card, fill empties or sets lines, message is the expected text, and line is
    // the index that should get focus.
    const struct {
        int kind;
        std::function<void(frmSD1&)> fill;
        QString message;
        int line;
    } cases[] = {
        {core::Students, [](frmSD1& c) { c.Cm1(0)->setCurrentIndex(-1); }, requiredList("Группа"), 0},
        {core::Students, [](frmSD1& c) { c.setLineText(3, "   "); }, required("Имя"), 3},
        {core::Specialties, [](frmSD1& c) { c.setLineText(0, "Новая"); }, required("Полное наименование (для документов) (код и наименование)"), 1},
        {core::Users, [](frmSD1& c) { c.setLineText(0, "Новый"); }, requiredList("Роль"), 1},
        {core::MedicalSpecialties, [](frmSD1&) {}, required("Наименование"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages_.clear();
        // Only the student cases open kVesnina's row, with the third argument set (the same flag
        // later tests use for a copy); the others open an empty card.
        const auto card = openCard(c.kind, c.kind == core::Students ? kVesnina : 0, c.kind == core::Students);
        showCard(*card);
        c.fill(*card);
        EXPECT_FALSE(card->Ok_Click());
        ASSERT_GE(messages_.count(), 1);
        EXPECT_EQ(messages_.texts().last(), c.message);
        EXPECT_EQ(messages_.messages().back().style, ui::Exclamation);
        EXPECT_EQ(QApplication::focusWidget(), card->Элемент(c.line));
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(core::state().DialogResult, 0);
        // Marks the card unchanged before closing it, so the close meets no pending edit and the
        // loop goes on to a clean next case.
        card->setChanged(false);
        card->close();
    }
}

// A required line that shows nothing is not filled, whatever it is made of.
TEST_F(CardValidationTest, ARequiredLineThatShowsNothingIsNotFilled)
{
    // The surname read before the loop is compared at the end, which shows that no blank variant
    // reached the database.
    const QVariant surname = value("SELECT FAM FROM SPSTUD WHERE ID=?", {qlonglong(kVesnina)});
    for (const testsupport::BlankText& b : testsupport::kBlankTexts) {
        SCOPED_TRACE(b.name);
        messages_.clear();
        const auto card = openCard(core::Students, kVesnina);
        showCard(*card);
        card->setLineText(2, QString::fromUtf8(b.text));
        EXPECT_FALSE(card->Ok_Click());
        ASSERT_GE(messages_.count(), 1);
        EXPECT_EQ(messages_.texts().last(), required("Фамилия"));
        EXPECT_EQ(QApplication::focusWidget(), card->Элемент(2));
        card->setChanged(false);
        card->close();
    }
    EXPECT_EQ(value("SELECT FAM FROM SPSTUD WHERE ID=?", {qlonglong(kVesnina)}), surname);
}

// Three groups are tried. A pick from list 16 with nothing else set saves (DialogResult -1). The
// same pick plus check 20 makes the wording line required. With no pick in list 16, the specialty
// list is required.
TEST_F(CardValidationTest, GroupCardWaivesItsListsForAMedicalSpecialtyAndItsWordingOutsideRetraining)
{
    const auto card = openCard(core::Groups);
    card->setLineText(0, QStringLiteral("М 11"));
    chooseEntry(card->Cm1(16), card->Cm1(16)->itemText(0));
    // No specialty chosen, wording empty, no retraining period: passes.
    EXPECT_TRUE(card->Ok_Click());
    EXPECT_EQ(core::state().DialogResult, -1);

    messages_.clear();
    const auto period = openCard(core::Groups);
    period->setLineText(0, QStringLiteral("М 12"));
    chooseEntry(period->Cm1(16), period->Cm1(16)->itemText(0));
    // Setting check 20 is what turns the empty wording line into a refusal on this otherwise
    // passing card.
    period->Ch1(20)->click();
    EXPECT_FALSE(period->Ok_Click());
    EXPECT_EQ(messages_.texts().last(),
              required("Наименование специальности/профессии (уточненное) (код и наименование)"));

    // Without a medical specialty the specialty is required.
    messages_.clear();
    const auto plain = openCard(core::Groups);
    plain->setLineText(0, QStringLiteral("М 13"));
    EXPECT_FALSE(plain->Ok_Click());
    EXPECT_EQ(messages_.texts().last(), requiredList("Специальность/профессия"));
}

// The message quotes the typed value trimmed ("  п 31 " becomes "п 31"), while the comparison
// ignores letter case against the existing "П 31".
TEST_F(CardValidationTest, UniqueValuesIgnoreLetterCaseAndTheRowItself)
{
    const QString duplicate =
        QStringLiteral("Значение \"%1\" поля \"Учебная группа\" уже имеется в другой строке справочника. Измените "
                       "введенное значение.");
    // Another group's name in other letters.
    auto card = openCard(core::Groups, kGroupZ41);
    card->setLineText(0, QStringLiteral("  п 31 "));
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_EQ(messages_.texts().last(), duplicate.arg(QStringLiteral("п 31")));

    // The edited row itself is no duplicate.
    messages_.clear();
    // Typing "/1" into Text1(11) leaves the group name as stored, so the save passes only if the
    // unique check skips the edited row itself.
    card = openCard(core::Groups, kGroupZ41);
    typeText(card->Text1(11), QStringLiteral("/1"));
    EXPECT_TRUE(card->Ok_Click());
    EXPECT_EQ(messages_.count(), 0);

    // A copy meets the row it was copied from.
    card = openCard(core::Groups, kGroupZ41, true);
    // A copy still carries "З 41", so it meets its source row, and the message names that value.
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_EQ(messages_.texts().last(), duplicate.arg(QStringLiteral("З 41")));
}

TEST_F(CardValidationTest, AValueWithQuotesIsComparedLikeAnyOther)
{
    // The stored value differs from the typed one only in letter case, so quotes inside it must
    // not change the comparison.
    db().execute("INSERT INTO SPFORM (NAIM) VALUES (?)", {QStringLiteral("очная \"вечерняя\"")});
    auto card = openCard(core::StudyForms);
    card->setLineText(0, QStringLiteral("ОЧНАЯ \"ВЕЧЕРНЯЯ\""));
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_TRUE(messages_.texts().last().startsWith(QStringLiteral("Значение \"ОЧНАЯ \"ВЕЧЕРНЯЯ\"\" поля")));

    card = openCard(core::StudyForms);
    // This value would match rows only if it were read as query text; the passing save shows it is
    // compared as a plain value.
    card->setLineText(0, QStringLiteral("ч' OR '1'='1"));
    EXPECT_TRUE(card->Ok_Click());
}

TEST_F(CardValidationTest, FailedUniqueTestStopsTheSave)
{
    // With SPUR gone, the unique check's query fails; the save must stop with the "could not
    // check" message and DialogResult must stay 0.
    db().execute("ALTER TABLE SPUR RENAME TO SPUR_AWAY");
    const auto card = openCard(core::TrainingLevels);
    card->setLineText(0, QStringLiteral("высшей"));
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_TRUE(messages_.texts().last().startsWith(
        QStringLiteral("Не удалось проверить, нет ли значения \"высшей\" поля \"Наименование\"")));
    EXPECT_EQ(core::state().DialogResult, 0);
}

TEST_F(CardValidationTest, HoursAreAtMostFiftyCharactersAndAnEmptyLineMayGetACross)
{
    const long planLine = 1;
    auto card = openCard(core::StudyPlan, planLine);
    // 51 characters are refused and 50 are accepted, so the limit of 50 includes the bound.
    card->setLineText(3, QString(51, 'x'));
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_EQ(messages_.texts().last(),
              QStringLiteral("Значение поля \"Количество часов, час.\" не должно содержать более 50 символов."));

    card->setLineText(3, QString(50, '1'));
    EXPECT_TRUE(card->Ok_Click());

    // Blanks only: the question; Да puts "х", Нет leaves it empty.
    for (int answer : {int(ui::Yes), int(ui::No)}) {
        messages_.clear();
        card = openCard(core::StudyPlan, planLine);
        card->setLineText(3, QStringLiteral("   "));
        messages_.answer(answer);
        EXPECT_TRUE(card->Ok_Click());
        EXPECT_EQ(messages_.texts().first(),
                  QStringLiteral("Не заполнено количество часов. Проставить символ \"х\" в графу \"Количество часов, "
                                 "час.\"?"));
        EXPECT_EQ(messages_.messages().front().style, ui::YesNo | ui::Question);
        const QVariant stored = value("SELECT CH FROM SPNAGR WHERE IDN = ?", {qlonglong(planLine)});
        if (answer == ui::Yes)
            EXPECT_EQ(jet::toText(stored), QStringLiteral("х"));
        else
            EXPECT_TRUE(jet::isNull(stored));
    }
}

TEST_F(CardValidationTest, GradeLineAsksAboutMissingAndRepeatedDisciplinesAndGrades)
{
    const long person = kVesnina;
    const QString noDiscipline = QStringLiteral(
        "Наименование дисциплины не заполнено. Если в этой строке необходима оценка, то такая строка будет "
        "распечатана в документах, но не будет видна в итоговой ведомости оценок. Продолжить?");
    const QString repeated = QStringLiteral("Такая дисциплина (строка) уже имеется в этом списке у данного студента. "
                                            "Вы хотите ввести еще одну строку с таким же наименованием?");
    const QString noGrade = QStringLiteral("Оценка не была введена. Продолжить?");

    // No discipline: Да goes straight on to the grade question.
    core::state().CurrentStudentId = person;
    // Opens an empty grade card in document kind 0 for group Б 31, with CurrentStudentId set so
    // the repeat check looks at this person's lines.
    auto card = openCard(core::Grades, 0, false, 0, kGroupB31);
    card->setLineText(3, QStringLiteral("10"));
    // Answers are used in order: Да to the missing-discipline question, then Нет to the
    // missing-grade question, which stops the save.
    messages_.answer(ui::Yes);
    messages_.answer(ui::No);
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_EQ(messages_.texts(), (QStringList{noDiscipline, noGrade}));
    // DefaultButton2 makes the second button, Нет, the default of the first question.
    EXPECT_EQ(messages_.messages().front().style, ui::YesNo | ui::Exclamation | ui::DefaultButton2);

    // A discipline the person has in this document kind: asked; Нет stops.
    messages_.clear();
    card = openCard(core::Grades, 0, false, 0, kGroupB31);
    card->setLineText(3, QStringLiteral("10"));
    // Discipline 12 already has a line of this person in kind 0, so the repeat question comes, and
    // with no queued answer the save stops.
    chooseEntry(card->Cm1(1), jet::toText(value("SELECT NAIM FROM SPPRED WHERE IDD = 12")));
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_EQ(messages_.texts(), QStringList{repeated});

    // The same discipline in another document kind passes without asking.
    messages_.clear();
    card = openCard(core::Grades, 0, false, core::RetrainingDocuments, kGroupB31);
    card->setLineText(3, QStringLiteral("10"));
    chooseEntry(card->Cm1(1), jet::toText(value("SELECT NAIM FROM SPPRED WHERE IDD = 12")));
    chooseEntry(card->Cm1(4), QStringLiteral("отлично"));
    EXPECT_TRUE(card->Ok_Click());
    EXPECT_EQ(messages_.count(), 0);
    // The saved row takes the document kind the card was opened with, which is 1 here.
    EXPECT_EQ(jet::toLong(value("SELECT VidDokum FROM EXAM WHERE IDE = ?", {qlonglong(core::state().CurrentRowId)})), 1);
}

TEST_F(CardValidationTest, GradeLineWithoutADocumentKindIsNoRepeat)
{
    // The person's only line of the discipline has no document kind: it
    // belongs to no window's list, so a new line of kind 0 is no repeat.
    core::state().CurrentStudentId = kVesnina;
    // Clearing VidDokum on the person's lines of discipline 12 leaves none with a kind, which the
    // next assertion confirms before the card is tried.
    db().execute("UPDATE EXAM SET VidDokum = NULL WHERE ID = ? AND IDD = 12", {qlonglong(kVesnina)});
    ASSERT_EQ(jet::toLong(value("SELECT count(*) FROM EXAM WHERE ID = ? AND IDD = 12 AND VidDokum IS NOT NULL",
                                {qlonglong(kVesnina)})),
              0);
    auto card = openCard(core::Grades, 0, false, 0, kGroupB31);
    card->setLineText(3, QStringLiteral("10"));
    chooseEntry(card->Cm1(1), jet::toText(value("SELECT NAIM FROM SPPRED WHERE IDD = 12")));
    chooseEntry(card->Cm1(4), QStringLiteral("отлично"));
    EXPECT_TRUE(card->Ok_Click());
    // On failure, the message dump shows which unexpected question was asked.
    EXPECT_EQ(messages_.count(), 0) << messages_.texts().join('\n').toStdString();
}

TEST_F(CardValidationTest, ANumberTestThatCannotRunStopsTheSave)
{
    const auto card = openCard(core::Students, 3);
    showCard(*card);
    card->setLineText(6, QStringLiteral("555"));
    // With SPGRUP renamed, the query behind the number check fails, so the card cannot tell
    // whether "555" is taken.
    db().execute("ALTER TABLE SPGRUP RENAME TO SPGRUP_away");  // the test's query cannot run
    EXPECT_FALSE(card->Ok_Click());
    ASSERT_EQ(messages_.count(), 1);
    EXPECT_TRUE(messages_.texts().first().startsWith(
        QStringLiteral("Не удалось проверить, нет ли номера \"555\" у другого студента.")))
        << messages_.texts().first().toStdString();
    // Focus returns to the number field, and the next line shows that the refused number was not
    // stored.
    EXPECT_EQ(QApplication::focusWidget(), card->Text1(6));
    EXPECT_NE(jet::toText(value("SELECT REGNOMMED FROM SPSTUD WHERE ID = 3")), QStringLiteral("555"));
    card->setChanged(false);
    card->close();
    // Restores the table name so that later tests find SPGRUP again.
    db().execute("ALTER TABLE SPGRUP_away RENAME TO SPGRUP");
}

TEST_F(CardValidationTest, PlanDuplicateTestUsesTheCardsOwnGroup)
{
    const QString repeated = QStringLiteral("Такая дисциплина (строка) уже имеется в учебном плане данной группы. Вы "
                                            "хотите ввести еще одну строку с таким же наименованием?");
    // Discipline 43 sits only in plans 3 and 5, so a repeat depends on which group's plan is
    // searched.
    const QString discipline = jet::toText(value("SELECT NAIM FROM SPPRED WHERE IDD = 43"));  // only in plans 3 and 5
    // The window shows group "Б 31"; the card's line names "П 31", whose plan has it.
    auto card = openCard(core::StudyPlan, 0, false, -1, kGroupB31);
    chooseEntry(card->Cm1(0), QStringLiteral("П 31"));
    chooseEntry(card->Cm1(1), discipline);
    card->setLineText(3, QStringLiteral("12"));
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_EQ(messages_.texts(), QStringList{repeated});

    messages_.clear();
    // Swapped: the window shows П 31 and the card picks Б 31, whose plan lacks it, so the save
    // passes silently.
    card = openCard(core::StudyPlan, 0, false, -1, kGroupP31);
    chooseEntry(card->Cm1(0), QStringLiteral("Б 31"));
    chooseEntry(card->Cm1(1), discipline);
    card->setLineText(3, QStringLiteral("12"));
    EXPECT_TRUE(card->Ok_Click());
    EXPECT_EQ(messages_.count(), 0);
}

TEST_F(CardValidationTest, TrailingEmptyLinesOfADisciplineAreKeptOrStripped)
{
    for (int answer : {int(ui::Yes), int(ui::No)}) {
        messages_.clear();
        const auto card = openCard(core::Disciplines);
        // %1 is the answer's value, so the stored names show it: "Физика 6\r\n \n" with Да is kept
        // as "Физика 6\n \n" ("\r\n" becomes "\n"), and with Нет it is stripped to "Физика 7".
        const QString name = QStringLiteral("Физика %1\r\n \n").arg(answer);
        card->setLineText(0, name);
        chooseEntry(card->Cm1(1), QStringLiteral("Дисциплина"));
        messages_.answer(answer);
        EXPECT_TRUE(card->Ok_Click());
        ASSERT_EQ(messages_.count(), 1);
        EXPECT_TRUE(messages_.texts().first().startsWith(QStringLiteral("Наименование дисциплины содержит в конце")));
        const QString stored =
            jet::toText(value("SELECT NAIM FROM SPPRED WHERE IDD = ?", {qlonglong(core::state().CurrentRowId)}));
        EXPECT_EQ(stored, answer == ui::Yes ? QStringLiteral("Физика 6\n \n") : QStringLiteral("Физика 7"));
    }
}

TEST_F(CardValidationTest, RepeatedRegistrationNumberOffersTheNextOne)
{
    // Person 3 ("Шилов") is given person 1's certificate number.
    const QString question = QStringLiteral(
        "Такой регистрационный номер Кальветы имеется у студента \"Веснина Ольга Андреевна\" в группе \"Б 31\". "
        "Рекомендуем Вам исправить номер, следующий регистрационный номер по порядку: 11111235. \"Да\" - вписать "
        "этот номер, \"Нет\" - исправить вручную, \"Отмена\" - сохранить повторяющийся номер.");
    const struct {
        int answer;
        bool saved;
        const char* stored;
    } cases[] = {
        {ui::Yes, true, "11111235"},
        {ui::No, false, nullptr},
        {ui::Cancel, true, "11111234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Clears person 3's number before each case, so what is stored afterwards comes from that
        // case alone.
        db().execute("UPDATE SPSTUD SET REGNOMMED = NULL WHERE ID = 3");
        messages_.clear();
        const auto card = openCard(core::Students, 3);
        showCard(*card);
        // Blanks around the number are dropped before the check; Отмена stores "11111234" trimmed.
        card->setLineText(6, QStringLiteral(" 11111234 "));
        messages_.answer(c.answer);
        // Да writes the offered next number, 11111235. Нет stops the save with focus on the
        // number. Отмена saves the repeated number.
        EXPECT_EQ(card->Ok_Click(), c.saved);
        ASSERT_EQ(messages_.count(), 1);
        EXPECT_EQ(messages_.texts().first(), question);
        // Its Отмена saves the number: Esc does not answer it.
        EXPECT_EQ(messages_.messages().front().style, ui::YesNoCancel | ui::Question | ui::ButtonsOnly);
        const QVariant stored = value("SELECT REGNOMMED FROM SPSTUD WHERE ID = 3");
        if (c.saved) {
            EXPECT_EQ(jet::toText(stored), QString::fromUtf8(c.stored));
        } else {
            EXPECT_TRUE(jet::isNull(stored));
            EXPECT_EQ(QApplication::focusWidget(), card->Text1(6));
            card->setChanged(false);
            card->close();
        }
    }
}

TEST_F(CardValidationTest, OwnNumberIsNoRepeatButTheCopiedOnesIs)
{
    // Saving the person's own row with its unchanged number asks nothing, so the check skips the
    // row itself.
    auto card = openCard(core::Students, kVesnina);
    typeText(card->Text1(10), QStringLiteral("квитанция"));
    EXPECT_TRUE(card->Ok_Click());
    EXPECT_EQ(messages_.count(), 0);

    // A copy carries kVesnina's number and meets her row; Нет stops the save.
    card = openCard(core::Students, kVesnina, true);
    messages_.answer(ui::No);
    EXPECT_FALSE(card->Ok_Click());
    EXPECT_TRUE(messages_.texts().first().startsWith(QStringLiteral("Такой регистрационный номер Кальветы имеется у "
                                                                    "студента \"Веснина Ольга Андреевна\"")));
}

TEST_F(CardValidationTest, RepeatedRetrainingDocumentNumberIsCheckedInItsLayoutOnly)
{
    // Person 1 in the retraining layout is given person 4's document number.
    auto card = openCard(core::Students, kVesnina, false, core::RetrainingDocuments);
    card->setLineText(11, QStringLiteral("1"));
    messages_.answer(ui::Yes);
    EXPECT_TRUE(card->Ok_Click());
    ASSERT_EQ(messages_.count(), 1);
    EXPECT_TRUE(messages_.texts().first().startsWith(QStringLiteral(
        "Такой регистрационный номер документа переподготовки имеется у студента \"Крылова Марина Викторовна\" в "
        "группе \"П 31\". Рекомендуем Вам исправить номер, следующий регистрационный номер по порядку: 2.")));
    EXPECT_EQ(jet::toText(value("SELECT regnomDoc FROM SPSTUD WHERE ID = 1")), QStringLiteral("2"));
    // In the certificate layout the certificate number alone is checked.
    messages_.clear();
    card = openCard(core::Students, 4);
    card->setLineText(6, QStringLiteral("777"));
    EXPECT_TRUE(card->Ok_Click());
    EXPECT_EQ(messages_.count(), 0);
}
