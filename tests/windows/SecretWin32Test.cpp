// The password file's owner-only check on Windows: its access list decides.
#include "platform/secret/Secret.h"

#include <gtest/gtest.h>

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using lumeto::secret::readPasswordFile;
using lumeto::secret::SecretError;

// A file whose access list is exactly the given SDDL DACL.
fs::path fileWithAcl(const char* name, const wchar_t* sddl) {
    const fs::path p = fs::temp_directory_path() / name;
    std::ofstream(p, std::ios::binary) << "s3nha\r\n";
    PSECURITY_DESCRIPTOR sd = nullptr;
    EXPECT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
    std::wstring path = p.wstring();
    EXPECT_EQ(SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              DWORD(ERROR_SUCCESS));
    LocalFree(sd);
    return p;
}

// Wine keeps a file's rights as Unix mode bits and cannot narrow them through an
// access list; the owner-only file that is read is host-proof's password file.
TEST(SecretWin32, ReadableByEveryoneOrUsersIsRefused) {
    for (const wchar_t* acl : {L"D:P(A;;FA;;;OW)(A;;FR;;;WD)", L"D:P(A;;FA;;;OW)(A;;FR;;;BU)"}) {
        const auto p = fileWithAcl("lumeto-secret-open", acl);
        try {
            readPasswordFile(p.string());
            ADD_FAILURE() << "aceitou um arquivo aberto a outros";
        } catch (const SecretError& e) {
            EXPECT_NE(std::string(e.what()).find("outros usuários"), std::string::npos) << e.what();
        }
        fs::remove(p);
    }
}

} // namespace
