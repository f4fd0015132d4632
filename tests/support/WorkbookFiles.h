#pragma once
// Workbook packages written by hand, byte for byte as their makers save
// them, without an office in between (an office would write them in the
// ways of its own settings).
#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

// A zip archive of stored (uncompressed) entries, as the office packages
// want them: enough for a workbook written by hand.
class StoredZip {
public:
    void add(const QByteArray& name, const QByteArray& data);
    bool write(const QString& path) const;

private:
    QByteArray out_;
    QByteArray central_;
    quint16 count_ = 0;
};

// A spreadsheet package (.ods) as Calc saves it, around the given body of
// the spreadsheet (its tables) and the name of the sheet active when it was
// saved. The cell styles the tables may name:
//   ce1  a date in the fixed form day.month.year of four digits;
//   ce2  a logical value;
//   ce3  the default style;
//   ce4  a date in the standard date format, as an office with Russian
//        regional settings saves it (01.07.26): the file keeps no order of
//        its own, the reading office shows it in the order and with the
//        separators of its locale;
//   ce5  a date with its time in a format of four-digit years, saved the
//        same way (01.07.2026 09:05);
//   ce6  a date with its time in the standard date-time format, as an
//        office with Russian regional settings saves it (01.07.26 09:05).
// False when the file cannot be written.
bool writeOds(const QString& path, const QByteArray& tables, const QByteArray& activeSheet);

// Pieces of the tables above. A cell of text; a date in the standard format
// (ce4), or a date with its time ("2026-07-01T09:05:00") in the format of
// ce5; a date with its time in the standard date-time format (ce6); a
// logical value (ce2); a table of the given rows, each the cells of one
// row.
QByteArray odsTextCell(const char* text);
QByteArray odsDateCell(const char* iso);
QByteArray odsStandardDateTimeCell(const char* iso);
QByteArray odsLogicalCell(bool value);
QByteArray odsTable(const QByteArray& name, const QList<QByteArray>& rows);

} // namespace testsupport
