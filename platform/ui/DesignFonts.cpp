#include "platform/ui/DesignFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace lumeto::ui {

void ensureDesignFonts() {
    static const bool done = [] {
        const QStringList files = {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                                   QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
        for (const QString& file : files)
            if (QFile::exists(file))
                QFontDatabase::addApplicationFont(file);
        return true;
    }();
    (void)done;
}

} // namespace lumeto::ui
