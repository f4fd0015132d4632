/*
 * Shows a dialog that reads a workbook through the office program, lists its rows, and then checks
 * or imports them, either as directory records or as a group's grade sheet. showImportWindow
 * builds the window, and load() picks the layout from the current kind. In grade mode load()
 * requires a group. It then asks for a file and fills the list through readDirectoryWorkbook, or
 * through readGradeWorkbook, which runs the sheet settings dialog before LoadGradeSheet. Проверка
 * runs a check pass over every listed row. OK imports the taken rows, closes the window and leaves
 * rowsWritten_ for the opener.
 */
#include "import/frmImport.h"

#include "core/AppState.h"
#include "core/ChildWindows.h"
#include "core/DataAccess.h"
#include "core/DirectoryMetadata.h"
#include "core/ListView.h"
#include "import/GradeRows.h"
#include "import/GradeSheet.h"
#include "import/ImportTexts.h"
#include "import/frmImportOzen.h"
#include "import/SheetRows.h"
#include "platform/aside/Aside.h"
#include "platform/office/OOo.h"
#include "platform/office/WorkbookReader.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Progress.h"
#include "platform/ui/WorkAside.h"

#include <QDir>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace importer {
namespace {

// Message boxes name at most this many problem rows. With 25 problems, namedRows shows the intro
// line, 20 problems and one line counting the other 5.
constexpr int kMaxNamedProblems = 20;

// Layout of the window, twips.
constexpr int kClientWidth = 9270, kClientHeight = 5760;
constexpr int kListWidth = 9255, kListHeight = 5055;
constexpr int kLabelTop = 5100, kLabelWidth = 9135, kLabelHeight = 255;
// Buttons sit kButtonStep apart, which leaves a 105-twip gap between them; their left edges are 0,
// 1320, 2640 and 3960.
constexpr int kButtonTop = 5400, kButtonWidth = 1215, kButtonHeight = 315, kButtonStep = 1320;

QString txt(const char* text) { return QString::fromUtf8(text); }

// The rows of a list named one a line, at most kMaxNamedProblems of them.
QString namedRows(const char* intro, const QStringList& problems)
{
    // The intro always comes first, even when the list is short.
    QStringList lines{txt(intro)};
    lines << problems.mid(0, kMaxNamedProblems);
    // The extra line appears only when problems were cut off; it states how many were not shown.
    if (problems.size() > kMaxNamedProblems)
        lines << txt(text::kMoreProblems).arg(problems.size() - kMaxNamedProblems);
    return lines.join(QLatin1Char('\n'));
}

// Loops over many rows on the window thread take its events every tenth
// of a second (as work run aside takes them), so that the windows are
// painted meanwhile and never held still for long.
class Painting {
public:
    Painting() { since_.start(); }
    void now()
    {
        // Calls within kPaintMs of the last event pass return at once, so calling now() for every
        // row costs little.
        if (since_.elapsed() < kPaintMs)
            return;
        // The timer restarts only after events are taken, so the windows are served about every
        // tenth of a second.
        aside::takeEvents();
        since_.start();
    }

private:
    static constexpr int kPaintMs = 100;
    QElapsedTimer since_;
};

// The pass's progress in the status bar, with the wait cursor meanwhile.
// The windows are painted more often than the text changes, so that a
// pass over many rows never holds them still for long.
class PassProgress {
public:
    // The status text depends on the kind of pass: the check text for a check, the import text
    // otherwise.
    explicit PassProgress(bool checkPass) : work_(txt(checkPass ? text::kCheckProgress : text::kImportProgress)) {}
    RowProgress callback()
    {
        // The callback captures this. It may be called only while this PassProgress lives, which
        // is why each pass below keeps it in a scope around the call.
        return [this](long long done, long long total) {
            work_.step(done, total);
            painting_.now();
        };
    }

private:
    ui::LongWork work_;
    Painting painting_;
};

int px(int twips, const QWidget* w) { return core::twipsToPixels(twips, w); }

void status(const char* text) { ui::setStatusText(txt(text)); }

QString userSetting(const char* key, const QString& defaultValue)
{
    return settings::getSetting(QString::fromUtf8(settings::kSectionUser), QString::fromUtf8(key), defaultValue);
}

void saveUserSetting(const char* key, const QString& value)
{
    settings::saveSetting(QString::fromUtf8(settings::kSectionUser), QString::fromUtf8(key), value);
}

// The messages of an office failure while a workbook is opened or read; the
// status bar no longer shows the work as under way.
void reportOfficeError(const office::Error& e, bool calc)
{
    status(text::kNotImported);
    // A start failure that has a cause shows the cause first. Without a cause, the number and
    // description are shown. Other failures get the Calc report on the Calc path and a general
    // message on the Excel path.
    if (e.kind() == office::ErrorKind::NotStarted && !e.cause().isEmpty())
        ui::msgBox(e.causeFirst(QStringLiteral("Ошибка: ")), ui::Critical);
    else if (e.kind() == office::ErrorKind::NotStarted)
        ui::msgBox(txt(text::kUnexpectedError) + e.numberAndDescription() + QLatin1Char(' ') + QString::number(e.number()),
                   ui::Critical);
    else if (calc)
        ui::msgBox(office::OOoNotStartedReport(QStringLiteral("Calc"), e), ui::Information);
    else
        ui::msgBox(txt(text::kUnexpectedError) + e.numberAndDescription(), ui::Exclamation);
}

// The workbook opened by the office, how far it has loaded it shown in per
// cent after the opening's text.
office::WorkbookReader openWorkbook(ui::LongWork& work, const QString& path)
{
    ui::WorkAside aside(work, txt(text::kOpening), ui::WorkAside::Count::Percent);
    // The open runs through WorkAside, and its report callback feeds the per-cent count shown in
    // the status bar.
    return aside.run([&](const ui::WorkAside::Report& report) { return office::WorkbookReader::open(path, report); });
}

QString groupName(long groupId)
{
    // An id of zero or below gives an empty name without a query; load() then refuses grade mode.
    if (groupId <= 0)
        return {};
    return core::LookupFieldValue(QStringLiteral("SELECT NAIM FROM SPGRUP WHERE IDG=?"), QStringLiteral("NAIM"),
                                  {qlonglong(groupId)})
        .toString();
}

} // namespace

