// The import window on workbooks written through the office: the file
// choice, both reading paths, the check and import passes, the messages.
#include "import/frmImport.h"

#include "ImportTestSupport.h"
#include "core/DataAccess.h"
#include "core/ListView.h"
#include "core/PrintQtValues.h"
#include "platform/office/Office.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"
#include "support/BlankTexts.h"
#include "support/OfficeDocuments.h"
#include "support/WorkbookFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace importer;
using importtest::ImportDbTest;
using importtest::rowsOf;
using testsupport::odsDateCell;
using testsupport::odsStandardDateTimeCell;
using testsupport::odsLogicalCell;
using testsupport::odsTable;
using testsupport::odsTextCell;

namespace {

// The students sheet: a title, the header in row 5 with shuffled captions in
// any case and a column that is no caption; captions of the layout missing.
const char* const kStudentsSheet =
    "Список студентов|||||||\n"
    "|||||||\n"
    "|||||||\n"
    "|||||||\n"
    "фамилия|ИМЯ|Прочее|Группа|Регистрационный номер сертификата|ОтЧеСтВо|Примечание\n"
    "Иванов|Пётр|лишнее|Б 31|1234567890123456789012345678901234567890|Сергеевич|с \"кавычками\"\n"
    "Петрова|Анна||||Ивановна|\n"
    "|||||||\n"
    "Сидоров|Олег||б 31|||\n"
    "О\"Нил|Джон||Нет такой|||\n"
    "|||||||\n"
    "Козлов|Илья||З 41|=17||";

// One data row after every blank row, more than ten blank rows in all.
QList<QStringList> scatteredRows()
{
    // The header is sheet row 1, then blank and data rows take turns. Data row i lands on sheet
    // row 2i + 1, so "Ученик 12" is on row 25, after twelve blank rows.
    QList<QStringList> rows{{"Фамилия", "Группа"}};
    for (int i = 1; i <= 12; ++i)
        rows << QStringList{QString(), QString()} << QStringList{QStringLiteral("Ученик %1").arg(i), QStringLiteral("З 41")};
    return rows;
}

// Reads list columns 1 to columns of every item. Column 0 is not read, so cells[0] is list column
// 1.
QList<QStringList> listRows(const frmImport& w, int columns)
{
    QList<QStringList> out;
    for (int i = 0; i < w.Spr()->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 1; c <= columns; ++c)
            cells << w.Spr()->topLevelItem(i)->text(c);
        out << cells;
    }
    return out;
}

// The fixture is run once per workbook extension. calc() is true for "ods". workbook() writes the
// sheets into the test folder under the parameter's extension and returns the path.
class ImportWindowTest : public ImportDbTest, public ::testing::WithParamInterface<const char*> {
protected:
    bool calc() const { return QString::fromLatin1(GetParam()) == QLatin1String("ods"); }
    QString workbook(const QString& name, const QList<importtest::SheetSpec>& sheets, int active = 0)
    {
        const QString path = folder_.file(name + QLatin1Char('.') + QString::fromLatin1(GetParam()));
        importtest::writeWorkbook(path, sheets, active);
        return path;
    }
    // Sets the shared state the window reads when it loads: which office path to use, the
    // directory kind, and the group id. The group id is 0 when no group is named. Each test calls
    // this before load().
    void request(int kind, const QString& group = {})
    {
        core::state().OfficeIsOOo = calc();
        core::state().CurrentKind = kind;
        core::state().ImportGroupId = group.isEmpty() ? 0 : long(groupId(group));
    }
};

} // namespace

