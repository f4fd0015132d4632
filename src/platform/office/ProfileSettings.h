#pragma once
// The settings file of an office profile ("user/registrymodifications.xcu"):
// an XML document whose root holds items, each setting properties of one
// node of the office's configuration. The office writes one item a line;
// another tool may write them all on one line. The program keeps a few
// settings in it; every other item in it is the user's own (or the
// office's) and stays as it is.
#include <QString>

#include <span>

namespace office {

// One setting: the node's path, the property's name and its value as the
// file writes it.
struct ProfileSetting {
    const char* path;
    const char* name;
    const char* value;
};

// What became of the file.
struct ProfileFileResult {
    bool changed = false;  // written anew (false also when it held them already)
    // Empty when the file holds the settings now; else why it could not be
    // made to: a phrase to follow the file's name ("нет права на запись в
    // этот файл").
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// Makes the settings file `file` hold `kept`, each once and with its value,
// whatever the layout of its items; items of other settings stay as they
// are. A file that does not exist yet, or holds no item the office could
// read (empty, not XML, another root), is made anew of `fresh` and `kept`.
// Of a file cut short, the items complete before the cut are kept. The file
// is written beside and then put in place: whole or not at all; a file that
// is a link is written where the link leads, and the cause of a failure is
// told of that file and its folder. A file that cannot be read is left as
// it is (its items cannot be kept).
ProfileFileResult keepProfileSettings(const QString& file, std::span<const ProfileSetting> kept,
                                      std::span<const ProfileSetting> fresh);

} // namespace office
