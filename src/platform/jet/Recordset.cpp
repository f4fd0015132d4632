/*
 * Reads a SQLite query result as a recordset with a current row, and writes added, edited and
 * deleted rows back through the owning Database. Rows stream straight from the prepared statement
 * while the cursor only moves forward. Moving back, counting to the end, adding, editing or
 * deleting first calls materialize, which copies the rest of the result into cells_, whose text
 * and blob bytes live in arena_. addNew or edit fills buffer_ and sets mode_, setValue converts
 * each value by the column's schema type, and update writes the buffer with INSERT or UPDATE
 * statements that find the row by its autonumber key column. readValue shapes values read back, so
 * date columns give QDate or QDateTime and yes/no columns give -1 or 0.
 */
#include "platform/jet/Jet.h"

#include "platform/jet/DateText.h"
#include "platform/jet/TypeMapping.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace jet {

using detail::isNumberType;
using detail::quoteIdent;
using detail::storedDate;

namespace {

QString columnText(const char* p)
{
    // SQLite gives a null pointer for names it cannot supply, such as the table of a computed
    // column; that becomes an empty string, which later marks the column as computed.
    return p ? QString::fromUtf8(p) : QString();
}

// Tries three shapes in turn: a bare 10-character ISO date, "yyyy-MM-dd HH:mm:ss", then general
// ISO date-time. A stamp whose time is exactly 00:00:00 comes back as a QDate, so whole dates
// stored with a time read as dates. Text that parses as none of these is returned unchanged as a
// string.
QVariant parseStoredDate(const QString& s)
{
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            return d;
    }
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.isValid())
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    return s;
}

// "yyyy-MM-dd" read without the general date parser: lists read many dates.
// An invalid QDate when the text has any other shape.
template <typename Char>
QDate isoDate(const Char* s, qsizetype size)
{
    // Positions 4 and 7 must be dashes and the other eight positions digits; the template lets the
    // same check run on a QString's UTF-16 units and on SQLite's UTF-8 bytes.
    if (size != 10 || s[4] != Char('-') || s[7] != Char('-'))
        return QDate();
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < Char('0') || s[i] > Char('9'))
            return QDate();
    const auto digit = [&](int i) { return int(s[i] - Char('0')); };
    // QDate's constructor yields an invalid date for impossible values such as month 13 or day 32,
    // so a well-shaped but impossible text still reports failure.
    return QDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                 digit(8) * 10 + digit(9));
}

QVariant fastStoredDate(const QString& s)
{
    const QDate d = isoDate(s.utf16(), s.size());
    // Falls back to the full parser only when the fast shape check fails, e.g. for a value that
    // carries a time.
    return d.isValid() ? QVariant(d) : parseStoredDate(s);
}

} // namespace

// For each result column, records its display name, source table and source column, then looks up
// the schema type, size and autonumber flag when the column comes from a table.
Recordset::Recordset(Database* db, sqlite3_stmt* stmt, int type) : db_(db), stmt_(stmt), type_(type)
{
    const int n = sqlite3_column_count(stmt);
    columns_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = columnText(sqlite3_column_name(stmt, i));
        c.table = columnText(sqlite3_column_table_name(stmt, i));
        c.origin = columnText(sqlite3_column_origin_name(stmt, i));
        if (!c.table.isEmpty()) {
            try {
                const TableDef& def = db->cachedTableDef(c.table);
                if (const FieldDef* f = def.field(c.origin)) {
                    c.type = f->type;
                    c.size = f->size;
                    // Only an exact match with dbAutoNumberKey marks the key column that update
                    // and deleteCurrent use to find a row and that setValue refuses to change.
                    c.isKey = f->attributes == dbAutoNumberKey;
                }
            } catch (const Error&) {
                // A view or a table the schema walk does not list: values pass as they are.
            }
        }
        const QString lower = c.name.toLower();
        // Lookup is by lower-cased name and the first column with a name wins, so with two "id"
        // columns the bare name finds the first and only the qualified name reaches the second.
        if (!byName_.contains(lower))
            byName_.insert(lower, i);
        if (!c.table.isEmpty()) {
            // The qualified form uses the real table name and source column that SQLite reports,
            // not any alias written in the query.
            const QString qualified = (c.table + QLatin1Char('.') + c.origin).toLower();
            if (!byName_.contains(qualified))
                byName_.insert(qualified, i);
        }
        columns_.push_back(c);
    }
}