// The header is found in sheet row 5 even though the captions are shuffled, in any case, and mixed
// with a column ("Прочее") that is not in the layout. Blank rows are skipped. Cells are placed in
// layout order.
TEST_P(ImportWindowTest, StudentsFromASheetWithItsHeaderInRowFive)
{
    const QString path = workbook(QStringLiteral("студенты"), {{QStringLiteral("Студенты"), rowsOf(kStudentsSheet)}});
    request(core::Students, QStringLiteral("З 41"));
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    EXPECT_EQ(answer.titles, QStringList{"Импорт"});
    EXPECT_EQ(answer.filters, QStringList{calc() ? "Таблица OpenOffice Calc (*.ods)" : "Таблица Microsoft Excel (*.xls)"});
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Импорт данных"));
    // The chosen folder and the filter index are remembered in the user settings.
    EXPECT_EQ(settings::getSetting("User", "frmImpFile"), folder_.path());
    EXPECT_EQ(settings::getSetting("User", "frmImpFltr"), QStringLiteral("1"));

    // Group, surname, first name, patronymic, registration number (cut to
    // 30), blank number, duplicate, receiver, post, note.
    const QString number = QStringLiteral("123456789012345678901234567890");
    // Петрова's empty group cell takes the window's group З 41. "б 31" is shown as typed. The
    // number is cut to 30 characters. The formula "=17" shows its value, 17.
    const QList<QStringList> loaded{
        {"Б 31", "Иванов", "Пётр", "Сергеевич", number, "", "", "", "", "с \"кавычками\""},
        {"З 41", "Петрова", "Анна", "Ивановна", "", "", "", "", "", ""},
        {"б 31", "Сидоров", "Олег", "", "", "", "", "", "", ""},
        {"Нет такой", "О\"Нил", "Джон", "", "", "", "", "", "", ""},
        {"З 41", "Козлов", "Илья", "", "17", "", "", "", "", ""},
    };
    EXPECT_EQ(listRows(w, 10), loaded);
    EXPECT_EQ(w.Spr()->headerItem()->text(5), QStringLiteral("Регистрационный номер сертификата"));
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк: 5. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
    EXPECT_EQ(ui::statusText(), QStringLiteral("Данные загружены в окно диалога."));

    // The check removes the refused row from the list. The sheet rows run: title 1, header 5,
    // Иванов 6, Петрова 7, blank 8, Сидоров 9, О"Нил 10. That is why the message reports "строка
    // 10".
    w.CheckIt_Click();
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк к добавлению: 4"));
    EXPECT_EQ(w.Spr()->topLevelItemCount(), 4);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().first(), QStringLiteral("Эти строки не будут добавлены:\n"
                                                       "строка 10: «Нет такой» не найдено в справочнике (графа «Группа»)"));
    EXPECT_EQ(ui::statusText(), QStringLiteral("Проверка завершена."));

    messages.clear();
    w.OKButton_Click();
    EXPECT_TRUE(w.rowsWritten());
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 4."});
    EXPECT_EQ(messages.messages().front().style, ui::Information);
    EXPECT_EQ(ui::statusText(), QStringLiteral("Импорт завершен."));
    const qlonglong b31 = groupId(QStringLiteral("Б 31")), z41 = groupId(QStringLiteral("З 41"));
    // "б 31" is stored under Б 31's id. Иванов's registration number is stored cut, and the note
    // keeps its quotes.
    EXPECT_EQ(column("SELECT FAM || '/' || IDG || '/' || ifnull(REGNOMMED, '') || '/' || ifnull(MEMO, '') FROM SPSTUD "
                     "ORDER BY ID"),
              (QStringList{QStringLiteral("Иванов/%1/%2/с \"кавычками\"").arg(b31).arg(number),
                           QStringLiteral("Петрова/%1//").arg(z41), QStringLiteral("Сидоров/%1//").arg(b31),
                           QStringLiteral("Козлов/%1/17/").arg(z41)}));
}

// Reading does not stop after a run of blank rows: twelve are scattered through the sheet and all
// twelve data rows are read. The last one keeps its sheet row, 25.
TEST_P(ImportWindowTest, DataAfterMoreThanTenScatteredBlankRowsIsRead)
{
    const QString path = workbook(QStringLiteral("ученики"), {{QStringLiteral("Лист1"), scatteredRows()}});
    request(core::Students, QStringLiteral("Б 31"));
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    ASSERT_EQ(w.Spr()->topLevelItemCount(), 12);
    EXPECT_EQ(w.Spr()->topLevelItem(11)->text(2), QStringLiteral("Ученик 12"));
    EXPECT_EQ(frmImport::sheetRowOf(w.Spr()->topLevelItem(11)), 25);
}

