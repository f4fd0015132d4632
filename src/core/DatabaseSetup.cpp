/*
 * Opens, verifies and upgrades the program's database file, or creates a new one. Opening takes
 * the file through openExclusively, which reports each refusal by its cause. Upgrade then checks
 * the core tables against the required structure and, inside one transaction, adds the missing
 * tables, columns and search indexes, widens columns and writes the version stamp. NewDatabaseFile
 * builds the core tables in a hidden temporary file beside the target and moves it onto the target
 * only in finish; its destructor removes the temporary unless finish succeeded. Messages name the
 * file as the user should see it, and engine texts are rewritten to that name.
 */
#include "core/DatabaseSetup.h"

#include "core/AppState.h"
#include "core/DatabaseStructure.h"
#include "core/DefaultMedicalSpecialties.h"
#include "core/DefaultPrintHouses.h"
#include "platform/jet/Jet.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

namespace core {
namespace {

// ---- messages --------------------------------------------------------------

const QString kCannotContinueFile = QStringLiteral(". Продолжение работы с этим файлом невозможно.");
// Ends the type, size and index mismatch messages; kCannotContinueFile ends the missing-table,
// missing-column and missing-index ones.
const QString kCannotContinue = QStringLiteral(" не соответствует формату. Продолжение работы невозможно.");

// The one form in which engine errors enter the messages: the number together with the
// description.
QString errorText(const jet::Error& e)
{
    return e.numberAndDescription();
}

QString msgFileNotFound(const QString& path)
{
    return QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!");
}

// Shown both when an open meets a file in use and when a concurrent creation holds the new file.
QString msgExclusiveAccess(const QString& path)
{
    return QStringLiteral("Для открытия базы данных: ") + path
        + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту базу данных, "
                         "после чего запустите программу ")
        + QLatin1Char('"') + ui::applicationTitle() + QLatin1Char('"') + QStringLiteral(" заново.");
}

QString msgNotADatabase(const QString& path)
{
    return QStringLiteral("Файл ") + path
        + QStringLiteral(" не является файлом базы данных программы. Продолжение работы с этим файлом невозможно.");
}

// openExclusively picks this over msgNotADatabase when the file it was refused has size 0.
QString msgEmptyFile(const QString& path)
{
    return QStringLiteral("Файл ") + path
        + QStringLiteral(" пуст (0 байт) и не является файлом базы данных программы. Продолжение работы с этим файлом "
                         "невозможно.");
}

// The cause once: the engine's own account of the damage.
QString msgDamaged(const QString& path, const jet::Error& e)
{
    // When the engine gives no cause, its description is shown instead.
    const QString cause = e.cause().isEmpty() ? e.description() : e.cause();
    return QStringLiteral("Файл базы данных ") + path + QStringLiteral(" поврежден (") + cause
        + QStringLiteral("). Продолжение работы с этим файлом невозможно.");
}

QString msgUnreadable(const QString& path)
{
    return QStringLiteral("Нет права на чтение файла базы данных ") + path
        + QStringLiteral(". Разрешите чтение этого файла или выберите другой файл. Продолжение работы с этим файлом "
                         "невозможно.");
}

QString msgReadOnlyFile(const QString& path)
{
    return QStringLiteral("Файл базы данных ") + path
        + QStringLiteral(" доступен только для чтения: изменения в нем нельзя было бы сохранить. Разрешите запись в "
                         "этот файл, после чего откройте базу данных снова.");
}

QString msgReadOnlyFolder(const QString& path)
{
    // The folder named is the absolute directory of the path.
    return QStringLiteral("Папка ") + QFileInfo(path).absolutePath() + QStringLiteral(", в которой лежит файл базы данных ")
        + path
        + QStringLiteral(", закрыта для записи, а при каждом сохранении программа создает в ней служебный файл: "
                         "изменения нельзя было бы сохранить. Разрешите запись в эту папку или перенесите файл в "
                         "другую папку, после чего откройте базу данных снова.");
}

QString msgCannotOpen(const QString& path, const jet::Error& e)
{
    return QStringLiteral("Не удалось открыть файл базы данных ") + path + QStringLiteral(". Ошибка: ") + errorText(e);
}

// Upgrade shows this for any failure that reaches its commit, including a severe failure that a
// step had ignored.
QString msgCannotSave(const QString& path, const jet::Error& e)
{
    return QStringLiteral("Не удалось сохранить изменения структуры файла базы данных ") + path
        + QStringLiteral(". Ошибка: ") + errorText(e) + QStringLiteral(" Продолжение работы с этим файлом невозможно.");
}

QString msgNewerVersion()
{
    return QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой рекомендуется "
                          "обновить программу.");
}

