/*
 * Builds the list-column model of a registry book from one of three constant definition tables,
 * picked by the book number `med`. bookColumnModel walks the chosen table in order and copies each
 * element into a BookColumn. The one grade-block element of the retraining table is expanded into
 * one column per grade heading. The accessors then read the columns back as parallel lists in list
 * order, so a column has the same index in every list. elementCaptions rebuilds the definition's
 * per-element shape with the block folded back to one entry, and gradeCaptions returns the block
 * alone.
 */
#include "books/BookColumns.h"

#include "books/GradePivot.h"
#include "core/AppState.h"

#include <span>

namespace books {
namespace {

// One element of a book's column definition. The C strings become QStrings only when the model is
// built, and gradeBlock marks the element that expands into grade columns.
struct ColumnDef {
    const char* caption;
    const char* field;
    double divisor;
    double minWidth;
    int alignment;
    int sortKind;
    bool gradeBlock;
};

// Element 0, with divisor 0, is the hidden sort-key column. Element 11 has no field, so its column
// stays blank. This table also serves every `med` that columnDefs does not match.
constexpr ColumnDef kCertificateColumns[] = {
    {"", "", 0, 0, 0, 0, false},
    {"Группа", "GR", 15, 300, 0, 0, false},
    {"Регистрационный номер сертификата", "REGNOMMED", 15, 300, 1, 0, false},
    {"Номер бланка сертификата", "NOMMED", 15, 300, 1, 0, false},
    {"Фамилия", "FAM", 12, 800, 0, 0, false},
    {"Имя", "IM", 12, 300, 0, 0, false},
    {"Отчество", "OTCH", 12, 300, 0, 0, false},
    {"Медицинская специальность", "NAIMMED", 12, 500, 0, 0, false},
    {"Дата выдачи", "DatMed", 15, 300, 0, 0, false},
    {"Дата решения ЭК или ГЭК", "DatGAKMed", 15, 300, 0, 0, false},
    {"Номер протокола ЭК или ГЭК", "PRGAKMed", 15, 300, 0, 0, false},
    {"Подпись руководителя службы ОУ, выдающего сертификат", "", 12, 100, 0, 0, false},
    {"Доверенное лицо (получатель сертификата)", "GETMED", 12, 300, 0, 0, false},
    {"Подпись лица, которому выдан сертификат (дата и номер почтового отправления)", "POSTMED", 12, 500, 0, 0, false},
};

// Element 7 is the grade block; kRetrainingBlock must keep pointing at it if the entries are
// reordered.
constexpr ColumnDef kRetrainingColumns[] = {
    {"", "", 0, 0, 0, 0, false},
    {"Учебная группа", "GR", 15, 300, 0, 0, false},
    {"Регистрационный номер", "REGNOMdoc", 15, 300, 1, 1, false},
    {"Регистрационный номер удостоверения", "RegnomUd", 15, 300, 1, 1, false},
    {"Фамилия", "FAM", 8, 800, 0, 0, false},
    {"Имя", "IM", 12, 300, 0, 0, false},
    {"Отчество", "OTCH", 12, 300, 0, 0, false},
    {"", "", 20, 300, 2, 1, true},  // one column per grade heading
    {"Серия и номер бланка диплома", "DIPL", 8, 500, 2, 0, false},
    {"Серия и номер бланка приложения к диплому", "PRIL", 8, 500, 2, 0, false},
    {"Дата выдачи диплома", "DATD", 12, 500, 2, 2, false},
    {"Наименование специальности", "SPEC", 8, 500, 0, 0, false},
    {"Наименование квалификации", "KVAL", 8, 500, 0, 0, false},
    {"Дата протокола ГЭК", "DATGAK", 12, 500, 2, 2, false},
    {"Номер протокола ГЭК", "PRGAK", 12, 500, 0, 0, false},
    {"Номер и дата приказа об отчислении выпускника", "PROTCHVIP", 12, 500, 0, 0, false},
    {"Номер и дата приказа об отчислении студента", "PROTCH", 12, 500, 0, 0, false},
    {"Подпись руководителя службы ОУ, выдающего диплом", "", 12, 100, 0, 0, false},
    {"Подпись лица, которому выдан документ (дата и номер почтового отправления)", "POST", 12, 500, 0, 0, false},
};

// The book of issued documents (book 0): the fields of its document data,
// captioned as the retraining book captions the same fields.
constexpr ColumnDef kDocumentColumns[] = {
    {"", "", 0, 0, 0, 0, false},
    {"Учебная группа", "GR", 15, 300, 0, 0, false},
    {"Регистрационный номер", "REGNOM", 15, 300, 1, 1, false},
    {"Фамилия", "FAM", 8, 800, 0, 0, false},
    {"Имя", "IM", 12, 300, 0, 0, false},
    {"Отчество", "OTCH", 12, 300, 0, 0, false},
    {"Серия и номер бланка диплома", "DIPL", 8, 500, 2, 0, false},
    {"Серия и номер бланка приложения к диплому", "PRIL", 8, 500, 2, 0, false},
    {"Дата выдачи диплома", "DATD", 12, 500, 2, 2, false},
    {"Наименование специальности", "SPEC", 8, 500, 0, 0, false},
    {"Наименование квалификации", "KVAL", 8, 500, 0, 0, false},
    {"Дата протокола ГЭК", "DATGAK", 12, 500, 2, 2, false},
    {"Номер протокола ГЭК", "PRGAK", 12, 500, 0, 0, false},
    {"Номер и дата приказа об отчислении студента", "PROTCH", 12, 500, 0, 0, false},
    {"Диплом с отличием", "OtlT", 12, 300, 0, 0, false},
    {"Подпись руководителя службы ОУ, выдающего диплом", "", 12, 100, 0, 0, false},
    {"Подпись лица, которому выдан документ (дата и номер почтового отправления)", "", 12, 500, 0, 0, false},
};

// Read by elementCaptions to place the block's empty entry; it must equal the index of the
// gradeBlock entry in kRetrainingColumns.
constexpr int kRetrainingBlock = 7;

std::span<const ColumnDef> columnDefs(int med)
{
    switch (med) {
    case core::RetrainingDocuments: return kRetrainingColumns;
    case core::Documents: return kDocumentColumns;
    default: return kCertificateColumns;
    }
}

} // namespace

// Example for the retraining book with 3 headings: elements 0..6 give columns 0..6, the block
// gives columns 7..9 with grade 0..2 and element 7, and DIPL becomes column 10. With no headings
// the block adds no column, and DIPL sits at column 7 but keeps element 8.
BookColumnModel bookColumnModel(int med, const QStringList& headings)
{
    const bool retraining = med == core::RetrainingDocuments;
    const std::span<const ColumnDef> defs = columnDefs(med);
    BookColumnModel model;
    model.nper = retraining ? kRetrainingBlock : 0;
    for (size_t e = 0; e < defs.size(); ++e) {
        const ColumnDef& d = defs[e];
        BookColumn c;
        c.field = QString::fromUtf8(d.field);
        c.divisor = d.divisor;
        c.minWidth = d.minWidth;
        c.alignment = d.alignment;
        c.sortKind = d.sortKind;
        // The definition index, not the list index; after a block expands, the two differ.
        c.element = int(e);
        if (d.gradeBlock) {
            for (int j = 0; j < headings.size(); ++j) {
                // Each grade column inherits the block's divisor, width, centre alignment and sort
                // kind.
                BookColumn g = c;
                g.field = gradeFieldName(headings.at(j));
                g.caption = gradeCaption(g.field);
                g.grade = j;
                model.columns.append(g);
            }
            // Set even when headings is empty, so 0 here does not mean the book has no block.
            model.gradeCount = int(headings.size());
            // Skips the block element itself, so it never becomes a column of its own.
            continue;
        }
        c.caption = QString::fromUtf8(d.caption);
        model.columns.append(c);
    }
    return model;
}

// This and the next three lists have one entry per list column, hidden column 0 and every grade
// column included.
QStringList BookColumnModel::captions() const
{
    QStringList out;
    for (const BookColumn& c : columns)
        out << c.caption;
    return out;
}

QList<int> BookColumnModel::alignments() const
{
    QList<int> out;
    for (const BookColumn& c : columns)
        out << c.alignment;
    return out;
}

QList<double> BookColumnModel::divisors() const
{
    QList<double> out;
    for (const BookColumn& c : columns)
        out << c.divisor;
    return out;
}

QList<double> BookColumnModel::minWidths() const
{
    QList<double> out;
    for (const BookColumn& c : columns)
        out << c.minWidth;
    return out;
}

int BookColumnModel::sortKindOfHeader(int header) const
{
    // Header 1 maps to columns[0], the hidden column. Header 3 of the retraining book gives
    // REGNOMdoc's sort kind 1. Header 0, a negative header or one past the end gives 0.
    const int column = header - 1;
    return column >= 0 && column < columns.size() ? columns.at(column).sortKind : 0;
}

// Produces one entry per definition element. Only the first grade column (grade 0) speaks for the
// block, as an empty entry; later grade columns are skipped.
QStringList BookColumnModel::elementCaptions() const
{
    QStringList out;
    for (const BookColumn& c : columns) {
        if (c.grade > 0)
            continue;
        // Covers a block with no headings. In the retraining book, elements 0..6 give 7 entries;
        // when DIPL (element 8) arrives and the size is still 7, an empty entry is pushed for
        // element 7. This never fires when nper is 0.
        if (nper > 0 && c.element > nper && out.size() == nper)
            out << QString();  // an empty block still holds its element
        out << (c.grade == 0 ? QString() : c.caption);
    }
    return out;
}

// Only grade columns, in heading order; the list is empty for books without a block or without
// headings.
QStringList BookColumnModel::gradeCaptions() const
{
    QStringList out;
    for (const BookColumn& c : columns)
        if (c.grade >= 0)
            out << c.caption;
    return out;
}

} // namespace books