// The check keeps both "Новая 1" and "новая 1" because neither is in the table yet and they differ
// in case. The import then refuses row 7, since row 2 has just been saved. The message joins the
// count and that refusal.
TEST_P(ImportWindowTest, GroupsCheckedAgainstTheDatabaseAndTheList)
{
    const QString path = workbook(QStringLiteral("группы"), {{QStringLiteral("Группы"),
                                                              rowsOf("Группа|Медицинская специальность|Дата выдачи сертификата\n"
                                                                     "Новая 1|Лечебное дело|05.03.2024\n"
                                                                     "б 31||\n"
                                                                     "Новая 2|Нет такой специальности|\n"
                                                                     "Новая 3||abc\n"
                                                                     "Новая 1||\n"
                                                                     "новая 1||")}});
    request(core::Groups);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    EXPECT_EQ(w.Spr()->topLevelItemCount(), 6);
    w.CheckIt_Click();
    EXPECT_EQ(listRows(w, 1), (QList<QStringList>{{"Новая 1"}, {"новая 1"}}));
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк к добавлению: 2"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("Эти строки не будут добавлены:\n"
                             "строка 3: «б 31» уже есть в справочнике (графа «Группа»)\n"
                             "строка 4: «Нет такой специальности» не найдено в справочнике (графа «Медицинская специальность»)\n"
                             "строка 5: «abc» не подходит для графы «Дата выдачи сертификата»\n"
                             "строка 6: повторяет строку 2 (графа «Группа»)"));
    messages.clear();
    w.OKButton_Click();
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 1.\n\nЭти строки не импортированы:\n"
                                            "строка 7: «новая 1» уже есть в справочнике (графа «Группа»)"});
    EXPECT_EQ(column("SELECT NAIM FROM SPGRUP ORDER BY IDG"), (QStringList{"Б 31", "З 41", "Новая 1"}));
}

// Dates written as text cells, with years of two digits among them, are
// read as the record card reads them.
TEST_P(ImportWindowTest, DateTextsWithTwoDigitYears)
{
    const QString path = workbook(QStringLiteral("даты"), {{QStringLiteral("Группы"),
                                                            rowsOf("Группа|Дата выдачи сертификата\n"
                                                                   "Первая|30.06.26\n"
                                                                   "Вторая|1.7.26\n"
                                                                   "Третья|31.02.26\n"
                                                                   "Четвертая|01.07.1999\n"
                                                                   "Пятая|1.7.126")}});
    request(core::Groups);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    ASSERT_EQ(w.Spr()->topLevelItemCount(), 5);
    EXPECT_EQ(w.Spr()->topLevelItem(0)->text(3), QStringLiteral("30.06.26"));
    w.CheckIt_Click();
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк к добавлению: 3"));
    EXPECT_EQ(messages.texts(), QStringList{"Эти строки не будут добавлены:\n"
                                            "строка 4: «31.02.26» не подходит для графы «Дата выдачи сертификата»\n"
                                            "строка 6: «1.7.126» не подходит для графы «Дата выдачи сертификата»"});
    messages.clear();
    w.OKButton_Click();
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 3."});
    EXPECT_EQ(column("SELECT NAIM || ' ' || DatMed FROM SPGRUP WHERE IDG>2 ORDER BY IDG"),
              (QStringList{"Первая 2026-06-30", "Вторая 2026-07-01", "Четвертая 1999-07-01"}));
}

// Without a check, the import pass runs every test itself and names what it leaves out. The
// duplicate cell stores "Да" and "да" as -1 and an empty cell as 0.
TEST_P(ImportWindowTest, OkWithoutACheckNamesTheRowsItLeavesOut)
{
    const QString path = workbook(QStringLiteral("студенты"),
                                  {{QStringLiteral("Список"), rowsOf("Фамилия|Группа|Дубликат сертификата\n"
                                                                     "Первый|Б 31|Да\n"
                                                                     "Второй|Нет такой|\n"
                                                                     "Третий|З 41|\n"
                                                                     "Четвертый|б 31|да")}});
    request(core::Students);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    QStringList statuses;
    // The handler captures a local by reference, so it is reset right after the click and does not
    // outlive the local.
    ui::setStatusHandler([&](const QString& t) { statuses << t; });
    w.OKButton_Click();
    ui::setStatusHandler({});
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 3.\n\nЭти строки не импортированы:\n"
                                            "строка 3: «Нет такой» не найдено в справочнике (графа «Группа»)"});
    // The progress text counts the list rows, 4 of 4.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Импорт данных: строка 4 из 4"))) << statuses.join('|').toStdString();
    EXPECT_EQ(column("SELECT FAM || '/' || DUBLMED FROM SPSTUD ORDER BY ID"),
              (QStringList{"Первый/-1", "Третий/0", "Четвертый/-1"}));
}