Recordset::~Recordset()
{
    // close tolerates being called again, so an explicit close followed by destruction does no
    // harm.
    close();
}

void Recordset::finalizeStatement()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

bool Recordset::stepStatement()
{
    if (!stmt_)
        return false;
    // A row leaves the statement positioned on it for the column readers.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(stmt_);  // a finished statement holds nothing
    // Only real errors go to the database; SQLITE_DONE simply ends the result.
    if (rc != SQLITE_DONE && db_)
        db_->fail(rc);
    return false;
}

// Puts the recordset back into streaming mode on the first row; pos_ counts rows stepped past
// since the start.
void Recordset::start()
{
    streaming_ = true;
    base_ = 0;
    pos_ = 0;
    hasRow_ = stepStatement();
}

QVariant Recordset::columnValue(int i) const
{
    // The protected value needs no connection mutex for each access.
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

// Appends the statement's current row to cells_ as one Cell per column and a matching "not
// deleted" flag. Text and blob bytes are copied into arena_ and referred to by offset and length
// rather than by pointer, so later growth of arena_ does not invalidate earlier cells. NULL values
// keep a default Cell.
void Recordset::storeCurrentRow()
{
    const int n = int(columns_.size());
    for (int i = 0; i < n; ++i) {
        Cell c;
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            c.kind = Cell::Integer;
            c.integer = sqlite3_column_int64(stmt_, i);
            break;
        case SQLITE_FLOAT:
            c.kind = Cell::Real;
            c.real = sqlite3_column_double(stmt_, i);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_column_type(stmt_, i) == SQLITE_TEXT;
            const char* p = text ? reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i))
                                 : static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            c.kind = text ? Cell::Text : Cell::Blob;
            c.length = quint32(sqlite3_column_bytes(stmt_, i));
            c.offset = arena_.size();
            arena_.insert(arena_.end(), p, p + c.length);
            break;
        }
        default: break;
        }
        cells_.push_back(c);
    }
    deleted_.push_back(false);
}

// Rows are read straight from the statement while the recordset only moves
// forward. Anything else (changing rows, moving back, counting to the end)
// first copies the rest of the result, from the current row on.
void Recordset::materialize()
{
    // Already copied results stay as they are, so calling this again keeps the stored rows and
    // position.
    if (!streaming_)
        return;
    cells_.clear();
    arena_.clear();
    deleted_.clear();
    // base_ keeps the logical number of the first stored row: streaming at pos_ 7 means rows 0 to
    // 6 are gone and stored row 0 is logical row 7.
    base_ = pos_;
    if (hasRow_) {
        storeCurrentRow();
        while (stepStatement())
            storeCurrentRow();
    }
    hasRow_ = false;
    streaming_ = false;
    // The current row is now stored row 0; with no row left, 0 equals rowCount and reads as EOF.
    pos_ = 0;
}

void Recordset::requery()
{
    if (!stmt_)
        throw Error(errGeneric, QStringLiteral("Набор записей закрыт."));
    // Restarts the same prepared statement rather than preparing it again; stored rows and
    // deletion flags are dropped because the query runs afresh.
    sqlite3_reset(stmt_);
    cells_.clear();
    arena_.clear();
    deleted_.clear();
    start();
}

bool Recordset::isOpen() const
{
    return db_ != nullptr;
}

bool Recordset::isEOF() const
{
    // While streaming only the statement knows whether a row is there.
    if (streaming_)
        return !hasRow_;
    return pos_ >= rowCount() || rowCount() == 0;
}

bool Recordset::isBOF() const
{
    // While streaming, BOF holds after moving before the first row or when the result is empty
    // from the start.
    if (streaming_)
        return pos_ < 0 || (!hasRow_ && pos_ == 0);
    return pos_ < 0 || rowCount() == 0;
}

