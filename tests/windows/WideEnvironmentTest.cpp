// The module's settings from the environment on Windows: read wide, so a path
// the ANSI code page cannot spell arrives whole.
#include "site/SiteConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WideEnvironment, APathOutsideTheCodePageArrivesWhole) {
    ASSERT_EQ(::_wputenv_s(L"LUMETO_PASSWORD_FILE",
                           L"C:\\Senhas \u0141\u00f3d\u017a \u03a9\\velmora.senha"),
              0);
    const auto value = lumeto::site::processEnvironment()("LUMETO_PASSWORD_FILE");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "C:\\Senhas Łódź Ω\\velmora.senha");
    ::_wputenv_s(L"LUMETO_PASSWORD_FILE", L"");
}