// A person is never added without a surname: the check lists the row with
// its reason, the import leaves it out; a row whose group cell is empty
// still takes the window's group.
TEST_P(ImportWindowTest, APersonWithoutASurnameIsLeftOut)
{
    const QString path = workbook(QStringLiteral("без фамилии"),
                                  {{QStringLiteral("Список"), rowsOf("Группа|Фамилия|Имя|Отчество\n"
                                                                     "Б 31||Безфамильная|Тестовна\n"
                                                                     "|Иванов|Пётр|\n"
                                                                     "Б 31|   |Пробел|")}});
    for (const bool checkFirst : {true, false}) {
        SCOPED_TRACE(checkFirst ? "checked first" : "imported without a check");
        request(core::Students, QStringLiteral("З 41"));
        testsupport::MessageRecorder messages;
        importtest::FileDialogAnswer answer(path);
        frmImport w;
        ASSERT_TRUE(w.load());
        ASSERT_EQ(w.Spr()->topLevelItemCount(), 3);
        EXPECT_EQ(w.Spr()->topLevelItem(1)->text(1), QStringLiteral("З 41"));
        if (checkFirst) {
            w.CheckIt_Click();
            EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк к добавлению: 1"));
            EXPECT_EQ(listRows(w, 3), (QList<QStringList>{{"З 41", "Иванов", "Пётр"}}));
            EXPECT_EQ(messages.texts(), QStringList{"Эти строки не будут добавлены:\n"
                                                    "строка 2: не заполнена графа «Фамилия»\n"
                                                    "строка 4: не заполнена графа «Фамилия»"});
            messages.clear();
            w.OKButton_Click();
            EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 1."});
        } else {
            w.OKButton_Click();
            EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 1.\n\nЭти строки не импортированы:\n"
                                                    "строка 2: не заполнена графа «Фамилия»\n"
                                                    "строка 4: не заполнена графа «Фамилия»"});
        }
        EXPECT_EQ(column("SELECT FAM || '/' || IDG FROM SPSTUD ORDER BY ID"),
                  QStringList{QStringLiteral("Иванов/%1").arg(groupId(QStringLiteral("З 41")))});
        // The table is emptied so that the second round starts from the same state.
        core::db().execute(QStringLiteral("DELETE FROM SPSTUD"));
    }
}

// A surname that shows nothing is no surname, whatever it is made of: the
// row is left out with its reason.
TEST_P(ImportWindowTest, ASurnameThatShowsNothingIsLeftOut)
{
    // Each blank text gets a row, and its reason is numbered from rows.size() after the append.
    // The first blank row is at index 1, so rows.size() is 2 and the reason reads "строка 2", its
    // sheet row.
    QList<QStringList> rows{{"Группа", "Фамилия", "Имя"}};
    QStringList reasons;
    for (const testsupport::BlankText& b : testsupport::kBlankTexts) {
        rows.append({"Б 31", QString::fromUtf8(b.text), QString::fromUtf8(b.name)});
        reasons << QStringLiteral("строка %1: не заполнена графа «Фамилия»").arg(rows.size());
    }
    rows.append({"Б 31", "Иванов", "Пётр"});
    const QString path = workbook(QStringLiteral("пустые фамилии"), {{QStringLiteral("Список"), rows}});
    request(core::Students, QStringLiteral("З 41"));
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    // Blank surnames stay in the list when it is loaded; they are left out only when rows are
    // imported.
    ASSERT_EQ(w.Spr()->topLevelItemCount(), int(std::size(testsupport::kBlankTexts)) + 1);
    w.OKButton_Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Импортировано строк: 1.\n\nЭти строки не импортированы:\n")
                                            + reasons.join(QLatin1Char('\n'))});
    EXPECT_EQ(column("SELECT FAM FROM SPSTUD ORDER BY ID"), QStringList{"Иванов"});
}