void Recordset::skipDeletedForward()
{
    // Moves past rows removed by deleteCurrent; stops at rowCount, which then reads as EOF.
    while (pos_ >= 0 && pos_ < rowCount() && deleted_[size_t(pos_)])
        ++pos_;
}

void Recordset::skipDeletedBackward()
{
    // May end at -1, which reads as BOF.
    while (pos_ >= 0 && pos_ < rowCount() && deleted_[size_t(pos_)])
        --pos_;
}

void Recordset::moveFirst()
{
    mode_ = Mode::None;
    if (streaming_) {
        // A stream can only restart, so any position other than the first row runs the query
        // again.
        if (pos_ != 0)
            requery();
        return;
    }
    // Stored rows that begin after logical row 0 cannot reach the first row, so the query runs
    // again and streams from the start.
    if (base_ > 0) {
        requery();
        return;
    }
    pos_ = 0;
    skipDeletedForward();
}

void Recordset::moveNext()
{
    mode_ = Mode::None;
    if (isEOF())
        throw Error(errNoCurrentRecord, QStringLiteral("Нет текущей записи."));
    if (streaming_) {
        hasRow_ = stepStatement();
        ++pos_;
        return;
    }
    ++pos_;
    skipDeletedForward();
}

void Recordset::movePrevious()
{
    mode_ = Mode::None;
    if (isBOF() && pos_ < 0)
        throw Error(errNoCurrentRecord, QStringLiteral("Нет текущей записи."));
    // logical is the row number, counted from the start of the result, of the row before the
    // current one. With base_ 3 and pos_ 0 it is 2; a position past the end is first clamped to
    // rowCount so EOF steps back onto the last row.
    const long logical = (streaming_ ? pos_ : base_ + std::min<long>(pos_, rowCount())) - 1;
    // The wanted row is not among the stored rows when streaming or when stepping before stored
    // row 0.
    if (streaming_ || pos_ - 1 < 0) {
        if (logical < 0) {
            if (streaming_)
                materialize();
            pos_ = -1;
            return;
        }
        // Re-running and copying the whole result from row 0 makes base_ 0, so logical becomes a
        // stored index: streaming at pos_ 5 gives logical 4 and pos_ 4.
        requery();
        materialize();
        pos_ = logical;
    } else {
        pos_ = std::min<long>(pos_, rowCount()) - 1;
    }
    skipDeletedBackward();
}

void Recordset::moveLast()
{
    mode_ = Mode::None;
    // Copies every remaining row so the last one can be reached.
    materialize();
    pos_ = rowCount() - 1;
    skipDeletedBackward();
    // With no rows or only deleted ones, the position is set to EOF instead of -1.
    if (pos_ < 0)
        pos_ = rowCount();
}

long Recordset::recordCount() const
{
    // Streaming counts only rows reached so far, e.g. 3 after two moveNext calls with a row still
    // current.
    if (streaming_)
        return hasRow_ ? pos_ + 1 : pos_;
    // Rows skipped before materialize count through base_; stored rows count unless deleted.
    long n = base_;
    for (bool d : deleted_)
        if (!d)
            ++n;
    return n;
}

int Recordset::fieldCount() const
{
    return int(columns_.size());
}

QString Recordset::fieldName(int index) const
{
    // Indexes run from 0 to fieldCount() - 1.
    if (index < 0 || index >= fieldCount())
        throw Error(errItemNotFound, QStringLiteral("Поле с номером %1 не найдено.").arg(index));
    return columns_[size_t(index)].name;
}

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (const ColumnInfo& c : columns_)
        names << c.name;
    return names;
}

bool Recordset::hasField(const QString& name) const
{
    return fieldIndex(name) >= 0;
}

int Recordset::fieldIndex(const QString& name) const
{
    // Accepts either a bare column name or "table.column", in any letter case, as registered by
    // the constructor; -1 when unknown.
    return byName_.value(name.toLower(), -1);
}

int Recordset::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(errItemNotFound, QStringLiteral("Поле %1 не найдено.").arg(name));
    return i;
}

