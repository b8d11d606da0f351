#pragma once

#include <QApplication>

namespace lumeto::testing {

// One QApplication for the whole test program; widgets need it. The test
// main has already chosen the off-screen platform.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "lumeto_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app =
        QApplication::instance() ? nullptr : new QApplication(argc, argv); // lives for the process
    (void)app;
}

} // namespace lumeto::testing
