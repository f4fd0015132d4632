// The settings file of an office profile: the kept settings written into
// it whatever the layout of its items or its state, every other item kept,
// and the file written whole or not at all.
#include "platform/office/ProfileSettings.h"

#include "core/PrintQtValues.h"
#include "support/FileSystemFaults.h"
#include "support/OfficeDocuments.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace office;

namespace {

const ProfileSetting kKept[] = {
    {"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "ru-RU"},
    {"/org.openoffice.Office.Linguistic/General", "UILocale", "ru-RU"},
};
const ProfileSetting kFresh[] = {
    {"/org.openoffice.Setup/Product", "ooSetupLastVersion", "99.9"},
};

using testsupport::kSettingsHead;
using testsupport::kSettingsTail;
using testsupport::settingsItem;

// Items of a user's profile, the locale as the office's Options leave it
// among them.
const std::vector<QByteArray> kUserItems = {
    settingsItem({"/org.openoffice.Office.Recovery/AutoSave", "TimeIntervall", "3"}),
    settingsItem({"/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3"}),
    settingsItem({"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "en-US"}),
    settingsItem({"/org.openoffice.UserProfile/Data", "givenname", "Анна &amp; Ко"}),
    "<item oor:path=\"/org.openoffice.Office.Histories/Histories/"
    "org.openoffice.Office.Histories:HistoryInfo['PickList']/OrderList\"><node oor:name=\"0\" "
    "oor:op=\"replace\"><prop oor:name=\"HistoryItemRef\" oor:op=\"fuse\"><value>file:///home/u/%D0%B0.ods</value>"
    "</prop></node></item>",
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"SymbolStyle\" "
    "oor:op=\"fuse\"><value xsi:nil=\"true\"/></prop></item>",
};
const int kUserLocaleItem = 2;

using Setting = testsupport::ProfileSettingText;
using testsupport::settingsOf;
const auto setting = testsupport::settingText;

using testsupport::readBytes;
using testsupport::writeBytes;

// The user's settings of the items wholly within `text`, but the locale.
std::vector<Setting> userSettingsWithin(const QByteArray& text)
{
    std::vector<Setting> out;
    for (int i = 0; i < int(kUserItems.size()); ++i)
        if (i != kUserLocaleItem && text.contains(kUserItems[i])) {
            const auto item = settingsOf(kSettingsHead + kUserItems[i] + kSettingsTail);
            out.insert(out.end(), item->begin(), item->end());
        }
    return out;
}

// Edits the settings file `before` (the user's items in some form) and
// checks the file made of it: well-formed, holding the user's settings but
// the locale, then the kept ones, and found holding them the next time.
// The file's text afterwards.
QByteArray editedAndChecked(const QByteArray& before)
{
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("registrymodifications.xcu"));
    EXPECT_TRUE(writeBytes(file, before));
    const ProfileFileResult result = keepProfileSettings(file, kKept, kFresh);
    EXPECT_TRUE(result.ok()) << result.problem.toStdString();
    EXPECT_TRUE(result.changed);

    const QByteArray after = readBytes(file);
    std::vector<Setting> expected = userSettingsWithin(testsupport::settingsFileText(kUserItems, "\n"));
    for (const ProfileSetting& k : kKept)
        expected.push_back(setting(k));
    const auto settings = settingsOf(after);
    EXPECT_TRUE(settings) << after.toStdString();
    if (settings) {
        EXPECT_EQ(*settings, expected) << after.toStdString();
    }
    const ProfileFileResult again = keepProfileSettings(file, kKept, kFresh);
    EXPECT_TRUE(again.ok());
    EXPECT_FALSE(again.changed) << after.toStdString();
    return after;
}

// Every name a text uses with what it means: the qualified names of its
// elements and attributes, and the prefixes it declares ("xmlns:p",
// "xmlns"), each with its namespace.
std::set<std::pair<QString, QString>> namesOf(const QByteArray& text)
{
    std::set<std::pair<QString, QString>> names;
    QXmlStreamReader r(text);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        names.emplace(r.qualifiedName().toString(), r.namespaceUri().toString());
        for (const QXmlStreamAttribute& a : r.attributes())
            names.emplace(a.qualifiedName().toString(), a.namespaceUri().toString());
        for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
            names.emplace(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                               : QStringLiteral("xmlns:") + d.prefix().toString(),
                          d.namespaceUri().toString());
    }
    return names;
}

// A socket made in the place `path`: a file no one opens, root neither.
bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

} // namespace

// The file in each state it may be found in: the kept settings are in it
// once each, with their values; every other setting it held in a form the
// office reads is still in it, in its order.
TEST(ProfileSettings, TheKeptSettingsAreWrittenWhateverTheFilesState)
{
    const QByteArray oneALine = testsupport::settingsFileText(kUserItems, "\n");
    const QByteArray oneLine = testsupport::settingsFileText(kUserItems, "");
    struct Case {
        const char* name;
        std::optional<QByteArray> before;  // nothing: no file
        bool fresh;  // made anew: only the settings of a new profile
    };
    const Case cases[] = {
        {"one item a line", oneALine, false},
        {"all items on one line", oneLine, false},
        {"cut at two thirds", oneALine.left(oneALine.size() * 2 / 3), false},
        {"on one line, cut at two thirds", oneLine.left(oneLine.size() * 2 / 3), false},
        {"its end missing", oneLine.left(oneLine.indexOf(kSettingsTail)), false},
        {"empty", QByteArray(), true},
        {"not XML", QByteArray("\x01\x02 not a settings file"), true},
        {"another root", QByteArray("<?xml version=\"1.0\"?><items><item/></items>"), true},
        {"no file", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("профиль/user/registrymodifications.xcu"));
        if (c.before) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
            ASSERT_TRUE(writeBytes(file, *c.before));
        }
        const ProfileFileResult result = keepProfileSettings(file, kKept, kFresh);
        EXPECT_TRUE(result.ok()) << result.problem.toStdString();
        EXPECT_TRUE(result.changed);

        const QByteArray after = readBytes(file);
        const auto settings = settingsOf(after);
        ASSERT_TRUE(settings) << after.toStdString();
        std::vector<Setting> expected = c.fresh ? std::vector<Setting>{setting(kFresh[0])}
                                                : userSettingsWithin(c.before.value_or(QByteArray()));
        for (const ProfileSetting& k : kKept)
            expected.push_back(setting(k));
        EXPECT_EQ(*settings, expected) << after.toStdString();
        if (!c.fresh) {
            EXPECT_TRUE(after.startsWith(kSettingsHead)) << after.toStdString();
        }

        // Written once: the next start finds them there.
        const ProfileFileResult again = keepProfileSettings(file, kKept, kFresh);
        EXPECT_TRUE(again.ok());
        EXPECT_FALSE(again.changed);
        EXPECT_EQ(readBytes(file), after);
    }
}