QString msgMissingTable(const QString& table)
{
    return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: ") + table
        + kCannotContinueFile;
}

QString msgMissingColumn(const QString& table, const QString& column)
{
    return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ") + table
        + QStringLiteral(" отсутствует поле: ") + column + kCannotContinueFile;
}

QString msgWrongType(const QString& table, const QString& column)
{
    return QStringLiteral("Тип данных поля ") + column + QStringLiteral(" таблицы ") + table + kCannotContinue;
}

QString msgWrongSize(const QString& table, const QString& column)
{
    return QStringLiteral("Размер поля ") + column + QStringLiteral(" таблицы ") + table + kCannotContinue;
}

QString msgWrongAttributes(const QString& table, const QString& column)
{
    return QStringLiteral("Параметры поля ") + column + QStringLiteral(" таблицы ") + table
        + QStringLiteral(" не соответствуют формату. Продолжение работы невозможно.");
}

QString msgMissingIndex(const QString& table, const QString& index)
{
    return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ") + table
        + QStringLiteral(" отсутствует индекс: ") + index + kCannotContinueFile;
}

QString msgWrongIndex(const QString& table, const QString& index)
{
    return QStringLiteral("Параметры индекса ") + index + QStringLiteral(" таблицы ") + table + kCannotContinue;
}

QString msgCheckFailed()
{
    return QStringLiteral("Возникли непредвиденные ошибки при проверке файла базы данных на соответствие формату. "
                          "Продолжение работы с этим файлом невозможно.");
}

QString msgCreateFailed(const jet::Error& e)
{
    return QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ") + errorText(e);
}

// Both name the engine's cause after the table (a full disk, say).
QString msgCannotCreateTable(const QString& table, const jet::Error& e)
{
    return QStringLiteral("Не удалось создать таблицу ") + table
        + QStringLiteral(". Продолжение работы с базой данных невозможно! Ошибка: ") + errorText(e);
}

QString msgCannotAlterTable(const QString& table, const jet::Error& e)
{
    return QStringLiteral("Не удалось обновить структуру таблицы ") + table
        + QStringLiteral(". Продолжение работы с базой данных невозможно! Ошибка: ") + errorText(e);
}

// Shown with a plain OK box, unlike the critical alteration messages.
QString msgCannotWiden(const QString& table, const jet::Error& e)
{
    return QStringLiteral("Не удалось изменить размер текстового поля в таблице ") + table
        + QStringLiteral(". Ошибка: ") + errorText(e)
        + QStringLiteral(" Закройте другие программы, использующие базу данных и отройте программу в монопольном "
                         "режиме.");
}

// Used by reportExisting when the target exists and no other program holds it.
const QString kExistsDescription = QStringLiteral("База данных уже существует.");

// ---- helpers ---------------------------------------------------------------

qlonglong versionNumber(qlonglong major, qlonglong minor, qlonglong revision)
{
    // Example: 2.15.3 gives 2*1000000 + 15*1000 + 3 = 2015003. The order holds only while minor
    // and revision stay under 1000.
    return major * 1000000 + minor * 1000 + revision;
}

// The stored name of a table whose upper-cased name equals `name`.
std::optional<QString> findTable(jet::Database& db, const QString& name)
{
    try {
        for (const QString& t : db.tableNames()) {
            // Names are compared upper-cased. An error while listing tables counts as not found,
            // which checkCoreTables then reports as a missing table.
            if (t.toUpper() == name.toUpper())
                return t;
        }
    } catch (const jet::Error&) {
        // Treated as not found.
    }
    return std::nullopt;
}