// A reading office that cannot be given Russian settings (a folder where its
// settings file goes: nothing can write the file, the office itself
// neither) would read dates month first: the import is refused before a row
// is read, the message naming the file and the cause.
TEST_P(ImportWindowTest, AnOfficeWithoutRussianSettingsIsRefusedNamingItsSettingsFile)
{
    // The reader office is stopped so that it starts again for this load. A folder is put where
    // its settings file belongs, so the file cannot be written.
    const QString path = workbook(QStringLiteral("группы"), {{QStringLiteral("Лист1"), rowsOf("Группа\nПервая")}});
    office::Office& reader = office::Office::reader();
    ASSERT_TRUE(reader.quitIfIdle());
    const QString file = testsupport::settingsFileOf(reader);
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    request(core::Groups);
    const QVariant groups = core::db().scalar(QStringLiteral("SELECT count(*) FROM SPGRUP"));
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    {
        frmImport w;
        // The window is destroyed at the end of this block, before the folder is removed.
        EXPECT_FALSE(w.load());
    }
    ASSERT_TRUE(QDir(file).removeRecursively());
    // The message gives the settings file's path in native separators.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Офисной программе не удалось задать русские региональные настройки, без "
                                         "которых даты и числа читались бы и печатались неверно: файл настроек "
                                         "офисной программы %1 не удалось записать (на месте файла находится папка). "
                                         "Ошибка: 429 Офисная программа не установлена или не может быть запущена")
                              .arg(QDir::toNativeSeparators(file))});
    EXPECT_EQ(ui::statusText(), QStringLiteral("Импорт не выполнен."));
    // The reader office is not left running after the refusal, and no group has been added.
    EXPECT_FALSE(reader.isRunning());
    EXPECT_EQ(core::db().scalar(QStringLiteral("SELECT count(*) FROM SPGRUP")), groups);
}