// A hand-written item may set several properties of its node: only the
// kept one goes, the others stay in it.
TEST(ProfileSettings, AnItemOfSeveralPropertiesKeepsTheOthers)
{
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("registrymodifications.xcu"));
    ASSERT_TRUE(writeBytes(file, kSettingsHead
                                   + "<item oor:path=\"/org.openoffice.Setup/L10N\">"
                                     "<prop oor:name=\"ooSetupCurrency\" oor:op=\"fuse\"><value>RUB-ru-RU</value></prop>"
                                     "<prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\"><value>en-US</value></prop>"
                                     "</item>"
                                   + kSettingsTail));
    ASSERT_TRUE(keepProfileSettings(file, kKept, kFresh).ok());
    const auto settings = settingsOf(readBytes(file));
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, (std::vector<Setting>{{QStringLiteral("/org.openoffice.Setup/L10N"),
                                                QStringLiteral("ooSetupCurrency"), QStringLiteral("RUB-ru-RU")},
                                               setting(kKept[0]), setting(kKept[1])}));
}

// A file that holds the kept settings already is left as it is, byte for
// byte, however its items are laid out.
TEST(ProfileSettings, AFileThatHoldsThemIsNotWritten)
{
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("registrymodifications.xcu"));
    const QByteArray text = kSettingsHead + kUserItems[0]
        + "<item oor:path=\"/org.openoffice.Office.Linguistic/General\"><prop oor:name=\"UILocale\" oor:op=\"fuse\">"
          "<value>ru-RU</value></prop></item>"
          "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
          "<value>ru-RU</value></prop></item>"
        + kSettingsTail;
    ASSERT_TRUE(writeBytes(file, text));
    const ProfileFileResult result = keepProfileSettings(file, kKept, kFresh);
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(readBytes(file), text);
}