jet::FieldDef fieldOf(const ColumnSpec& c)
{
    // Copies name, type, size and attributes; callers override the name or attributes when they
    // need to.
    jet::FieldDef f;
    f.name = c.columnName();
    f.type = c.type;
    f.size = c.size;
    f.attributes = c.attributes;
    return f;
}

// The file itself and what the engine keeps beside it.
void removeDatabaseFiles(const QString& path)
{
    // The results of the removals are not checked, so a file that cannot be removed stays where it
    // is.
    QFile::remove(path);
    for (const QString& companion : companionFiles(path))
        QFile::remove(companion);
}

// Whether another program holds the file at `path`.
bool heldElsewhere(const QString& path)
{
    try {
        // Only errFileInUse counts as held; any other error, such as a missing file, counts as not
        // held.
        jet::FileHold::take(path);
    } catch (const jet::Error& e) {
        return e.number() == jet::errFileInUse;
    }
    return false;
}

// Failures that leave the file unable to take any change: they end the
// upgrade even where a step's own failure is ignored.
bool isSevere(const jet::Error& e)
{
    // These are the errors that turn an ignored step failure into the failure of the whole
    // upgrade.
    switch (e.number()) {
    case jet::errDiskFull:
    case jet::errIo:
    case jet::errReadOnlyFile:
    case jet::errFileInUse:
    case jet::errDamaged: return true;
    default: return false;
    }
}

// ---- open mode -------------------------------------------------------------

// Verifies and upgrades an open file. Every change is made in one
// transaction: a failure leaves the file as it was.
class Upgrade {
public:
    // The database is held by reference and must outlive the Upgrade; shownPath is used only in
    // messages.
    Upgrade(jet::Database& db, const QString& shownPath) : db_(db), path_(shownPath) {}

    bool run()
    {
        // Read before the transaction, so a newer-version notice is shown even when a later step
        // fails.
        readVersionStamp();
        try {
            jet::Transaction tx(db_);
            // The steps run in order, and the first one that fails has already shown its message.
            // Returning here leaves tx uncommitted, so none of the changes is kept.
            if (!(checkCoreTables() && addMissingTables() && addMissingColumns() && widenColumns() && addSearchIndexes()))
                return false;
            // A file newer than the program keeps its own stamp.
            if (!fileIsNewer_)
                writeVersionStamp();
            if (severe_)
                return fail(msgCannotSave(path_, *severe_), ui::Critical);
            tx.commit();
        } catch (const jet::Error& e) {
            // The first severe failure a step ignored is reported in place of the one thrown,
            // because it is the earlier cause.
            return fail(msgCannotSave(path_, severe_ ? *severe_ : e), ui::Critical);
        }
        return true;
    }

private:
    // Shows the message and returns false, so a step can end with `return fail(...)`.
    bool fail(const QString& text, int icon)
    {
        ui::msgBox(text, icon);
        return false;
    }

    // A failure the step may ignore, unless it tells that nothing can be
    // written any more.
    void ignored(const jet::Error& e)
    {
        // Keeps only the first severe error, which run reports in place of a later one.
        if (!severe_ && isSevere(e))
            severe_ = e;
    }

    // Reads the stamp of the first INF row; a file that cannot tell counts as
    // not newer.
    void readVersionStamp()
    {
        // stamp_ stays empty when INF has no row or cannot be read. An unreadable file counts as
        // not newer.
        try {
            auto inf = db_.openRecordset(QStringLiteral("SELECT appMajor, appMinor, appRevision FROM INF"),
                                         jet::dbOpenSnapshot);
            if (inf->isEOF())
                return;
            stamp_ = versionNumber(jet::toLong(inf->value(QStringLiteral("appMajor"))),
                                   jet::toLong(inf->value(QStringLiteral("appMinor"))),
                                   jet::toLong(inf->value(QStringLiteral("appRevision"))));
            inf->close();
            if (*stamp_ > versionNumber(kAppMajor, kAppMinor, kAppRevision)) {
                fileIsNewer_ = true;
                ui::msgBox(msgNewerVersion(), ui::Information);
            }
        } catch (const jet::Error&) {
            fileIsNewer_ = false;
        }
    }

