/*
 * Proposes where a save dialog opens and turns the user's answer into a complete path. One
 * remembered folder is shared by the whole process: askSavePath() updates it and the next proposal
 * reads it.
 */
#include "platform/ui/SaveFolder.h"

#include <QDir>
#include <QFileDialog>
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
    // Checked on each call, since the remembered folder may have been deleted or unmounted
    // meanwhile.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString plainFileName(QString name) {
    name.replace(QStringLiteral(" › "), QStringLiteral(" - "));
    // "A/B › C" ends up as "A-B - C".
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('-'));
    return name;
}

QString proposedSavePath(const QString& fileName) {
    return QDir(saveFolder()).filePath(fileName);
}

void rememberSaveFolder(const QString& path) {
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
}

QString askSavePath(QWidget* parent, const QString& title, const QString& proposedName,
                    const std::vector<SaveKind>& kinds) {
    QStringList filters;
    for (const SaveKind& k : kinds)
        filters.push_back(k.filter);
    // value(0) gives an empty filter when no kinds are passed, where at(0) would fail.
    QString chosen = filters.value(0);
    QString path = QFileDialog::getSaveFileName(parent, title, proposedSavePath(proposedName),
                                                filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return path;
    rememberSaveFolder(path);
    // The ending of any offered kind counts, not just the chosen one: "vendas.CSV" stays as typed
    // under the Excel filter, while "vendas" becomes "vendas.xlsx".
    for (const SaveKind& k : kinds)
        if (path.endsWith(k.ending, Qt::CaseInsensitive))
            return path;
    for (const SaveKind& k : kinds)
        if (k.filter == chosen)
            return path + k.ending;
    return kinds.empty() ? path : path + kinds.front().ending;
}

} // namespace lumeto::ui
