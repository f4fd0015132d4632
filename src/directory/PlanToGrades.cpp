/*
 * Copies the discipline list from the plan of a person's group into that person's grade lines in
 * EXAM, for one document kind. copyPlanToGrades asks the user to confirm and counts the plan rows
 * and the existing lines. It then picks one of three ways: insert into an empty list, replace
 * after deleting the kind's lines, or append only the plan rows that have no matching line. Each
 * way runs in its own transaction, reads the plan through planOf and writes each line through
 * addLine. Database errors are caught in copyPlanToGrades and shown in a message box, and the
 * outcome's way is then left at its default.
 */
#include "directory/PlanToGrades.h"

#include "core/AppState.h"
#include "platform/jet/Jet.h"
#include "platform/ui/Messages.h"

#include <QVariant>

#include <vector>

namespace directory {
namespace {

// The fields a plan row hands to a grade line.
struct PlanRow {
    QVariant discipline;  // IDD
    QVariant text;        // NAIM
    QVariant hours;       // CH
    QVariant institution; // IDZ
    QVariant courseWork;  // kursovaya
};

// The plan of the person's own group, in the order the plan is shown.
std::vector<PlanRow> planOf(jet::Database& db, qlonglong personId)
{
    std::vector<PlanRow> rows;
    // The plan is reached through the student's group (SPSTUD.IDG), so a person with no group row
    // or an empty plan gives an empty vector.
    auto rs = db.openRecordset(
        QStringLiteral("SELECT SPNAGR.IDD, SPNAGR.NAIM, SPNAGR.CH, SPNAGR.IDZ, SPNAGR.kursovaya "
                       "FROM SPNAGR INNER JOIN SPSTUD ON SPSTUD.IDG = SPNAGR.IDG "
                       "WHERE SPSTUD.ID = ? ORDER BY SPNAGR.SORT, SPNAGR.IDN"),
        jet::dbOpenSnapshot, {personId});
    for (; !rs->isEOF(); rs->moveNext())
        rows.push_back({rs->value(0), rs->value(1), rs->value(2), rs->value(3), rs->value(4)});
    rs->close();
    return rows;
}

// Writes one grade line from a plan row and gives it the order `sort`, or
// its own key when `sort` is 0.
void addLine(jet::Database& db, qlonglong personId, int vidDokum, const PlanRow& row, qlonglong sort)
{
    db.execute(QStringLiteral("INSERT INTO EXAM (ID, IDD, NAIM, CH, IDZ, kursovaya, VidDokum) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {personId, row.discipline, row.text, row.hours, row.institution, row.courseWork, vidDokum});
    const qlonglong key = db.lastInsertKey();
    // SORT needs a second statement because the key exists only after the insert. With sort 0 a
    // line's SORT equals its own IDE key.
    db.execute(QStringLiteral("UPDATE EXAM SET SORT = ? WHERE IDE = ?"), {sort > 0 ? sort : key, key});
}

int insertPlan(jet::Database& db, qlonglong personId, int docKind)
{
    const int vidDokum = core::vidDokumOf(docKind);
    const std::vector<PlanRow> plan = planOf(db, personId);
    for (const PlanRow& row : plan)
        addLine(db, personId, vidDokum, row, 0);
    // Every plan row is written and none is skipped, so the count always equals the plan size.
    return static_cast<int>(plan.size());
}

// A reference as the presence test compares it: Null stays Null, so that an
// empty reference matches only an empty one and 0 only 0.
QVariant referenceValue(const QVariant& v)
{
    // For example, Null stays an empty QVariant and "7" becomes 7. This lets the IS tests in
    // matchingLines tell a missing reference from the value 0.
    return jet::isNull(v) ? QVariant() : QVariant(jet::toLong(v));
}

// Lines of the person and kind that hold the plan row's values; an empty
// value matches only an empty value.
qlonglong matchingLines(jet::Database& db, qlonglong personId, int vidDokum, const PlanRow& row)
{
    // IDD and IDZ use IS, so Null matches only Null. CH and NAIM compare as text, with Null read
    // as '' under the RU collation. kursovaya counts only as zero or nonzero, so a stored 2
    // matches a plan 1.
    return jet::toLong(db.scalar(
        QStringLiteral("SELECT count(*) FROM EXAM WHERE ID = ? AND COALESCE(VidDokum, 0) = ? "
                       "AND IDD IS ? AND IDZ IS ? "
                       "AND COALESCE(CH, '') = ? COLLATE RU AND COALESCE(NAIM, '') = ? COLLATE RU "
                       "AND (COALESCE(kursovaya, 0) <> 0) = ?"),
        {personId, vidDokum, referenceValue(row.discipline), referenceValue(row.institution), jet::toText(row.hours),
         jet::toText(row.text), jet::toLong(row.courseWork) != 0 ? 1 : 0}));
}

QString errorText(const QString& context, const jet::Error& e)
{
    return context + QStringLiteral(" Ошибка: ") + e.numberAndDescription();
}

} // namespace

int insertPlanIntoGrades(qlonglong personId, int docKind)
{
    jet::Database& db = core::db();
    jet::Transaction transaction(db);
    const int written = insertPlan(db, personId, docKind);
    transaction.commit();
    return written;
}

int replaceGradesByPlan(qlonglong personId, int docKind)
{
    jet::Database& db = core::db();
    jet::Transaction transaction(db);
    // Only the lines of this person and kind are deleted; the person's lines of other kinds stay.
    db.execute(QStringLiteral("DELETE FROM EXAM WHERE ID = ? AND COALESCE(VidDokum, 0) = ?"),
               {personId, core::vidDokumOf(docKind)});
    const int written = insertPlan(db, personId, docKind);
    transaction.commit();
    return written;
}

int appendPlanToGrades(qlonglong personId, int docKind)
{
    jet::Database& db = core::db();
    jet::Transaction transaction(db);
    const int vidDokum = core::vidDokumOf(docKind);
    // The maximum is taken over the whole EXAM table, not just this person, so appended lines sort
    // after every existing line. An empty table starts numbering at 1.
    qlonglong sort = jet::toLong(db.scalar(QStringLiteral("SELECT COALESCE(MAX(SORT), 0) FROM EXAM")));
    int written = 0;
    for (const PlanRow& row : planOf(db, personId)) {
        // A plan row whose values already appear in a line of this person and kind is skipped and
        // not counted in written.
        if (matchingLines(db, personId, vidDokum, row) > 0)
            continue;
        addLine(db, personId, vidDokum, row, ++sort);
        ++written;
    }
    transaction.commit();
    return written;
}

PlanFillOutcome copyPlanToGrades(qlonglong personId, int docKind)
{
    PlanFillOutcome outcome;
    // Any answer but Yes returns the default outcome before the database is touched.
    if (ui::msgBox(QStringLiteral("Скопировать перечень дисциплин из учебного плана?"), ui::YesNo | ui::Question) !=
        ui::Yes)
        return outcome;

    // No person chosen: nothing to fill.
    if (personId <= 0)
        return outcome;

    // Both counts are read before anything is written, so a failed read changes nothing.
    qlonglong existing = 0;
    qlonglong planRows = 0;
    try {
        planRows = jet::toLong(core::db().scalar(
            QStringLiteral("SELECT count(*) FROM SPNAGR INNER JOIN SPSTUD ON SPSTUD.IDG = SPNAGR.IDG WHERE SPSTUD.ID = ?"),
            {personId}));
        existing = jet::toLong(core::db().scalar(
            QStringLiteral("SELECT count(*) FROM EXAM WHERE ID = ? AND COALESCE(VidDokum, 0) = ?"),
            {personId, core::vidDokumOf(docKind)}));
    } catch (const jet::Error& e) {
        ui::msgBox(errorText(QStringLiteral("Не удалось прочитать список дисциплин студента."), e),
                   ui::OkOnly | ui::Exclamation);
        return outcome;
    }

    // An empty plan would only take the person's lines away (grades
    // imported before the plan was typed): nothing is changed.
    if (planRows == 0) {
        ui::msgBox(QStringLiteral("В учебном плане группы студента нет ни одной строки: копировать нечего. "
                                  "Список дисциплин студента не изменен."),
                   ui::OkOnly | ui::Information);
        return outcome;
    }

    PlanFill way = PlanFill::Inserted;
    // With no existing lines the plan is inserted without a second question. Otherwise Yes
    // replaces the lines and No appends to them.
    if (existing > 0) {
        const int answer = ui::msgBox(QStringLiteral("Список дисциплин с оценками у данного студента не пуст. "
                                                     "\"Да\"- очищать данные, \"Нет\" - добавлять строки."),
                                      ui::YesNo | ui::Question);
        way = answer == ui::Yes ? PlanFill::Replaced : PlanFill::Appended;
    }

    try {
        switch (way) {
        case PlanFill::Inserted: outcome.lines = insertPlanIntoGrades(personId, docKind); break;
        case PlanFill::Replaced: outcome.lines = replaceGradesByPlan(personId, docKind); break;
        case PlanFill::Appended: outcome.lines = appendPlanToGrades(personId, docKind); break;
        // None is never chosen by the code above; it only completes the switch.
        case PlanFill::None: break;
        }
    } catch (const jet::Error& e) {
        ui::msgBox(errorText(QStringLiteral("Не удалось скопировать перечень дисциплин из учебного плана."), e),
                   ui::OkOnly | ui::Exclamation);
        return outcome;
    }
    // The way is recorded only after the chosen way has finished without an error.
    outcome.way = way;
    return outcome;
}

} // namespace directory