    // Written only when the file carries another stamp.
    void writeVersionStamp()
    {
        // With an empty stamp the write is attempted anyway. It still does nothing when INF has no
        // row.
        if (stamp_ && *stamp_ == versionNumber(kAppMajor, kAppMinor, kAppRevision))
            return;
        try {
            auto inf = db_.openRecordset(QStringLiteral("INF"), jet::dbOpenDynaset);
            if (inf->isEOF())
                return;
            inf->edit();
            inf->setValue(QStringLiteral("appMajor"), kAppMajor);
            inf->setValue(QStringLiteral("appMinor"), kAppMinor);
            inf->setValue(QStringLiteral("appRevision"), kAppRevision);
            inf->update();
            inf->close();
        } catch (const jet::Error& e) {
            ignored(e);  // the stamp is written again at the next opening
        }
    }

    // Every column and index of the core tables as the structure requires.
    bool checkCoreTables()
    {
        try {
            // The table is found case-insensitively, but its columns are found by their exact
            // names. Type, size and attributes must match exactly, and each index's fields must
            // match fieldText as text. The first mismatch ends the check.
            for (const TableDescriptor& t : CoreTables()) {
                const auto actual = findTable(db_, t.tableName());
                if (!actual)
                    return fail(msgMissingTable(t.tableName()), ui::Critical);
                const jet::TableDef def = db_.tableDef(*actual);
                for (const ColumnSpec& c : t.columns) {
                    const jet::FieldDef* f = def.field(c.columnName());
                    if (!f)
                        return fail(msgMissingColumn(t.tableName(), c.columnName()), ui::Critical);
                    if (f->type != c.type)
                        return fail(msgWrongType(t.tableName(), c.columnName()), ui::Critical);
                    if (f->size != c.size)
                        return fail(msgWrongSize(t.tableName(), c.columnName()), ui::Critical);
                    if (f->attributes != c.attributes)
                        return fail(msgWrongAttributes(t.tableName(), c.columnName()), ui::Critical);
                }
                for (const IndexSpec& i : t.indexes) {
                    const jet::IndexDef* idx = def.index(i.indexName());
                    if (!idx)
                        return fail(msgMissingIndex(t.tableName(), i.indexName()), ui::Critical);
                    if (idx->fields != i.fieldText())
                        return fail(msgWrongIndex(t.tableName(), i.indexName()), ui::Critical);
                }
            }
        } catch (const jet::Error&) {
            return fail(msgCheckFailed(), ui::Critical);
        }
        return true;
    }

    // Creates the added tables a file lacks; a new SPMED gets its default
    // rows together with the table, or is not made at all this time.
    bool addMissingTables()
    {
        // Each table gets its own transaction inside run's. A failed createTable ends the upgrade,
        // while a failure to fill SPMED's rows drops that whole transaction, table included, and
        // counts only if it is severe.
        for (const TableDescriptor& t : AddedTables()) {
            if (findTable(db_, t.tableName()))
                continue;
            jet::TableDef def;
            def.name = t.tableName();
            for (const ColumnSpec& c : t.columns)
                def.fields.push_back(fieldOf(c));
            const bool withRows = t.tableName() == QLatin1String("SPMED");
            try {
                jet::Transaction tx(db_);
                try {
                    db_.createTable(def);
                } catch (const jet::Error& e) {
                    return fail(msgCannotCreateTable(t.tableName(), e), ui::Critical);
                }
                if (withRows)
                    FillDefaultMedicalSpecialties(db_);
                tx.commit();
            } catch (const jet::Error& e) {
                // The default rows could not be written: the table is made
                // with them at the next opening.
                ignored(e);
            }
        }
        return true;
    }