// Where the file cannot be written, the cause is told and what is there is
// left as it was: a folder in the file's place (which stops root too), a
// full disk.
TEST(ProfileSettings, AFileThatCannotBeWrittenIsToldAndLeftAsItWas)
{
    testsupport::TempFolder folder;
    const QString inPlace = folder.file(QStringLiteral("registrymodifications.xcu"));
    ASSERT_TRUE(QDir().mkpath(inPlace));
    const ProfileFileResult result = keepProfileSettings(inPlace, kKept, kFresh);
    EXPECT_EQ(result.problem, QStringLiteral("на месте файла находится папка"));
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(QFileInfo(inPlace).isDir());

    testsupport::SmallDisk disk(64 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small disk here";
    const QString file = QDir(disk.path()).filePath(QStringLiteral("registrymodifications.xcu"));
    const QByteArray before = testsupport::settingsFileText(kUserItems, "\n");
    ASSERT_TRUE(writeBytes(file, before));
    disk.fillUp();
    const ProfileFileResult full = keepProfileSettings(file, kKept, kFresh);
    EXPECT_EQ(full.problem, QStringLiteral("недостаточно места на диске"));
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files).size(), 1) << "nothing left beside it";
}

// Where the file cannot be read or written, the cause is told in Russian
// and of what stopped it: a settings file that is a link is written where
// the link leads, beside the file it names there, so that file and its
// folder are the ones looked at. What is there is left as it was.
TEST(ProfileSettings, TheCauseIsToldOfWhereTheFileIsWritten)
{
    const QByteArray text = testsupport::settingsFileText(kUserItems, "\n");
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    // Where a case makes its state; what it mounts is undone with it.
    struct Place {
        QString file;       // the settings file, in a folder of its own
        QString elsewhere;  // another folder, where links lead
        std::optional<testsupport::ReadOnlyPath> readOnlyFolder;
        std::optional<testsupport::ReadOnlyPath> readOnlyFile;
        std::optional<testsupport::SmallDisk> disk;
    };
    const auto link = [](const QString& target, const Place& p) {
        EXPECT_TRUE(QFile::link(target, p.file));
    };
    const auto write = [&](const QString& file) { EXPECT_TRUE(writeBytes(file, text)); };
    const auto readOnlyFolder = [](Place& p, const QString& folder) {
        p.readOnlyFolder.emplace(folder);
        return p.readOnlyFolder->readOnly();
    };
    struct Case {
        const char* name;
        // Makes the state and tells the cause expected; nothing where this
        // test has no right to make it.
        std::function<std::optional<QString>(Place&)> make;
    };
    const Case cases[] = {
        {"a link to a folder",
         [&](Place& p) -> std::optional<QString> {
             const QString target = QDir(p.elsewhere).filePath(QStringLiteral("настройки"));
             EXPECT_TRUE(QDir().mkpath(target));
             link(target, p);
             return QStringLiteral("на месте файла находится папка");
         }},
        {"a link into a folder that is not there",
         [&](Place& p) -> std::optional<QString> {
             const QString missing = QDir(p.elsewhere).filePath(QStringLiteral("нет такой"));
             link(QDir(missing).filePath(QStringLiteral("настройки.xcu")), p);
             return QStringLiteral("нет папки ") + native(missing);
         }},
        {"a file in a read-only folder",
         [&](Place& p) -> std::optional<QString> {
             write(p.file);
             const QString own = QFileInfo(p.file).absolutePath();
             if (!readOnlyFolder(p, own))
                 return std::nullopt;
             return QStringLiteral("нет права на запись в папку ") + native(own);
         }},
        {"a link into a read-only folder, to no file there",
         [&](Place& p) -> std::optional<QString> {
             link(QDir(p.elsewhere).filePath(QStringLiteral("настройки.xcu")), p);
             if (!readOnlyFolder(p, p.elsewhere))
                 return std::nullopt;
             return QStringLiteral("нет права на запись в папку ") + native(p.elsewhere);
         }},
        {"a link to a file in a read-only folder",
         [&](Place& p) -> std::optional<QString> {
             const QString target = QDir(p.elsewhere).filePath(QStringLiteral("настройки.xcu"));
             write(target);
             link(target, p);
             if (!readOnlyFolder(p, p.elsewhere))
                 return std::nullopt;
             return QStringLiteral("нет права на запись в папку ") + native(p.elsewhere);
         }},
        {"a read-only file",
         [&](Place& p) -> std::optional<QString> {
             write(p.file);
             p.readOnlyFile.emplace(p.file);
             if (!p.readOnlyFile->readOnly())
                 return std::nullopt;
             return QStringLiteral("нет права на запись в этот файл");
         }},
        {"a link to a read-only file",
         [&](Place& p) -> std::optional<QString> {
             const QString target = QDir(p.elsewhere).filePath(QStringLiteral("настройки.xcu"));
             write(target);
             link(target, p);
             p.readOnlyFile.emplace(target);
             if (!p.readOnlyFile->readOnly())
                 return std::nullopt;
             return QStringLiteral("нет права на запись в файл ") + native(target);
         }},
        {"a link to a file on a full disk",
         [&](Place& p) -> std::optional<QString> {
             p.disk.emplace(64 << 10);
             if (!p.disk->mounted())
                 return std::nullopt;
             const QString target = QDir(p.disk->path()).filePath(QStringLiteral("настройки.xcu"));
             write(target);
             link(target, p);
             p.disk->fillUp();
             return QStringLiteral("недостаточно места на диске");
         }},
        // A name longer than a name may be: a fault of none of the kinds
        // above.
        {"a link to a name too long",
         [&](Place& p) -> std::optional<QString> {
             const QString target = QDir(p.elsewhere).filePath(QString(256, QLatin1Char('x')));
             link(target, p);
             return QStringLiteral("ошибка записи в файл ") + native(target);
         }},
        {"a socket in the file's place",
         [&](Place& p) -> std::optional<QString> {
             EXPECT_TRUE(makeSocket(p.file));
             return QStringLiteral("ошибка чтения этого файла");
         }},
    };
    int notMade = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        Place p;
        p.file = folder.file(QStringLiteral("профиль/registrymodifications.xcu"));
        p.elsewhere = folder.file(QStringLiteral("где-то"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(p.file).absolutePath()) && QDir().mkpath(p.elsewhere));
        const std::optional<QString> cause = c.make(p);
        if (!cause) {
            ++notMade;
            continue;
        }
        const QByteArray before = readBytes(p.file);
        const bool link = QFileInfo(p.file).isSymLink();

        const ProfileFileResult result = keepProfileSettings(p.file, kKept, kFresh);
        EXPECT_EQ(result.problem.toStdString(), cause->toStdString());
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(readBytes(p.file), before);
        EXPECT_EQ(QFileInfo(p.file).isSymLink(), link);
    }
    if (notMade > 0)
        GTEST_SKIP() << notMade << " of the states need the right to mount, not given here";
}

