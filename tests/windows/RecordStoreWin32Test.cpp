// The record store on Windows: its folder comes from %LOCALAPPDATA% read wide,
// and a file under a name the ANSI code page cannot spell keeps, reads back
// and is set aside when damaged.
#include "board/RecordStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lumeto::dashboard {
namespace {

TEST(RecordStoreWin32, LivesUnderLocalAppDataAndTakesAnyFolderName) {
    testing::TempDir dir("wide");
    const std::filesystem::path local = dir.path() / L"Usu\u00e1rio \u0141\u00f3d\u017a \u03a9";
    const std::wstring old = _wgetenv(L"LOCALAPPDATA") ? _wgetenv(L"LOCALAPPDATA") : L"";
    ASSERT_EQ(::_wputenv_s(L"LOCALAPPDATA", local.wstring().c_str()), 0);
    const std::string folder = RecordStore::defaultFolder();
    ::_wputenv_s(L"LOCALAPPDATA", old.c_str());
    const std::u8string expected = (local / L"Lumeto_Win").u8string();
    ASSERT_EQ(folder, std::string(expected.begin(), expected.end()));

    const RecordKey key{"http://127.0.0.1:8002/velmora/v2/dornave", "admin", 17970};
    {
        RecordStore store(folder);
        ASSERT_TRUE(store.save(key, {{"ARVELA", R"({"cd":"ARVELA"})", "15/03/2019 07:15:59", 5}}))
            << store.takeNotice();
        ASSERT_EQ(store.load(key).size(), 1U);
    }
    const std::filesystem::path file = local / L"Lumeto_Win" / L"registros.sqlite";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ofstream(file, std::ios::trunc) << "lixo";
    RecordStore store(folder);
    EXPECT_TRUE(store.load(key).empty());
    EXPECT_NE(store.takeNotice().find("estava danificada"), std::string::npos);
    EXPECT_TRUE(store.save(key, {{"ARVELA", R"({"cd":"ARVELA"})", "15/03/2019 07:15:59", 5}}));
    EXPECT_EQ(store.load(key).size(), 1U);
}

} // namespace
} // namespace lumeto::dashboard