// wideHeader has ten empty cells before its captions, so the header starts in the eleventh column.
// In the third case the sheet with the data is the active one, not the first. Whether a path
// should find the header comes from excelFinds or calcFinds.
TEST_P(ImportWindowTest, SheetsWithoutAHeaderAreRefused)
{
    QStringList wideHeader(10, QString());
    wideHeader << "Группа" << "Фамилия";
    QStringList wideRow(10, QString());
    wideRow << "Б 31" << "Широков";
    const struct {
        const char* name;
        QList<importtest::SheetSpec> sheets;
        int active;
        bool excelFinds;  // found by the Excel path (whole used range, active sheet)
        bool calcFinds;   // found by the Calc path (first sheet, 100 × 100 search)
    } cases[] = {
        {"без заголовка", {{"Лист1", rowsOf("Иванов|Пётр\nПетрова|Анна")}}, 0, false, false},
        {"заголовок справа", {{"Лист1", {wideHeader, wideRow}}}, 0, true, false},
        {"второй лист", {{"Пустой", rowsOf("Итоги|")}, {"Данные", rowsOf("Фамилия|Группа\nВторой|Б 31")}}, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = workbook(QString::fromUtf8(c.name), c.sheets, c.active);
        request(core::Students, QStringLiteral("Б 31"));
        testsupport::MessageRecorder messages;
        importtest::FileDialogAnswer answer(path);
        frmImport w;
        const bool found = calc() ? c.calcFinds : c.excelFinds;
        // load() returns true only when a header was found on this path.
        EXPECT_EQ(w.load(), found);
        EXPECT_EQ(importtest::openDocumentCount(), 0);  // the workbook is closed on every path
        if (found) {
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(w.Spr()->topLevelItemCount(), 1);
        } else {
            EXPECT_EQ(messages.texts(),
                      QStringList{"В этом файле заголовочная строка таблицы не найдена. В электронной таблице должна быть "
                                  "строка с теми же заголовками граф, что и заголовки в таблице справочника (регистр букв "
                                  "не важен)."});
            EXPECT_EQ(ui::statusText(), QStringLiteral("Импорт не выполнен."));
        }
    }
}

// When two or more rows are selected, the import pass takes only those rows; here the first and
// the third.
TEST_P(ImportWindowTest, TheImportPassTakesTheSelectedRowsWhenTwoOrMoreAre)
{
    const QString path = workbook(QStringLiteral("типографии"),
                                  {{QStringLiteral("Т"), rowsOf("Наименование|Шаблон Кальветы\nПервая|a.dot\nВторая|\nТретья|")}});
    request(core::PrintingHouses);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    const long before = count(QStringLiteral("SPTPGR"));
    w.Spr()->topLevelItem(0)->setSelected(true);
    w.Spr()->topLevelItem(2)->setSelected(true);
    w.OKButton_Click();
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 2."});
    EXPECT_EQ(count(QStringLiteral("SPTPGR")), before + 2);
    // The newest two rows come first, so the order is reversed: Третья, then Первая.
    EXPECT_EQ(column("SELECT NAIM FROM SPTPGR ORDER BY IDT DESC LIMIT 2"), (QStringList{"Третья", "Первая"}));
}

// A check that removes many rows fills the list anew with the rows that
// stay: their order, sheet rows and selection are kept.
TEST_P(ImportWindowTest, ACheckThatRemovesManyRowsKeepsTheRestAsTheyWere)
{
    // Odd r gives a unique name and even r gives "Повтор", 300 of each. The check keeps only the
    // first "Повтор" (r = 2), so 300 + 1 = 301 rows stay.
    QList<QStringList> rows{{"Наименование", "Шаблон Кальветы"}};
    for (int r = 1; r <= 600; ++r)
        rows << QStringList{r % 2 ? QStringLiteral("Типография %1").arg(r) : QStringLiteral("Повтор"), QString()};
    const QString path = workbook(QStringLiteral("много"), {{QStringLiteral("Т"), rows}});
    request(core::PrintingHouses);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    ASSERT_EQ(w.Spr()->topLevelItemCount(), 600);
    // Row index 4 holds r = 5 and index 598 holds r = 599. The list is refilled, but both must
    // still be selected afterwards.
    w.Spr()->topLevelItem(4)->setSelected(true);    // Типография 5
    w.Spr()->topLevelItem(598)->setSelected(true);  // Типография 599
    w.CheckIt_Click();
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк к добавлению: 301"));
    ASSERT_EQ(w.Spr()->topLevelItemCount(), 301);
    QStringList names, selected;
    QList<int> sheetRows;
    for (int i = 0; i < w.Spr()->topLevelItemCount(); ++i) {
        const core::ListItem item = w.Spr()->topLevelItem(i);
        names << item->text(1);
        sheetRows << frmImport::sheetRowOf(item);
        if (item->isSelected())
            selected << item->text(1);
    }
    EXPECT_EQ(names.mid(0, 4), (QStringList{"Типография 1", "Повтор", "Типография 3", "Типография 5"}));
    EXPECT_EQ(names.last(), QStringLiteral("Типография 599"));
    // Sheet row r + 1 holds r. The removed repeat r = 4 is why sheet row 5 is missing between 4
    // and 6.
    EXPECT_EQ(sheetRows.mid(0, 4), (QList<int>{2, 3, 4, 6}));
    EXPECT_EQ(sheetRows.last(), 600);
    EXPECT_EQ(selected, (QStringList{"Типография 5", "Типография 599"}));

    // The two rows still selected are the ones imported.
    messages.clear();
    const long before = count(QStringLiteral("SPTPGR"));
    // Only the two rows that are still selected are imported.
    w.OKButton_Click();
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 2."});
    EXPECT_EQ(count(QStringLiteral("SPTPGR")), before + 2);
}

TEST_P(ImportWindowTest, ColumnClicksSortAndTurnTheDirection)
{
    const QString path = workbook(QStringLiteral("сортировка"),
                                  {{QStringLiteral("С"), rowsOf("Фамилия|Имя|Регистрационный номер сертификата\n"
                                                                "Борисов|Анна|10\n"
                                                                "Алексеев|Вера|9\n"
                                                                "Васильев|Борис|100")}});
    request(core::Students, QStringLiteral("Б 31"));
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    ASSERT_TRUE(w.load());
    // Item column 2, 0-based, holds the surname. Spr_ColumnClick takes 1-based columns, so the
    // same column is clicked as 3.
    const auto surnames = [&] {
        QStringList out;
        for (int i = 0; i < w.Spr()->topLevelItemCount(); ++i)
            out << w.Spr()->topLevelItem(i)->text(2);
        return out;
    };
    // The hidden column gives the sheet order back. A second click on a column turns the
    // direction. A new column keeps the current direction. The number column compares as numbers:
    // 9, 10, 100.
    const struct {
        int column;  // 1-based list column: 1 hidden, 3 Фамилия, 4 Имя, 6 the number
        QStringList order;
    } clicks[] = {
        {1, {"Борисов", "Алексеев", "Васильев"}},
        {3, {"Алексеев", "Борисов", "Васильев"}},
        {3, {"Васильев", "Борисов", "Алексеев"}},
        {4, {"Алексеев", "Васильев", "Борисов"}},  // another column keeps the direction
        {6, {"Васильев", "Борисов", "Алексеев"}},
        {6, {"Алексеев", "Борисов", "Васильев"}},  // numbers: 9 before 10
    };
    for (const auto& c : clicks) {
        w.Spr_ColumnClick(c.column);
        EXPECT_EQ(surnames(), c.order) << c.column;
    }
}

TEST_P(ImportWindowTest, AFileThatIsNoWorkbookIsReportedAndClosed)
{
    // A file of the parameter's extension filled with 4096 bytes of 0x01, which is not a workbook.
    const QString path = folder_.file(QStringLiteral("не книга.") + QString::fromLatin1(GetParam()));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x01'));
    }
    request(core::Groups);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    EXPECT_FALSE(w.load());
    // The office refuses the .ods; it reads the .xls as text, in which no
    // header is found. Either way one message, and nothing stays open.
    ASSERT_EQ(messages.count(), 1);
    const QString text = messages.texts().first();
    // Only on the ods path does the office refuse the file; there the message carries the error
    // and has the Information style.
    if (calc()) {
        EXPECT_TRUE(text.contains(QStringLiteral(" Ошибка: "))) << text.toStdString();
        EXPECT_EQ(messages.messages().front().style, ui::Information);
    }
    EXPECT_EQ(importtest::openDocumentCount(), 0);
}