void Recordset::ensureCurrent() const
{
    // A closed recordset has a null db_; isOpen reports the same test.
    if (!db_)
        throw Error(errGeneric, QStringLiteral("Набор записей закрыт."));
    if (streaming_) {
        if (!hasRow_ || pos_ < 0)
            throw Error(errNoCurrentRecord, QStringLiteral("Нет текущей записи."));
        return;
    }
    if (pos_ < 0 || pos_ >= rowCount())
        throw Error(errNoCurrentRecord, QStringLiteral("Нет текущей записи."));
    // A row deleted through this recordset stays at its position until the cursor moves, and
    // reading it is refused.
    if (deleted_[size_t(pos_)])
        throw Error(errRecordDeleted, QStringLiteral("Запись удалена."));
}

void Recordset::ensureUpdatable() const
{
    if (!db_)
        throw Error(errGeneric, QStringLiteral("Набор записей закрыт."));
    // Only table and dynaset types accept changes; every other open type is read-only.
    if (type_ != dbOpenTable && type_ != dbOpenDynaset)
        throw Error(errNotUpdatable, QStringLiteral("Набор записей открыт только для чтения."));
}

// Rebuilds the QVariant that encode or storeCurrentRow described; text is decoded from the UTF-8
// bytes in arena_.
QVariant Recordset::decode(const Cell& c) const
{
    switch (c.kind) {
    case Cell::Integer: return QVariant(qlonglong(c.integer));
    case Cell::Real: return QVariant(c.real);
    case Cell::Text: return QVariant(QString::fromUtf8(arena_.data() + c.offset, qsizetype(c.length)));
    case Cell::Blob: return QVariant(QByteArray(arena_.data() + c.offset, qsizetype(c.length)));
    default: return QVariant();
    }
}

Recordset::Cell Recordset::encode(const QVariant& v)
{
    Cell c;
    // A null QString still becomes an empty Text cell; every other null becomes a default Cell.
    if (v.isNull() && v.typeId() != QMetaType::QString)
        return c;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        c.kind = Cell::Integer;
        // Yes/no values are kept as -1 for true and 0 for false, the same convention the rest of
        // this code uses.
        c.integer = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong();
        return c;
    case QMetaType::Double:
        c.kind = Cell::Real;
        c.real = v.toDouble();
        return c;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        c.kind = Cell::Blob;
        c.length = quint32(b.size());
        c.offset = arena_.size();
        arena_.insert(arena_.end(), b.constData(), b.constData() + b.size());
        return c;
    }
    // Anything else, dates included, is stored as its string form in UTF-8.
    default: {
        const QByteArray b = v.toString().toUtf8();
        c.kind = Cell::Text;
        c.length = quint32(b.size());
        c.offset = arena_.size();
        arena_.insert(arena_.end(), b.constData(), b.constData() + b.size());
        return c;
    }
    }
}

// Only date and yes/no columns are reshaped; every other value passes through as SQLite returned
// it.
QVariant Recordset::readValue(int index, QVariant raw) const
{
    const int type = columns_[size_t(index)].type;
    if (type != dbDate && type != dbBoolean)
        return raw;
    if (raw.isNull() && raw.typeId() != QMetaType::QString)
        return QVariant();
    if (type == dbDate && raw.typeId() == QMetaType::QString)
        return fastStoredDate(raw.toString());
    if (type == dbBoolean && raw.typeId() == QMetaType::LongLong)
        return QVariant(qlonglong(raw.toLongLong() != 0 ? -1 : 0));
    return raw;
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(errItemNotFound, QStringLiteral("Поле с номером %1 не найдено.").arg(index));
    // During addNew or edit, reads come from the pending buffer, so a value just set reads back
    // before update.
    if (mode_ != Mode::None)
        return readValue(index, buffer_[size_t(index)]);
    ensureCurrent();
    if (streaming_) {
        // Reads an ISO date straight from the statement's UTF-8 bytes without building a QString
        // first; any other text takes the general route below.
        if (columns_[size_t(index)].type == dbDate && sqlite3_column_type(stmt_, index) == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
            const QDate d = isoDate(p, sqlite3_column_bytes(stmt_, index));
            if (d.isValid())
                return d;
        }
        return readValue(index, columnValue(index));
    }
    return readValue(index, cellValue(pos_, index));
}

