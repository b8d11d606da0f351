#include "platform/ui/DesignFonts.h"

#include "platform/report/FontNames.h"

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
        // Arial Narrow comes with Office, not with Windows: the package's fonts
        // folder (beside the DLL, one of Qt's library paths) holds the twins,
        // which stand in only where the design family is missing.
        QStringList folders = QCoreApplication::libraryPaths();
        folders << QCoreApplication::applicationDirPath();
        folders.removeDuplicates();
        for (const QString& folder : folders) {
            const QDir fonts(folder + QStringLiteral("/fonts"));
            for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(fonts.filePath(name));
        }
        for (const auto& t : reporting::fontTwins())
            QFont::insertSubstitution(
                QString::fromUtf8(t.design.data(), qsizetype(t.design.size())),
                QString::fromUtf8(t.twin.data(), qsizetype(t.twin.size())));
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