frmImport::frmImport(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(txt(text::kWindowCaption));
    setObjectName(QStringLiteral("frmImport"));
    // The twip sizes are converted for this widget, so the fixed client area follows the screen's
    // scaling.
    setFixedSize(px(kClientWidth, this), px(kClientHeight, this));

    list_ = new core::ReportList(this);
    list_->setObjectName(QStringLiteral("Спр"));
    list_->setMultiSelect(true);
    list_->setGeometry(0, 0, px(kListWidth, this), px(kListHeight, this));
    connect(list_, &core::ReportList::columnClicked, this, [this](int c) { Spr_ColumnClick(c); });

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setGeometry(0, px(kLabelTop, this), px(kLabelWidth, this), px(kLabelHeight, this));

    // The table sets each member pointer and places the buttons left to right in this order, each
    // one step further right.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
    } buttons[] = {{&ok_, "OKButton", "OK"},
                   {&check_, "CheckIt", "Проверка"},
                   {&cancel_, "CancelButton", "Отмена"},
                   {&help_, "Комманда2", "Помощь"}};
    int left = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(txt(b.caption), this);
        button->setObjectName(txt(b.name));
        // Only OK stays the default button, so Enter triggers OK whichever button last had focus.
        button->setAutoDefault(false);
        button->setGeometry(px(left, this), px(kButtonTop, this), px(kButtonWidth, this), px(kButtonHeight, this));
        *b.button = button;
        left += kButtonStep;
    }
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(check_, &QPushButton::clicked, this, [this] { CheckIt_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(help_, &QPushButton::clicked, this, [this] { Komm2_Click(); });
}

frmImport::~frmImport() = default;

bool frmImport::gradeMode() const
{
    return kind_ == core::GradeSheetImport;
}

QPushButton* frmImport::button(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

// The rows of the list carry their sheet row as their key.
int frmImport::sheetRowOf(const core::ListItem& item)
{
    // A null item counts as sheet row 0.
    return item ? item.key().toInt() : 0;
}

bool frmImport::load()
{
    core::AppState& s = core::state();
    // Only the low byte of CurrentKind selects the layout; for example, 0x0105 gives kind 5.
    kind_ = s.CurrentKind & 0xFF;
    layout_ = importLayout(kind_);
    // A kind with no layout stops here, and showImportWindow then never runs the dialog.
    if (layout_.isEmpty()) {
        ui::msgBox(txt(text::kNoLayout), ui::Exclamation);
        return false;
    }
    // A grade sheet goes into the group chosen in the grades window; without
    // one it is refused, never sent into the group of an earlier import.
    if (gradeMode() && groupName(s.ImportGroupId).isEmpty()) {
        ui::msgBox(txt(text::kNoGroup), ui::Exclamation);
        return false;
    }
    const QString path = chooseFile();
    // A cancelled dialog and an empty file name both return a null string.
    if (path.isNull())
        return false;
    return gradeMode() ? readGradeWorkbook(path) : readDirectoryWorkbook(path);
}

QString frmImport::chooseFile()
{
    const bool calc = core::state().OfficeIsOOo;
    const QString folder = userSetting(text::kKeyFolder, core::state().AppPath);
    // The filter offered depends on whether the office is Calc or Excel.
    QFileDialog dialog(this, txt(text::kFileDialogTitle), folder, txt(calc ? text::kCalcFilter : text::kExcelFilter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    status(text::kChooseFile);
    if (ui::execDialog(&dialog) != QDialog::Accepted)
        return {};
    const QString path = dialog.selectedFiles().value(0);
    if (path.trimmed().isEmpty()) {
        ui::msgBox(txt(text::kNoFileName), ui::Exclamation);
        return {};
    }
    // The folder of the chosen file becomes the starting folder next time.
    saveUserSetting(text::kKeyFolder, QFileInfo(path).absolutePath());
    saveUserSetting(text::kKeyFilter, QStringLiteral("1"));  // the dialog offers one filter
    return path;
}

void frmImport::buildListColumns()
{
    // List column 0 holds the sheet row, and layout column k sits in list column k+1; rowsOf and
    // removeItems read cells by that offset.
    QStringList captions{QStringLiteral("Сортировка")};
    QList<int> alignments{core::AlignLeft};
    QList<double> divisors{0};
    for (const ImportColumn& c : layout_) {
        captions << c.caption;
        alignments << c.alignment;
        divisors << c.divisor;
    }
    core::SetupListViewColumns(list_, captions, alignments);
    core::FitListViewColumns(list_, divisors, {});
    // The list stays hidden until its rows are added and show() is called.
    list_->hide();
}

void frmImport::addRows(const QList<int>& sheetRows, const QList<QStringList>& rows)
{
    Painting painting;
    core::ListAppender appender(list_);
    for (int i = 0; i < rows.size(); ++i) {
        // Each new row's first text is its sheet row number, which sheetRowOf later reads back as
        // the item key.
        appender.addRow(QString::number(sheetRows.value(i)));
        for (int k = 0; k < rows.at(i).size(); ++k)
            appender.setText(k + 1, rows.at(i).at(k));
        // Painting is offered once per row, and Painting limits it to every tenth of a second.
        painting.now();
    }
    appender.commit();
}

bool frmImport::readDirectoryWorkbook(const QString& path)
{
    const bool calc = core::state().OfficeIsOOo;
    targets_ = targetFields(core::TableNames(kind_), layout_);
    buildListColumns();

    // Only the Calc path checks that the file exists. If it is missing, the message is shown and
    // true is still returned, so the window opens with an empty list.
    if (calc) {
        status(text::kOpening);
        if (!QFileInfo(path).isFile()) {
            ui::msgBox(txt(text::kFileNotFound) + path, ui::Exclamation);
            list_->show();
            return true;
        }
    }
    // The office opens and reads the workbook, and its rows are taken, on a
    // thread of their own: the windows keep painting, with the wait cursor,
    // how far the office has loaded the workbook and then the rows read so
    // far in the status bar; the wait cursor stays until the list is filled.
    SheetRead read;
    // The work is optional so it can be reset, which ends the wait cursor, before each message box
    // and once the list is filled.
    std::optional<ui::LongWork> work(std::in_place, txt(text::kOpening));
    try {
        office::WorkbookReader reader = openWorkbook(*work, path);
        ui::WorkAside aside(*work, txt(text::kReadProgress));
        const QStringList captions = captionsOf(layout_);
        const QList<int> sizes = cutSizes(layout_, targets_);
        read = aside.run([&](const ui::WorkAside::Report& report) {
            office::SheetTexts sheet;
            try {
                // Calc reads the first sheet as shown text, while Excel reads the active sheet's
                // values.
                sheet = calc ? reader.read(0, office::WorkbookReader::Reading::CalcText, report)
                             : reader.read(reader.activeSheet(), office::WorkbookReader::Reading::ExcelValues, report);
            } catch (const office::Error& e) {
                // Excel errors, and a lost connection on either path, reach the outer catch; any
                // other Calc error leaves the sheet empty and reading goes on.
                if (!calc || e.kind() == office::ErrorKind::ConnectionLost)
                    throw;
                // Calc: a sheet that cannot be read counts as an empty one.
            }
            // The reader is closed inside the aside work once the sheet is read, before the rows
            // are cut.
            reader.close();
            // cutSizes gives the field size for text targets and 0 for other targets; these limits
            // go to readImportSheet along with the captions and the reading path.
            return readImportSheet(sheet, captions, sizes, calc ? ReadingPath::Calc : ReadingPath::Excel);
        });
    } catch (const office::Error& e) {
        work.reset();
        reportOfficeError(e, calc);
        return false;
    }

    if (calc)
        status(text::kSearchingHeader);
    // Without a header row nothing is listed, and the window does not open.
    if (!read.headerFound()) {
        work.reset();
        ui::msgBox(txt(text::kNoHeader), ui::Exclamation);
        status(text::kNotImported);
        return false;
    }
    if (calc)
        status(text::kReading);
    QList<int> sheetRows;
    QList<QStringList> rows;
    // The sheet rows are split into parallel lists of sheet numbers and cells for addRows.
    for (const SheetRow& row : read.rows) {
        sheetRows << row.sheetRow;
        rows << row.cells;
    }
    addRows(sheetRows, rows);
    list_->show();

    // Persons without a group go into the group chosen in the window that
    // started the import.
    if (core::ParentKinds(kind_) > 0) {
        const QString group = groupName(core::state().ImportGroupId);
        if (!group.isEmpty())
            for (core::ListItem item : allItems())
                if (item->text(1).trimmed().isEmpty())
                    item->setText(1, group);
    }
    work.reset();
    showLoadedCount();
    return true;
}

bool frmImport::readGradeWorkbook(const QString& path)
{
    core::AppState& s = core::state();
    const bool calc = s.OfficeIsOOo;
    // The sheet names are gathered into the shared state, each preceded by "//", before the
    // settings dialog runs.
    s.SheetNameList.clear();
    if (calc && !QFileInfo(path).isFile()) {
        ui::msgBox(txt(text::kFileNotFound) + path, ui::Exclamation);
        buildListColumns();
        list_->show();
        return true;
    }
    office::WorkbookReader reader;
    try {
        ui::LongWork work(txt(text::kOpening));
        reader = openWorkbook(work, path);
        for (const QString& name : reader.sheetNames())
            s.SheetNameList += QStringLiteral("//") + name;
    } catch (const office::Error& e) {
        reportOfficeError(e, calc);
        return false;
    }
    // The workbook stays open for the reading of the chosen sheet.
    s.DialogResult = 0;
    frmImportOzen settingsDialog(this);
    ui::execDialog(&settingsDialog);
    if (s.DialogResult != 0) {
        reader.close();
        status(text::kCancelled);
        return false;
    }
    return LoadGradeSheet(reader);
}

// The sheet named in the settings, read into the list: one column per
// discipline after the person columns, one item per person row.
bool frmImport::LoadGradeSheet(office::WorkbookReader& reader)
{
    const bool calc = core::state().OfficeIsOOo;
    const GradeSheetSettings settings = loadGradeSheetSettings();
    office::SheetTexts sheet;
    // The wait cursor until the list is filled.
    std::optional<ui::LongWork> work(std::in_place, txt(text::kReading));
    try {
        ui::WorkAside aside(*work, txt(text::kReadProgress));
        sheet = aside.run([&](const ui::WorkAside::Report& report) {
            office::SheetTexts texts = reader.read(settings.sheetName,
                                                   calc ? office::WorkbookReader::Reading::CalcText
                                                        : office::WorkbookReader::Reading::ExcelValues,
                                                   report);
            // The reader is closed inside the aside work when the read succeeds.
            reader.close();
            return texts;
        });
    } catch (const office::Error& e) {
        // Excel failures and a lost connection close the reader, end the wait cursor and report
        // the error; other Calc errors leave the sheet empty.
        if (!calc || e.kind() == office::ErrorKind::ConnectionLost) {
            reader.close();
            work.reset();
            reportOfficeError(e, calc);
            return false;
        }
        // Calc: a sheet that cannot be read counts as an empty one.
    }
    // Closing here also covers a Calc read that threw before the close inside the aside work.
    reader.close();

    const GradeSheetRead read = readGradeSheet(sheet, settings, groupName(core::state().ImportGroupId),
                                               calc ? ReadingPath::Calc : ReadingPath::Excel);
    // The fixed person columns come first, followed by one column per discipline found in the
    // sheet; the list columns are rebuilt from this combined layout.
    layout_ = importLayout(kind_) + read.disciplines;
    buildListColumns();
    addRows(read.sheetRows, read.rows);
    list_->show();
    work.reset();
    showLoadedCount();
    return true;
}

// Removing an item renumbers the items after it: many are removed by
// filling the list anew with the items that stay, in their order and with
// their selection.
void frmImport::removeItems(const QList<core::ListItem>& items, const QList<int>& removed)
{
    // Up to 256 removals are done one at a time from the last index back, so the indexes still to
    // be removed stay valid. This relies on removed being in ascending order.
    constexpr int kOneByOne = 256;
    if (removed.size() <= kOneByOne) {
        for (auto it = removed.crbegin(); it != removed.crend(); ++it)
            list_->removeItem(items.at(*it));
        return;
    }
    // Above that count, the list is refilled with the rows that stay, in their order.
    QList<bool> gone(items.size(), false);
    for (int i : removed)
        gone[i] = true;
    QList<int> sheetRows;
    QList<QStringList> rows;
    QList<int> selected;
    Painting painting;
    for (int i = 0; i < items.size(); ++i) {
        painting.now();
        if (gone.at(i))
            continue;
        // A selection is recorded as the row's position in the refilled list, not its old index.
        if (items.at(i)->isSelected())
            selected << int(rows.size());
        sheetRows << sheetRowOf(items.at(i));
        QStringList cells;
        for (int k = 0; k < layout_.size(); ++k)
            cells << items.at(i)->text(k + 1);
        rows << cells;
    }
    list_->clear();
    addRows(sheetRows, rows);
    // Selection is restored after addRows, because clearing the list drops it.
    for (int position : selected)
        list_->topLevelItem(position).setSelected(true);
}

void frmImport::showLoadedCount()
{
    label_->setText(txt(text::kRowsLoaded).arg(list_->topLevelItemCount()));
    status(text::kLoaded);
}

QList<core::ListItem> frmImport::allItems() const
{
    QList<core::ListItem> out;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        out << list_->topLevelItem(i);
    return out;
}

// No or one selected row takes the whole list; two or more only those.
QList<core::ListItem> frmImport::takenItems() const
{
    const QList<core::ListItem> all = allItems();
    int selected = 0;
    // Counting stops at two, which is all the choice needs.
    for (const core::ListItem& item : all)
        if (item->isSelected() && ++selected == 2)
            break;
    // For example, with one selected row out of 300, all 300 rows are taken.
    if (selected < 2)
        return all;
    QList<core::ListItem> out;
    for (const core::ListItem& item : all)
        if (item->isSelected())
            out << item;
    return out;
}

QList<QStringList> frmImport::rowsOf(const QList<core::ListItem>& items) const
{
    QList<QStringList> out;
    out.reserve(items.size());
    Painting painting;
    for (const core::ListItem& item : items) {
        painting.now();
        QStringList cells;
        // Cells are read from list columns 1 onward; column 0 holds the sheet row.
        for (int k = 0; k < layout_.size(); ++k)
            cells << item->text(k + 1);
        out << cells;
    }
    return out;
}

QList<int> frmImport::rowNumbersOf(const QList<core::ListItem>& items) const
{
    QList<int> out;
    for (const core::ListItem& item : items)
        out << sheetRowOf(item);
    return out;
}

void frmImport::CheckIt_Click()
{
    if (gradeMode())
        ImportGradeRows(true);
    else
        ImportDirectoryRows(true);
}

void frmImport::OKButton_Click()
{
    if (gradeMode())
        ImportGradeRows(false);
    else
        ImportDirectoryRows(false);
}

void frmImport::CancelButton_Click()
{
    reject();
}

void frmImport::Komm2_Click()
{
    if (core::shellServices().openUserManual)
        core::shellServices().openUserManual();
}

void frmImport::Spr_ColumnClick(int column)
{
    if (column < 2 || column - 2 >= layout_.size())
        return;
    // Clicking the same column again reverses the order, while a new column keeps the current
    // direction.
    if (column == sortColumn_)
        descending_ = !descending_;
    sortColumn_ = column;
    core::SortListViewByColumn(list_, column, descending_, layout_.at(column - 2).sortKind);
}

void frmImport::showPassProblems(const QStringList& problems)
{
    if (problems.isEmpty())
        return;
    ui::msgBox(namedRows(text::kProblemsIntro, problems), ui::Exclamation);
}

void frmImport::finishImportPass(bool ok, long count, const QString& error, const QStringList& problems)
{
    // The opener is told rows were written only when the pass succeeded and wrote at least one
    // row.
    rowsWritten_ = ok && count > 0;
    // The window closes before the message, so the result is shown over the opener.
    accept();
    if (!ok) {
        ui::msgBox(error, ui::Critical);
        status(text::kNotImported);
        return;
    }
    status(text::kImportDone);
    QString message = txt(text::kRowsImported).arg(count);
    if (!problems.isEmpty())
        message += QStringLiteral("\n\n") + namedRows(text::kNotImportedIntro, problems);
    ui::msgBox(message, problems.isEmpty() ? ui::Information : ui::Exclamation);
}

void frmImport::ImportDirectoryRows(bool checkPass)
{
    status(checkPass ? text::kCheckRunning : text::kImportRunning);
    DirectoryImport import{kind_, layout_, targets_};
    if (checkPass) {
        // A check pass always covers every listed row, whatever is selected.
        const QList<core::ListItem> items = allItems();
        CheckOutcome outcome;
        {
            PassProgress progress(true);
            outcome = checkDirectoryRows(import, rowsOf(items), rowNumbersOf(items), progress.callback());
            // Removal runs inside the progress scope, so the wait cursor covers it too. Rows that
            // fail or repeat an earlier row leave the list, and the problems that go with them are
            // shown afterwards.
            removeItems(items, outcome.removed);
        }
        label_->setText(txt(text::kRowsToAdd).arg(outcome.count));
        status(text::kCheckDone);
        showPassProblems(outcome.problems);
        list_->setFocus();
        return;
    }
    // An import pass takes only the rows chosen by takenItems.
    const QList<core::ListItem> items = takenItems();
    ImportOutcome outcome;
    {
        PassProgress progress(false);
        outcome = importDirectoryRows(import, rowsOf(items), rowNumbersOf(items), progress.callback());
    }
    finishImportPass(outcome.ok, outcome.count, outcome.error, outcome.problems);
}

void frmImport::ImportGradeRows(bool checkPass)
{
    status(checkPass ? text::kCheckRunning : text::kImportRunning);
    // The grade import is built from the current layout and the document kind in the shared state.
    const GradeImport import = gradeImportFromSettings(layout_, core::state().ImportDocKind);
    const QList<core::ListItem> items = checkPass ? allItems() : takenItems();
    GradeOutcome outcome;
    {
        PassProgress progress(checkPass);
        outcome = checkPass ? checkGradeRows(import, rowsOf(items), rowNumbersOf(items), progress.callback())
                            : importGradeRows(import, rowsOf(items), rowNumbersOf(items), progress.callback());
    }
    if (checkPass) {
        // In grade mode, a check marks each cell whose discipline is missing instead of removing
        // the row. Each row index refers to the items the pass read.
        for (const auto& [row, column] : outcome.missingDiscipline) {
            core::ListItem item = items.at(row);
            item.setText(column + 1, noDisciplineMark());
        }
        label_->setText(txt(text::kRowsToAdd).arg(outcome.count));
        status(text::kCheckDone);
        showPassProblems(outcome.problems);
        list_->setFocus();
        return;
    }
    finishImportPass(outcome.ok, outcome.count, outcome.error, outcome.problems);
}

bool showImportWindow(QWidget* parent)
{
    bool written = false;
    {
        frmImport window(parent);
        if (window.load()) {
            ui::execDialog(&window);
            written = window.rowsWritten();
        }
    }
    // The rows read, listed and checked are gone with the window; so is
    // the list the opener refreshes once this returns.
    ui::LongWork::giveBackFreedMemory();
    // The freed memory is given back again once the pending events have run.
    QTimer::singleShot(0, [] { ui::LongWork::giveBackFreedMemory(); });
    return written;
}

void registerImportWindow()
{
    // The opener reaches this window only through the factory registered here, and the returned
    // flag tells it whether rows were written.
    core::windowFactories().showImport = [](QWidget* parent) { return showImportWindow(parent); };
}

} // namespace importer