// A kept property may be given a list (its value holding an element for
// each of its items): it is replaced like any other, and the items after
// it are kept.
TEST(ProfileSettings, AKeptPropertyGivenAListIsReplaced)
{
    const char* const lists[] = {"<it>en-US</it><it>de-DE</it>", "<it>ru-RU</it>"};
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        const QByteArray listed = settingsItem({"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", list});
        const QByteArray before =
            testsupport::settingsFileText(kUserItems, "\n").replace(kUserItems[kUserLocaleItem], listed);
        ASSERT_TRUE(before.contains(listed));
        const QByteArray after = editedAndChecked(before);
        EXPECT_FALSE(after.contains("<it>")) << after.toStdString();
    }
}

// The file's namespaces, whatever their names hold ("&" written "&amp;")
// and wherever they are declared, are written back as it declares them:
// every name means what it meant, with the prefix it had. The kept items
// take the prefix the root gives the registry, or declare one of their own.
TEST(ProfileSettings, TheFilesNamespacesAreWrittenBackAsDeclared)
{
    const QByteArray rootStart = "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\"";
    struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> replaced;  // in the file of the user's items
    };
    const Case cases[] = {
        {"a namespace holding '&' declared on the root",
         {{rootStart, rootStart + " xmlns:x=\"http://example.org/a&amp;b\" x:mark=\"1\""}}},
        {"namespaces holding '&' declared in an item",
         {{"<item oor:path=\"/org.openoffice.Office.Common/Misc\">",
           "<item xmlns:x=\"http://example.org/a&amp;b\" x:mark=\"1\" "
           "oor:path=\"/org.openoffice.Office.Common/Misc\">"},
          {"<value xsi:nil=\"true\"/>", "<value xmlns=\"http://example.org/c&amp;d\" xsi:nil=\"true\"/>"}}},
        {"the registry under a prefix of the file's own", {{"oor:", "reg:"}, {"xmlns:oor=", "xmlns:reg="}}},
        {"the registry the root's default namespace, its prefix declared by each item",
         {{rootStart, "<items xmlns=\"http://openoffice.org/2001/registry\""},
          {kSettingsTail, "</items>"},
          {"<item ", "<item xmlns=\"\" xmlns:oor=\"http://openoffice.org/2001/registry\" "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray before = testsupport::settingsFileText(kUserItems, "\n");
        for (const auto& [from, to] : c.replaced) {
            ASSERT_TRUE(before.contains(from)) << from.toStdString();
            before.replace(from, to);
        }
        ASSERT_TRUE(settingsOf(before)) << before.toStdString();
        const QByteArray after = editedAndChecked(before);
        EXPECT_EQ(namesOf(after), namesOf(before)) << after.toStdString();
    }
}