// Every TEST_P above runs once for "xls" and once for "ods".
INSTANTIATE_TEST_SUITE_P(Workbooks, ImportWindowTest, ::testing::Values("xls", "ods"));

namespace {

// The same workbook on both office settings: the "OpenOffice.org" path
// reads the texts the cells show, the "Microsoft Office" path their values.
class RussianWorkbookTest : public ImportDbTest, public ::testing::WithParamInterface<bool> {
protected:
    // true is the Calc path and false the Excel path, while the file read is the same .ods either
    // way.
    bool calc() const { return GetParam(); }
    void request(int kind)
    {
        core::state().OfficeIsOOo = calc();
        core::state().CurrentKind = kind;
        // No group is given, so group id 0 is used.
        core::state().ImportGroupId = 0;
    }
};

} // namespace

// Under a desktop language that is not Russian, dates of the standard
// format (days above and below 12, one with a time), dates with their time
// in the standard date-time format (a year of two digits) and logical cells
// are read as under a Russian one, and stored as the sheet shows them.
TEST_P(RussianWorkbookTest, DatesAndLogicalCellsReadAsUnderARussianDesktop)
{
    // This is held for the whole test, so both workbooks are read under a desktop language that is
    // not Russian.
    testsupport::DesktopLanguage language;
    const QString groups = folder_.file(QStringLiteral("группы.ods"));
    // The .ods is written with typed date, date-time and text cells, so both paths read the same
    // cell values.
    ASSERT_TRUE(testsupport::writeOds(
        groups,
        odsTable("Лист1", {odsTextCell("Группа") + odsTextCell("Дата выдачи сертификата")
                               + odsTextCell("Дата протокола ЭК или ГЭК"),
                           odsTextCell("Первая") + odsDateCell("2026-07-01") + odsDateCell("2026-06-30"),
                           odsTextCell("Вторая") + odsDateCell("2024-03-05") + odsDateCell("2026-07-01T09:05:00"),
                           odsTextCell("Третья") + odsStandardDateTimeCell("2026-07-01T09:05:00")
                               + odsStandardDateTimeCell("2024-03-05T14:30:00")}),
        "Лист1"));
    request(core::Groups);
    {
        testsupport::MessageRecorder messages;
        importtest::FileDialogAnswer answer(groups);
        frmImport w;
        ASSERT_TRUE(w.load());
        // The Calc path lists what the cells show: two-digit years, and times without seconds. The
        // Excel path lists the values: four-digit years, and times with seconds and no leading
        // zero on the hour. Both are then checked and stored the same way.
        EXPECT_EQ(listRows(w, 4), calc() ? (QList<QStringList>{{"Первая", "", "01.07.26", "30.06.26"},
                                                               {"Вторая", "", "05.03.24", "01.07.2026 09:05"},
                                                               {"Третья", "", "01.07.26 09:05", "05.03.24 14:30"}})
                                         : (QList<QStringList>{{"Первая", "", "01.07.2026", "30.06.2026"},
                                                               {"Вторая", "", "05.03.2024", "01.07.2026 9:05:00"},
                                                               {"Третья", "", "01.07.2026 9:05:00", "05.03.2024 14:30:00"}}));
        w.CheckIt_Click();
        EXPECT_EQ(w.Label1()->text(), QStringLiteral("Строк к добавлению: 3"));
        // No row is refused, whichever of the three date forms it uses.
        EXPECT_EQ(messages.count(), 0) << messages.texts().join('\n').toStdString();
        w.OKButton_Click();
        EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 3."});
    }
    // A date is stored as a date only, while a date-time keeps its time.
    EXPECT_EQ(column("SELECT NAIM || ' ' || DatMed || ' ' || DatGAKMed FROM SPGRUP WHERE IDG>2 ORDER BY IDG"),
              (QStringList{"Первая 2026-07-01 2026-06-30", "Вторая 2024-03-05 2026-07-01 09:05:00",
                           "Третья 2026-07-01 09:05:00 2024-03-05 14:30:00"}));

    const QString students = folder_.file(QStringLiteral("студенты.ods"));
    ASSERT_TRUE(testsupport::writeOds(
        students,
        odsTable("Лист1", {odsTextCell("Фамилия") + odsTextCell("Дубликат сертификата"),
                           odsTextCell("Первый") + odsLogicalCell(true), odsTextCell("Второй") + odsLogicalCell(false)}),
        "Лист1"));
    request(core::Students);
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(students);
    frmImport w;
    ASSERT_TRUE(w.load());
    // A true logical cell shows as "ИСТИНА" on the Calc path and "True" on the Excel path. Both
    // store -1, and false stores 0.
    EXPECT_EQ(w.Spr()->topLevelItem(0)->text(7), calc() ? QStringLiteral("ИСТИНА") : QStringLiteral("True"));
    w.OKButton_Click();
    EXPECT_EQ(messages.texts(), QStringList{"Импортировано строк: 2."});
    EXPECT_EQ(column("SELECT FAM || '/' || DUBLMED FROM SPSTUD ORDER BY ID"), (QStringList{"Первый/-1", "Второй/0"}));
}

