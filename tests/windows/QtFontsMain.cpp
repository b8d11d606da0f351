// GoogleTest main with a QApplication and the package's fonts, for the Qt
// tests that measure text under Wine as the module does on Windows: with
// Qt's Windows platform (its font database is Windows' own; the offscreen
// one there knows only the fonts added by hand, through FreeType).
#include "platform/ui/DesignFonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    lumeto::ui::ensureDesignFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