QVariant Recordset::value(const QString& name) const
{
    return value(requireField(name));
}

QString Recordset::text(const QString& name) const
{
    return toText(value(name));
}

// Turns a value written by the caller into what the column stores, throwing errTypeMismatch,
// errFieldTooSmall or errOverflow when it does not fit. Dates become ISO text and yes/no values -1
// or 0.
QVariant Recordset::convertForColumn(int index, const QVariant& v) const
{
    const ColumnInfo& c = columns_[size_t(index)];
    if (detail::isInvalidDate(v))
        throw Error(errTypeMismatch, QStringLiteral("Недопустимая дата для поля %1.").arg(c.name));
    if (isNull(v))
        return QVariant();
    const auto mismatch = [&]() {
        return Error(errTypeMismatch, QStringLiteral("Значение «%1» не подходит для поля %2.").arg(v.toString(), c.name));
    };
    switch (c.type) {
    case dbText:
    case dbMemo: {
        QString s;
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::Double)
            s = toText(v);
        else if (v.typeId() == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            s = v.toString();
        // The length limit applies only to text fields with a known positive size and counts
        // QString characters; memo fields have no limit here.
        if (c.type == dbText && c.size > 0 && s.size() > c.size)
            throw Error(errFieldTooSmall, QStringLiteral("Значение поля %1 длиннее допустимого: не более %2 символов.")
                                              .arg(c.name)
                                              .arg(c.size));
        return s;
    }
    case dbLong:
    case dbInteger:
    case dbByte: {
        double d;
        if (v.typeId() == QMetaType::Bool) {
            d = v.toBool() ? -1 : 0;
        } else if (isNumberType(v.typeId())) {
            d = v.toDouble();
        } else {
            QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            // A decimal comma is accepted, so "12,0" reads as 12.
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            d = s.toDouble(&ok);
            if (!ok)
                throw mismatch();
        }
        // Rounds in the current floating-point rounding mode, by default half to even, so 2.5
        // becomes 2 and 3.5 becomes 4 before the range check.
        const double r = std::nearbyint(d);
        // Ranges: byte 0 to 255, integer -32768 to 32767, long -2147483648 to 2147483647; 256 into
        // a byte field raises errOverflow.
        const double lo = c.type == dbByte ? 0 : (c.type == dbInteger ? -32768.0 : -2147483648.0);
        const double hi = c.type == dbByte ? 255 : (c.type == dbInteger ? 32767.0 : 2147483647.0);
        if (r < lo || r > hi)
            throw Error(errOverflow, QStringLiteral("Переполнение: значение %1 не помещается в поле %2.").arg(v.toString(), c.name));
        return QVariant(qlonglong(r));
    }
    case dbBoolean: {
        if (v.typeId() == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? -1 : 0));
        if (isNumberType(v.typeId()))
            return QVariant(qlonglong(v.toDouble() != 0 ? -1 : 0));
        const QString s = v.toString().trimmed().toLower();
        if (s.isEmpty())
            return QVariant();
        // Accepts English and Russian words for true and false, and the texts -1, 1 and 0, after
        // trimming and lower-casing.
        if (s == QLatin1String("true") || s == QStringLiteral("истина") || s == QStringLiteral("да") || s == QLatin1String("-1")
            || s == QLatin1String("1"))
            return QVariant(qlonglong(-1));
        if (s == QLatin1String("false") || s == QStringLiteral("ложь") || s == QStringLiteral("нет") || s == QLatin1String("0"))
            return QVariant(qlonglong(0));
        throw mismatch();
    }
    case dbDate: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? QVariant(storedDate(v.toDateTime())) : QVariant();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        // A date text reads as the date fields read it, a year of two
        // digits included; one that looks like a date but is none is
        // refused.
        const DateText date = readDateText(s, QDate::currentDate().year());
        // The current year is passed so a two-digit year can be placed.
        if (date.kind == DateText::Date)
            return date.date.toString(Qt::ISODate);
        if (date.kind != DateText::NoDate)
            throw mismatch();
        // A date with its time, as a workbook's cell may give it.
        if (const auto dateTime = readDateTimeText(s, QDate::currentDate().year()))
            return storedDate(*dateTime);
        throw mismatch();
    }
    default:
        // Other column types take the value unchanged, apart from booleans, which become -1 or 0.
        if (v.typeId() == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? -1 : 0));
        return v;
    }
}

