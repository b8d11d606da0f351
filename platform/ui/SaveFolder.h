// Where the module's save dialogs start: the user's Documents folder, then the
// folder last saved into (for the life of the process), never the host's
// program folder the process happens to run in.
#pragma once

#include <QString>

namespace lumeto::ui {

QString saveFolder();

// The path in that folder for a proposed file name.
QString proposedSavePath(const QString& fileName);

// A file was saved at path: the next dialog starts in its folder.
void rememberSaveFolder(const QString& path);

} // namespace lumeto::ui
