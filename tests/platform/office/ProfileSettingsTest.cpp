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
#include <gtest/gtest.h>

#include <optional>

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
