#include "platform/ui/SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumeto::ui {

namespace {

QString& lastFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString saveFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString proposedSavePath(const QString& fileName) {
    return QDir(saveFolder()).filePath(fileName);
}

void rememberSaveFolder(const QString& path) {
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
}

} // namespace lumeto::ui
