#include <gtest/gtest.h>

#include <cstdlib>

// Every test program pins the Brazilian settings and draws off screen, also
// when it runs outside CTest; a test of another locale sets its own. The
// record store stays off, so that no test reads or fills the user's cache; a
// test of the store points it at a folder of its own.
int main(int argc, char** argv) {
    ::setenv("LUMETO_LOCALE", "pt_BR", 0);
    ::setenv("LUMETO_RECORD_STORE", "0", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
