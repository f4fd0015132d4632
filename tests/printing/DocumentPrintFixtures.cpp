/*
 * Test fixtures for printing documents. They set up a fresh sample database and template names for
 * each office run, optionally with a visible office, and fill a database with one group, two
 * people and grade lines. They also put template files in place and read printed documents back.
 * Each reader copies the stored document into a temporary folder, loads the copy hidden and
 * read-only through UNO, reads it and closes it, so a document the office still has open is never
 * touched. Only closeOfficeDocument acts on the office's own open documents.
 */
#include "DocumentPrintFixtures.h"

#include "core/AppState.h"
#include "core/DataAccess.h"
#include "newdb/NewDatabase.h"
#include "platform/jet/Jet.h"
#include "printing/TemplateNames.h"
#include "platform/office/TemplateDocument.h"
#include "platform/office/UnoSupport.h"
#include "core/PrintQtValues.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace printtest {

namespace {

// Runs the statement, then returns the key that the same connection reports for its last insert.
// No other insert may run between the two calls, or the key would belong to that one.
qlonglong insert(const QString& sql, const QVariantList& values)
{
    core::db().execute(sql, values);
    return core::db().lastInsertKey();
}

} // namespace

// Fields are {ooo, visible}: the headless set is Writer then Word, and kAllRuns adds both visible
// runs after them.
const OfficeRun kHeadlessRuns[2] = {{true, false}, {false, false}};
const OfficeRun kVisibleRuns[2] = {{true, true}, {false, true}};
const OfficeRun kAllRuns[4] = {{true, false}, {false, false}, {true, true}, {false, true}};

// For example, {true, true} gives "WriterVisible" and {false, false} gives "Word". The four
// combinations give four distinct names, as gtest needs within one instantiation.
std::string officeRunName(const ::testing::TestParamInfo<OfficeRun>& info)
{
    return std::string(info.param.ooo ? "Writer" : "Word") + (info.param.visible ? "Visible" : "");
}

// Declared in the namespace of OfficeRun, so gtest finds it by argument-dependent lookup when it
// prints a parameter.
void PrintTo(const OfficeRun& run, std::ostream* os)
{
    *os << (run.ooo ? "OpenOffice.org" : "Microsoft Office") << (run.visible ? ", visible office" : ", headless office");
}

// The visible office starts first, so a failure to start it ends SetUp before any state changes.
// resetState comes before AppPath and OfficeIsOOo are set, so that the reset cannot wipe them. The
// recorder is held only while the database is created, with false where makeDatabase passes true.
void SampleDatabaseTest::SetUp()
{
    if (GetParam().visible) {
        visible_.emplace();
        ASSERT_EQ(visible_->failure(), QString()) << visible_->failure().toStdString();
    }
    core::resetState();
    core::state().AppPath = home.path();
    core::state().OfficeIsOOo = ooo();
    printing::UseDefaultTemplateNames();
    testsupport::MessageRecorder quiet;
    ASSERT_TRUE(newdb::CreateNewDatabase(home.file(QStringLiteral("kalveta.db")), false));
}

// Undoes SetUp in reverse order: the database closes before the visible office, if any, is
// stopped.
void SampleDatabaseTest::TearDown()
{
    core::CloseDatabase();
    visible_.reset();
}

// Matches on FAM alone; the surname is bound as a UTF-8 parameter rather than spliced into the
// SQL.
long SampleDatabaseTest::personId(const char* surname) const
{
    return long(jet::toLong(
        core::db().scalar(QStringLiteral("SELECT ID FROM SPSTUD WHERE FAM = ?"), {QString::fromUtf8(surname)})));
}