    // Appends the added columns a table lacks, at its end.
    bool addMissingColumns()
    {
        // A table listed here that is missing ends the upgrade, unlike a missing search-index
        // table.
        for (const TableDescriptor& t : AddedColumns()) {
            const auto actual = findTable(db_, t.tableName());
            if (!actual)
                return fail(msgMissingTable(t.tableName()), ui::Critical);
            jet::TableDef def;
            try {
                // On an error, def stays empty, so every column is taken as missing and
                // appendField reports the real failure.
                def = db_.tableDef(*actual);
            } catch (const jet::Error&) {
                // Every column is then taken as missing; appending tells.
            }
            for (const ColumnSpec& c : t.columns) {
                if (def.field(c.columnName()))
                    continue;
                jet::FieldDef f = fieldOf(c);
                f.attributes = 0;  // the engine's default for the type
                try {
                    db_.appendField(*actual, f);
                } catch (const jet::Error& e) {
                    return fail(msgCannotAlterTable(t.tableName(), e), ui::Critical);
                }
                // Only a TopPronter column that was just appended gets 0 in the first INF row.
                if (t.tableName() == QLatin1String("INF") && c.columnName() == QLatin1String("TopPronter"))
                    setFirstInfRow(c.columnName(), 0);
            }
            // The default print houses are merged on every opening that reaches SPTPGR, whether or
            // not a column was added.
            if (t.tableName() == QLatin1String("SPTPGR")) {
                try {
                    UpsertDefaultPrintHouses(db_);
                } catch (const jet::Error& e) {
                    ignored(e);  // merged again at the next opening
                }
                try {
                    SetDefaultPrintHouse(db_);
                } catch (const jet::Error& e) {
                    ignored(e);  // set again at the next opening
                }
            }
        }
        return true;
    }

    void setFirstInfRow(const QString& column, const QVariant& value)
    {
        try {
            // Changes the first INF row only; with no row, nothing is written.
            auto inf = db_.openRecordset(QStringLiteral("INF"));
            if (inf->isEOF())
                return;
            inf->edit();
            inf->setValue(column, value);
            inf->update();
            inf->close();
        } catch (const jet::Error& e) {
            ignored(e);  // the column stays empty
        }
    }

    // Brings each widened column to its size. The column is rebuilt through a
    // copy column (name + "2"), so an interrupted rebuild leaves the table as
    // it was; a copy left behind by an older, interrupted rebuild is copied
    // back before it is dropped.
    bool widenColumns()
    {
        // A missing table or the first column that fails ends the upgrade.
        for (const TableDescriptor& t : WidenedColumns()) {
            const auto actual = findTable(db_, t.tableName());
            if (!actual)
                return fail(msgMissingTable(t.tableName()), ui::Critical);
            for (const ColumnSpec& c : t.columns) {
                if (!widenColumn(t.tableName(), *actual, c))
                    return false;
            }
        }
        return true;
    }

