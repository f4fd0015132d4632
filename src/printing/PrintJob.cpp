/*
 * Gathers what a list print needs from a report list and its window: column captions, alignments
 * and widths, which rows are selected, the group filter's text and the chosen person's name. A
 * ListPrintJob reads cell texts live from its source list when one is set, and from its own rows
 * otherwise. Helpers choose the rows and columns to print and shape cell texts for one line and
 * for an Excel cell. Others pick a file name in the documents folder that neither the disk nor the
 * running office already holds.
 */
#include "printing/PrintJob.h"

#include "core/AppState.h"
#include "core/ComboTypeAhead.h"
#include "core/DirectoryMetadata.h"
#include "core/ListView.h"
#include "platform/office/Excel.h"
#include "platform/office/Office.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace printing {

ListPrintJob listPrintJob(int kind, const core::ReportList* list, const QStringList& captions,
                          const QList<int>& alignments, const QList<double>& printWidths,
                          const QComboBox* groupFilter, const core::ReportList* personList)
{
    ListPrintJob job;
    job.kind = kind;
    job.pluralName = core::PluralNames(kind);
    job.captions = captions;
    job.alignments = alignments;
    job.printWidths = printWidths;
    readListRows(list, job);
    if (groupFilter) {
        job.hasGroupFilter = true;
        const int index = core::comboListIndex(groupFilter);
        if (index >= 0)
            job.groupText = groupFilter->itemText(index);
    }
    if (personList) {
        job.gradesView = true;
        // The person's name is columns 1 to 3 of the selected item, each trimmed and joined by
        // blanks. studentName stays null when no item is selected.
        if (const core::ListItem person = core::selectedListItem(personList)) {
            QStringList parts;
            for (int c = 1; c <= 3; ++c)
                parts << person->text(c).trimmed();
            job.studentName = parts.join(QLatin1Char(' ')).trimmed();
        }
    }
    return job;
}

void readListRows(const core::ReportList* list, ListPrintJob& job)
{
    // Only the selection flags are copied; text() then reads from this list itself, so the list
    // must outlive the job and rows stays empty.
    job.source = list;
    job.rows.clear();
    job.selected.clear();
    if (!list)
        return;
    const int count = list->topLevelItemCount();
    job.selected.reserve(count);
    for (int i = 0; i < count; ++i)
        job.selected << list->topLevelItem(i).isSelected();
}

QString ListPrintJob::text(int row, int column) const
{
    if (source)
        return source->topLevelItem(row).text(column);
    // Without a source, a row or column past the end gives an empty string rather than failing.
    return rows.value(row).value(column);
}

QStringList ListPrintJob::rowTexts(int row) const
{
    QStringList out;
    // lastColumn() is inclusive, so a row yields lastColumn() + 1 texts.
    for (int c = 0; c <= lastColumn(); ++c)
        out << text(row, c);
    return out;
}

QList<int> rowsToPrint(const QList<bool>& selected)
{
    // Counting stops at two. No selection prints nothing, a single selected row prints every row,
    // and two or more print just the selected ones: {F,T,F} gives 0,1,2, while {T,F,T} gives 0,2.
    int count = 0;
    for (bool s : selected)
        if (s && ++count == 2)
            break;
    QList<int> rows;
    for (int i = 0; i < selected.size(); ++i)
        if (count == 1 || (count == 2 && selected[i]))
            rows << i;
    return rows;
}

QString paddedMask(const QString& mask, int n)
{
    // The appended n + 1 ones make any position the mask lacks count as ticked. With n = 3 and
    // mask "10" the result is "101111", which reads as T,F,T,T.
    return mask.left(n + 1).trimmed() + QString(n + 1, QLatin1Char('1'));
}

QList<bool> columnFlags(const QString& padded, int n)
{
    QList<bool> flags;
    for (int c = 0; c <= n; ++c) {
        const QChar ch = c < padded.size() ? padded[c] : QLatin1Char('1');
        // A blank, a letter or '0' leaves the column unticked; any other digit ticks it.
        flags << (ch.isDigit() && ch.digitValue() != 0);
    }
    return flags;
}

QString oneLine(const QString& text)
{
    QString s = text;
    // Only CR LF pairs become a blank; a lone line feed stays.
    return s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString excelCellText(const QString& text)
{
    const QString s = oneLine(text);
    if (s.isEmpty())
        return s;
    const bool numeric = office::excelNumber(s);
    const QString lead = s.trimmed();
    // A leading quote keeps the text as typed: "00123" keeps its zeros as "'00123", "1234567" is
    // quoted for its length, and "42" stays a number.
    if (!numeric || s.size() > 6 || lead.startsWith(QLatin1Char('0')))
        return QLatin1Char('\'') + s;
    return s;
}

QString safeFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    const auto isForbidden = [](QChar ch) {
        return forbidden.contains(ch) || ch.unicode() < 0x20 || ch.unicode() == 0x7F;
    };
    // A forbidden character becomes a blank, unless a blank stands next to
    // it already ("рег.номеру: 100" → "рег.номеру 100") or it ends the text.
    QString s;
    s.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!isForbidden(ch)) {
            s += ch;
            continue;
        }
        const bool blankBefore = !s.isEmpty() && s.back() == QLatin1Char(' ');
        const bool blankAfter = i + 1 < text.size() && text.at(i + 1) == QLatin1Char(' ');
        const bool last = i + 1 == text.size();
        // "a:b" becomes "a b", "a: b" becomes "a b" and "a:" becomes "a".
        if (!blankBefore && !blankAfter && !last)
            s += QLatin1Char(' ');
    }
    return s;
}

QString firstFreeName(const QString& folder, const QString& base, const QString& extension)
{
    const QDir dir(folder);
    // A printed document deleted while it is still open in the office
    // keeps its name there: the office refuses to store another one under
    // it. Asked only once a name is free on the disk.
    std::optional<QStringList> held;
    for (int k = 0;; ++k) {
        // Names run "base.ext", "base (1).ext", "base (2).ext" and so on, skipping any whose file
        // or office lock file exists.
        const QString name = k == 0 ? base + extension : QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(extension);
        const QString path = dir.filePath(name);
        if (QFileInfo::exists(path) || QFileInfo::exists(office::Office::lockFileOf(path)))
            continue;
        if (!held)
            held = office::Office::instance().documentFiles();
        if (!held->contains(QFileInfo(path).absoluteFilePath()))
            return name;
    }
}

QString templatesFolder()
{
    return QDir(core::state().AppPath).filePath(QString::fromUtf8(core::kTemplatesFolderName));
}

QString documentsFolder()
{
    const QString app = core::state().AppPath;
    const QString documents = QDir(app).filePath(QString::fromUtf8(core::kDocumentsFolderName));
    // Falls back to the application folder when the documents folder is not a directory.
    return QFileInfo(documents).isDir() ? documents : app;
}

} // namespace printing
