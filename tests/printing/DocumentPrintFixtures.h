#pragma once
// Shared by the document-printing tests: a database with one group and its
// people, and the shipped document templates in the data folder's
// "Шаблоны ЭЖ".
#include "support/FileSystemFaults.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace printtest {

// The office path a document test prints on, and whether the office runs
// visible, as users run it (on a virtual display the test starts itself),
// or headless.
struct OfficeRun {
    bool ooo;      // true: "OpenOffice.org" (.ott, .odt); false: "Microsoft Office" (.dot, .doc)
    bool visible;
};
// Both paths headless; both paths visible; all four.
extern const OfficeRun kHeadlessRuns[2];
extern const OfficeRun kVisibleRuns[2];
extern const OfficeRun kAllRuns[4];
// The name of a run in a test's name: "Writer", "Word", "WriterVisible"...
std::string officeRunName(const ::testing::TestParamInfo<OfficeRun>& info);
// How a run is shown in the test's report.
void PrintTo(const OfficeRun& run, std::ostream* os);

// The sample database a new user gets, in a data folder of its own, with the
// default template names, printed on the office path of the parameter with
// the office headless or visible as it says.
class SampleDatabaseTest : public ::testing::TestWithParam<OfficeRun> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool ooo() const { return GetParam().ooo; }
    // The extension of the templates of the path: ".ott" or ".dot".
    QString templateExtension() const { return ooo() ? QStringLiteral(".ott") : QStringLiteral(".dot"); }

    // The key of the sample person with this surname (0 when none).
    long personId(const char* surname) const;

    testsupport::TempFolder home;

private:
    std::optional<testsupport::VisibleOffice> visible_;
};

// Makes a reference-only database at `path`, opens it as MainDatabase and
// adds the group "Ф-21" with its specialty, medical specialty and two people.
struct SamplePeople {
    long certificateHolder = 0;  // Смирнова Анна Петровна
    long retrainee = 0;          // Кузнецов Иван Сергеевич, with grade lines
};
SamplePeople makeDatabase(const QString& path);

// Puts the shipped templates `names` (base names) with the extension into
// `folder`: copies of the built ones when the build made them, otherwise
// converted from their sources by the office.
void provideTemplates(const QString& folder, const QStringList& names, const QString& extension);

// What a fresh load of a copy of a stored document shows: its text (body,
// tables, frames; one piece per line), the names of its pictures and its
// number of pages as the office exports it to PDF.
struct PrintedDocument {
    QString text;
    QStringList pictures;
    int pages = 0;
};
PrintedDocument readBack(const QString& path);

// The table rows of a document file that the office's layout divides
// between pages or between the columns of a page (read from a copy of the
// file): the text of each such row's first cell.
QStringList dividedTableRows(const QString& path);

// Closes the office's document of that file; false when none is open.
bool closeOfficeDocument(const QString& path);

// The texts of the table cells of a document file that are in bold (read
// from a copy of the file).
QStringList boldTableCells(const QString& path);

// The character heights (points) of the non-empty table cells of a
// document file, each once, smallest first (read from a copy of the file).
QList<double> tableCharHeights(const QString& path);
// The number of rows of the first table of a document file.
int firstTableRows(const QString& path);

using testsupport::SmallDisk;

using testsupport::ReadOnlyPath;

// Texts in square brackets left in a text.
QStringList bracketedTexts(const QString& text);

} // namespace printtest