    bool widenColumn(const QString& tableName, const QString& table, const ColumnSpec& c)
    {
        // Each column is rebuilt through a copy column (name + "2"), so an interrupted rebuild
        // leaves the table as it was. A copy left behind by an older interrupted rebuild is copied
        // back before it is dropped.
        const QString column = c.columnName().trimmed();
        const QString copy = column + QLatin1Char('2');
        // The column name is trimmed before the copy name is built.
        const QString quotedTable = quoteIdent(table);
        const QString copyBack =
            QStringLiteral("UPDATE %1 SET %2 = trim(%3)").arg(quotedTable, quoteIdent(column), quoteIdent(copy));

        jet::TableDef def;
        try {
            // Even this read failure is reported as a widening failure in an OK box.
            def = db_.tableDef(table);
        } catch (const jet::Error& e) {
            return fail(msgCannotWiden(tableName, e), ui::OkOnly);
        }
        const jet::FieldDef* existing = def.field(column);
        const bool hasCopy = def.field(copy) != nullptr;
        jet::FieldDef wide = fieldOf(c);
        wide.name = column;
        jet::FieldDef wideCopy = wide;
        wideCopy.name = copy;

        // A missing column is appended at full size and, if a leftover copy exists, filled back
        // from it.
        if (!existing) {
            // Missing: made anew, with the names of a leftover copy.
            try {
                jet::Transaction tx(db_);
                db_.appendField(table, wide);
                if (hasCopy) {
                    db_.execute(copyBack);
                    db_.dropField(table, copy);
                }
                tx.commit();
            } catch (const jet::Error& e) {
                return fail(msgCannotAlterTable(tableName, e), ui::Critical);
            }
            return true;
        }

        // Example: a NAIM column of size 100 where 255 is required. NAIM2 is appended at 255 and
        // filled with trimmed values. NAIM is then dropped and appended again at 255, filled back
        // trimmed, and NAIM2 is dropped, all in one transaction. The rebuilt column moves to the
        // table's end, and its values lose their surrounding blanks.
        if (existing->size == c.size && !hasCopy)
            return true;
        try {
            jet::Transaction tx(db_);
            if (existing->size != c.size) {
                if (hasCopy)
                    db_.dropField(table, copy);  // the column itself still holds every value
                db_.appendField(table, wideCopy);
                db_.execute(QStringLiteral("UPDATE %1 SET %2 = trim(%3)")
                                .arg(quotedTable, quoteIdent(copy), quoteIdent(column)));
                db_.dropField(table, column);
                db_.appendField(table, wide);
                db_.execute(copyBack);
                db_.dropField(table, copy);
            } else {
                // Already wide, but an older rebuild stopped before copying back.
                db_.execute(copyBack + QStringLiteral(" WHERE %1 IS NULL").arg(quoteIdent(column)));
                db_.dropField(table, copy);
            }
            tx.commit();
        } catch (const jet::Error& e) {
            return fail(msgCannotWiden(tableName, e), ui::OkOnly);
        }
        return true;
    }

    // Adds the search indexes a file lacks. They only speed up queries: one
    // that cannot be made is left for the next opening.
    bool addSearchIndexes()
    {
        // Statements pair with indexes by position, and the loop stops at the shorter of the two
        // lists. A table that is missing or unreadable is skipped, and a failed statement counts
        // only if it is severe.
        for (const TableDescriptor& t : SearchIndexes()) {
            const auto actual = findTable(db_, t.tableName());
            if (!actual)
                continue;
            jet::TableDef def;
            try {
                def = db_.tableDef(*actual);
            } catch (const jet::Error& e) {
                ignored(e);
                continue;
            }
            const QStringList statements = CreateSearchIndexSql(t);
            for (size_t i = 0; i < t.indexes.size() && i < size_t(statements.size()); ++i) {
                if (def.index(t.indexes[i].indexName()))
                    continue;
                try {
                    db_.execute(statements[qsizetype(i)]);
                } catch (const jet::Error& e) {
                    ignored(e);
                }
            }
        }
        return true;
    }

    static QString quoteIdent(const QString& name)
    {
        // Doubles embedded quotes: a"b becomes "a""b".
        QString n = name;
        n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }

    jet::Database& db_;
    QString path_;
    // Set by readVersionStamp and read by run to decide whether the stamp is written.
    bool fileIsNewer_ = false;
    // Empty when INF has no row or the stamp could not be read.
    std::optional<qlonglong> stamp_;
    // The first severe error a step ignored; run refuses to commit while it is set.
    std::optional<jet::Error> severe_;
};

// The engine's account of a failure on `path` with `shown` in its place.
jet::Error naming(const jet::Error& e, const QString& path, const QString& shown)
{
    // With the two paths equal the error is returned unchanged. Otherwise every occurrence of the
    // real path in the description and the cause is replaced with the shown one.
    if (path == shown)
        return e;
    QString description = e.description();
    QString cause = e.cause();
    return jet::Error(e.number(), description.replace(path, shown), cause.replace(path, shown));
}

