#include "platform/ui/DesignFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace lumeto::ui {

void ensureDesignFonts() {
    static const bool done = [] {
#ifdef _WIN32
        // Windows has Arial but Arial Narrow and Calibri only with Office: the
        // package's fonts folder (beside the DLL, a library path) holds their
        // metric-compatible twins, which stand in where a family is missing.
        QStringList folders = QCoreApplication::libraryPaths();
        folders << QCoreApplication::applicationDirPath();
        for (const QString& folder : folders) {
            const QDir fonts(folder + QStringLiteral("/fonts"));
            for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(fonts.filePath(name));
        }
        QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                                  QStringLiteral("Liberation Sans Narrow"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito"));
#else
        const QStringList files = {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                                   QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
        for (const QString& file : files)
            if (QFile::exists(file))
                QFontDatabase::addApplicationFont(file);
#endif
        return true;
    }();
    (void)done;
}

} // namespace lumeto::ui