void Recordset::setValue(int index, const QVariant& v)
{
    if (index < 0 || index >= fieldCount())
        throw Error(errItemNotFound, QStringLiteral("Поле с номером %1 не найдено.").arg(index));
    if (mode_ == Mode::None)
        throw Error(errUpdateWithoutEdit, QStringLiteral("Запись не открыта для изменения (нет AddNew или Edit)."));
    const ColumnInfo& c = columns_[size_t(index)];
    // A column with no source table comes from an expression and has nothing to write back to.
    if (c.table.isEmpty())
        throw Error(errNotUpdatable, QStringLiteral("Поле %1 вычисляется и не может быть изменено.").arg(c.name));
    if (c.isKey)
        throw Error(errNotUpdatable, QStringLiteral("Поле-счётчик %1 не может быть изменено.").arg(c.name));
    // Conversion runs now, so a bad value throws at setValue and the buffer only holds storable
    // values.
    buffer_[size_t(index)] = convertForColumn(index, v);
    changed_[size_t(index)] = true;
}

void Recordset::setValue(const QString& name, const QVariant& v)
{
    setValue(requireField(name), v);
}

// Every column that has a source table must name the same table, compared without regard to case;
// computed columns are ignored.
QString Recordset::baseTable() const
{
    QString table;
    for (const ColumnInfo& c : columns_) {
        if (c.table.isEmpty())
            continue;
        if (table.isEmpty())
            table = c.table;
        else if (table.compare(c.table, Qt::CaseInsensitive) != 0)
            throw Error(errNotUpdatable, QStringLiteral("В набор записей входят поля нескольких таблиц; добавлять и удалять записи нельзя."));
    }
    if (table.isEmpty())
        throw Error(errNotUpdatable, QStringLiteral("Набор записей не связан с таблицей."));
    return table;
}

