/*
 * Carries out the menu commands on the working database file: create, open, save as, copy to a
 * folder, restore from a copy, compact, archive and mail. Each menu command asks for a path
 * through a file dialog and hands it to a matching *At, copyInto, restoreFrom or *Now method.
 * Those methods check the path against the working file, close the child windows, then make copies
 * through saveCopy, which writes through the engine under a temporary name and moves the held file
 * into place. A command that switches databases passes the new one to useAsWorkingDatabase and
 * ends in afterSwitch. Restore also archives the current file first and, on a failed swap, reopens
 * the old file or puts its archive copy back.
 */
#include "shell/DatabaseFileCommands.h"

#include "books/RegNumberDigits.h"
#include "core/AppState.h"
#include "core/DataAccess.h"
#include "core/DatabaseSetup.h"
#include "newdb/NewDatabase.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"
#include "shell/Startup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace shell {
namespace {

// The dialogs' filter: .db files first, all files second, separated by ";;" as QFileDialog
// expects.
const QString kFileFilter = QStringLiteral("Базы данных Кальветы (*.db);;Все файлы (*)");
// Folder under the program's path that holds dated archive copies; restore and compact name it in
// their messages too.
constexpr const char* kArchiveFolderName = "Архив";
// Looked up on PATH by mailNow; when it is not found, mailing is refused with a message.
constexpr const char* kMailProgram = "xdg-email";

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString errorText(const jet::Error& e)
{
    return e.numberAndDescription();
}

// Whether two paths name one file: the same file, whatever links lead to it.
bool sameFile(const QString& a, const QString& b)
{
    // Zeroed so that a failed stat leaves no stale fields behind.
    struct stat sa {};
    struct stat sb {};
    // When both paths exist, comparing device and inode treats a symbolic or hard link to the
    // working file as that file; stat follows symbolic links.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // When either path does not exist yet (a save target, say), the cleaned absolute paths are
    // compared as text, so "/a/b/../c.db" matches "/a/c.db".
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The message of a copy that could not be saved, its cause first.
QString copyFailureText(const QString& target, const jet::Error& e)
{
    // A file in use gets its own advice, since closing the other program is all the user has to
    // do.
    if (e.number() == jet::errFileInUse)
        return QStringLiteral("Файл ") + native(target)
            + QStringLiteral(" открыт другой программой: копия базы данных в нем не сохранена. Закройте эту программу "
                             "и повторите команду.");
    // The cause starts the sentence, so its first letter is raised; the emptiness test keeps
    // cause[0] in range.
    if (!e.cause().isEmpty()) {
        QString cause = e.cause();
        cause[0] = cause[0].toUpper();
        return cause + QStringLiteral(": копия базы данных в файле ") + native(target) + QStringLiteral(" не сохранена.");
    }
    // With no cause given, the engine's number and description close the message.
    return QStringLiteral("Не удалось сохранить копию базы данных в файле ") + native(target) + QStringLiteral(". Ошибка: ")
        + errorText(e);
}

// Puts the held file `file` in the place of `target`. A file there is
// replaced only while it is held here too, so that no program working on it
// is left on a file that has lost its name (errFileInUse when one does).
void putInPlace(jet::FileHold& file, const QString& target)
{
    // Stays empty when nothing is at the target. Otherwise the old file is held before the move,
    // so a file another program has open stops the replacement here.
    jet::FileHold previous;
    if (QFileInfo::exists(target))
        previous = jet::FileHold::take(target);
    // The move runs while the old file's hold is still in scope.
    file.moveTo(target, true);
}

// A temporary database file and what the engine kept beside it.
void removeDatabaseFiles(const QString& path)
{
    // QFile::remove on a missing file just returns false, so this is also usable on a staged name
    // that was never fully written.
    QFile::remove(path);
    for (const QString& companion : core::companionFiles(path))
        QFile::remove(companion);
}

// A consistent copy of the working database at `target`, made through the
// engine: written beside it under a temporary name first, so that a failed
// copy never leaves a half-written file under the name the user chose, and
// held until the result goes. A failure is reported; nothing is held then.
jet::FileHold saveCopy(const QString& target)
{
    // The temporary name is made from the target, so the partial file lies beside it on the same
    // disk.
    const QString partial = core::freshTemporaryName(target, core::Temporary::Copying);
    try {
        // The engine writes the copy and returns it held; any engine failure, the move included,
        // lands in the catch below.
        jet::FileHold copy = core::db().backupTo(partial);
        putInPlace(copy, target);
        // The hold now covers the file under the target's name and passes to the caller.
        return copy;
    } catch (const jet::Error& e) {
        // Only the partial file is removed; the target, and any old file there, stay as they were.
        QFile::remove(partial);
        ui::msgBox(copyFailureText(target, e), ui::Critical);
        // An empty hold; callers test held() and report nothing more, the message having been
        // shown here.
        return {};
    }
}

qint64 kilobytes(const QString& path)
{
    // Rounds up: 1 byte gives 1 KB, 1024 gives 1, 1025 gives 2, an empty or missing file gives 0.
    return (QFileInfo(path).size() + 1023) / 1024;
}

// The login name of the user the program runs as.
QString userName()
{
    // USER is tried first, then LOGNAME; a variable set but empty counts as absent.
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    // Last resort: the home folder's last part, e.g. "/home/user" gives "user".
    return QDir::home().dirName();
}

} // namespace

// Tries root/media/<user>, then root/run/media/<user>, and returns the first that is a directory.
// With no user name or neither folder present, the home folder is the dialog's start.
QString removableDisksFolder(const QString& root)
{
    const QString user = userName();
    if (!user.isEmpty()) {
        const QDir top(root);
        for (const QString& folder : {QStringLiteral("media/"), QStringLiteral("run/media/")}) {
            // e.g. root "/" and user "user" give "/media/user" on the first pass.
            const QString candidate = top.filePath(folder + user);
            if (QFileInfo(candidate).isDir())
                return QDir::cleanPath(candidate);
        }
    }
    return QDir::homePath();
}

DatabaseFileCommands::DatabaseFileCommands(QWidget* parent, std::function<bool()> closeChildWindows)
    : parent_(parent)
    , closeChildWindows_(std::move(closeChildWindows))
{
}

QString DatabaseFileCommands::archiveFolder()
{
    // The archive folder under the program's own path, as restore and archiving use it.
    return archiveFolderOf(core::state().AppPath);
}

QString DatabaseFileCommands::archiveFolderOf(const QString& appPath)
{
    return QDir(appPath).filePath(QString::fromUtf8(kArchiveFolderName));
}

QString DatabaseFileCommands::datedCopyName(const QString& path)
{
    const QFileInfo info(path);
    // Hyphens in the time part keep colons out of the file name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // e.g. "base.db" gives "base <stamp>.db", "a.b.db" gives "a.b <stamp>.db", and "base" gets no
    // dot.
    return info.completeBaseName() + QLatin1Char(' ') + stamp + suffix;
}

QString DatabaseFileCommands::workingPath() const
{
    const auto& db = core::state().MainDatabase;
    // Empty when no database is open; each command below treats empty as nothing to work on.
    return db && db->isOpen() ? db->path() : QString();
}

QString DatabaseFileCommands::chooseFile(bool save, const QString& title, const QString& startFolder)
{
    QFileDialog dialog(parent_, title, startFolder, kFileFilter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open accepts only an existing file; save accepts any name, so a new one can be typed.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("db"));
    if (ui::execDialog(&dialog) != QDialog::Accepted)
        return {};
    // value(0) yields an empty text if no file came back, the same as a cancel.
    return dialog.selectedFiles().value(0);
}

QString DatabaseFileCommands::chooseFolder(const QString& title, const QString& startFolder)
{
    QFileDialog dialog(parent_, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ui::execDialog(&dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

bool DatabaseFileCommands::ensureClosedChildren()
{
    // With no callback set, there are no child windows to close.
    if (!closeChildWindows_ || closeChildWindows_())
        return true;
    ui::msgBox(QStringLiteral("Не все окна программы удалось закрыть. Закройте их и повторите команду."),
               ui::Exclamation);
    return false;
}

void DatabaseFileCommands::reopenPrevious(const QString& previous, jet::FileHold hold)
{
    const auto& db = core::state().MainDatabase;
    // Never replaces a database that is open, and does nothing without a path.
    if (previous.isEmpty() || (db && db->isOpen()))
        return;
    try {
        // A hold passed in is handed to the engine, so the file is not let go between the swap and
        // the reopen.
        useAsWorkingDatabase(hold.held() ? jet::Database::open(previous, std::move(hold)) : jet::Database::open(previous));
    } catch (const jet::Error& e) {
        ui::msgBox(QStringLiteral("Не удалось снова открыть базу данных ") + native(previous)
                       + QStringLiteral(". Ошибка: ") + errorText(e)
                       + QStringLiteral(" Откройте базу данных командой Файл - Открыть базу данных."),
                   ui::Critical);
    }
}

void DatabaseFileCommands::putBack(const QString& archived, const QString& working)
{
    // The archive copy is staged beside the working file, as restore stages its copy, and only
    // then moved into place.
    const QString staged = core::freshTemporaryName(working, core::Temporary::Restoring);
    jet::FileHold hold;
    try {
        // A nonzero copy result becomes a jet::Error, so one catch handles it and the engine's
        // failures alike.
        if (const int error = copyFile(archived, staged); error != 0)
            throw jet::Error(jet::errIo, QStringLiteral("Не удалось скопировать файл ") + native(archived)
                                             + QStringLiteral(": ") + jet::systemErrorText(error) + QLatin1Char('.'));
        hold = jet::FileHold::take(staged);
        putInPlace(hold, working);
    } catch (const jet::Error& e) {
        // The working file is not reopened on this path: the user is told where the archive copy
        // is instead.
        removeDatabaseFiles(staged);
        ui::msgBox(QStringLiteral("Не удалось вернуть на место прежнюю базу данных ") + native(working)
                       + QStringLiteral(". Ошибка: ") + errorText(e) + QStringLiteral(" Ее копия сохранена в файле ")
                       + native(archived) + QLatin1Char('.'),
                   ui::Critical);
        return;
    }
    // The hold taken on the staged file moves on with it, so the database is reopened without the
    // file being released.
    reopenPrevious(working, std::move(hold));
}

void DatabaseFileCommands::afterSwitch(const QString& path, const QString& statusText)
{
    // The value stored is made from the new path and the program's path, recording the database
    // the program is working with.
    settings::saveSetting(QString::fromLatin1(settings::kSectionUser), QStringLiteral("DB"),
                          databaseSettingFor(path, core::state().AppPath));
    try {
        core::FillMissingDocKind();
    } catch (const jet::Error&) {
        // Grade lines keep what they have; they count as document kind 0.
    }
    // Run after the document kinds are filled, whether that filling succeeded or not.
    books::UpdateRegNumberDigits();
    ui::setStatusText(statusText);
}

// ---------------------------------------------------------------------------
// Menu commands

void DatabaseFileCommands::create()
{
    // A new database starts in the program's folder; open and save-as start beside the working
    // file.
    const QString path = chooseFile(true, QStringLiteral("Создать базу данных"), core::state().AppPath);
    if (!path.isEmpty())
        createAt(path);
}

void DatabaseFileCommands::open()
{
    const QString path = chooseFile(false, QStringLiteral("Открыть базу данных"),
                                    QFileInfo(workingPath().isEmpty() ? core::state().AppPath : workingPath()).absolutePath());
    if (!path.isEmpty())
        openAt(path);
}

void DatabaseFileCommands::saveAs()
{
    const QString path = chooseFile(true, QStringLiteral("Сохранить базу данных как"),
                                    QFileInfo(workingPath().isEmpty() ? core::state().AppPath : workingPath()).absolutePath());
    if (!path.isEmpty())
        saveAsAt(path);
}

void DatabaseFileCommands::copyToRemovableDisk()
{
    // Starts in the user's removable-media folder when one exists, else in the home folder.
    const QString folder = chooseFolder(QStringLiteral("Скопировать базу данных в папку"), removableDisksFolder());
    if (!folder.isEmpty())
        copyInto(folder);
}

void DatabaseFileCommands::restoreFromRemovableDisk()
{
    const QString path = chooseFile(false, QStringLiteral("Восстановить базу данных из копии"), removableDisksFolder());
    if (!path.isEmpty())
        restoreFrom(path);
}

void DatabaseFileCommands::compact()
{
    compactNow();
}

void DatabaseFileCommands::archive()
{
    archiveNow();
}

void DatabaseFileCommands::mail()
{
    mailNow();
}

void DatabaseFileCommands::updateProgram()
{
    // Only explains how the program is updated; nothing is run.
    ui::msgBox(QStringLiteral("Программа обновляется вместе с остальными программами системы: установите обновления "
                              "менеджером пакетов (например, программой обновления системы или командой "
                              "\"sudo apt update && sudo apt upgrade\")."),
               ui::Information);
}

// ---------------------------------------------------------------------------
// The work

bool DatabaseFileCommands::createAt(const QString& chosen)
{
    // Cleaned and made absolute, so the messages and the stored setting show one form of the path.
    const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    // An existing file is never overwritten; this check comes before any window is closed.
    if (QFileInfo::exists(path)) {
        ui::msgBox(QStringLiteral("Файл ") + native(path)
                       + QStringLiteral(" уже существует. Для новой базы данных выберите другое имя файла."),
                   ui::Exclamation);
        return false;
    }
    // Windows are closed only after the name is accepted, so a refused name leaves them open.
    if (!ensureClosedChildren())
        return false;

    ui::setStatusText(QStringLiteral("Идет создание базы данных..."));
    if (!newdb::CreateNewDatabase(path, true)) {
        ui::setStatusText(QStringLiteral("База данных не создана."));
        return false;
    }
    readOfficeChoice();
    afterSwitch(path, QStringLiteral("Создана база данных ") + native(path));
    ui::msgBox(QStringLiteral("Создана новая база данных ") + native(path)
                   + QStringLiteral(". Программа работает с ней."),
               ui::Information);
    return true;
}

bool DatabaseFileCommands::openAt(const QString& chosen)
{
    const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    // Links to the working file count as the same file through sameFile.
    if (!workingPath().isEmpty() && sameFile(path, workingPath())) {
        ui::msgBox(QStringLiteral("База данных ") + native(path) + QStringLiteral(" уже открыта."), ui::Information);
        return false;
    }
    ui::setStatusText(QStringLiteral("Идет проверка базы данных..."));
    // The chosen file is checked before the windows are closed, so a bad file leaves the working
    // database and the windows as they were.
    std::unique_ptr<jet::Database> db = openCheckedDatabase(path);
    if (!db) {
        ui::setStatusText(QStringLiteral("База данных не открыта."));
        return false;
    }
    // When windows refuse to close, the checked database is dropped with db and the working one
    // stays.
    if (!ensureClosedChildren())
        return false;
    useAsWorkingDatabase(std::move(db));
    afterSwitch(path, QStringLiteral("Открыта база данных ") + native(path));
    return true;
}

bool DatabaseFileCommands::saveAsAt(const QString& chosen)
{
    const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    const QString previous = workingPath();
    // With no working database there is nothing to save; no message is shown.
    if (previous.isEmpty())
        return false;
    if (sameFile(path, previous)) {
        ui::msgBox(QStringLiteral("Это файл открытой базы данных. Выберите другое имя файла."), ui::Exclamation);
        return false;
    }
    if (!ensureClosedChildren())
        return false;

    // saveCopy has already told the user of any failure.
    jet::FileHold copy = saveCopy(path);
    if (!copy.held())
        return false;
    std::unique_ptr<jet::Database> db;
    try {
        // The copy is opened through the hold saveCopy took, so the new file is never released
        // between save and open.
        db = jet::Database::open(path, std::move(copy));
    } catch (const jet::Error& e) {
        // useAsWorkingDatabase is not reached here, so the previous database stays in use while
        // the copy stays on disk.
        ui::msgBox(QStringLiteral("Копия базы данных сохранена в файле ") + native(path)
                       + QStringLiteral(", но открыть ее не удалось. Ошибка: ") + errorText(e)
                       + QStringLiteral(" Программа продолжает работать с базой данных ") + native(previous)
                       + QLatin1Char('.'),
                   ui::Exclamation);
        return false;
    }
    useAsWorkingDatabase(std::move(db));
    afterSwitch(path, QStringLiteral("База данных сохранена как ") + native(path));
    return true;
}

QString DatabaseFileCommands::copyInto(const QString& folder)
{
    const QString working = workingPath();
    if (working.isEmpty())
        return {};
    // The copy keeps the working file's name inside the chosen folder.
    const QString target = QDir(folder).filePath(QFileInfo(working).fileName());
    // Tested before the folder check: choosing the working file's own folder would make the copy
    // replace the working file.
    if (sameFile(target, working)) {
        ui::msgBox(QStringLiteral("Выбрана папка открытой базы данных. Выберите другую папку, например на съемном диске."),
                   ui::Exclamation);
        return {};
    }
    if (!QFileInfo(folder).isDir()) {
        ui::msgBox(QStringLiteral("Папка ") + native(folder) + QStringLiteral(" не найдена."), ui::Exclamation);
        return {};
    }
    // An existing file is replaced only on an explicit Yes; No is the default button.
    if (QFileInfo::exists(target)
        && ui::msgBox(QStringLiteral("В папке ") + native(folder) + QStringLiteral(" уже есть файл ")
                          + QFileInfo(target).fileName() + QStringLiteral(". Заменить его копией открытой базы данных?"),
                      ui::YesNo | ui::Question | ui::DefaultButton2)
               != ui::Yes)
        return {};

    ui::setStatusText(QStringLiteral("Идет копирование базы данных..."));
    // Only whether the copy was saved is used here.
    if (!saveCopy(target).held()) {
        ui::setStatusText(QStringLiteral("База данных не скопирована."));
        return {};
    }
    ui::setStatusText(QStringLiteral("База данных скопирована."));
    ui::msgBox(QStringLiteral("Копия базы данных сохранена в файле ") + native(target) + QLatin1Char('.'),
               ui::Information);
    return target;
}

bool DatabaseFileCommands::restoreFrom(const QString& chosen)
{
    // Normalised like the other commands' paths before being compared and shown.
    const QString copy = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    const QString working = workingPath();
    if (working.isEmpty())
        return false;
    if (sameFile(copy, working)) {
        ui::msgBox(QStringLiteral("Выбран файл открытой базы данных. Выберите ее копию, например на съемном диске."),
                   ui::Exclamation);
        return false;
    }
    // Rejects a folder as well as a missing file.
    if (!QFileInfo(copy).isFile()) {
        ui::msgBox(QStringLiteral("Файл ") + native(copy) + QStringLiteral(" не найден."), ui::Exclamation);
        return false;
    }
    if (ui::msgBox(QStringLiteral("Открытая база данных будет заменена копией из файла ") + native(copy)
                       + QStringLiteral(". Прежняя база данных будет сохранена в папке \"")
                       + QString::fromUtf8(kArchiveFolderName) + QStringLiteral("\". Продолжить?"),
                   ui::YesNo | ui::Question | ui::DefaultButton2)
        != ui::Yes)
        return false;

    // The copy is verified (and brought to the current structure) beside the
    // working file, never in its own place on the removable disk; what the
    // check finds is told of the file the user chose.
    ui::setStatusText(QStringLiteral("Идет проверка копии базы данных..."));
    // The staged name is made from the working path, so the copy lands beside the working file.
    const QString staged = core::freshTemporaryName(working, core::Temporary::Restoring);
    if (const int error = copyFile(copy, staged); error != 0) {
        removeDatabaseFiles(staged);
        QString cause = jet::systemErrorText(error);
        cause[0] = cause[0].toUpper();
        ui::msgBox(cause + QStringLiteral(": не удалось скопировать файл ") + native(copy)
                       + QStringLiteral(" для восстановления. Открытая база данных не изменилась."),
                   ui::Critical);
        ui::setStatusText(QStringLiteral("База данных не восстановлена."));
        return false;
    }
    // Owner read and write, so a copy that arrived read-only can be opened for the check that may
    // update its structure.
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
    // The chosen file's name is passed for the messages. Windows are closed only once the copy has
    // passed its check; either failure discards the staged file.
    if (!core::OpenAndCheckDatabase(staged, false, native(copy)) || !ensureClosedChildren()) {
        removeDatabaseFiles(staged);
        ui::setStatusText(QStringLiteral("База данных не восстановлена."));
        return false;
    }

    // A failure to create the folder shows up as the archive copy's failure below.
    QDir().mkpath(archiveFolder());
    const QString archived = QDir(archiveFolder()).filePath(datedCopyName(working));
    // The current database is archived before anything is replaced; without that copy nothing
    // changes.
    if (!saveCopy(archived).held()) {
        removeDatabaseFiles(staged);
        ui::setStatusText(QStringLiteral("База данных не восстановлена."));
        return false;
    }

    // The copy takes the working file's place while both files are held, so
    // that no other program gets in at any moment of the replacement.
    std::unique_ptr<jet::Database> db;
    jet::FileHold incoming;
    jet::FileHold previous;
    bool replaced = false;
    QString failure;
    try {
        // Order matters: the staged file is held, the working file is closed but kept held, the
        // copy is moved over it, and only then is the old hold let go.
        incoming = jet::FileHold::take(staged);
        previous = core::db().closeKeepingHold();
        core::CloseDatabase();
        incoming.moveTo(working, true);
        // From here the previous file no longer has its name, so recovery must come from the
        // archive copy.
        replaced = true;
        previous.release();
        db = jet::Database::open(working, std::move(incoming));
    } catch (const jet::Error& e) {
        // Every failure comes through here as a throw, so an empty db always comes with a failure
        // text.
        failure = errorText(e);
    }
    if (!db) {
        // Before the move the staged file is still under its temporary name and is removed with
        // its companions.
        if (!replaced)
            removeDatabaseFiles(staged);
        // The previous database again: its own file while that still has
        // its name, else its archive copy put in the place of the one that
        // failed.
        if (!core::state().MainDatabase) {
            // No database is open only when the working one was closed; a failure earlier leaves
            // it open and needs nothing put back.
            if (replaced)
                putBack(archived, working);
            else
                reopenPrevious(working, std::move(previous));
        }
        ui::msgBox(QStringLiteral("База данных не восстановлена: ") + failure, ui::Critical);
        ui::setStatusText(QStringLiteral("База данных не восстановлена."));
        return false;
    }
    useAsWorkingDatabase(std::move(db));
    afterSwitch(working, QStringLiteral("База данных восстановлена из копии ") + native(copy));
    ui::msgBox(QStringLiteral("База данных восстановлена из копии ") + native(copy)
                   + QStringLiteral(". Прежняя база данных сохранена в файле ") + native(archived) + QLatin1Char('.'),
               ui::Information);
    return true;
}

bool DatabaseFileCommands::compactNow()
{
    const QString working = workingPath();
    if (working.isEmpty())
        return false;
    ui::setStatusText(QStringLiteral("Идет сжатие базы данных..."));
    // Measured before VACUUM rebuilds the file, so the message can give both sizes.
    const qint64 before = kilobytes(working);
    QString check;
    try {
        jet::Database& db = core::db();
        db.execute(QStringLiteral("VACUUM"));
        // SQLite's integrity check answers "ok" when it finds nothing wrong, otherwise text
        // describing what it found; its first row is taken here.
        check = jet::toText(db.scalar(QStringLiteral("PRAGMA integrity_check")));
    } catch (const jet::Error& e) {
        ui::setStatusText(QStringLiteral("База данных не сжата."));
        ui::msgBox(QStringLiteral("Не удалось сжать базу данных. Ошибка: ") + errorText(e), ui::Critical);
        return false;
    }
    // The file has already been compacted, so the user is sent to an archive copy to recover.
    if (check != QLatin1String("ok")) {
        ui::setStatusText(QStringLiteral("В базе данных обнаружены повреждения."));
        ui::msgBox(QStringLiteral("База данных сжата, но проверка обнаружила повреждения: ") + check
                       + QStringLiteral(". Восстановите базу данных из архивной копии (Файл - Восстановить со "
                                        "съемного диска, папка \"")
                       + QString::fromUtf8(kArchiveFolderName) + QStringLiteral("\")."),
                   ui::Critical);
        return false;
    }
    // The default locale formats the sizes, with its digit grouping, e.g. 12345 in a Russian
    // locale shown as "12 345".
    const QLocale locale;
    ui::setStatusText(QStringLiteral("База данных сжата."));
    ui::msgBox(QStringLiteral("База данных сжата: размер файла был ") + locale.toString(before)
                   + QStringLiteral(" КБ, стал ") + locale.toString(kilobytes(working))
                   + QStringLiteral(" КБ. Проверка целостности ошибок не обнаружила."),
               ui::Information);
    return true;
}

QString DatabaseFileCommands::archiveNow()
{
    const QString working = workingPath();
    if (working.isEmpty())
        return {};
    // A folder that cannot be made shows up as saveCopy's failure below.
    QDir().mkpath(archiveFolder());
    const QString target = QDir(archiveFolder()).filePath(datedCopyName(working));
    ui::setStatusText(QStringLiteral("Идет архивирование базы данных..."));
    if (!saveCopy(target).held()) {
        ui::setStatusText(QStringLiteral("База данных не архивирована."));
        return {};
    }
    ui::setStatusText(QStringLiteral("База данных архивирована."));
    ui::msgBox(QStringLiteral("Архивная копия базы данных сохранена в файле ") + native(target) + QLatin1Char('.'),
               ui::Information);
    return target;
}

bool DatabaseFileCommands::mailNow()
{
    const QString working = workingPath();
    if (working.isEmpty())
        return false;
    // Searched on PATH; an empty result means the program is not installed.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(kMailProgram));
    if (program.isEmpty()) {
        ui::msgBox(QStringLiteral("Почтовая программа недоступна: для создания письма нужна программа xdg-email "
                                  "(пакет xdg-utils) и почтовая программа рабочего стола. Копию базы данных можно "
                                  "сохранить командой Сервис - Архивировать базу данных и вложить в письмо вручную."),
                   ui::Exclamation);
        return false;
    }
    // The mail program reads the attachment later: the copy stays where it is.
    const QString folder = QDir::temp().filePath(
        QStringLiteral("kalveta-mail-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    // The millisecond stamp gives each mail its own folder, so an attachment the mail program has
    // not read yet is never overwritten.
    QDir().mkpath(folder);
    // The attachment keeps the working file's name, which the recipient sees.
    const QString attachment = QDir(folder).filePath(QFileInfo(working).fileName());
    if (!saveCopy(attachment).held())
        return false;
    const QStringList arguments = {QStringLiteral("--subject"), QStringLiteral("База данных программы Кальвета"),
                                   QStringLiteral("--attach"), attachment};
    // The mail program runs on its own and is not waited for; when it cannot start, the copy stays
    // and its path is given.
    if (!QProcess::startDetached(program, arguments)) {
        ui::msgBox(QStringLiteral("Не удалось запустить почтовую программу (xdg-email). Копия базы данных для "
                                  "письма сохранена в файле ")
                       + native(attachment) + QLatin1Char('.'),
                   ui::Exclamation);
        return false;
    }
    ui::setStatusText(QStringLiteral("Создано письмо с копией базы данных."));
    return true;
}

} // namespace shell