// Fills the database step by step. It updates INF, adds a specialty, then a group tied to that
// specialty and to the lowest SPMED key, then two people in that group, then disciplines and exam
// lines.
SamplePeople makeDatabase(const QString& path)
{
    SamplePeople out;
    {
        testsupport::MessageRecorder quiet;
        // On failure both keys stay 0, which callers can test for.
        if (!newdb::CreateNewDatabase(path, true))
            return out;
    }
    auto& db = core::db();
    db.execute(QStringLiteral("UPDATE INF SET NAIM = ?, GORODMED = ?, FIORUK = ?"),
               {QStringLiteral("Медицинский колледж № 1\nг. Энск"), QStringLiteral("г. Энск"),
                QStringLiteral("Орлова Е.В.")});
    const qlonglong specialty = insert(QStringLiteral("INSERT INTO SPOTD (NAIM, MEMO, KVAL) VALUES (?, ?, ?)"),
                                       {QStringLiteral("Сестринское дело"),
                                        QStringLiteral("34.02.01 Сестринское дело"),
                                        QStringLiteral("Медицинская сестра")});
    // Relies on the newly created database already holding rows in SPMED.
    const qlonglong med = jet::toLong(db.scalar(QStringLiteral("SELECT MIN(IDM) FROM SPMED")));
    const qlonglong group = insert(
        QStringLiteral("INSERT INTO SPGRUP (NAIM, IDO, IDM, DatMed, DatGAKMed, PRGAKMed, date_S, date_Po, Spec, KVAL, Dat) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("Ф-21"), specialty, med, QDate(2024, 3, 5), QDate(2024, 3, 1), QStringLiteral("17"),
         QDate(2023, 9, 1), QDate(2024, 2, 28), QStringLiteral("Сестринское дело в педиатрии"),
         QStringLiteral("Медицинская сестра"), QDate(2024, 3, 12)});
    out.certificateHolder = long(insert(
        QStringLiteral("INSERT INTO SPSTUD (IDG, FAM, IM, OTCH, REGNOMMED, NOMMED) VALUES (?, ?, ?, ?, ?, ?)"),
        {group, QStringLiteral("Смирнова"), QStringLiteral("Анна"), QStringLiteral("Петровна"),
         QStringLiteral("0112-24"), QStringLiteral("1177 0012345")}));
    out.retrainee = long(insert(
        QStringLiteral("INSERT INTO SPSTUD (IDG, FAM, IM, OTCH, regnomDoc, DIPL, Dat) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {group, QStringLiteral("Кузнецов"), QStringLiteral("Иван"), QStringLiteral("Сергеевич"),
         QStringLiteral("ПК-305"), QStringLiteral("772400 000517"), QDate(2024, 4, 2)}));

    // The heading flag is stored as -1 for true and 0 for false, the Jet form of a boolean.
    const auto discipline = [&](const char* name, bool heading) {
        return insert(QStringLiteral("INSERT INTO SPPRED (NAIM, isNotPred) VALUES (?, ?)"),
                      {QString::fromUtf8(name), heading ? -1 : 0});
    };
    const qlonglong section = discipline("Общепрофессиональные дисциплины", true);
    const qlonglong anatomy = discipline("Анатомия", false);
    const qlonglong pharmacology = discipline("Фармакология", false);
    const qlonglong latin = discipline("Латинский язык", false);
    // Looks up the SPBALL key for a grade wording, so it depends on the grade rows that the new
    // database creates.
    const auto grade = [&](const char* wording) {
        return jet::toLong(db.scalar(QStringLiteral("SELECT IDB FROM SPBALL WHERE NAIM = ?"), {QString::fromUtf8(wording)}));
    };
    // Stored out of order: the document follows SORT.
    const QString line = QStringLiteral("INSERT INTO EXAM (ID, IDD, IDB, CH, SORT, VidDokum) VALUES (?, ?, ?, ?, ?, ?)");
    // The three lines with VidDokum 1 carry SORT 3, 1 and 2: pharmacology, then the section
    // heading, then anatomy. Read by SORT, they give heading, anatomy, pharmacology.
    insert(line, {qlonglong(out.retrainee), pharmacology, grade("хорошо"), QStringLiteral("36"), 3, 1});
    // The heading line carries a null grade and empty hours.
    insert(line, {qlonglong(out.retrainee), section, QVariant(), QString(), 1, 1});
    insert(line, {qlonglong(out.retrainee), anatomy, grade("отлично"), QStringLiteral("72"), 2, 1});
    insert(line, {qlonglong(out.retrainee), latin, grade("отлично"), QStringLiteral("40"), 1, 0});  // another document
    return out;
}

void provideTemplates(const QString& folder, const QStringList& names, const QString& extension)
{
    QDir().mkpath(folder);
    for (const QString& name : names) {
        const QString target = QDir(folder).filePath(name + extension);
        if (QFileInfo::exists(target))
            continue;
        const QString built = QDir(testsupport::builtTemplatesFolder()).filePath(name + extension);
        if (QFileInfo::exists(built)) {
            ASSERT_TRUE(QFile::copy(built, target));
            continue;
        }
        const QString source = testsupport::sourceDataFolder() + QStringLiteral("/templates/documents/") + name
            + QStringLiteral(".fodt");
        ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
        office::TemplateDocument doc = office::TemplateDocument::openReadOnly(source);
        doc.storeAs(target);
        doc.close();
    }
}

