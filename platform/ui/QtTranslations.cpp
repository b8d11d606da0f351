/*
 * Tries each folder for qtbase_pt_BR, installs the first file that loads, and marks the success
 * with a named child of the application.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace lumeto::ui {

namespace {

constexpr const char* kMarker = "lumetoQtTranslations";

// Qt's own folder first; then a "translations" folder beside the program, as
// a Windows installation ships it.
QStringList translationFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

} // namespace

bool installQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The translator left by an earlier success is the marker, so a second call installs no
    // duplicate.
    if (app->findChild<QTranslator*>(QLatin1String(kMarker), Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kMarker));
    for (const QString& folder : translationFolders()) {
        if (translator->load(QStringLiteral("qtbase_pt_BR"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // Left as a child, the unloaded translator would carry the marker and make the next call
    // report success.
    delete translator;
    return false;
}

} // namespace lumeto::ui