INSTANTIATE_TEST_SUITE_P(BothOffices, RussianWorkbookTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Calc" : "Excel"; });

// Independent of the reading path.
class ImportWindowLoadTest : public ImportDbTest {};

TEST_F(ImportWindowLoadTest, CancelledOrEmptyChoicesCloseTheWindow)
{
    // answer is a null string to cancel the dialog and an empty string to accept it without a file
    // name. asked says whether the dialog should have been shown at all.
    struct Case {
        const char* what;
        int kind;
        QString answer;  // null: the dialog is cancelled; empty: accepted with no file named
        bool asked;      // whether the file dialog was shown
        QStringList messages;
    };
    const Case cases[] = {
        {"cancelled", core::Groups, QString(), true, {}},
        {"no file named", core::Groups, QStringLiteral(""), true, {"Не было выбрано имя файла."}},
        // A kind without a layout is refused before any file is chosen.
        {"no layout", core::Disciplines, folder_.file(QStringLiteral("x.xls")), false,
         {"Для этого справочника импорт из электронной таблицы не предусмотрен."}},
    };
    for (const Case& c : cases) {
        core::state().CurrentKind = c.kind;
        // The status text is cleared so that the check after load() sees only this round's text.
        ui::setStatusText({});
        testsupport::MessageRecorder messages;
        importtest::FileDialogAnswer answer(c.answer);
        frmImport w;
        EXPECT_FALSE(w.load()) << c.what;
        EXPECT_EQ(messages.texts(), c.messages) << c.what;
        // The dialog opens in the test folder. For the kind without a layout it is never opened.
        EXPECT_EQ(answer.folders, c.asked ? QStringList{folder_.path()} : QStringList()) << c.what;
        if (c.asked) {
            EXPECT_EQ(ui::statusText(), QStringLiteral("Выберите файл для импорта.")) << c.what;
        }
    }
}

// On the Calc path a missing file is reported with its path, but load() still succeeds and leaves
// an empty list.
TEST_F(ImportWindowLoadTest, AMissingCalcFileShowsAnEmptyWindow)
{
    core::state().CurrentKind = core::Groups;
    core::state().OfficeIsOOo = true;
    const QString path = folder_.file(QStringLiteral("нет.ods"));
    testsupport::MessageRecorder messages;
    importtest::FileDialogAnswer answer(path);
    frmImport w;
    EXPECT_TRUE(w.load());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Файл электронной таблицы не найден: ") + path});
    EXPECT_EQ(w.Spr()->topLevelItemCount(), 0);
}