// The exclusive open of an existing file, each refusal told by its cause and
// the file called `shown`.
std::unique_ptr<jet::Database> openExclusively(const QString& path, const QString& shown)
{
    try {
        // On any refusal exactly one message is shown and null is returned. Read-only files,
        // read-only folders and files in use get an exclamation box, and the others a critical
        // one.
        return jet::Database::open(path);
    } catch (const jet::Error& error) {
        const jet::Error e = naming(error, path, shown);
        switch (e.number()) {
        case jet::errFileNotFound: ui::msgBox(msgFileNotFound(shown), ui::Critical); break;
        case jet::errNoReadPermission: ui::msgBox(msgUnreadable(shown), ui::Critical); break;
        case jet::errReadOnlyFile: ui::msgBox(msgReadOnlyFile(shown), ui::Exclamation); break;
        case jet::errReadOnlyFolder: ui::msgBox(msgReadOnlyFolder(shown), ui::Exclamation); break;
        case jet::errNotADatabase:
            ui::msgBox(QFileInfo(path).size() == 0 ? msgEmptyFile(shown) : msgNotADatabase(shown), ui::Critical);
            break;
        case jet::errDamaged: ui::msgBox(msgDamaged(shown, e), ui::Critical); break;
        case jet::errFileInUse: ui::msgBox(msgExclusiveAccess(shown), ui::Exclamation); break;
        default: ui::msgBox(msgCannotOpen(shown, e), ui::Critical); break;
        }
        return nullptr;
    }
}

// ---- create mode -----------------------------------------------------------

// The core tables and the one empty INF row.
void makeCoreTables(jet::Database& db)
{
    // Runs the core statements in their listed order and adds the empty INF row, in one
    // transaction. The stamp read and write in Upgrade do nothing when that row is missing.
    jet::Transaction tx(db);
    for (const QString& statement : CoreTableStatements())
        db.execute(statement);
    auto inf = db.openRecordset(QStringLiteral("INF"), jet::dbOpenDynaset);
    inf->addNew();
    inf->update();
    inf->close();
    tx.commit();
}

// Shows the engine's number and description after the creation text.
void reportCreateFailure(const jet::Error& e)
{
    ui::msgBox(msgCreateFailed(e), ui::Critical);
}

} // namespace

// ---- temporary files -------------------------------------------------------

QString temporaryName(const QString& path, Temporary kind, const QString& unique)
{
    // Example: /d/base.db with Copying and unique "0a1b2c3d" gives /d/.base.db.0a1b2c3d.part. A
    // unique of "*" yields the pattern that removeLeftovers matches.
    const char* purpose = "creating";
    switch (kind) {
    case Temporary::Creating: purpose = "creating"; break;
    case Temporary::Copying: purpose = "part"; break;
    case Temporary::Restoring: purpose = "restore"; break;
    }
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".%1.%2.%3").arg(info.fileName(), unique, QString::fromLatin1(purpose)));
}

