// Numbers, dates and logical values show as Russian regional settings show
// them in both offices the program starts, whatever the desktop's language
// and whatever state the settings files of their profiles are in: each test
// sets a language that is not Russian before the offices start.
#include "platform/office/Calc.h"
#include "platform/office/Office.h"
#include "platform/office/OfficeError.h"
#include "platform/office/ProfileSettings.h"
#include "platform/office/UnoSupport.h"
#include "platform/office/WorkbookReader.h"

#include "core/PrintQtValues.h"
#include "support/FileSystemFaults.h"
#include "support/OfficeDocuments.h"
#include "support/TestSupport.h"
#include "support/WorkbookFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

#include <algorithm>
#include <functional>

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
    {"table:style-name=\"ce6\" office:value-type=\"date\" office:date-value=\"2026-07-01T09:05:00\"", "01.07.26 09:05",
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

// What the office that reads workbooks reads of the cells above.
void expectReadAsUnderARussianDesktop()
{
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

// A cell whose formula gave one of the office's own errors, as the office
// saves it: its words for it depend on its menus (Err:502, Ошибка:502).
const QByteArray kOfficeErrorCell =
    "<table:table-cell xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
    "table:formula=\"of:=SQRT(-1)\" office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\">"
    "<text:p>Err:502</text:p></table:table-cell>";

// The office that reads workbooks reads the office's own error values in
// the same words whatever menus it may show: what an import stores never
// changes with them.
void expectOfficeErrorsReadInOneWay()
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("ошибка.ods"));
    ASSERT_TRUE(testsupport::writeOds(path, testsupport::odsTable("Лист1", {kOfficeErrorCell}), "Лист1"));
    WorkbookReader reader = WorkbookReader::open(path);
    EXPECT_EQ(reader.read(0, WorkbookReader::Reading::CalcText).cell(1, 1), QStringLiteral("Err:502"));
    EXPECT_EQ(reader.read(0, WorkbookReader::Reading::ExcelValues).cell(1, 1), QStringLiteral("Err:502"));
}

// A node of the running office's configuration.
css::uno::Reference<css::container::XNameAccess> configNode(Office& office, const char* path)
{
    using namespace office::uno;
    const Any node(css::beans::NamedValue("nodepath", Any(OUString::createFromAscii(path))));
    return Reference<css::container::XNameAccess>(
        css::configuration::theDefaultProvider::get(contextOf(office))
            ->createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess", Sequence<Any>(&node, 1)),
        css::uno::UNO_QUERY_THROW);
}

QString configText(Office& office, const char* path, const char* name)
{
    using office::uno::OUString;
    return office::uno::toQ(configNode(office, path)->getByName(OUString::createFromAscii(name)).get<OUString>());
}

// The language the office's menus and dialogs are in, as the office itself
// records it once it has started ("ru", "en-US").
QString menuLanguageOf(Office& office)
{
    return configText(office, "/org.openoffice.Setup/L10N", "ooLocale");
}

// Both offices the program starts: the one that reads workbooks, the one
// that prints and shows.
std::vector<Office*> bothOffices()
{
    return {&Office::reader(), &Office::instance()};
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
    expectReadAsUnderARussianDesktop();
}

TEST_P(RussianSettings, OfficeErrorsReadInOneWay)
{
    testsupport::DesktopLanguage language(GetParam().value);
    expectOfficeErrorsReadInOneWay();
}

TEST_P(RussianSettings, ThePrintingOfficeShowsThemAsUnderARussianDesktop)
{
    testsupport::DesktopLanguage language(GetParam().value);
    expectShownByThePrintingOffice();
}

