/*
 * Judges from a file's Windows access list whether accounts beyond the owner, SYSTEM and the
 * Administrators can read or change it. othersMayRead first asks whether the volume keeps access
 * lists, then walks the entries that grant access and stops at the first one held by someone else.
 * The answer is a message, and an empty one lets the caller go on to read the file.
 */
#include "platform/secret/SecretWin32.h"

#include "platform/fs/FilePaths.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace lumeto::secret {

namespace {

// Builds the well-known SID in a local buffer and compares. A failed build counts as no match, so
// the entry is then treated as another user's.
bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    return CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

// WRITE_DAC and WRITE_OWNER count because their holder can grant himself the rest. The generic
// rights are listed since an entry may hold them unmapped. An entry that grants none of these
// bits, such as one for reading attributes, does not matter.
constexpr ACCESS_MASK kReadOrChange = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA |
                                      GENERIC_READ | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC |
                                      WRITE_OWNER;

bool keepsAccessLists(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4];
    wchar_t root[MAX_PATH * 4];
    if (!GetFullPathNameW(path.c_str(), DWORD(std::size(full)), full, nullptr) ||
        !GetVolumePathNameW(full, root, DWORD(std::size(root))))
        return true; // the access list itself will tell
    DWORD flags = 0;
    // When the volume cannot be queried the answer is yes, so the caller goes on to read the list
    // and reports its own error if that fails.
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

} // namespace

std::string othersMayRead(const std::string& path) {
    const std::string open = "O arquivo de senha '" + fs::shown(path) +
                             "' pode ser lido ou alterado por "
                             "outros usuários; restrinja-o ao dono (nas propriedades do arquivo, "
                             "Segurança: só o dono, SYSTEM e Administradores).";
    const std::wstring name = fs::wide(path);
    if (!keepsAccessLists(name))
        return "O arquivo de senha '" + fs::shown(path) +
               "' está num disco que não guarda permissões "
               "(FAT); não é possível saber quem o lê. Use um disco NTFS ou VELMORA_PASSWORD.";
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
        return "Não foi possível ler as permissões do arquivo de senha '" + fs::shown(path) + "'.";
    // owner and dacl point into sd, so this one release covers all three and must outlive the loop
    // below.
    const std::unique_ptr<void, decltype(&LocalFree)> release(sd, &LocalFree);
    if (!dacl)
        return open; // no access list: everyone has every right
    // A list with no entries differs from a missing one: it grants nobody access, the loop does
    // not run and the file passes.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        // Inherit-only entries apply to children, not to this file, and entries of other types are
        // passed over.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & kReadOrChange) == 0)
            continue;
        // The SID lies inside the entry, starting at SidStart and running past the struct's end.
        // The cast is there because EqualSid takes a non-const pointer.
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((owner && EqualSid(sid, owner)) || isWellKnown(sid, WinLocalSystemSid) ||
            isWellKnown(sid, WinBuiltinAdministratorsSid) || isWellKnown(sid, WinCreatorOwnerSid) ||
            isWellKnown(sid, WinCreatorOwnerRightsSid))
            continue;
        return open;
    }
    return {};
}

} // namespace lumeto::secret