namespace {

// The pages of a document file as the office exports it to PDF, the way a
// print would lay it out, counted in the PDF itself: -1 (and a failure of
// the test) when there is no count.
int exportedPages(const QString& path)
{
    using namespace office::uno;
    // The temporary copy keeps the original suffix, and the export happens from that copy, never
    // from the file itself.
    testsupport::TempFolder folder;
    const QString copy = folder.file(QStringLiteral("копия.") + QFileInfo(path).suffix());
    const QString pdf = folder.file(QStringLiteral("копия.pdf"));
    if (!QFile::copy(path, copy)) {
        ADD_FAILURE() << "no copy of " << path.toStdString();
        return -1;
    }
    // The copy is loaded hidden and read-only, stored to PDF with the writer_pdf_Export filter,
    // and closed before the PDF is read.
    const auto doc = loadComponent(toOU(QUrl::fromLocalFile(copy).toString()),
                                   props({{"Hidden", Any(true)}, {"ReadOnly", Any(true)}}), copy);
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
        ->storeToURL(toOU(QUrl::fromLocalFile(pdf).toString()), props({{"FilterName", Any(OUString("writer_pdf_Export"))}}));
    closeComponent(doc);
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the office exported no PDF of " << path.toStdString();
        return -1;
    }
    // Every page object of the PDF: "/Type/Page", not the tree's "/Pages".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 maps each byte to one character, so the binary PDF can be searched as a string.
    const int pages = int(QString::fromLatin1(f.readAll()).count(page));
    if (pages == 0)
        ADD_FAILURE() << "no page in the PDF of " << path.toStdString();
    // A count of 0 becomes -1, in line with the copy and export failures above.
    return pages > 0 ? pages : -1;
}

} // namespace

// If the copy fails, the result is a default PrintedDocument with empty text, no pictures and 0
// pages. Otherwise the text and pictures come from one copy, and the page count from a second copy
// that exportedPages makes of the original path.
PrintedDocument readBack(const QString& path)
{
    testsupport::TempFolder copyFolder;
    const QString copy = copyFolder.file(QStringLiteral("копия.") + QFileInfo(path).suffix());
    if (!QFile::copy(path, copy))
        return {};
    office::TemplateDocument doc = office::TemplateDocument::openReadOnly(copy);
    PrintedDocument out{doc.allText(), doc.pictureNames(), 0};
    doc.close();
    out.pages = exportedPages(path);
    return out;
}

// On a failed copy, the result is the single entry "(no copy)", so a test expecting no divided
// rows fails visibly.
QStringList dividedTableRows(const QString& path)
{
    using namespace office::uno;
    testsupport::TempFolder copyFolder;
    const QString copy = copyFolder.file(QStringLiteral("копия.") + QFileInfo(path).suffix());
    if (!QFile::copy(path, copy))
        return {QStringLiteral("(no copy)")};
    const auto doc = loadComponent(toOU(QUrl::fromLocalFile(copy).toString()),
                                   props({{"Hidden", Any(true)}, {"ReadOnly", Any(true)}}), copy);
    QStringList out;
    Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
    Reference<css::text::XTextViewCursorSupplier> view(model->getCurrentController(), UNO_QUERY_THROW);
    Reference<css::text::XTextViewCursor> cursor = view->getViewCursor();
    Reference<css::text::XPageCursor> pages(cursor, UNO_QUERY_THROW);
    // Lays out the whole document before any cursor position is read, so that pages and positions
    // match a print.
    laidOutPageCount(doc);  // the whole document laid out, as it prints
    Reference<css::text::XTextTablesSupplier> supplier(doc, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
    for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
        Reference<css::text::XTextTable> table(tables->getByIndex(t), UNO_QUERY_THROW);
        Reference<css::table::XCellRange> cells(table, UNO_QUERY_THROW);
        const int rows = table->getRows()->getCount();
        const int columns = table->getColumns()->getCount();
        for (int r = 0; r < rows; ++r) {
            // Where each cell's text starts and ends: within one column the
            // end is never above the start; a row carried into the next
            // column or page ends above its start or on another page.
            bool divided = false;
            std::optional<std::pair<sal_Int16, sal_Int32>> top;
            for (int c = 0; c < columns; ++c) {
                // Positions that cannot be read as text are skipped and count neither way.
                Reference<css::text::XText> text(cells->getCellByPosition(c, r), UNO_QUERY);
                if (!text.is())
                    continue;
                cursor->gotoRange(text->getStart(), false);
                const sal_Int16 startPage = pages->getPage();
                const css::awt::Point start = cursor->getPosition();
                cursor->gotoRange(text->getEnd(), false);
                const sal_Int16 endPage = pages->getPage();
                const css::awt::Point end = cursor->getPosition();
                // For example, a cell that starts on page 2 and ends on page 3, or ends at a Y
                // above its start, marks the row as divided.
                if (endPage != startPage || end.Y < start.Y)
                    divided = true;
                // The cells of a row start on one line of one page.
                if (!top)
                    top.emplace(startPage, start.Y);
                else if (top->first != startPage || std::abs(top->second - start.Y) > 200)
                    divided = true;
            }
            if (divided) {
                Reference<css::text::XText> first(cells->getCellByPosition(0, r), UNO_QUERY_THROW);
                // The row is reported by the text of its cell in column 0.
                out << toQ(first->getString());
            }
        }
    }
    closeComponent(doc);
    return out;
}

