// Numbers, dates and logical values show as Russian regional settings show
// them in both offices the program starts, whatever the desktop's language:
// each test sets a language that is not Russian before the offices start.
#include "platform/office/Calc.h"
#include "platform/office/Office.h"
#include "platform/office/WorkbookReader.h"

#include "core/PrintQtValues.h"
#include "support/OfficeDocuments.h"
#include "support/TestSupport.h"
#include "support/WorkbookFiles.h"

#include <gtest/gtest.h>

using namespace office;

namespace {

// Cells of one column as an office with Russian settings saves them, with
// what the Calc path reads (the text the cell shows) and what the Excel path
// reads (the value).
struct SavedCell {
    const char* xml;
    const char* shown;
    const char* value;
};
const SavedCell kCells[] = {
    // Dates in the standard format, days above and below 12.
    {"table:style-name=\"ce4\" office:value-type=\"date\" office:date-value=\"2026-07-01\"", "01.07.26", "01.07.2026"},
    {"table:style-name=\"ce4\" office:value-type=\"date\" office:date-value=\"2026-06-30\"", "30.06.26", "30.06.2026"},
    {"table:style-name=\"ce4\" office:value-type=\"date\" office:date-value=\"2024-03-05\"", "05.03.24", "05.03.2024"},
    {"table:style-name=\"ce5\" office:value-type=\"date\" office:date-value=\"2026-07-01T09:05:00\"", "01.07.2026 09:05",
     "01.07.2026 9:05:00"},
    {"table:style-name=\"ce1\" office:value-type=\"date\" office:date-value=\"2024-03-05\"", "05.03.2024", "05.03.2024"},
    {"office:value-type=\"float\" office:value=\"12.5\"", "12,5", "12,5"},
    {"table:style-name=\"ce2\" office:value-type=\"boolean\" office:boolean-value=\"true\"", "ИСТИНА", "True"},
    {"table:style-name=\"ce2\" office:value-type=\"boolean\" office:boolean-value=\"false\"", "ЛОЖЬ", "False"},
};

// The cells above, one a row in the first column.
void writeSavedCells(const QString& path)
{
    QList<QByteArray> rows;
    for (const SavedCell& c : kCells)
        rows.append(QByteArray("<table:table-cell ") + c.xml + "/>");
    ASSERT_TRUE(testsupport::writeOds(path, testsupport::odsTable("Лист1", rows), "Лист1"));
}

// What the program prints and shows the user is shown by the office that
// prints, not the one that reads: the cells above as it shows them.
void expectShownByThePrintingOffice()
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("даты.ods"));
    ASSERT_NO_FATAL_FAILURE(writeSavedCells(path));
    CalcDocument doc = CalcDocument::load(path, true);
    const CalcSheet sheet = doc.sheet(0);
    for (int r = 0; r < int(std::size(kCells)); ++r) {
        SCOPED_TRACE(kCells[r].xml);
        EXPECT_EQ(sheet.cell(0, r).string(), QString::fromUtf8(kCells[r].shown));
    }
    doc.dispose();
}

} // namespace

// Desktop languages that are not Russian: C.UTF-8, what a Debian installed
// with no language chosen gives; none at all; one that is not installed.
// The files have names with Cyrillic letters.
struct Language {
    const char* name;
    const char* value;
};
const Language kLanguages[] = {
    {"CUtf8", "C.UTF-8"},
    {"None", nullptr},
    {"NotInstalled", "xx_XX.UTF-8"},
};
void PrintTo(const Language& language, std::ostream* os)
{
    *os << language.name;
}

class RussianSettings : public ::testing::TestWithParam<Language> {};

TEST_P(RussianSettings, AWorkbookReadsAsUnderARussianDesktop)
{
    testsupport::DesktopLanguage language(GetParam().value);
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("даты.ods"));
    ASSERT_NO_FATAL_FAILURE(writeSavedCells(path));

    WorkbookReader reader = WorkbookReader::open(path);
    const SheetTexts shown = reader.read(0, WorkbookReader::Reading::CalcText);
    const SheetTexts values = reader.read(0, WorkbookReader::Reading::ExcelValues);
    for (int r = 0; r < int(std::size(kCells)); ++r) {
        SCOPED_TRACE(kCells[r].xml);
        EXPECT_EQ(shown.cell(r + 1, 1), QString::fromUtf8(kCells[r].shown));
        EXPECT_EQ(values.cell(r + 1, 1), QString::fromUtf8(kCells[r].value));
    }
}

TEST_P(RussianSettings, ThePrintingOfficeShowsThemAsUnderARussianDesktop)
{
    testsupport::DesktopLanguage language(GetParam().value);
    expectShownByThePrintingOffice();
}

INSTANTIATE_TEST_SUITE_P(Desktops, RussianSettings, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// The user may choose another locale in the office the program shows; the
// office's next start has the Russian one again.
TEST(RussianSettingsKept, ALocaleChosenInTheOfficeIsSetBackAtItsNextStart)
{
    testsupport::DesktopLanguage language;
    Office& office = Office::instance();
    office.ensureRunning();
    ASSERT_TRUE(office.quitIfIdle());
    ASSERT_TRUE(testsupport::replaceInProfileSettings(
        office, "<prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\"><value>ru-RU</value>",
        "<prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\"><value>en-US</value>"));

    expectShownByThePrintingOffice();
}
