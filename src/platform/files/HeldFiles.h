#pragma once
// Which files running processes hold open, as the system lists the open
// files of each process (/proc/<pid>/fd). Processes of other users are not
// seen, nor are the files they hold ours.
#include <QSet>
#include <QString>
#include <QStringList>

namespace files {

// Those of `paths` (as given) whose file a running process holds open. A
// path is followed through links; one that names no file is never held.
QSet<QString> filesHeldOpen(const QStringList& paths);

} // namespace files