QString freshTemporaryName(const QString& path, Temporary kind)
{
    // Candidates are 8 zero-padded hex digits from a 32-bit random number. A dangling symlink
    // makes exists false, so it is checked separately and a candidate with one is also rejected.
    for (;;) {
        const QString candidate =
            temporaryName(path, kind, QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QStringList companionFiles(const QString& path)
{
    // The three names kept beside the file, which are removed together with it.
    return {path + QStringLiteral("-journal"), path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

// ---- the new file ----------------------------------------------------------

NewDatabaseFile::NewDatabaseFile(const QString& path) : path_(path) {}

NewDatabaseFile::~NewDatabaseFile()
{
    // Nothing is removed once finish has moved the file. Otherwise the database is closed first
    // and then the temporary and its companions are removed, even when finish failed after
    // closing.
    if (finished_)
        return;
    db_.reset();
    if (!temp_.isEmpty())
        removeDatabaseFiles(temp_);
}

void NewDatabaseFile::removeLeftovers(const QString& path)
{
    // Matches every creation temporary of this target in its folder, hidden files included.
    const QFileInfo pattern(temporaryName(path, Temporary::Creating, QStringLiteral("*")));
    const QDir folder = pattern.dir();
    for (const QString& name : folder.entryList({pattern.fileName()}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString leftover = folder.filePath(name);
        // Skipped so that a creation still running elsewhere keeps its temporary.
        if (heldElsewhere(leftover))
            continue;  // a creation that is still running holds it
        removeDatabaseFiles(leftover);
    }
}

bool NewDatabaseFile::create()
{
    const QFileInfo target(path_);
    // A dangling symlink at the target also counts as existing.
    if (target.exists() || target.isSymLink()) {
        reportExisting();
        return false;
    }
    removeLeftovers(path_);
    temp_ = freshTemporaryName(path_, Temporary::Creating);
    try {
        db_ = jet::Database::create(temp_);
        makeCoreTables(*db_);
    } catch (const jet::Error& e) {
        db_.reset();
        removeDatabaseFiles(temp_);
        QString description = e.description();
        // The error names the target rather than the hidden temporary.
        description.replace(temp_, path_);
        reportCreateFailure(jet::Error(e.number(), description));
        return false;
    }
    return true;
}

bool NewDatabaseFile::upgrade()
{
    // Returns false when there is no open database, so it must follow a successful create.
    return db_ && Upgrade(*db_, path_).run();
}

bool NewDatabaseFile::finish()
{
    if (!db_)
        return false;
    try {
        // The hold is kept after the close, so no other program can take the temporary between the
        // close and the move.
        hold_ = db_->closeKeepingHold();
    } catch (const jet::Error& e) {
        reportCreateFailure(e);
        return false;
    }
    db_.reset();
    try {
        hold_.moveTo(path_, false);
    } catch (const jet::Error& e) {
        // A target that appeared in the meantime is reported as an existing database or a file in
        // use.
        if (e.number() == jet::errDatabaseExists)
            reportExisting();
        else
            reportCreateFailure(jet::Error(e.number(), QStringLiteral("Не удаётся создать файл %1: %2.").arg(path_, e.cause())));
        return false;
    }
    // Set only after the move, so the destructor leaves the moved file alone.
    finished_ = true;
    return true;
}

void NewDatabaseFile::reportExisting() const
{
    // Another program that made the same new database a moment earlier
    // works on it now (two programs started at once): a file in use.
    if (heldElsewhere(path_))
        ui::msgBox(msgExclusiveAccess(path_), ui::Exclamation);
    else
        reportCreateFailure(jet::Error(jet::errDatabaseExists, kExistsDescription));
}

std::unique_ptr<jet::Database> NewDatabaseFile::openFinished()
{
    // Works only after a successful finish. The hold is moved into the open, so a second call
    // throws.
    if (!finished_ || !hold_.held())
        throw jet::Error(jet::errGeneric, QStringLiteral("Файл %1 не создан.").arg(path_));
    return jet::Database::open(path_, std::move(hold_));
}

// ---- the procedure ---------------------------------------------------------

QString DatabaseNotFoundText(const QString& path)
{
    // The same text the open path shows for a missing file.
    return msgFileNotFound(path);
}

std::unique_ptr<jet::Database> OpenCheckedDatabase(const QString& path, const QString& shownPath)
{
    // An empty shownPath shows the real path. A path that is missing or is a folder is reported as
    // not found before the engine is asked.
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    if (!QFileInfo(path).isFile()) {
        ui::msgBox(msgFileNotFound(shown), ui::Critical);
        return nullptr;
    }
    std::unique_ptr<jet::Database> db = openExclusively(path, shown);
    if (!db)
        return nullptr;
    if (!Upgrade(*db, shown).run())
        return nullptr;
    return db;
}

bool OpenAndCheckDatabase(const QString& path, bool create, const QString& shownPath)
{
    // Create mode returns whether the new file reached its path; no database object is kept.
    if (create) {
        NewDatabaseFile file(path);
        return file.create() && file.finish();
    }
    std::unique_ptr<jet::Database> db = OpenCheckedDatabase(path, shownPath);
    if (!db)
        return false;
    // Open mode only checks the file and closes it; a failure to close is left to the object's
    // release.
    try {
        db->close();
    } catch (const jet::Error&) {
        // Released with the object.
    }
    return true;
}

} // namespace core