// The menus and dialogs of the office the user sees are Russian (the
// office's Russian language pack is installed with it), whatever the
// desktop's language, in the language the pack registers, which the
// office's Options then name. Those of the office that reads are English
// (no one sees them): its own error values read in one way.
TEST_P(RussianSettings, TheMenusOfTheOfficeShownAreRussian)
{
    testsupport::DesktopLanguage language(GetParam().value);
    Office& shown = Office::instance();
    shown.ensureRunning();
    EXPECT_EQ(menuLanguageOf(shown), QStringLiteral("ru"));
    const QString chosen = configText(shown, "/org.openoffice.Office.Linguistic/General", "UILocale");
    const auto installed = configNode(shown, "/org.openoffice.Setup/Office/InstalledLocales");
    EXPECT_TRUE(installed->hasByName(office::uno::toOU(chosen))) << chosen.toStdString();
    EXPECT_EQ(menuLanguageOf(Office::reader()), QStringLiteral("en-US"));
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

// An office without its Russian language pack (one the institution
// installed before, or a pack removed since) shows its English menus and
// drops the menu language it is given as it starts. Its regional settings
// hold regardless: both offices start once each, at once, and read and show
// as under a Russian desktop.
TEST(RussianSettingsWithoutThePack, TheOfficesWorkWithEnglishMenus)
{
    testsupport::DesktopLanguage language;
    testsupport::WithoutRussianPack pack;
    if (!pack.hidden())
        GTEST_SKIP() << pack.problem().toStdString();
    const int readerStarts = Office::reader().startCount();
    const int shownStarts = Office::instance().startCount();
    expectReadAsUnderARussianDesktop();
    expectOfficeErrorsReadInOneWay();
    expectShownByThePrintingOffice();
    for (Office* o : bothOffices())
        EXPECT_EQ(menuLanguageOf(*o), QStringLiteral("en-US")) << o->profileFolder().toStdString();
    EXPECT_EQ(Office::reader().startCount() - readerStarts, 1);
    EXPECT_EQ(Office::instance().startCount() - shownStarts, 1);
}

namespace {

// Settings a user chose in the office, and the locale as its Options leave
// it when another one is chosen.
const ProfileSetting kUserSettings[] = {
    {"/org.openoffice.Office.Recovery/AutoSave", "TimeIntervall", "3"},
    {"/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3"},
    {"/org.openoffice.UserProfile/Data", "givenname", "Анна"},
};
const QByteArray kEnglishLocale = testsupport::settingsItem({"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "en-US"});
const testsupport::ProfileSettingText kRussianLocale =
    testsupport::settingText({"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "ru-RU"});

// A settings file of the user's items and the English locale, an item a
// line or all on one line.
QByteArray userFile(const char* separator)
{
    std::vector<QByteArray> items;
    for (const ProfileSetting& s : kUserSettings)
        items.push_back(testsupport::settingsItem(s));
    items.push_back(kEnglishLocale);
    return testsupport::settingsFileText(items, separator);
}

// Takes away whatever stands where the settings file goes.
void clearPlace(const QString& file)
{
    const QFileInfo place(file);
    if (place.isDir() && !place.isSymLink())
        QDir(file).removeRecursively();
    else
        QFile::remove(file);
    QDir().mkpath(place.absolutePath());
}

bool writeFile(const QString& file, const QByteArray& text)
{
    clearPlace(file);
    return testsupport::writeBytes(file, text);
}

} // namespace

// Whatever state the settings file of each office's profile is in, both
// offices read and show as under a Russian desktop, and once they have
// ended the file is one the office reads, with the Russian locale and the
// user's own settings.
TEST(RussianSettingsFile, WhateverStateTheFileIsInTheOfficesAreRussian)
{
    const QByteArray oneALine = userFile("\n");
    // A file the program cannot write: a link to one in a folder that
    // cannot be written (the office writes its file beside the link as it
    // ends, in the link's place).
    testsupport::TempFolder elsewhere;
    int links = 0;
    auto linkToUnwritable = [&](const QString& file) {
        const QString target = elsewhere.file(QStringLiteral("настройки-%1.xcu").arg(++links));
        clearPlace(file);
        return testsupport::writeBytes(target, oneALine) && QFile::link(target, file);
    };
    struct State {
        const char* name;
        std::function<bool(const QString& file)> make;
        bool userSettings;  // the user's settings are in it
    };
    const State states[] = {
        {"one item a line", [&](const QString& f) { return writeFile(f, oneALine); }, true},
        {"all items on one line", [](const QString& f) { return writeFile(f, userFile("")); }, true},
        {"cut in its last item",
         [&](const QString& f) { return writeFile(f, oneALine.left(oneALine.indexOf(kEnglishLocale) + 40)); }, true},
        {"empty", [](const QString& f) { return writeFile(f, QByteArray()); }, false},
        {"not there", [](const QString& f) { return clearPlace(f), true; }, false},
        {"a link to a file the program cannot write", linkToUnwritable, true},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        std::optional<testsupport::ReadOnlyPath> readOnly;
        const int readerStarts = Office::reader().startCount();
        {
            testsupport::DesktopLanguage language;
            for (Office* o : bothOffices())
                ASSERT_TRUE(state.make(testsupport::settingsFileOf(*o)));
            if (std::string(state.name).starts_with("a link")) {
                readOnly.emplace(elsewhere.path());
                if (!readOnly->readOnly())
                    GTEST_SKIP() << "no right to make a folder read-only for root here";
            }
            expectReadAsUnderARussianDesktop();
            expectShownByThePrintingOffice();
        }
        // An office that did not take the settings from its file is given
        // them and started again.
        EXPECT_EQ(Office::reader().startCount() - readerStarts, readOnly ? 2 : 1);
        for (Office* o : bothOffices()) {
            SCOPED_TRACE(o->profileFolder().toStdString());
            const QString file = testsupport::settingsFileOf(*o);
            const QByteArray text = testsupport::readBytes(file);
            const auto settings = testsupport::settingsOf(text);
            ASSERT_TRUE(settings) << text.toStdString();
            EXPECT_EQ(std::count(settings->begin(), settings->end(), kRussianLocale), 1) << text.toStdString();
            EXPECT_EQ(std::count_if(settings->begin(), settings->end(),
                                    [](const auto& s) { return std::get<1>(s) == QLatin1StringView("ooSetupSystemLocale"); }),
                      1)
                << text.toStdString();
            if (!state.userSettings)
                continue;
            for (const ProfileSetting& user : kUserSettings)
                EXPECT_NE(std::find(settings->begin(), settings->end(), testsupport::settingText(user)), settings->end())
                    << user.name;
        }
    }
}

// A settings file that cannot be written in any way (a folder in its place
// stops root too) leaves an office that would read dates month first: it is
// refused, its message naming the file and the cause, and no office is left
// running. Once the folder is gone, the office starts again.
TEST(RussianSettingsFile, AFileThatCannotBeMadeRussianIsRefusedByItsNameAndCause)
{
    testsupport::DesktopLanguage language;
    for (Office* o : bothOffices()) {
        const QString file = testsupport::settingsFileOf(*o);
        SCOPED_TRACE(file.toStdString());
        clearPlace(file);
        ASSERT_TRUE(QDir().mkpath(file));
        try {
            o->ensureRunning();
            ADD_FAILURE() << "an office was started";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::NotStarted);
            EXPECT_EQ(e.cause(),
                      QStringLiteral("Офисной программе не удалось задать русские региональные настройки, без которых "
                                     "даты и числа читались бы и печатались неверно: файл настроек офисной программы %1 "
                                     "не удалось записать (на месте файла находится папка).")
                          .arg(QDir::toNativeSeparators(file)));
        }
        EXPECT_FALSE(o->isRunning());
        EXPECT_EQ(o->processGroup(), 0);

        ASSERT_TRUE(QDir(file).removeRecursively());
        o->ensureRunning();
        EXPECT_TRUE(o->isRunning());
    }
}
