#pragma once
// Whether the office can start on its profile folder, as far as the program
// can tell before it starts it. On a profile folder it cannot enter, read or
// write (as a run of the program as another user, root, leaves it), or one
// holding such a folder, the office ends at once, or shows a window of a
// fatal error and never answers; on a disk with no room it cannot keep its
// files. Either would be told as an office that is not installed.
#include "platform/office/OfficeError.h"

#include <QString>

#include <optional>

namespace office {

// The room on the profile's disk below which the office is not started:
// what a start on a new profile takes (about half a megabyte: its files,
// the settings it writes as it ends), with a margin for the files it keeps
// there while it runs.
constexpr long long kProfileRoom = 1LL << 20;

// Why the office cannot start on the profile folder `profile`: a failure of
// the kind NotStarted whose cause names the folder at fault, its owner and
// how to give it back, or the full disk; nothing when the program sees no
// reason. A profile folder not made yet is judged by the folder it will be
// made in; the user's own profile folder by what it holds (the office gives
// it back its rights itself).
std::optional<Error> profileUnusable(const QString& profile);

} // namespace office