int Recordset::keyColumnOf(const QString& table) const
{
    // The first autonumber column of that table, or -1 when the result does not include it.
    for (int i = 0; i < fieldCount(); ++i)
        if (columns_[size_t(i)].isKey && columns_[size_t(i)].table.compare(table, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Recordset::addNew()
{
    ensureUpdatable();
    // Checked before materialize so a recordset that cannot take new rows keeps streaming.
    const QString table = baseTable();
    materialize();
    buffer_.assign(columns_.size(), QVariant());
    changed_.assign(columns_.size(), false);
    const int key = keyColumnOf(table);
    if (key >= 0)
        buffer_[size_t(key)] = QVariant(db_->nextKey(table, keyQueries_));
    mode_ = Mode::Add;
}

void Recordset::edit()
{
    ensureUpdatable();
    // Checked before materialize, since afterwards the current row is stored row 0.
    ensureCurrent();
    materialize();
    buffer_.clear();
    for (int i = 0; i < fieldCount(); ++i)
        buffer_.push_back(cellValue(pos_, i));
    changed_.assign(columns_.size(), false);
    mode_ = Mode::Edit;
}

void Recordset::update()
{
    if (mode_ == Mode::None)
        throw Error(errUpdateWithoutEdit, QStringLiteral("Запись не открыта для изменения (нет AddNew или Edit)."));
    if (mode_ == Mode::Add) {
        const QString table = baseTable();
        const int key = keyColumnOf(table);
        std::vector<bool> written(columns_.size(), false);
        QVariantList params;
        for (int i = 0; i < fieldCount(); ++i) {
            // Only the key and the fields set since addNew are written; the rest take the table's
            // defaults.
            if (i != key && !changed_[size_t(i)])
                continue;
            written[size_t(i)] = true;
            params << buffer_[size_t(i)];
        }
        // Rows added one after another write the same columns: the INSERT
        // is prepared once for them.
        auto kept = std::find_if(inserts_.begin(), inserts_.end(), [&](const auto& e) { return e.first == written; });
        // inserts_ is searched by the mask of written columns, and a new INSERT is prepared only
        // for a mask not seen before.
        if (kept == inserts_.end()) {
            QStringList cols, marks;
            for (int i = 0; i < fieldCount(); ++i)
                if (written[size_t(i)]) {
                    cols << quoteIdent(columns_[size_t(i)].origin);
                    marks << QStringLiteral("?");
                }
            const QString sql = cols.isEmpty()
                                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(table))
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(quoteIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            bool ddl = false;
            inserts_.emplace_back(written, db_->prepare(detail::translateStatement(sql, &ddl)));
            kept = std::prev(inserts_.end());
        }
        db_->runKept(kept->second, params);
        // The new row is appended to the stored rows only when the key is part of the result; the
        // cursor stays where it was.
        if (key < 0) {
            // Without the key in the result the row cannot be shown again.
        } else {
            for (int i = 0; i < fieldCount(); ++i)
                cells_.push_back(encode(buffer_[size_t(i)]));
            deleted_.push_back(false);
        }
    } else {
        // Group the changed fields by the table they belong to.
        QHash<QString, QList<int>> byTable;
        for (int i = 0; i < fieldCount(); ++i)
            if (changed_[size_t(i)])
                byTable[columns_[size_t(i)].table.toUpper()].push_back(i);
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            const QString table = columns_[size_t(it.value().first())].table;
            const int key = keyColumnOf(table);
            if (key < 0)
                throw Error(errNotUpdatable, QStringLiteral("В наборе записей нет ключа таблицы %1; изменить запись нельзя.").arg(table));
            QStringList sets;
            QVariantList params;
            for (int i : it.value()) {
                sets << quoteIdent(columns_[size_t(i)].origin) + QStringLiteral("=?");
                params << buffer_[size_t(i)];
            }
            // The key value comes from the stored row, read before its cells are overwritten
            // below, so the WHERE clause matches the row as it was read.
            params << cellValue(pos_, key);
            // Each table gets its own UPDATE; if one throws, earlier tables stay changed and the
            // recordset stays in edit mode.
            db_->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                             .arg(quoteIdent(table), sets.join(QStringLiteral(", ")), quoteIdent(columns_[size_t(key)].origin)),
                         params);
        }
        for (int i = 0; i < fieldCount(); ++i)
            cell(pos_, i) = encode(buffer_[size_t(i)]);
    }
    mode_ = Mode::None;
}

void Recordset::cancelUpdate()
{
    mode_ = Mode::None;
}

void Recordset::deleteCurrent()
{
    ensureUpdatable();
    ensureCurrent();
    const QString table = baseTable();
    const int key = keyColumnOf(table);
    if (key < 0)
        throw Error(errNotUpdatable, QStringLiteral("В наборе записей нет ключа таблицы %1; удалить запись нельзя.").arg(table));
    materialize();
    // Deletes by the key value of the current stored row; the row stays in cells_ marked as
    // deleted.
    db_->execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoteIdent(table), quoteIdent(columns_[size_t(key)].origin)),
                 {cellValue(pos_, key)});
    deleted_[size_t(pos_)] = true;
    mode_ = Mode::None;
}

void Recordset::finalizeKept()
{
    // Releases the prepared INSERTs cached by update and the key statements filled by nextKey;
    // finalizing a null statement does nothing in SQLite.
    for (auto& e : inserts_)
        sqlite3_finalize(e.second);
    inserts_.clear();
    sqlite3_finalize(keyQueries_.sequence);
    sqlite3_finalize(keyQueries_.largest);
    keyQueries_ = {};
}

void Recordset::close()
{
    finalizeStatement();
    finalizeKept();
    if (db_)
        db_->openRecordsets_.erase(this);
    db_ = nullptr;
    mode_ = Mode::None;
}

} // namespace jet
