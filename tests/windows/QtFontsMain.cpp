// GoogleTest main with a QApplication and the package's fonts, for the Qt
// tests that measure text under Wine as the module does on Windows.
#include "platform/ui/DesignFonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumeto::ui::ensureDesignFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
