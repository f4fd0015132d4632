#pragma once
// Shared by the tests that drive the office: what it holds open, its
// sudden end, and the desktop's language it starts under.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace office {
class Office;
struct ProfileSetting;
}

namespace testsupport {

class TempFolder;

// How many documents the office holds (hidden ones too).
int openDocumentCount();

// A process of an office's process group and its state as the system
// lists it ('Z' for a zombie: an ended process not yet reaped).
struct GroupMember {
    pid_t pid;
    char state;
};

// The processes of the process group `group`.
std::vector<GroupMember> groupMembers(long long group);

// Whether a process of the group still runs (an ended one reaped only
// later, a zombie meanwhile, does not count).
bool groupAlive(long long group);

// Kills every process of an office's process group (Office::processGroup())
// at once, as a crash or the user's kill would, and waits until they are
// gone.
void killOffice(long long group);

// The settings file of an office's profile (registrymodifications.xcu).
QString settingsFileOf(const office::Office& office);

// One property a settings file sets: the item's path (and the nodes inside
// it), the property's name and its value.
using ProfileSettingText = std::tuple<QString, QString, QString>;

// The properties the text of a settings file sets, in their order; nothing
// when it is not a well-formed XML document.
std::optional<std::vector<ProfileSettingText>> settingsOf(const QByteArray& text);

// A settings file's beginning (the XML declaration and the root's start
// tag) and its end (the root's end tag), as the office writes them.
extern const QByteArray kSettingsHead;
extern const QByteArray kSettingsTail;

// An item of a settings file that sets one property, as the office writes
// it; the same as the property's text.
QByteArray settingsItem(const office::ProfileSetting& setting);
ProfileSettingText settingText(const office::ProfileSetting& setting);

// A settings file of the items, each followed by `separator`: "\n" as the
// office writes them, one a line; "" as another tool may, all on one line.
QByteArray settingsFileText(const std::vector<QByteArray>& items, const char* separator);

// Replaces `from` with `to` in the settings file of an office's profile
// (registrymodifications.xcu), as a choice made in the office would leave
// it; false when the file lacks `from` or cannot be written. The office is
// ended beforehand, or it writes its own settings back.
bool replaceInProfileSettings(const office::Office& office, const QByteArray& from, const QByteArray& to);

// The desktop's language set to one that is not Russian while the object
// lives: by default C.UTF-8, what a Debian installed with no language
// chosen gives (LANG and LC_ALL; the other language variables unset);
// nullptr leaves every language variable unset. Both offices of the program
// (the one that prints and shows, the one that reads) are ended at either
// end, so that each starts again under the language now set.
class DesktopLanguage {
public:
    explicit DesktopLanguage(const char* language = "C.UTF-8");
    ~DesktopLanguage();
    DesktopLanguage(const DesktopLanguage&) = delete;
    DesktopLanguage& operator=(const DesktopLanguage&) = delete;

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// The office's Russian language pack hidden from the offices started while
// the object lives, as on a machine where it was never installed: this
// thread (and the threads it starts, which start the offices) sees the
// office's installation without the pack's files, in a mount namespace of
// its own. Both offices are ended at either end, so that each starts again
// with or without the pack. Making the namespace needs the right to mount
// (root): without it hidden() is false and the test is skipped.
class WithoutRussianPack {
public:
    WithoutRussianPack();
    ~WithoutRussianPack();
    WithoutRussianPack(const WithoutRussianPack&) = delete;
    WithoutRussianPack& operator=(const WithoutRussianPack&) = delete;
    bool hidden() const { return hidden_; }
    // Why it could not be hidden.
    QString problem() const { return problem_; }

private:
    int ownNamespace_ = -1;  // the namespace this thread had before
    int ownFolder_ = -1;     // and its working folder
    std::unique_ptr<TempFolder> copies_;
    bool entered_ = false;   // this thread is in a namespace of its own
    bool hidden_ = false;
    QString problem_;
};

} // namespace testsupport