// Searches the running office's open components, not a copy. A model's URL must equal the absolute
// file URL of the path, so a model without a URL never matches. Only the first match is closed.
bool closeOfficeDocument(const QString& path)
{
    using namespace office::uno;
    const QUrl wanted = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    auto e = desktop()->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        Reference<css::frame::XModel> model(e->nextElement(), UNO_QUERY);
        if (model.is() && QUrl(toQ(model->getURL())) == wanted) {
            closeComponent(Reference<css::lang::XComponent>(model, UNO_QUERY));
            return true;
        }
    }
    return false;
}

namespace {

// Calls `visit` with the text of every cell of every table of the document
// at `path`, read from a copy: the document itself stays open in the
// office for the user.
void forEachTableCell(const QString& path,
                      const std::function<void(const office::uno::Reference<css::text::XText>&)>& visit)
{
    using namespace office::uno;
    // If the copy fails, visit is never called, so callers return empty results.
    testsupport::TempFolder folder;
    const QString copy = folder.file(QStringLiteral("копия.") + QFileInfo(path).suffix());
    if (!QFile::copy(path, copy))
        return;
    const auto doc = loadComponent(toOU(QUrl::fromLocalFile(copy).toString()),
                                   props({{"Hidden", Any(true)}, {"ReadOnly", Any(true)}}), copy);
    Reference<css::text::XTextTablesSupplier> supplier(doc, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
    for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
        Reference<css::text::XTextTable> table(tables->getByIndex(t), UNO_QUERY_THROW);
        // Visits cells in the order the table lists their names, table after table.
        for (const OUString& name : table->getCellNames())
            visit(Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW));
    }
    closeComponent(doc);
}

} // namespace

// Weight is read only at the start of each cell, so a cell bold only in its later text is not
// reported. Empty cells are left out even when bold.
QStringList boldTableCells(const QString& path)
{
    using namespace office::uno;
    QStringList out;
    forEachTableCell(path, [&](const Reference<css::text::XText>& cell) {
        Reference<css::beans::XPropertySet> start(cell->getStart(), UNO_QUERY_THROW);
        float weight = 0;
        // If the property holds no float, the extraction leaves weight at 0, which counts as not
        // bold.
        start->getPropertyValue("CharWeight") >>= weight;
        if (weight >= css::awt::FontWeight::BOLD && !toQ(cell->getString()).isEmpty())
            out << toQ(cell->getString());
    });
    return out;
}

// The height is read at the start of each non-empty cell and kept once by exact comparison, then
// sorted. For example, cells at 12, 10 and 12 points give {10, 12}.
QList<double> tableCharHeights(const QString& path)
{
    using namespace office::uno;
    QList<double> out;
    forEachTableCell(path, [&](const Reference<css::text::XText>& cell) {
        if (toQ(cell->getString()).isEmpty())
            return;
        float height = 0;
        Reference<css::beans::XPropertySet>(cell->getStart(), UNO_QUERY_THROW)->getPropertyValue("CharHeight") >>= height;
        if (!out.contains(double(height)))
            out << double(height);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// Returns -1 both when the copy fails and when the document has no table.
int firstTableRows(const QString& path)
{
    using namespace office::uno;
    testsupport::TempFolder folder;
    const QString copy = folder.file(QStringLiteral("копия.") + QFileInfo(path).suffix());
    if (!QFile::copy(path, copy))
        return -1;
    const auto doc = loadComponent(toOU(QUrl::fromLocalFile(copy).toString()),
                                   props({{"Hidden", Any(true)}, {"ReadOnly", Any(true)}}), copy);
    Reference<css::text::XTextTablesSupplier> supplier(doc, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
    int rows = -1;
    if (tables->getCount() > 0)
        rows = Reference<css::text::XTextTable>(tables->getByIndex(0), UNO_QUERY_THROW)->getRows()->getCount();
    closeComponent(doc);
    return rows;
}

// Each match is one opening bracket, at least one character that is not a bracket, and a closing
// bracket. For example, "a [Name] [[x]] []" gives "[Name]" and "[x]"; "[]" is not matched.
QStringList bracketedTexts(const QString& text)
{
    QStringList out;
    static const QRegularExpression re(QStringLiteral("\\[[^\\[\\]]+\\]"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

} // namespace printtest
